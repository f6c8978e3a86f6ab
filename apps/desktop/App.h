#pragma once
// The window: SDL2 for the window, input and audio, OpenGL for the scene, Dear ImGui for the
// widgets. It owns the game session (or the demo scene) and runs the frame loop:
//
//   events   SDL input becomes widget events (PointerInput), control keys (play/Controls.h),
//            ad overlay presses; everything the player does is recorded for --record (Input.h)
//   steps    the engine steps a fixed 1/60 s, as many steps as real time demands (at most 6 per
//            displayed frame; a longer backlog is dropped), so a recorded run replays exactly in
//            the headless simulator. The script or the autopilot ticks before each step.
//   draw     scene (gl/SceneRenderer.h), widgets and ad overlays (Overlays.h); a screenshot when
//            one is due; swap. --bench times the frames and its floors (Bench.h).
//
// Exit status: 0 after a normal quit, 1 on a start-up or screenshot failure, 2 without a display,
// 3 when --check-widgets found a frame whose widgets differ from the same frame painted whole.

#include "Options.h"

namespace cl::desktop {

int RunWindow(const Options& options);

}  // namespace cl::desktop
