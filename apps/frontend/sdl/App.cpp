#include "sdl/App.h"

#include <utility>

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

#include "Bench.h"
#include "InputRecorder.h"
#include "Overlays.h"
#include "content/SceneBuilders.h"
#include "gl/CameraRig.h"
#include "gl/DemoScene.h"
#include "gl/Gl.h"
#include "gl/SceneRenderer.h"
#include "gl/SceneWalk.h"
#include "gl/Screenshot.h"
#include "gl/WidgetRenderer.h"
#include "menus/HostSettings.h"
#include "platform/ads/AdService.h"
#include "platform/audio/Audio.h"
#include "platform/links/Links.h"
#include "platform/prefs/PrefStore.h"
#include "play/Autopilot.h"
#include "play/Controls.h"
#include "play/Script.h"
#include "play/Session.h"
#include "run/SceneController.h"
#include "sdl/ControlsCard.h"
#include "sdl/Input.h"
#include "sdl/KeyBindings.h"
#include "sdl/SdlAudio.h"
#include "sdl/SdlGl.h"
#include "sdl/SettingsBridge.h"
#include "train/TrainInputController.h"
#include "widgets/AdOverlay.h"
#include "widgets/PointerInput.h"
#include "widgets/WidgetExport.h"
#include "widgets/WidgetLayout.h"
#include "widgets/WidgetPainter.h"

#ifndef COMMUTER_GLES
#define COMMUTER_GLES 0  // the phone build sets it; on the desktop --gles asks for the same
#endif

namespace cl::frontend {

namespace {

constexpr double kStep = 1.0 / 60.0;
constexpr int kMaxStepsPerFrame = 6;

// Waits until the GPU has done all it was given, so that the clock read next counts that work
// (--bench). WebGL's finish returns at once in Chromium, where the GPU is another process's: a
// page reads a pixel back instead, which waits for every command before it.
void WaitForGpu() {
#if defined(__EMSCRIPTEN__)
    uint8_t pixel[4];
    gl::ReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
#else
    gl::Finish();
#endif
}

}  // namespace

class Window {
public:
    Window(Options options, HostServices host) : o_(std::move(options)), host_(std::move(host)) {}
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    int Start();
    bool Frame();
    int Finish();
    void Hide();
    [[nodiscard]] std::string TestState();
    [[nodiscard]] Engine* game() { return engine_; }

private:
    bool OpenWindow(std::string& error);
    bool StartGame(std::string& error);
    void InstallServices();
    void StepOnce();
    // After a step: a screenshot is due, the run is over (--quit-after or the game quit).
    [[nodiscard]] bool ScreenshotDue() const;
    [[nodiscard]] bool QuitDue();
    void LoadFirstScene();
    [[nodiscard]] bool BenchFrameAsPlayed() const;
    bool StartScene();
    void Rehearse(int dw, int dh);
    // False, having drawn nothing, when the frame's steps loaded a scene (see StartScene).
    bool DrawFrame(const std::string& capturePath);
    [[nodiscard]] glm::vec2 WindowSize() const;
    // The session clock, as the simulator reads it when it replays a script.
    [[nodiscard]] double now() const { return double(engine_->time().unscaledTime); }
    [[nodiscard]] Engine& engine() { return *engine_; }
    [[nodiscard]] bool recording() const { return !o_.record.empty(); }
    // The folder prefs.json is kept in; empty when the preferences live in memory only.
    [[nodiscard]] std::filesystem::path dataFolder() {
        return engine().System<PrefStore>().filePath().parent_path();
    }

