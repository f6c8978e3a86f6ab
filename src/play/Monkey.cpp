#include "play/Monkey.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <random>

#include <unistd.h>

#include "content/SceneBuilders.h"
#include "level_ui/LevelsUIManager.h"
#include "platform/core/Random.h"
#include "platform/prefs/PrefStore.h"
#include "play/Autopilot.h"
#include "play/Controls.h"
#include "play/MonkeyWidgets.h"
#include "play/Session.h"
#include "run/PrefKeys.h"

namespace cl::play {

namespace {

// --- Crash report
// ---------------------------------------------------------------------------------

// What a fatal signal can still print: set before the run, the frame updated as it goes.
char g_crashPrefix[512];
char g_crashScript[1024];
// Holds the last frame that finished, so a crash inside the step after frame 120 is reported as
// frame 120. It stays 0 until the first step returns.
volatile int64_t g_crashFrame = 0;

// Counts the length by hand and calls write directly on standard error, because streams, printf
// and allocation may not be used inside a signal handler.
void WriteText(const char* s) {
    size_t n = 0;
    while (s[n] != '\0') {
        ++n;
    }
    (void)!write(2, s, n);
}

// Fills the buffer from its end, since the digits come out lowest first: 305 stores 5, then 0,
// then 3, and printing starts at the 3. The do loop runs once even for 0, which prints "0". The
// value must not be negative.
void WriteNumber(int64_t v) {
    char buf[24];
    int i = 23;
    buf[i] = '\0';
    do {
        buf[--i] = char('0' + v % 10);
        v /= 10;
    } while (v > 0 && i > 0);
    WriteText(buf + i);
}

void OnFatalSignal(int sig) {
    WriteText(g_crashPrefix);
    WriteNumber(g_crashFrame);
    WriteText(": crash (signal ");
    WriteNumber(sig);
    WriteText("); script: ");
    WriteText(g_crashScript);
    WriteText("\n");
    // _exit ends the process at once, without exit handlers or static destructors that could touch
    // the broken state. Status 1 is also what a run with a broken rule returns.
    _exit(1);
}

// Installs the fatal signal handler for its own lifetime and puts the earlier handlers back when
// it goes out of scope. The text buffers are filled before the first handler is set, so the
// handler has nothing to format but numbers.
class CrashReport {
public:
    CrashReport(uint64_t seed, const std::string& script) {
        std::snprintf(g_crashPrefix, sizeof g_crashPrefix, "monkey: seed %llu, frame ",
                      static_cast<unsigned long long>(seed));
        std::snprintf(g_crashScript, sizeof g_crashScript, "%s", script.c_str());
        for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL}) {
            previous_.push_back({sig, std::signal(sig, OnFatalSignal)});
        }
    }
    ~CrashReport() {
        for (auto [sig, handler] : previous_) {
            std::signal(sig, handler);
        }
    }

private:
    std::vector<std::pair<int, void (*)(int)>> previous_;
};

// --- Damaged stored values
// ------------------------------------------------------------------------

// What a damaged or hand-edited store can hold: out-of-range counts, foreign indices, floats where
// ints belong, volumes outside 0..1; and a saved game with money to spend, so the shops are tried.
const char* const kDamage[] = {"LevelsUnlocked 40",
                               "LevelsUnlocked 0",
                               "LevelsUnlocked -3",
                               "LevelsUnlocked 13",
                               "LevelsUnlocked 2147483647",
                               "LevelsUnlocked -2147483648",
                               "LevelsUnlocked 2.500",
                               "currentVehicle 7",
                               "currentVehicle -1",
                               "currentPlayer 9",
                               "currentPlayer -2",
                               "SoundVolume 7.500",
                               "MusicVolume -1.000",
                               "UserConsent 3",
                               "levelTimeValue1 -5",
                               "levelTimeValue2 999999",
                               "Vehicle1 5",
                               "unlockBike2 -1",
                               "RateUs 0.500",
                               "UnlockVehicles 2",
                               "PlayerCash 30000",
                               "playerCash 6000",
                               "PlayerCash 2147483000",
                               "playerCash 2000"};

