#include "app/screenshot.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>

#include "app/autopilot.h"
#include "app/game_app.h"
#include "app/game_rendering.h"
#include "app/match_session.h"
#include "app/screenshot_check.h"
#include "engine/gfx/offscreen_context.h"
#include "engine/gfx/png_writer.h"
#include "engine/gfx/scene_renderer.h"
#include "engine/platform/input.h"
#include "engine/platform/input_router.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "game/match/level.h"

namespace gunrush {
namespace {

// A pointer id no window or touch screen hands out, for the joystick the picture shows.
constexpr int kPictureFinger = 9000;
// Where the shown joystick is held: centred across, in the lower part of the screen.
constexpr float kJoystickAcross = 0.5f;
constexpr float kJoystickDown = 0.8f;

void RunFrames(eng::World& world, int frames, const StickSource& stick, eng::Vec2& last) {
  eng::Input& input = world.Module<eng::Input>();
  eng::Vec2 next;
  input.Scripted().SetScript([&next](std::int64_t) { return next; });
  for (int i = 0; i < frames; ++i) {
    next = QuantizeStick(stick(world, world.GetTime().FrameCount() + 1));
    last = next;
    world.HeadlessFrame();
  }
  input.Scripted().Clear();
}

// Shows the stick the way a thumb would have held it for the last frame. The frames are over,
// so holding the joystick now changes nothing that was played.
void HoldJoystickFor(eng::World& world, eng::Vec2 stick, eng::Vec2 screen) {
  eng::TouchJoystick& joystick = world.Module<eng::Input>().Joystick();
  joystick.SetSettings(eng::TouchJoystickLayout(screen));
  const eng::Vec2 centre{screen.x * kJoystickAcross, screen.y * kJoystickDown};
  const float radius = joystick.Settings().radiusPixels;
  joystick.PointerDown(kPictureFinger, centre);
  joystick.PointerMove(kPictureFinger, {centre.x + stick.x * radius, centre.y - stick.y * radius});
}

// Plays matches of the current level until one is won (or, unless `wantWin`, until any ends):
// a lost one is played again, as the player would after the loss panel's retry. False when no
// such end comes within `timeLimit` seconds of game time in all.
bool PlayUntilEnd(eng::World& world, const StickSource& stick, double timeLimit,
                  eng::Vec2& lastStick, bool wantWin) {
  const double start = world.GetTime().Now();
  int losses = 0;
  while (true) {
    const double left = timeLimit - (world.GetTime().Now() - start);
    const MatchReport report =
        PlayMatch(world, stick, left, [&lastStick](eng::Vec2 value) { lastStick = value; });
    if (!wantWin && report.outcome == MatchOutcome::kLoss) return true;
    if (report.outcome == MatchOutcome::kWin) {
      if (losses > 0) {
        std::cout << "gunrush: won level " << report.level + 1 << " after " << losses
                  << " lost match(es)\n";
      }
      return true;
    }
    if (report.outcome == MatchOutcome::kTimeout || !world.LoadSceneNow("Main")) {
      std::cerr << "gunrush: no win on level " << report.level + 1 << " within " << timeLimit
                << " s of game time (" << losses << " lost); the picture shows the end instead\n";
      return false;
    }
    ++losses;
  }
}

// How often, and by how many frames, a picture of the name plates is put off while no bot's
// plate is in view.
constexpr int kPlateTries = 30;
constexpr int kPlateTryFrames = 40;

bool NeedsBotInView(const std::vector<std::string>& misses) {
  return std::any_of(misses.begin(), misses.end(),
                     [](const std::string& miss) { return miss.rfind(kNoBotPlateInView, 0) == 0; });
}

// Taps the match's pause button, as a thumb would.
void PressPause(eng::World& world) {
  eng::GameObject* object = world.FindObject("Canvas/TopPanel/Button_Pause");
  if (auto* button = object != nullptr ? object->GetComponent<eng::Button>() : nullptr) {
    button->Click();
  }
}

const char* StartName(ScreenshotOptions::Start start) {
  switch (start) {
    case ScreenshotOptions::Start::kPressPlay:
      return "play pressed";
    case ScreenshotOptions::Start::kMainScene:
      return "match scene";
    case ScreenshotOptions::Start::kFirstScene:
      break;
  }
  return "first scene";
}

}  // namespace

int RunScreenshot(const ScreenshotOptions& options) {
  std::string error;
  // The context first: the renderer's GL objects must go before it.
  std::unique_ptr<eng::gl::OffscreenContext> context =
      eng::gl::OffscreenContext::Create(options.width, options.height, error);
  if (context == nullptr) {
    std::cerr << "gunrush: error: no offscreen rendering here: " << error << "\n";
    return 2;
  }
  std::unique_ptr<eng::gl::SceneRenderer> renderer =
      eng::gl::SceneRenderer::Create(GameRendering(), error);
  if (renderer == nullptr) {
    std::cerr << "gunrush: error: the renderer could not start: " << error << "\n";
    return 2;
  }

  eng::Log log(std::cerr);
  log.SetQuiet(true);
  GameAppOptions appOptions;
  appOptions.contentRoot = options.contentRoot;
  appOptions.keepAnalyticsInMemory = true;
  appOptions.keepPreferencesInMemory = true;
  appOptions.seed = options.seed;
  GameApp app(appOptions, log);
  Level::Reset(std::clamp(options.level, 0, Level::kHighestLevel));
  const bool isMatchFirst = options.start == ScreenshotOptions::Start::kMainScene;
  if (!app.Start(isMatchFirst ? "Main" : "")) {
    std::cerr << "gunrush: error: the content did not load\n";
    return 2;
  }
  eng::World& world = app.World();
  const eng::Vec2 screen{static_cast<float>(options.width), static_cast<float>(options.height)};
  world.Module<eng::UiSystem>().SetScreenSize(screen);

  if (options.start == ScreenshotOptions::Start::kPressPlay) {
    world.HeadlessFrame();
    if (!PressPlay(world)) {
      std::cerr << "gunrush: error: the first scene has no play button at \"Canvas/Button\"\n";
      return 2;
    }
    world.HeadlessFrame();  // the match scene loads at the end of this frame
  }

  Autopilot autopilot(options.seed ^ 0x9e3779b97f4a7c15ULL);
  const bool isAutopilot = options.input == ScreenshotOptions::Input::kAutopilot;
  const StickSource stick = [&](eng::World& w, std::int64_t) {
    return isAutopilot ? autopilot.Steer(w) : eng::Vec2{};
  };
  eng::Vec2 lastStick;
  int status = 0;
  if (options.untilEnd && !PlayUntilEnd(world, stick, options.timeLimitSeconds, lastStick,
                                        options.expect != ScreenshotOptions::Expect::kLoss)) {
    status = 1;
  }
  RunFrames(world, options.frames, stick, lastStick);
  if (options.pauseAtEnd) PressPause(world);

  eng::gl::DrawStats stats;
  eng::gl::RgbaImage image;
  std::vector<std::string> misses;
  std::vector<std::string> notes;
  const auto take = [&] {
    notes.clear();
    // A centred stick (the match is over) is no thumb on the screen.
    const bool isSteering = lastStick.x != 0.0f || lastStick.y != 0.0f;
    if (isAutopilot && isSteering && !options.pauseAtEnd && world.SceneName() == "Main") {
      HoldJoystickFor(world, lastStick, screen);
    }
    stats = renderer->Render(world, {options.width, options.height});
    image = context->ReadPixels();
    misses = CheckScreenshot(world, image, options.expect, &notes);
  };
  take();
  // The name plates' picture needs a bot near enough to be seen: while none is, play on a
  // little (the shown joystick let go first, so the frames are the autopilot's alone).
  for (int tries = 0; tries < kPlateTries && options.expect == ScreenshotOptions::Expect::kPlates &&
                      NeedsBotInView(misses);
       ++tries) {
    world.Module<eng::Input>().Joystick().PointerUp(kPictureFinger);
    RunFrames(world, kPlateTryFrames, stick, lastStick);
    take();
  }
  if (!eng::gl::WritePng(options.file, image, error)) {
    std::cerr << "gunrush: error: " << error << "\n";
    return 2;
  }
  std::cout << "gunrush: wrote " << options.file.string() << " (" << options.width << " x "
            << options.height << ", " << StartName(options.start) << ", scene \""
            << world.SceneName() << "\" after " << world.GetTime().FrameCount() << " frames, "
            << stats.drawCalls << " draw calls)\n";
  for (const std::string& note : notes) std::cout << "gunrush: " << note << "\n";
  for (const std::string& miss : misses) {
    std::cerr << "gunrush: check failed: " << miss << "\n";
  }
  if (!misses.empty()) status = 1;
  return status;
}

}  // namespace gunrush
