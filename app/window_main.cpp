#include "app/window_main.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>

#include "app/game_app.h"
#include "app/game_rendering.h"
#include "app/match_session.h"
#include "engine/gfx/desktop/desktop_window.h"
#include "engine/gfx/desktop/window_loop.h"
#include "engine/gfx/scene_renderer.h"
#include "engine/platform/frame_readout.h"
#include "engine/platform/input_router.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "game/match/level.h"
#include "game/presentation/pause_menu.h"

namespace gunrush {
namespace {

// The button of whichever end-of-match panel is up: next level after a win, back to the menu
// after a loss.
eng::Button* PanelButton(eng::World& world) {
  for (const std::string_view path :
       {"Canvas/WinGamePanel/Button_Retry", "Canvas/GameOverPanel/Button_Retry"}) {
    if (eng::GameObject* object = world.FindObject(path)) {
      if (auto* button = object->GetComponent<eng::Button>()) return button;
    }
  }
  return nullptr;
}

// Enter plays: it starts the match from the menu (after the nickname field took it as a
// submit), and presses the end-of-match panel's button once it is showing.
void PressEnter(eng::World& world) {
  if (world.SceneName() == "Menu") {
    PressPlay(world);
  } else if (eng::Button* button = PanelButton(world)) {
    button->Click();
  }
}

std::uint64_t ClockSeed() {
  return static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

}  // namespace

int RunWindowed(const WindowOptions& options) {
  std::string error;
  eng::gl::WindowSettings settings;
  settings.width = options.width;
  settings.height = options.height;
  // The window (and its GL context) first: everything drawn with it goes before it.
  std::unique_ptr<eng::gl::DesktopWindow> window = eng::gl::DesktopWindow::Open(settings, error);
  if (window == nullptr) {
    std::cerr << "gunrush: no window: " << error << "\n";
    return kNoWindowStatus;
  }
  std::unique_ptr<eng::gl::SceneRenderer> renderer =
      eng::gl::SceneRenderer::Create(GameRendering(window->Dialect()), error);
  if (renderer == nullptr) {
    std::cerr << "gunrush: the renderer could not start on " << window->ContextName() << ": "
              << error << "\n";
    return kNoWindowStatus;
  }

  eng::Log log(std::cerr);
  GameAppOptions appOptions;
  appOptions.contentRoot = options.contentRoot;
  appOptions.seed = options.seed.value_or(ClockSeed());
  appOptions.sound = SoundOutput::kDevice;
  GameApp app(appOptions, log);
  if (options.level) Level::Reset(std::clamp(*options.level, 0, Level::kHighestLevel));
  if (!app.Start()) return 2;

  eng::World& world = app.World();
  eng::InputRouter router(world);
  eng::FrameReadout readout;
  readout.SetShown(options.showFps);
  router.onKeyPressed.Subscribe([&world, &readout, &window](eng::Key key) {
    switch (key) {
      case eng::Key::kEnter:
        PressEnter(world);
        break;
      case eng::Key::kEscape:
      case eng::Key::kP:
        PauseMenu::Toggle(world);
        break;
      case eng::Key::kF3:
        readout.Toggle();
        break;
      case eng::Key::kF11:
        window->ToggleFullscreen();
        break;
      default:
        break;
    }
  });
  eng::gl::RunWindowLoop(world, *window, *renderer, router, &readout);
  return 0;
}

}  // namespace gunrush