// --- The player
// -----------------------------------------------------------------------------------

class Monkey {
public:
    Monkey(uint64_t seed, Session& run) : rng_(seed), run_(run) {}
    // This frame's input, given before the frame is stepped.
    void Act();

private:
    int Roll(int n) { return UniformInt(rng_, 0, n - 1); }
    bool Chance(double p) { return UniformDouble(rng_, 0.0, 1.0) < p; }
    void Press();
    void Drive();
    [[nodiscard]] static bool EndScreenShowing();
    void StartAutopilot();
    void Restart();

    std::mt19937_64 rng_;
    Session& run_;
    int idle_ = 0;
    int autopilotFrames_ = 0;
    std::optional<Autopilot> autopilot_;
};

// Gives one frame's input, by priority: a requested quit, a running autopilot, an idle spell, then
// a random action. The first one that applies ends the call, so the idle count stands still while
// the autopilot plays.
void Monkey::Act() {
    if (run_.engine().quitRequested()) {
        // The player starts the game again after leaving it.
        autopilot_.reset();
        // The restart goes through the run, not the engine, because it destroys the current
        // engine. A reference to the engine taken before this call must not be used after it.
        run_.Apply({run_.clock(), "restart", {}});
        return;
    }
    if (autopilot_) {
        // The autopilot plays until its frames run out. While an end screen shows, it also has a 1
        // in 100 chance per frame of being dropped, which at 60 frames a second takes under two
        // seconds on average. That chance is drawn only while such a screen is up.
        autopilot_->Tick(run_.engine());
        // A careful player too may stop at an end screen and try its other buttons.
        if (--autopilotFrames_ <= 0 || (EndScreenShowing() && Chance(0.01))) {
            autopilot_.reset();
        }
        return;
    }
    if (idle_ > 0) {
        --idle_;
        return;
    }
    // One frame in fifteen on average gets an action, about four a second at 60 frames a second.
    if (!Chance(1.0 / 15.0)) {
        return;
    }
    // The limits are running totals out of 1000: 450 for a press, 300 for driving, 130 for a short
    // pause, 5 for a long one, 75 for the autopilot, 25 for the advertising service and 15 for a
    // restart. Widening one band narrows the next unless the later limits move too.
    const int pick = Roll(1000);
    if (pick < 450) {
        Press();
    } else if (pick < 750) {
        Drive();
    } else if (pick < 880) {
        idle_ = 60 + Roll(540);  // a few seconds of looking
    } else if (pick < 885) {
        // Between 600 and 30599 frames, so from 10 seconds to about eight and a half minutes.
        idle_ = 600 + Roll(30000);  // away from the game: the clock runs out
    } else if (pick < 960) {
        StartAutopilot();
    } else if (pick < 985) {
        const char* kinds[] = {"complete", "fail", "close", "twice", "none"};
        // "none" is last in the list so that it can be kept rare: it is in reach in one draw of
        // ten and then picked one time in five, 2% in all. The other four share the rest equally,
        // 24.5% each.
        SetAdBehaviour(run_.engine(), kinds[Roll(Chance(0.1) ? 5 : 4)]);
    } else {
        Restart();
    }
}

bool Monkey::EndScreenShowing() {
    LevelsUIManager* ui = LevelsUIManager::instance.Get();
    if (ui == nullptr) {
        return false;
    }
    for (ScreenName s : kEndScreens) {
        GameObject* go = ui->getScreenObject(s);
        if (go != nullptr && go->activeInHierarchy()) {
            return true;
        }
    }
    return false;
}

