#pragma once

#include <cstdint>

namespace eng {
class FrameReadout;
class InputRouter;
class World;
}  // namespace eng

namespace eng::gl {

class DesktopWindow;
class SceneRenderer;

struct WindowLoopStats {
  std::int64_t frames = 0;
  double seconds = 0.0;
};

// Runs the world in the window until the window is closed. Each frame, in order: the window's
// events go through the router; the gamepad's left stick is read; the world runs one frame of
// the real time the last one took (the world caps it); the scene is drawn into the whole
// framebuffer and shown; then the loop sleeps until the frame's deadline at the world's target
// frame rate. A minimised window is not drawn, but its loop keeps the same pace. With a readout,
// each frame's times go into it, and its line is drawn over the frame while it is shown.
WindowLoopStats RunWindowLoop(World& world, DesktopWindow& window, SceneRenderer& renderer,
                              InputRouter& router, FrameReadout* readout = nullptr);

}  // namespace eng::gl