    Options o_;
    HostServices host_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    bool imguiReady_ = false;
    Fonts fonts_;
    std::unique_ptr<SceneRenderer> renderer_;
    Overlays overlays_;
    std::unique_ptr<AudioOutput> audio_;
    SdlMixer* mixer_ = nullptr;  // owned by the engine's AudioSystem
    std::unique_ptr<play::Session> session_;
    std::unique_ptr<Engine> demoEngine_;
    Engine* engine_ = nullptr;
    std::unique_ptr<play::ScriptPlayer> script_;
    std::unique_ptr<play::Autopilot> autopilot_;
    InputRecorder recorder_;
    // The widgets as last painted. Events are handled between the last draw and the next engine
    // step, so the raw pointers in it are still live when a press is hit-tested.
    SceneWalk walk_;
    WidgetList widgets_;
    PointerInput pointers_;
    AdOverlay overlay_;
    CameraRig rig_;
    std::unique_ptr<InputMapper> input_;  // once the game has started
    std::unique_ptr<ControlsCard> card_;
    std::unique_ptr<SettingsBridge> settings_;
    void SetFullscreen(bool on);
    int64_t steps_ = 0;
    bool running_ = true;
    int exitStatus_ = 0;
    BenchReport bench_;
    double started_ = 0.0;
    // The loading step at start-up already made a screenshot due or ended the run: the first
    // frame takes no step of its own.
    bool captureAtStart_ = false;
    bool quitAtStart_ = false;
    bool afterLoad_ = false;  // the last frame loaded a scene and was not shown (--bench)
    // The frame loop's clock: the last frame's start and the real time not yet stepped.
    uint64_t last_ = 0;
    double backlog_ = 0.0;
    void RunFloorFrames(FrameTimes& times, bool quad);
    // --check-widgets: false once a frame's widgets differed from the same frame painted whole,
    // said in the log, with both pictures in the data folder; the run then ends with status 3.
    bool WidgetsChecked();
    std::minstd_rand checkPacing_{23};
    [[nodiscard]] static double Seconds() {
        return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
    }
};

Window::~Window() {
    // The game goes first (it owns the mixer that feeds the device), then the device, then what
    // needs the OpenGL context, then the context and the window.
    session_.reset();
    demoEngine_.reset();
    audio_.reset();
    renderer_.reset();
    overlays_.Release();
    if (imguiReady_) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    if (gl_ != nullptr) {
        SDL_GL_DeleteContext(gl_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    SDL_Quit();
}

glm::vec2 Window::WindowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {float(std::max(w, 1)), float(std::max(h, 1))};
}

bool Window::OpenWindow(std::string& error) {
    const bool es = COMMUTER_GLES || o_.gles;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o_.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    window_ = SDL_CreateWindow("Commuter Line", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               o_.width, o_.height, flags);
    if (window_ == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    gl_ = SDL_GL_CreateContext(window_);
    if (gl_ == nullptr) {
        error = std::string(es ? "cannot create an OpenGL ES 3.0 context: "
                               : "cannot create an OpenGL 3.3 context: ") +
                SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(window_, gl_);
    // Benchmarks measure the frame, not the display's refresh.
    SDL_GL_SetSwapInterval(o_.benchFrames > 0 ? 0 : 1);
    if (!LoadGlThroughSdl(error)) {
        return false;
    }

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the window keeps no ImGui state between runs
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    std::string fontWarning;
    fonts_ = LoadFonts(o_.fontDir, fontWarning);
    if (!fontWarning.empty()) {
        Log::Warning(fontWarning);
    }
    ImGui_ImplSDL2_InitForOpenGL(window_, gl_);
    ImGui_ImplOpenGL3_Init(gl::IsEs() ? "#version 300 es" : "#version 330 core");
    imguiReady_ = true;
    // The font atlas is built now, at start-up, not in the middle of the first frame.
    ImGui_ImplOpenGL3_CreateDeviceObjects();

    renderer_ = std::make_unique<SceneRenderer>();
    if (!renderer_->Init(error)) {
        error = "the scene shaders do not build: " + error;
        return false;
    }
    overlays_.platformNewFrame = [] { ImGui_ImplSDL2_NewFrame(); };
    if (!overlays_.Init(fonts_, error)) {
        return false;
    }
    overlays_.CheckFrames(o_.checkWidgets);
    return true;
}

bool Window::StartGame(std::string& error) {
    // A person at the window watches the rewarded video overlay and chooses; a script or the
    // autopilot cannot press its buttons, so for them the video plays out by itself.
    const bool interactive = o_.script.empty() && !o_.autopilot;
    if (o_.demo) {
        EngineConfig config;
        config.dataDir = o_.dataDir;
        demoEngine_ = std::make_unique<Engine>(config);
        engine_ = demoEngine_.get();
        Ads(*engine_).script.video =
            interactive ? AdScript::Video::Manual : AdScript::Video::Complete;
        engine_->LoadSceneNow("Demo", BuildDemoScene);
    } else {
        play::SessionOptions so;
        so.dataDir = o_.dataDir;
        so.startScene = o_.scene;
        so.level = o_.level;
        so.train = o_.train;
        so.ads.video = interactive ? AdScript::Video::Manual : AdScript::Video::Complete;
        session_ = std::make_unique<play::Session>(so);
        if (!session_->Boot(error)) {
            return false;
        }
        engine_ = &session_->engine();
    }
    if (!o_.script.empty()) {
        auto commands = play::LoadScript(o_.script, error);
        if (!commands) {
            return false;
        }
        script_ = std::make_unique<play::ScriptPlayer>(std::move(*commands));
    }
    if (o_.autopilot) {
        play::AutopilotOptions ao;
        ao.train = std::max(0, o_.train);
        autopilot_ = std::make_unique<play::Autopilot>(ao);
        if (recording()) {
            // The autopilot's controls are the session's input: record them like a player's.
            play::SetRecorder(*engine_, &recorder_.script());
        }
    }
    return true;
}

void Window::InstallServices() {
    audio_ = std::make_unique<AudioOutput>();
    std::string audioError;
    if (!audio_->Open(audioError)) {
        Log::Warning("Audio: no output device (", audioError, "); the window plays silently");
    }
    auto mixer = audio_->MakeMixer();
    mixer_ = mixer.get();
    engine().System<AudioSystem>().SetMixer(std::move(mixer));
    if (host_.makeLinkOpener) {
        engine().System<LinkSystem>().SetOpener(host_.makeLinkOpener());
    }
    if (recording()) {
        pointers_.onPosted = [this](std::string_view kind, GameObject& widget, float value) {
            float normalized = 0.0f;
            if (const auto* s = widget.GetComponent<Slider>(); s && s->maxValue != s->minValue) {
                normalized = (value - s->minValue) / (s->maxValue - s->minValue);
            }
            recorder_.Pointer(now(), kind, widget, value, normalized);
        };
    }
}

void Window::StepOnce() {
    input_->BeforeStep(kStep);
    const double t = now();
    if (script_) {
        script_->Tick(engine(), t);
    }
    if (autopilot_) {
        autopilot_->Tick(engine());
    }
    if (mixer_ != nullptr) {
        mixer_->SetListener(rig_.view().eye);
    }
    const double stepStart = Seconds();
    engine().Step(float(kStep));
    bench_.steps += Seconds() - stepStart;
    if (bench_.scene.ms.empty()) {
        bench_.firstStep += (Seconds() - stepStart) * 1000.0;
    }
    ++steps_;
    if (recording()) {
        recorder_.AfterStep(play::CurrentSpeedSetting(engine()));
    }
    rig_.SetCab(input_->cabView());
    rig_.Advance(FindMainCamera(engine()), float(kStep));
    overlay_.Update(Ads(engine()), now());
}

// --bench draws every other frame as play does, the widgets sharing the scene's flush; the
// frames between finish the scene first, to time it alone (DrawFrame). The first frame shown
// after a load is always drawn as played, to be set beside the played frames' median.
bool Window::BenchFrameAsPlayed() const {
    return o_.benchFrames > 0 && (bench_.scene.ms.size() % 2 == 0 || afterLoad_);
}

bool Window::ScreenshotDue() const {
    return !o_.screenshot.empty() && now() >= o_.at - 1e-9;
}

bool Window::QuitDue() {
    return (o_.quitAfter > 0.0 && now() >= o_.quitAfter - 1e-9) || engine().quitRequested();
}

void Window::LoadFirstScene() {
    // The game's first step loads the scene it starts in; StartScene does the rest of the load,
    // so the first frame shown is an ordinary one.
    const double start = Seconds();
    StepOnce();
    captureAtStart_ = ScreenshotDue();
    quitAtStart_ = QuitDue();
    StartScene();
    // The loading steps are reported on their own, not as part of the frames.
    bench_.steps = 0.0;
    bench_.firstStep = 0.0;
    bench_.load = (Seconds() - start) * 1000.0;
}

// A scene was loaded by the last step. The step after it starts every component of the scene (a
// few times an ordinary step's work, and it sets the texts the widgets show), so it is taken here
// too, then the scene's GPU data is brought up to date and its first frame rehearsed. Nothing of
// it is shown: the screen keeps the last frame of the scene before (a loading screen, as a rule)
// and the next frame, an ordinary one, is the scene's first. The steps and their order are the
// same as if the frame loop took them; a screenshot or the end of the run made due by the step is
// left to the next frame, which takes no step of its own. True when the step was taken.
bool Window::StartScene() {
    const bool step = !captureAtStart_ && !quitAtStart_;
    if (step) {
        StepOnce();
        captureAtStart_ = ScreenshotDue();
        quitAtStart_ = QuitDue();
    }
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    walk_.Collect(engine());
    widgets_.Collect(walk_.canvases);
    input_->BeforeDraw(widgets_);
    renderer_->Update(engine(), walk_);
    Rehearse(dw, dh);
    return step;
}

// A software driver builds its shader variants and its rasterising threads' state on first use,
// so a rehearsal draws as play does: scene and widgets sharing one flush. The widgets go again
// until they look as the next frame's will: ImGui shows a new window (the controls card) from its
// second frame on, and a screen standing still is then laid from a layer once it has stood still
// long enough. All of it goes to the back buffer, which the next frame clears.
void Window::Rehearse(int dw, int dh) {
    for (int pass = 0; pass < 2 + WidgetRenderer::kStillFramesBeforeLayer; ++pass) {
        overlays_.Prepare(engine(), widgets_, pointers_, overlay_, input_->mouse(),
                          input_->mouseInside(), WindowSize(), {dw, dh});
        if (pass == 0) {
            renderer_->Draw(rig_.view(), dw, dh);
        }
        overlays_.Draw();
        gl::Finish();
    }
}

bool Window::DrawFrame(const std::string& capturePath) {
    const glm::vec2 size = WindowSize();
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    const double sceneStart = Seconds();
    walk_.Collect(engine());
    widgets_.Collect(walk_.canvases);
    input_->BeforeDraw(widgets_);
    if (renderer_->Update(engine(), walk_) && capturePath.empty()) {
        return false;  // a scene loaded in this frame's steps: the frame loop starts it
    }
    // The widgets are painted and prepared before the scene is drawn, so that a layer painted
    // anew waits for its own drawing alone. That time is the widgets', not the scene's.
    const double prepareStart = Seconds();
    overlays_.Prepare(engine(), widgets_, pointers_, overlay_, input_->mouse(),
                      input_->mouseInside(), size, {dw, dh});
    const double prepared = Seconds() - prepareStart;
    renderer_->Draw(rig_.view(), dw, dh);
    // --bench times the widgets two ways on alternate frames. On odd ones the scene is finished
    // first and timed alone, then the widgets with a flush of their own. That flush wakes every
    // thread of a software rasteriser for a little work, a cost play never pays: there the
    // widgets share the scene's flush at the swap, as they do on even frames, where scene and
    // widgets are timed together. What the widgets add to a frame is the mean of that time less the
    // scene's alone (Bench.cpp). GL timer queries would not do: ES 3.0 lacks them, and llvmpipe's
    // span covers each thread's last tile only and none of the vertex work done on this thread.
    const bool shared = BenchFrameAsPlayed();
    if (o_.benchFrames > 0 && !shared) {
        WaitForGpu();  // charge the GPU's work to the scene, not to whatever waits next
    }
    const double widgetsStart = Seconds();

    overlays_.Draw();
    if (o_.benchFrames > 0) {
        WaitForGpu();
    }
    if (shared) {
        bench_.shared.ms.push_back((Seconds() - sceneStart) * 1000.0);
    } else if (o_.benchFrames > 0) {
        bench_.sceneApart.ms.push_back((widgetsStart - sceneStart - prepared) * 1000.0);
    }
    if (!shared) {
        bench_.sceneDraw += widgetsStart - sceneStart - prepared;
        bench_.widgets += Seconds() - widgetsStart + prepared;
    }

    if (!capturePath.empty()) {
        const std::vector<uint8_t> pixels = ReadFramebuffer(dw, dh);
        if (WritePng(capturePath, dw, dh, pixels)) {
            Log::Info("Screenshot: ", capturePath, " (", dw, "x", dh, " at ", now(), " s)");
        } else {
            Log::Error("Screenshot: cannot write ", capturePath);
            exitStatus_ = 1;
        }
    }
    const double swapStart = Seconds();
    SDL_GL_SwapWindow(window_);
    bench_.swap += Seconds() - swapStart;
    if (bench_.startUp == 0.0) {
        bench_.startUp = Seconds() - started_;
    }
    return true;
}

void Window::SetFullscreen(bool on) {
    if (host_.setFullscreen) {
        host_.setFullscreen(on);
    } else {
        SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
}

// One displayed frame: the events since the last, as many steps as real time demands, the draw.
// False once the run is over; the host stops calling then.
bool Window::Frame() {
    const double frequency = double(SDL_GetPerformanceFrequency());
    const bool bench = o_.benchFrames > 0;
    if (!running_) {
        return false;
    }
    HostSettings& settings = engine().System<HostSettings>();
    settings_->Publish(settings, input_->bindings(),
                       (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ImGui_ImplSDL2_ProcessEvent(&e);  // the controls card's buttons
        // A key the settings screen waits for goes to it; an ad overlay takes every other input:
        // the card is not drawn under it and takes none.
        if (settings_->Consumes(e, settings, input_->bindings())) {
            continue;
        }
        if (!card_ || AdOverlay::Holds(Ads(engine())) ||
            !card_->Consumes(e, ImGui::GetIO().WantCaptureMouse)) {
            input_->Handle(e, widgets_, WindowSize());
        }
    }
    settings_->Serve(settings, input_->bindings(), [this](bool on) { SetFullscreen(on); });
    running_ = running_ && !input_->quitRequested();
    if (!running_) {
        return false;
    }
    const uint64_t frameStart = SDL_GetPerformanceCounter();
    const int preparesBefore = renderer_->stats().prepares;
    // --speed-up runs the game's clock faster than the wall's (tests); a step is still 1/60 s.
    const int maxSteps = kMaxStepsPerFrame * o_.speedUp;
    backlog_ += std::min(double(frameStart - last_) / frequency, 0.25) * o_.speedUp;
    last_ = frameStart;
    bool captureDue = std::exchange(captureAtStart_, false);
    if (std::exchange(quitAtStart_, false)) {
        running_ = false;
    }
    const bool dueAtStart = captureDue || !running_;  // then this frame takes no step
    const double stepsBefore = bench_.steps;
    int steps = 0;
    // A benchmark frame is one step, so every frame does the same work.
    while (!dueAtStart && (bench ? steps < 1 : backlog_ >= kStep) && steps < maxSteps) {
        StepOnce();
        backlog_ -= kStep;
        ++steps;
        if (ScreenshotDue()) {
            captureDue = true;
            break;
        }
        if (QuitDue()) {
            running_ = false;
            break;
        }
    }
    if (steps == maxSteps) {
        backlog_ = std::min(backlog_, kStep);  // too slow to catch up: drop, do not spiral
    }
    std::string capture;
    if (captureDue) {
        capture = o_.screenshot;
    } else if (input_->TakeScreenshotRequest()) {
        std::string error;
        if (host_.screenshotPath) {
            capture = host_
                          .screenshotPath(dataFolder(),
                                          "commuter-" + std::to_string(std::time(nullptr)) + "-" +
                                              std::to_string(steps_),
                                          error)
                          .string();
        } else {
            error = "this host keeps no pictures";
        }
        if (capture.empty()) {
            Log::Error("Screenshot: ", error);
        }
    }
    const bool asPlayed = BenchFrameAsPlayed();
    if (!DrawFrame(capture)) {
        // A run that has just ended takes no step past its end.
        if (running_ && StartScene()) {
            backlog_ -= kStep;
        }
        running_ = running_ && WidgetsChecked();
        if (bench) {
            // A load, reported on its own; its steps are part of it.
            WaitForGpu();
            bench_.loads.ms.push_back(double(SDL_GetPerformanceCounter() - frameStart) / frequency *
                                      1000.0);
            bench_.steps = stepsBefore;
            afterLoad_ = true;
        }
        return true;
    }
    if (bench) {
        WaitForGpu();
        const double ms = double(SDL_GetPerformanceCounter() - frameStart) / frequency * 1000.0;
        if (std::exchange(afterLoad_, false) && asPlayed) {
            bench_.afterLoads.push_back(
                {engine().ActiveScene().name(), ms, bench_.played.ms.size()});
        }
        bench_.scene.ms.push_back(ms);
        if (asPlayed) {
            bench_.played.ms.push_back(ms);
        }
        if (bench_.scene.ms.size() == 1 && renderer_->stats().prepares > preparesBefore) {
            bench_.firstPrepare = renderer_->stats().prepareMs;
        }
        bench_.drawCalls = renderer_->stats().drawCalls + overlays_.drawCalls();
        bench_.culled = renderer_->stats().culled;
        bench_.renderers = int(walk_.renderers.size());
        if (int(bench_.scene.ms.size()) >= o_.benchFrames) {
            running_ = false;
        }
    } else if (steps == 0 && host_.idleWhenQuick &&
               double(SDL_GetPerformanceCounter() - frameStart) / frequency < 0.004) {
        SDL_Delay(2);  // nothing was due and the frame was quick: do not spin
    }
    if (captureDue) {
        running_ = false;
    }
    if (o_.checkWidgets) {
        running_ = running_ && WidgetsChecked();
        // Frames at irregular times, as a loaded machine gives them: some take no step, some
        // several, so parts stand still, change and come back over uneven runs of frames. A
        // host that paces its frames itself (the browser) is left to its own irregularity.
        constexpr Uint32 kPauses[] = {0, 0, 3, 9, 16, 25, 40, 70};
        const Uint32 pause = kPauses[checkPacing_() % std::size(kPauses)];
        if (host_.idleWhenQuick && pause > 0) {
            SDL_Delay(pause);
        }
    }
    return running_;
}

bool Window::WidgetsChecked() {
    const WidgetRenderer::Mismatch* m = overlays_.mismatch();
    if (m == nullptr || exitStatus_ == 3) {
        return m == nullptr;
    }
    Log::Error("Widget check: ", overlays_.CheckFailure());
    if (const std::filesystem::path folder = dataFolder(); !folder.empty()) {
        for (const auto& [name, pixels] : {std::pair{"widget-check-drawn.png", &m->drawnPixels},
                                           std::pair{"widget-check-whole.png", &m->wholePixels}}) {
            const std::string path = (folder / name).string();
            if (WritePng(path, m->width, m->height, *pixels)) {
                Log::Info("Widget check: ", path);
            }
        }
    }
    exitStatus_ = 3;
    return false;
}

// The page was hidden (another app, a locked screen): what is held is let go, since its release
// will never arrive, and a level in play goes to its pause screen. The backlog is dropped so the
// game does not race to catch up with the time it was away.
void Window::Hide() {
    if (input_) {
        input_->ReleaseEverything();
        // Only a level in play shows its pause button; elsewhere nothing runs that could be lost.
        (void)play::ClickByName(engine(), content::names::kPauseButton);
    }
    backlog_ = 0.0;
    last_ = SDL_GetPerformanceCounter();
}

// As many frames as the scene had, at the same size: a full-screen quad with the scene's shader
// (`quad`) or just a clear, then the swap.
void Window::RunFloorFrames(FrameTimes& times, bool quad) {
    const double frequency = double(SDL_GetPerformanceFrequency());
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    for (size_t i = 0; i < bench_.scene.ms.size(); ++i) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        const uint64_t start = SDL_GetPerformanceCounter();
        if (quad) {
            renderer_->DrawFloor(dw, dh);
        } else {
            gl::Viewport(0, 0, dw, dh);
            gl::ClearColor(0, 0, 0, 1);
            gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        SDL_GL_SwapWindow(window_);
        WaitForGpu();
        times.ms.push_back(double(SDL_GetPerformanceCounter() - start) / frequency * 1000.0);
    }
}

int Window::Start() {
    started_ = Seconds();
    const bool initialised = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    // Without a display SDL falls back to drawing off screen, where nobody would see the game;
    // that only counts as a display when asked for by name (SDL_VIDEODRIVER).
    const char* driver = initialised ? SDL_GetCurrentVideoDriver() : nullptr;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool invisible =
        driver != nullptr &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        (asked == nullptr || std::strcmp(asked, driver) != 0);
    if (!initialised || invisible) {
        std::fprintf(stderr,
                     "commuter: no display to open a window on (%s); to play without one, run "
                     "commuter-sim play\n",
                     initialised ? "only off-screen drawing is available" : SDL_GetError());
        return 2;
    }
    // Controllers are a bonus: without them the game is played with the keys and the mouse.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Warning("Gamepad: controllers are not available (", SDL_GetError(), ")");
    }
    std::string error;
    if (!OpenWindow(error)) {
        std::fprintf(stderr, "commuter: %s\n", error.c_str());
        return 1;
    }
    // A cleared picture at once, while the game loads; it also takes the display's setup on the
    // first swap out of the first frame.
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    gl::Viewport(0, 0, dw, dh);
    gl::ClearColor(0, 0, 0, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(window_);
    if (!StartGame(error)) {
        // Bad content, a choice the content does not have, a script that cannot be read: a bad
        // start, as the simulator reports it.
        std::fprintf(stderr, "commuter: %s\n", error.c_str());
        return 2;
    }
    InstallServices();
    input_ = std::make_unique<InputMapper>(engine(), pointers_, overlay_,
                                           recording() ? &recorder_ : nullptr);
    std::filesystem::path bindingsFile;
    if (const std::filesystem::path folder = dataFolder(); !folder.empty()) {
        bindingsFile = folder / "bindings.json";
        std::string warning;
        input_->SetBindings(KeyBindings::Load(bindingsFile, warning));
        if (!warning.empty()) {
            Log::Warning(warning);
        }
    }
    card_ = std::make_unique<ControlsCard>();
    settings_ =
        std::make_unique<SettingsBridge>(bindingsFile, host_.hasKeys, host_.canSwitchFullscreen);
    // The settings screen of the first scene already shows what this host has.
    settings_->Publish(engine().System<HostSettings>(), input_->bindings(),
                       (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0);
    overlays_.drawCards = [this](const CanvasMapping& mapping) {
        const SceneController* scenes = SceneController::instance.Get();
        if (AdOverlay::Holds(Ads(engine()))) {
            return;
        }
        card_->Draw(ControlsCard::Placement(widgets_, scenes ? scenes->currentLevel : 0),
                    input_->bindings(), mapping, fonts_, input_->gamepad().connected());
    };
    LoadFirstScene();
    Log::Debug("Window: ", reinterpret_cast<const char*>(gl::GetString(GL_RENDERER)), ", ",
               reinterpret_cast<const char*>(gl::GetString(GL_VERSION)));
    last_ = SDL_GetPerformanceCounter();
    return 0;
}

// After the last frame: the recording is written, a benchmark's floors are run and reported.
int Window::Finish() {
    if (o_.checkWidgets && overlays_.mismatch() == nullptr) {
        Log::Info("Widget check: ", overlays_.checkedFrames(), " frames compared, none differ");
    }
    play::SetRecorder(*engine_, nullptr);
    if (recording() && !std::as_const(recorder_).script().Save(o_.record)) {
        exitStatus_ = 1;
    }
    if (!bench_.scene.ms.empty()) {
        RunFloorFrames(bench_.floor, true);
        RunFloorFrames(bench_.clear, false);
        std::fputs(FormatBench(bench_).c_str(), stdout);
    }
    return exitStatus_;
}

std::string Window::TestState() {
    nlohmann::json s;
    if (engine_ == nullptr) {
        return "{}";
    }
    const Time& t = engine().time();
    s["scene"] = engine().ActiveScene().name();
    s["time"] = t.unscaledTime;
    s["levelTime"] = t.timeSinceLevelLoad;
    s["timeScale"] = t.timeScale;
    s["steps"] = steps_;
    const SimulatedAdService& ads = Ads(engine());
    s["video"] = ads.videoPlaying();
    s["interstitial"] = ads.interstitialShowing();
    s["banner"] = ads.bannerVisible();
    const PrefStore& prefs = engine().System<PrefStore>();
    s["notice"] = prefs.notice();
    s["unsaved"] = prefs.hasUnsavedChanges();
    nlohmann::json& values = s["prefs"] = nlohmann::json::object();
    for (const std::string& key : prefs.Keys()) {
        if (const std::optional<PrefValue> v = prefs.Get(key)) {
            std::visit([&](auto x) { values[key] = x; }, *v);
        }
    }
    // The train's controls as the game holds them (not as the widgets look).
    for (int i = 0; i < engine().ActiveScene().rootCount(); ++i) {
        const GameObject* root = engine().ActiveScene().GetRoot(i);
        if (const auto* drive = root->GetComponentInChildren<TrainInputController>()) {
            s["brake"] = drive->isBrakePressed;
            s["speedSetting"] = play::CurrentSpeedSetting(engine());
            break;
        }
    }
    const glm::vec2 size = WindowSize();
    s["window"] = {{"w", size.x}, {"h", size.y}};
    s["widgets"] = ExportWidgets(widgets_, CanvasMapping::ForWindow(size.x, size.y));
    // Texts come from content and the player's file: never let one stop the report.
    return s.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

App::App(Options options, HostServices host)
    : window_(std::make_unique<Window>(std::move(options), std::move(host))) {}

App::~App() = default;

int App::Start() {
    return window_->Start();
}

bool App::Frame() {
    return window_->Frame();
}

int App::Finish() {
    return window_->Finish();
}

void App::Hide() {
    window_->Hide();
}

Engine* App::engine() {
    return window_->game();
}

std::string App::TestState() {
    return window_->TestState();
}

}  // namespace cl::frontend