void Monkey::Press() {
    Engine& engine = run_.engine();
    std::vector<ReachableWidget> widgets = ReachableWidgets(engine);
    if (widgets.empty()) {
        return;
    }
    const int presses = Chance(0.15) ? 2 + Roll(2) : 1;
    const ReachableWidget* last = nullptr;
    for (int i = 0; i < presses; ++i) {
        // Now and then the same widget twice in one frame.
        const ReachableWidget& w =
            last != nullptr && Chance(0.5) ? *last : widgets[size_t(Roll(int(widgets.size())))];
        if (w.button != nullptr) {
            ClickByName(engine, w.name);
        } else {
            const float t = UniformFloat(rng_, 0.0f, 1.0f);
            const float v = w.slider->minValue + t * (w.slider->maxValue - w.slider->minValue);
            SlideByName(engine, w.name, std::round(v * 1000.0f) / 1000.0f);
        }
        last = &w;
    }
}

void Monkey::Drive() {
    Engine& engine = run_.engine();
    // Cases 0 to 6 have one chance in nine each; 7 and 8 both fall to the default, so pausing is
    // twice as likely as any other action.
    switch (Roll(9)) {
        case 0:
            // Whole speeds from 0 to 22; SetSpeed clamps those beyond the slider's range.
            SetSpeed(engine, float(Roll(23)));
            break;
        case 1:
            NudgeSpeed(engine, Chance(0.6) ? 1.0f : -1.0f);
            break;
        case 2:
            SetBrake(engine, Chance(0.5));
            break;
        case 3:
            SetTurn(engine, Roll(3) - 1);
            break;
        case 4:
            OpenDoors(engine);
            break;
        case 5:
            CloseDoors(engine);
            break;
        case 6:
            ChangeCamera(engine);
            break;
        default:
            TogglePause(engine);  // the pause button or Esc
            // One time in five pause is toggled again in the same frame, so two opposite requests
            // meet before the engine steps.
            if (Chance(0.2)) {
                TogglePause(engine);
            }
            break;
    }
}

// Draws a fresh playing style, mostly careful with an occasional lapse, and a time limit of 600 to
// 30599 frames. Act counts the limit down, so control returns to random input even if the
// autopilot gets stuck.
void Monkey::StartAutopilot() {
    AutopilotOptions o;
    o.train = Roll(4);
    o.watchVideo = Chance(0.7);
    o.nextLevel = Chance(0.7);
    o.idle = Chance(0.1);
    o.missTurn = Chance(0.1);
    o.skipStop = Chance(0.1);
    autopilot_.emplace(o);
    autopilotFrames_ = 600 + Roll(30000);
}

void Monkey::Restart() {
    autopilot_.reset();
    if (Chance(0.5)) {
        // The value must go into the running engine's store before the restart: closing the old
        // session writes it to disk, and the new session then reads it at boot.
        StoreValue(run_.engine(), kDamage[Roll(int(std::size(kDamage)))]);
    }
    run_.Apply({run_.clock(), "restart", {}});
}

// --- The run
// --------------------------------------------------------------------------------------

struct Setup {
    std::string dataDir;
    std::string scriptPath;
    // When this is not empty the run must not start, and the script path has not been set.
    std::string error;
};

Setup Prepare(const MonkeyOptions& options) {
    namespace fs = std::filesystem;
    Setup s;
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    // Every process under node has the same id: a random part keeps parallel runs apart.
    const std::string tag = "commuter-monkey-" + std::to_string(options.seed) + "-" +
                            std::to_string(::getpid()) + "-" +
                            std::to_string(std::random_device{}());
    if (options.dataDir.empty()) {
        s.dataDir = (base / tag / "data").string();
    } else {
        s.dataDir = options.dataDir;
        if (fs::exists(s.dataDir, ec) && !fs::is_empty(s.dataDir, ec)) {
            s.error = "the monkey starts from a fresh data folder; " + s.dataDir + " is not empty";
            return s;
        }
    }
    fs::create_directories(s.dataDir, ec);
    s.scriptPath = options.scriptPath.empty()
                       ? (fs::path(s.dataDir).parent_path() /
                          ("monkey-" + std::to_string(options.seed) + ".script"))
                             .string()
                       : options.scriptPath;
    return s;
}

