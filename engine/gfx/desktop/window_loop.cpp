#include "engine/gfx/desktop/window_loop.h"

#include <chrono>

#include "engine/gfx/desktop/desktop_window.h"
#include "engine/gfx/scene_renderer.h"
#include "engine/platform/frame_pacer.h"
#include "engine/platform/input.h"
#include "engine/platform/input_router.h"
#include "engine/scene/world.h"

namespace eng::gl {

WindowLoopStats RunWindowLoop(World& world, DesktopWindow& window, SceneRenderer& renderer,
                              InputRouter& router) {
  const Viewport start = window.FramebufferSize();
  router.SetScreenSize({static_cast<float>(start.width), static_cast<float>(start.height)});
  FramePacer pacer(world.GetTime().TargetFrameRate());
  GamepadStick& gamepad = world.Module<Input>().Gamepad();
  WindowLoopStats stats;
  const auto began = std::chrono::steady_clock::now();
  while (!window.ShouldClose()) {
    for (const WindowEvent& event : window.PollEvents()) router.Handle(event);
    if (const auto stick = window.GamepadStick(); stick && router.IsShown()) {
      gamepad.SetReading(*stick);
    } else {
      gamepad.Disconnect();
    }
    world.Frame(pacer.BeginFrame());
    if (!window.IsMinimised()) {
      renderer.Render(world, window.FramebufferSize());
      window.SwapBuffers();
    }
    ++stats.frames;
    pacer.WaitForDeadline();
  }
  stats.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  return stats;
}

}  // namespace eng::gl
