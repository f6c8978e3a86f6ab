// The simulator killed with SIGKILL at random moments, over and over, on a few data folders at
// once: after every kill each save still parses, no stored value has gone backwards and the next
// start reports nothing damaged. scripts/soak runs the same loop for many more kills.
//   COMMUTER_CRASH_KILLS  kills in all (100 by default)
//   COMMUTER_CRASH_SECONDS  no new run after this long (20 by default; 0: no limit) once
//                         kMinKills are done, so that a slow build or a loaded machine makes
//                         the loop shorter rather than the suite much slower
//   COMMUTER_CRASH_SEED   the random seed (printed, so that a failure can be run again)
//   COMMUTER_SIM          the simulator (by default apps/sim/commuter-sim beside this program)

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/prefs/PrefStore.h"
#include "run/PrefKeys.h"
#include "support/EngineFixture.h"
#include "support/NativeOnly.h"

extern char** environ;

namespace cl {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string SimPath() {
    if (const char* p = std::getenv("COMMUTER_SIM")) {
        return p;
    }
    return (fs::read_symlink("/proc/self/exe").parent_path() / "apps" / "sim" / "commuter-sim")
        .string();
}

constexpr long kMinKills = 25;

long EnvNumber(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? std::strtol(v, nullptr, 10) : fallback;
}

pid_t Spawn(const std::string& sim, const fs::path& dir) {
    const std::string data = dir.string();
    std::vector<const char*> argv = {sim.c_str(),  "play",       "--level", "1",
                                     "--data-dir", data.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int err = posix_spawn(&pid, sim.c_str(), &actions, nullptr,
                                const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    return err == 0 ? pid : -1;
}

// One data folder and the game running on it.
struct Slot {
    testing::TempDir dir;
    pid_t pid = -1;
    Clock::time_point started, killAt;
    bool late = false;  // the kill was aimed at the payout
    int32_t cash = 0;
    int32_t unlocked = 0;
};

struct Totals {
    int kills = 0;
    int finished = 0;  // runs that ended before their kill
    int savesParsed = 0;
    int payouts = 0;  // kills after which more cash was stored than before
};

// The saves as files, then as the next start reads them; fails the test on any damage.
void Check(Slot& s, Totals& totals) {
    for (const char* name : {"prefs.json", "prefs.json.bak"}) {
        std::ifstream in(s.dir.path() / name, std::ios::binary);
        if (!in) {
            continue;  // killed before the first write, or no backup yet
        }
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        const auto doc = nlohmann::json::parse(text, nullptr, false);
        ASSERT_TRUE(doc.is_object() && doc.contains("crc32")) << name << ":\n" << text;
        ++totals.savesParsed;
    }
    LogCapture log;
    EngineConfig config;
    config.dataDir = s.dir.path().string();
    Engine engine(config);
    PrefStore& prefs = engine.System<PrefStore>();
    ASSERT_EQ(prefs.folder(), PrefStore::Folder::Usable);
    for (const auto& line : log.Lines()) {
        ASSERT_NE(line.level, LogLevel::Error) << "the next start: " << line.text;
    }
    for (const auto& e : fs::directory_iterator(s.dir.path())) {
        ASSERT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << e.path();
    }
    const int32_t cash = prefs.GetInt(PrefKeys::PlayerCash);
    const int32_t unlocked = prefs.GetInt(PrefKeys::LevelsUnlocked);
    ASSERT_GE(cash, s.cash) << "cash went backwards";
    ASSERT_GE(unlocked, s.unlocked) << "open levels went backwards";
    totals.payouts += cash > s.cash ? 1 : 0;
    s.cash = cash;
    s.unlocked = unlocked;
}

TEST(CrashLoop, KilledAtRandomMomentsNothingIsDamagedOrLost) {
    COMMUTER_NATIVE_ONLY("it starts the simulator as other processes and kills them");
    const std::string sim = SimPath();
    ASSERT_TRUE(fs::exists(sim)) << sim << " is built with the suite; set COMMUTER_SIM otherwise";
    const long kills = EnvNumber("COMMUTER_CRASH_KILLS", 100);
    const long seconds = EnvNumber("COMMUTER_CRASH_SECONDS", 20);
    const auto seed = unsigned(EnvNumber("COMMUTER_CRASH_SEED", long(std::random_device{}())));
    std::mt19937 random(seed);
    std::vector<Slot> slots(6);
    // Whole runs first, as many at once as in the loop, to time them on this machine and build.
    // Level 1 pays out near the end of a run: half the kills fall anywhere in a run (the
    // start-up's writes), half late in it (the payout's writes). Runs that end before their
    // kill are checked too but not counted as kills.
    const auto runStart = Clock::now();
    for (Slot& s : slots) {
        s.pid = Spawn(sim, s.dir.path());
        ASSERT_GT(s.pid, 0) << "cannot start " << sim;
    }
    for (Slot& s : slots) {
        ::waitpid(s.pid, nullptr, 0);
        fs::remove_all(s.dir.path());
        fs::create_directory(s.dir.path());
    }
    // The machine's load changes while the loop runs, so the estimate follows it: runs that end
    // on their own say how long a run takes, late kills that found no payout that it is longer.
    double runMs = std::chrono::duration<double, std::milli>(Clock::now() - runStart).count();
    std::cout << "crash loop: " << kills << " kills in runs of about " << int(runMs)
              << " ms, COMMUTER_CRASH_SEED=" << seed << '\n';
    Totals totals;
    const auto start = Clock::now();  // of the loop; the timing runs above are not counted
    auto launch = [&](Slot& s) {
        s.pid = -1;
        const long running =
            std::count_if(slots.begin(), slots.end(), [](const Slot& o) { return o.pid > 0; });
        // Past the time limit a slow build or a busy machine still gets kMinKills.
        const bool late = seconds > 0 && Clock::now() - start > std::chrono::seconds(seconds) &&
                          totals.kills + running >= std::min(kills, kMinKills);
        if (totals.kills + running >= kills || late) {
            return;
        }
        s.pid = Spawn(sim, s.dir.path());
        ASSERT_GT(s.pid, 0) << "cannot start " << sim;
        s.started = Clock::now();
        s.late = std::bernoulli_distribution(0.5)(random);
        const double ms = s.late ? std::uniform_real_distribution(0.6, 0.95)(random) * runMs
                                 : std::uniform_real_distribution(0.0, 1.0)(random) * runMs;
        s.killAt = s.started + std::chrono::microseconds(int64_t(ms * 1000.0));
    };
    for (Slot& s : slots) {
        launch(s);
    }
    bool running = true;
    while (running && !::testing::Test::HasFatalFailure()) {
        running = false;
        for (Slot& s : slots) {
            if (s.pid < 0) {
                continue;
            }
            running = true;
            int status = 0;
            bool killed = false;
            if (::waitpid(s.pid, &status, WNOHANG) == s.pid) {
                ++totals.finished;
                const double took =
                    std::chrono::duration<double, std::milli>(Clock::now() - s.started).count();
                runMs = 0.8 * runMs + 0.2 * took;
            } else if (Clock::now() >= s.killAt) {
                ::kill(s.pid, SIGKILL);
                ::waitpid(s.pid, &status, 0);
                ++totals.kills;
                killed = true;
            } else {
                continue;
            }
            const int paidBefore = totals.payouts;
            Check(s, totals);
            if (killed && s.late) {
                runMs *= totals.payouts > paidBefore ? 0.97 : 1.03;
            }
            launch(s);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (Slot& s : slots) {
        if (s.pid > 0) {  // after a failure: leave no game running
            ::kill(s.pid, SIGKILL);
            ::waitpid(s.pid, nullptr, 0);
        }
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    std::cout << "crash loop: " << totals.kills << " kills, " << totals.finished
              << " runs ended on their own, " << totals.savesParsed << " saves parsed, "
              << totals.payouts << " payouts kept, 0 damaged, 0 values gone backwards, in " << wall
              << " s\n";
    EXPECT_GE(totals.kills, seconds > 0 ? std::min(kills, kMinKills) : kills);
    EXPECT_GT(totals.payouts, 0) << "no kill came after a payout: the loop tests nothing";
}

}  // namespace
}  // namespace cl