class MonkeyRun {
public:
    MonkeyRun(const Setup& setup, Session& run, bool keepGoing, std::ostream& out, std::string who)
        : setup_(setup), run_(run), keepGoing_(keepGoing), out_(out), who_(std::move(who)) {}
    // Steps until a rule breaks or `give` returns false; `give` gives each frame's input.
    template <class Give>
    MonkeyResult Play(MonkeyChecks& checks, Give give);

private:
    // A break's kind: its text without the numbers.
    static std::string Kind(const std::string& rule);

    const Setup& setup_;
    Session& run_;
    bool keepGoing_;
    std::ostream& out_;
    std::string who_;
};

// Each run of digits becomes one '#', so breaks that differ only in their numbers count as one
// kind: "speed 12.5 at 300" and "speed 9.75 at 41" both give "speed #.# at #".
std::string MonkeyRun::Kind(const std::string& rule) {
    std::string kind;
    for (char c : rule) {
        if (c >= '0' && c <= '9') {
            if (kind.empty() || kind.back() != '#') {
                kind += '#';
            }
        } else {
            kind += c;
        }
    }
    return kind;
}

template <class Give>
MonkeyResult MonkeyRun::Play(MonkeyChecks& checks, Give give) {
    MonkeyResult r;
    r.script = setup_.scriptPath;
    r.dataDir = setup_.dataDir;
    while (give()) {
        // The order within a frame matters: input first, then BeginFrame, the step and EndFrame.
        // When `give` returns false no further frame is stepped.
        checks.BeginFrame();
        run_.Step();
        g_crashFrame = run_.frames();
        if (auto broken = checks.EndFrame(run_.engine())) {
            // Only the first break sets the rule and the frame; later ones can add to `kinds` but
            // never replace it.
            if (!r.broken) {
                r.broken = true;
                r.rule = *broken;
                r.frame = run_.frames();
            }
            if (!keepGoing_) {
                break;
            }
            const std::string kind = Kind(*broken);
            if (std::none_of(r.kinds.begin(), r.kinds.end(),
                             [&](const auto& k) { return Kind(k.second) == kind; })) {
                // The full text of the first break of each kind is kept, with its numbers. `kinds`
                // is filled only when the run keeps going, and PrintResult relies on that.
                r.kinds.emplace_back(run_.frames(), *broken);
                out_ << "monkey: " << who_ << ", frame " << run_.frames() << ": " << *broken << '\n'
                     << std::flush;
            }
        }
    }
    if (!r.broken) {
        r.frame = run_.frames();
    }
    r.frames = run_.frames();
    r.restarts = run_.restarts();
    r.tally = checks.tally();
    return r;
}

void PrintResult(const std::string& who, const MonkeyResult& r, std::ostream& out) {
    // A break with no kinds listed means the run stopped at its first break, so one line with the
    // replay command is printed in place of the totals.
    if (r.broken && r.kinds.empty()) {
        out << "monkey: " << who << ", frame " << r.frame << ": " << r.rule
            << "; script: " << r.script << " (replays with: commuter-sim play --script " << r.script
            << " --data-dir <a fresh folder>)\n";
        return;
    }
    const MonkeyTally& t = r.tally;
    out << "monkey: " << who << ", " << r.frames << " frames, " << t.scenesVisited.size()
        << " scenes visited (" << t.sceneLoads << " loads), " << t.levelsCompleted
        << " levels completed, " << t.levelsFailed << " failed, " << t.purchases << " purchases, "
        << r.restarts << " restarts, " << t.checks << " checks: ";
    if (r.kinds.empty()) {
        out << "no rule broken\n";
    } else {
        out << r.kinds.size() << " kinds of break, the first at frame " << r.frame
            << "; script: " << r.script << '\n';
    }
}

