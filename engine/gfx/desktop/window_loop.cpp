/*
 * Drives the game from the desktop window: each pass feeds window events and the gamepad into the
 * world, advances it, draws it and waits. Input comes before the world's frame, so a step sees
 * what arrived just before it. Clock readings taken between the stages feed the optional readout.
 */
#include "engine/gfx/desktop/window_loop.h"

#include <chrono>
#include <string>

#include "engine/gfx/desktop/desktop_window.h"
#include "engine/gfx/scene_renderer.h"
#include "engine/platform/frame_pacer.h"
#include "engine/platform/frame_readout.h"
#include "engine/platform/input.h"
#include "engine/platform/input_router.h"
#include "engine/platform/visibility.h"
#include "engine/scene/world.h"

namespace eng::gl {

namespace {

double SecondsBetween(std::chrono::steady_clock::time_point from,
                      std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace

WindowLoopStats RunWindowLoop(World& world, DesktopWindow& window, SceneRenderer& renderer,
                              InputRouter& router, FrameReadout* readout) {
  const Viewport start = window.FramebufferSize();
  // Resize events report only later changes, so the router gets the starting size here.
  router.SetScreenSize({static_cast<float>(start.width), static_cast<float>(start.height)});
  FramePacer pacer(world.GetTime().TargetFrameRate());
  GamepadStick& gamepad = world.Module<Input>().Gamepad();
  WindowLoopStats stats;
  const auto began = std::chrono::steady_clock::now();
  auto lastFrame = began;
  while (!window.ShouldClose()) {
    const auto frameStart = std::chrono::steady_clock::now();
    for (const WindowEvent& event : window.PollEvents()) router.Handle(event);
    // A paused game takes no steering, as a hidden one gets none.
    const bool isSteerable = router.IsShown() && !world.Module<Visibility>().IsPaused();
    // A stick that is unplugged, or that may not steer now, is disconnected rather than left at
    // its last reading.
    if (const auto stick = window.GamepadStick(); stick && isSteerable) {
      gamepad.SetReading(*stick);
    } else {
      gamepad.Disconnect();
    }
    world.Frame(pacer.BeginFrame());
    const auto simulated = std::chrono::steady_clock::now();
    if (!window.IsMinimised()) {
      const bool isReadoutShown = readout != nullptr && readout->IsShown();
      renderer.SetOverlayText(isReadoutShown ? readout->Text() : std::string());
      renderer.Render(world, window.FramebufferSize());
      window.SwapBuffers();
    }
    if (readout != nullptr) {
      const auto drawn = std::chrono::steady_clock::now();
      // The first span runs from start to start and so includes the previous pass's wait; the
      // other two exclude waiting. At 60 frames a second, with 4 ms of input and simulation and 3
      // ms of drawing, they are about 0.0167, 0.004 and 0.003.
      readout->AddFrame(SecondsBetween(lastFrame, frameStart),
                        SecondsBetween(frameStart, simulated), SecondsBetween(simulated, drawn));
      lastFrame = frameStart;
    }
    ++stats.frames;
    pacer.WaitForDeadline();
  }
  stats.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  return stats;
}

}  // namespace eng::gl