// Runs `play` with the log's errors going to the checks and the script written as it grows.
template <class Play>
int WithGame(const MonkeyOptions& options, const std::string& who, std::ostream& out,
             MonkeyResult* result, Play play) {
    const Setup setup = Prepare(options);
    if (!setup.error.empty()) {
        out << setup.error << '\n';
        return 2;
    }
    SessionOptions session;
    session.dataDir = setup.dataDir;
    session.contentDir = options.contentDir;
    Session run(session);
    std::optional<MonkeyChecks> checks;
    Log::Sink previous = Log::SetSink([&checks](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error && checks) {
            checks->NoteError(text);
        }
    });
    run.onBoot = [&checks](Engine& engine) {
        if (checks) {
            checks->Attach(engine);
        }
    };
    std::string error;
    if (!run.Boot(error)) {
        Log::SetSink(previous);
        out << error << '\n';
        return 2;
    }
    checks.emplace(run.content());
    checks->Attach(run.engine());
    MonkeyResult r = play(setup, run, *checks);
    Log::SetSink(previous);
    PrintResult(who, r, out);
    if (result != nullptr) {
        *result = r;
    }
    return r.broken ? 1 : 0;
}

// The monkey's own run: its input written to the script as it is given.
MonkeyResult PlayMonkey(const MonkeyOptions& options, std::ostream& out, const Setup& setup,
                        Session& run, MonkeyChecks& checks) {
    std::ofstream script(setup.scriptPath, std::ios::trunc);
    script << "# Commuter Line monkey, seed " << options.seed << "\n";
    ScriptRecorder recorder;
    recorder.onRecord = [&script, &checks](const ScriptCommand& c) {
        script << FormatCommand(c) << '\n';
        checks.NoteCommand(c);
    };
    run.SetRecorder(&recorder);
    CrashReport crash(options.seed, setup.scriptPath);
    Monkey monkey(options.seed, run);
    MonkeyRun playing(setup, run, options.keepGoing, out, "seed " + std::to_string(options.seed));
    MonkeyResult r = playing.Play(checks, [&] {
        if (run.frames() >= options.steps) {
            return false;
        }
        script.flush();
        monkey.Act();
        return true;
    });
    run.SetRecorder(nullptr);
    if (r.broken) {
        // The replay must reach the frame of the break, however long the player was idle.
        script << FormatCommand({run.clock(), "wait", {}}) << '\n';
    }
    return r;
}

// A script played to its last command and 5 s more.
MonkeyResult PlayScript(const std::vector<ScriptCommand>& commands, const MonkeyOptions& options,
                        std::ostream& out, const Setup& setup, Session& run, MonkeyChecks& checks) {
    ScriptPlayer player(commands);
    const double end = (commands.empty() ? 0.0 : commands.back().time) + 5.0;
    MonkeyRun playing(setup, run, options.keepGoing, out, "replay");
    return playing.Play(checks, [&] {
        if (run.clock() > end || (options.steps > 0 && run.frames() >= options.steps)) {
            return false;
        }
        player.Tick(run.clock(), [&run, &checks](const ScriptCommand& c) {
            checks.NoteCommand(c);
            run.Apply(c);
        });
        return true;
    });
}

}  // namespace

int RunMonkey(const MonkeyOptions& options, std::ostream& out, MonkeyResult* result) {
    return WithGame(options, "seed " + std::to_string(options.seed), out, result,
                    [&](const Setup& setup, Session& run, MonkeyChecks& checks) {
                        return PlayMonkey(options, out, setup, run, checks);
                    });
}

int ReplayWithChecks(const std::vector<ScriptCommand>& commands, const MonkeyOptions& options,
                     std::ostream& out, MonkeyResult* result) {
    return WithGame(options, "replay", out, result,
                    [&](const Setup& setup, Session& run, MonkeyChecks& checks) {
                        return PlayScript(commands, options, out, setup, run, checks);
                    });
}

}  // namespace cl::play
