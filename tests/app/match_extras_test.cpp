// What the match shows beyond its rules, on the real content: the pause, Play again, the
// first-match hints, the kill feed's rows, hit feedback, and that none of it changes the match.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/fixtures/game_app_fixture.h"
#include "app/game_app.h"
#include "app/match_session.h"
#include "app/state_digest.h"
#include "engine/platform/input.h"
#include "engine/platform/input_router.h"
#include "engine/platform/platform_services.h"
#include "engine/platform/visibility.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/combatants/enemy.h"
#include "game/combatants/player.h"
#include "game/match/game_manager.h"
#include "game/match/level.h"
#include "game/presentation/hint_memory.h"
#include "game/presentation/hit_feedback.h"
#include "game/presentation/match_hints.h"
#include "game/presentation/pause_menu.h"
#include "game/presentation/player_settings.h"

namespace gunrush {
namespace {

// Stands in for the device's vibration and notes each buzz length in order. It writes through a
// pointer to the test's own vector, which therefore has to outlive the world that owns this
// object.
class RecordingHaptics : public eng::Haptics {
 public:
  explicit RecordingHaptics(std::vector<int>& buzzes) : buzzes_(&buzzes) {}
  void Vibrate(int milliseconds) override { buzzes_->push_back(milliseconds); }

 private:
  std::vector<int>* buzzes_;
};

class MatchExtrasTest : public GameAppFixture {
 protected:
  static eng::Button& ButtonAt(eng::World& world, std::string_view path) {
    eng::GameObject* object = world.FindObject(path);
    EXPECT_NE(object, nullptr) << path;
    return *object->GetComponent<eng::Button>();
  }

  // Relies on FindObject not finding a hidden object, so this answers for panels and hints that
  // are taken off the screen. Things that stay in place and only switch their image off, such as
  // the kill feed's rows, need another check.
  static bool IsShowing(eng::World& world, std::string_view path) {
    return world.FindObject(path) != nullptr;
  }

  // Runs frames with the stick held as given.
  static void Run(eng::World& world, int frames, eng::Vec2 stick = {}) {
    eng::Input& input = world.Module<eng::Input>();
    // The script ignores the frame number and gives the same stick each time. It is cleared after
    // the last frame so that the push does not carry over into frames run by other means.
    input.Scripted().SetScript([stick](std::int64_t) { return stick; });
    for (int i = 0; i < frames; ++i) world.HeadlessFrame();
    input.Scripted().Clear();
  }

  static std::string Digest(eng::World& world) {
    StateDigest digest;
    digest.AddWorld(world);
    // The clock goes in on top of the world's state, so two matches that look alike but ended at
    // different times still differ.
    digest.AddFloat(static_cast<float>(world.GetTime().Now()));
    return digest.Hex();
  }
};

// The state the pause must freeze: the clock, every fighter's place and turn, the roster's
// health.
struct Frozen {
  double now = 0.0;
  // The player comes first, then the bots in the order FindComponents gives them. Two snapshots
  // are compared entry by entry, so both must list the fighters in the same order.
  std::vector<eng::Vec3> positions;
  std::vector<eng::Quat> rotations;
  std::string digest;

  static Frozen Of(eng::World& world) {
    Frozen state;
    state.now = world.GetTime().Now();
    state.positions.push_back(world.FindObject("Player")->GetTransform().Position());
    state.rotations.push_back(world.FindObject("Player")->GetTransform().Rotation());
    for (const Enemy* bot : world.FindComponents<Enemy>()) {
      state.positions.push_back(bot->GetTransform().Position());
      state.rotations.push_back(bot->GetTransform().Rotation());
    }
    // The clock is left out of this digest and held in now, so that a clock that moved is reported
    // apart from a changed world.
    StateDigest digest;
    digest.AddWorld(world);
    state.digest = digest.Hex();
    return state;
  }
};

TEST_F(MatchExtrasTest, PauseStopsTheMatchExactlyAsAHiddenPageAndResumeGoesOn) {
  // The same seeded match twice: once paused with the pause button, once hidden; in both, the
  // stick is pushed while stopped. Both must freeze everything and end in the same state.
  std::string endings[2];
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "paused" : "hidden");
    // Both runs must start from the same level, and the level state is static, so a new app alone
    // would not put it back.
    Level::Reset();
    // A fresh store each time: a made-up nickname is drawn from the match's random source.
    std::filesystem::remove(folder_ / "preferences.dat");
    auto app = MakeApp(11);
    ASSERT_TRUE(app->Start("Main")) << logText_.str();
    eng::World& world = app->World();
    eng::InputRouter router(world);
    router.SetScreenSize({540, 960});
    Run(world, 150, {0.6f, 0.8f});
    // The two ways to stop the match; from here on both runs must behave alike until they resume.
    if (run == 0) {
      ASSERT_TRUE(ButtonAt(world, "Canvas/TopPanel/Button_Pause").Click());
      EXPECT_TRUE(IsShowing(world, "Canvas/PausePanel"));
      EXPECT_TRUE(world.Module<eng::Visibility>().IsPaused());
    } else {
      router.Handle(eng::WindowEvent::Visibility(false));
    }
    // Both ways stop time through the same scale, and later both must bring it back to exactly 1.
    EXPECT_EQ(world.GetTime().TimeScale(), 0.0f);
    const Frozen before = Frozen::Of(world);
    // Whatever the player presses while paused steers nothing (a hidden page gets no presses).
    using Type = eng::WindowEvent::Type;
    if (run == 0) {
      // A held key and a dragged finger, the two ways to steer that reach the game through the
      // router rather than the script.
      router.Handle(eng::WindowEvent::KeyDown(eng::Key::kLeft));
      router.Handle(eng::WindowEvent::Pointer(Type::kPointerDown, 3, {100, 800}));
      router.Handle(eng::WindowEvent::Pointer(Type::kPointerMove, 3, {20, 700}));
    }
    Run(world, 120);
    // Let go before the match resumes: a key or finger still held would steer the paused run only,
    // and the two endings would differ for the wrong reason.
    if (run == 0) {
      router.Handle(eng::WindowEvent::Pointer(Type::kPointerUp, 3, {20, 700}));
      router.Handle(eng::WindowEvent::KeyUp(eng::Key::kLeft));
    }
    const Frozen during = Frozen::Of(world);
    EXPECT_EQ(during.now, before.now) << "the match clock stands still";
    EXPECT_EQ(during.positions, before.positions);
    EXPECT_EQ(during.rotations, before.rotations);
    EXPECT_EQ(during.digest, before.digest);
    if (run == 0) {
      // Showing the window again does not end the pause.
      router.Handle(eng::WindowEvent::Visibility(false));
      router.Handle(eng::WindowEvent::Visibility(true));
      EXPECT_EQ(world.GetTime().TimeScale(), 0.0f);
      ASSERT_TRUE(ButtonAt(world, "Canvas/PausePanel/Button_Resume").Click());
      EXPECT_FALSE(IsShowing(world, "Canvas/PausePanel"));
    } else {
      router.Handle(eng::WindowEvent::Visibility(true));
    }
    EXPECT_EQ(world.GetTime().TimeScale(), 1.0f);
    Run(world, 150, {0.6f, 0.8f});
    // The 150 frames come to about 1.5 s at 100 frames a second, so more than 1 s must have
    // passed. The clock also has to go on from where it stopped.
    EXPECT_GT(world.GetTime().Now(), before.now + 1.0) << "the clock runs on after the resume";
    endings[run] = Frozen::Of(world).digest;
  }
  // Seed, frame counts and stick are the same in both runs, so a difference here means that one
  // way of stopping changed something the other did not.
  EXPECT_EQ(endings[0], endings[1]);
}

TEST_F(MatchExtrasTest, PauseKeysToggleAndMenuLeavesOnALiveClock) {
  auto app = MakeApp();
  ASSERT_TRUE(app->Start("Main")) << logText_.str();
  eng::World& world = app->World();
  Run(world, 5);
  // Toggle returns whether it could act, not whether the match is now paused: pausing and resuming
  // both give true. The third call leaves the match paused, which the buttons below need.
  EXPECT_TRUE(PauseMenu::Toggle(world));
  EXPECT_EQ(world.GetTime().TimeScale(), 0.0f);
  EXPECT_TRUE(PauseMenu::Toggle(world));
  EXPECT_EQ(world.GetTime().TimeScale(), 1.0f);
  EXPECT_TRUE(PauseMenu::Toggle(world));

  // The switches write the shared preference keys and say what they hold.
  ASSERT_TRUE(ButtonAt(world, "Canvas/PausePanel/Button_Sound").Click());
  ASSERT_TRUE(ButtonAt(world, "Canvas/PausePanel/Button_Vibration").Click());
  // The fallback of -1 tells a key that was never written from a stored 0.
  EXPECT_EQ(app->Preferences().GetInt("sound.enabled", -1), 0);
  EXPECT_EQ(app->Preferences().GetInt("vibration.enabled", -1), 0);
  const auto label = [&world](std::string_view path) {
    return world.FindObject(path)->GetComponent<eng::Text>()->GetText();
  };
  EXPECT_EQ(label("Canvas/PausePanel/Button_Sound/Text"), "Sound: off");
  EXPECT_EQ(label("Canvas/PausePanel/Button_Vibration/Text"), "Vibration: off");
  ASSERT_TRUE(ButtonAt(world, "Canvas/PausePanel/Button_Sound").Click());
  EXPECT_EQ(app->Preferences().GetInt("sound.enabled", -1), 1);

  ASSERT_TRUE(ButtonAt(world, "Canvas/PausePanel/Button_Menu").Click());
  // The click only asks for the menu; the scene is checked after two frames, which give the change
  // time to happen.
  Run(world, 2);
  EXPECT_EQ(world.SceneName(), "Menu");
  // The menu was chosen while time stood still. If the scale of 0 came along, the menu, and a
  // match started from it, would be frozen.
  EXPECT_EQ(world.GetTime().TimeScale(), 1.0f);
  EXPECT_FALSE(world.Module<eng::Visibility>().IsPaused());
  EXPECT_FALSE(PauseMenu::Toggle(world)) << "no pause in the menu";
}

TEST_F(MatchExtrasTest, PlayAgainStartsTheSameLevelAndReportsANewMatch) {
  // Fixes the level before the first match, so the checks after the replay can tell the same level
  // from the next one: the number stays 1, the counter stays 0 and the map child at index 1 is the
  // active one.
  Level::Reset(1);
  auto app = MakeApp(5);
  ASSERT_TRUE(app->Start("Main")) << logText_.str();
  eng::World& world = app->World();
  ASSERT_EQ(LoseMatch(world, 50).outcome, MatchOutcome::kLoss);
  EXPECT_FALSE(PauseMenu::Toggle(world)) << "no pause once an end panel is up";
  // The scene is called "Main" before and after, so the name alone cannot show a restart; one more
  // load can.
  const int loads = world.SceneLoadCount();
  ASSERT_TRUE(ButtonAt(world, "Canvas/GameOverPanel/Button_PlayAgain").Click());
  Run(world, 2);
  EXPECT_EQ(world.SceneName(), "Main");
  EXPECT_EQ(world.SceneLoadCount(), loads + 1);
  EXPECT_FALSE(IsShowing(world, "Canvas/GameOverPanel"));
  EXPECT_EQ(Level::LevelNumber(), 1);
  EXPECT_EQ(Level::levelCount, 0);
  EXPECT_TRUE(world.FindObject("Map")->GetTransform().Child(1)->Owner().ActiveSelf());
  // The app is closed before the analytics are read, so that whatever it writes up to its end is
  // in the file.
  app.reset();

  const std::vector<nlohmann::json> lines = AnalyticsLines();
  // One start for the first match, its finish, and one start for the replay. A lost finish or a
  // doubled start changes the count.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1]["event"], "level_finish");
  EXPECT_EQ(lines[1]["params"]["result"], "lose");
  EXPECT_EQ(lines[2]["event"], "level_start");
  EXPECT_EQ(lines[2]["params"], lines[0]["params"]) << "the replay starts as the first match did";
}

TEST_F(MatchExtrasTest, HintsShowUntilDoneAndAreRememberedAcrossRuns) {
  {
    // The inner block ends the first app before the second one is made, so the later checks depend
    // on the preference file alone and not on anything kept in memory.
    auto app = MakeApp();
    ASSERT_TRUE(app->Start("Main")) << logText_.str();
    eng::World& world = app->World();
    // No stick for 30 frames: the drag hint must wait for the player to steer, however long that
    // takes.
    Run(world, 30);
    EXPECT_TRUE(IsShowing(world, "Canvas/Hints/Hint_Drag")) << "nobody has steered yet";
    Run(world, 5, {1.0f, 0.0f});
    EXPECT_FALSE(IsShowing(world, "Canvas/Hints/Hint_Drag"));
    EXPECT_EQ(app->Preferences().GetInt(HintMemory::KeyOf(MatchHints::kDrag)), 1);
    // The autopilot meets bots: the sensor's hint comes at the first entry and goes later.
    Autopilot autopilot(3);
    bool sawFire = false;
    // At most 6000 frames, about a minute of play, and it stops at the first frame that shows the
    // hint. The stick is worked out anew before each frame because the autopilot reacts to the
    // world as it stands.
    for (int frame = 0; frame < 6000 && !sawFire; ++frame) {
      eng::Input& input = world.Module<eng::Input>();
      const eng::Vec2 stick = autopilot.Steer(world);
      input.Scripted().SetScript([stick](std::int64_t) { return stick; });
      world.HeadlessFrame();
      sawFire = IsShowing(world, "Canvas/Hints/Hint_Fire");
    }
    ASSERT_TRUE(sawFire);
    // Already stored while the hint is still on screen, so a player who quits now does not get it
    // again.
    EXPECT_EQ(app->Preferences().GetInt(HintMemory::KeyOf(MatchHints::kFire)), 1);
    // Turns seconds into frames at 100 a second, with 10 to spare: a hint of 4 s would get 410
    // frames.
    Run(world, static_cast<int>(MatchHints::kShowSeconds * 100) + 10);
    EXPECT_FALSE(IsShowing(world, "Canvas/Hints/Hint_Fire"));
  }
  // The next run of the program reads what was learnt from the file.
  auto app = MakeApp();
  ASSERT_TRUE(app->Start("Main")) << logText_.str();
  eng::World& world = app->World();
  Run(world, 30);
  EXPECT_FALSE(IsShowing(world, "Canvas/Hints/Hint_Drag"));
  EXPECT_FALSE(IsShowing(world, "Canvas/Hints/Hint_Fire"));
}

TEST_F(MatchExtrasTest, KillFeedRowsShowOnlyOnceTheyHoldALine) {
  auto app = MakeApp();
  ASSERT_TRUE(app->Start("Main")) << logText_.str();
  eng::World& world = app->World();
  Run(world, 2);
  // Asks whether the row's image is enabled, since the row object can be found whether or not it
  // holds a line.
  const auto rowShown = [&world](int row) {
    const std::string path = "Canvas/TopPanel/KillPanel/KillLine_" + std::to_string(row);
    return world.FindObject(path)->GetComponent<eng::Image>()->Enabled();
  };
  EXPECT_FALSE(rowShown(0));
  EXPECT_FALSE(rowShown(1));
  std::vector<Enemy*> bots = world.FindComponents<Enemy>();
  ASSERT_GE(bots.size(), 2u);
  // Far more damage than any fighter can take, so one call is a knock-out; the second argument is
  // the attacker. No frame runs before the checks, so the row has to appear within the call
  // itself.
  bots[0]->GetDamage(1'000'000, *bots[1], bots[0]->GetRootTransform().Position());
  EXPECT_TRUE(rowShown(0));
  EXPECT_FALSE(rowShown(1));
  EXPECT_FALSE(rowShown(2));
}

TEST_F(MatchExtrasTest, HitsBuzzTheDeviceUnlessVibrationIsOff) {
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "on" : "off");
    // Declared before the app, so it is destroyed after it: the recorder inside the app points
    // here.
    std::vector<int> buzzes;
    auto app = MakeApp();
    player_settings::SetVibrationEnabled(app->Preferences(), enabled);
    ASSERT_TRUE(app->Start("Main")) << logText_.str();
    eng::World& world = app->World();
    // Set after the start and before the first hit, so that all buzzes of the match end up in the
    // recorder.
    world.Module<eng::PlatformServices>().SetHaptics(std::make_unique<RecordingHaptics>(buzzes));
    Run(world, 2);
    Player& player = *world.FindObject("Player")->GetComponent<Player>();
    Enemy& bot = *world.FindComponents<Enemy>().front();
    // The light hit gives one hurt buzz. The heavy one gives two, hurt and then knocked out,
    // because it is a hit like any other before it ends the match. That makes three in this order,
    // or none with vibration off.
    player.GetDamage(10, bot, player.GetRootTransform().Position());
    player.GetDamage(1'000'000, bot, player.GetRootTransform().Position());
    const std::vector<int> expected =
        enabled ? std::vector<int>{HitFeedback::kHurtBuzzMs, HitFeedback::kHurtBuzzMs,
                                   HitFeedback::kKnockedOutBuzzMs}
                : std::vector<int>{};
    EXPECT_EQ(buzzes, expected);
  }
}

TEST_F(MatchExtrasTest, AHitFlashesTheFighterAndShakesOnlyTheDrawnView) {
  auto app = MakeApp();
  ASSERT_TRUE(app->Start("Main")) << logText_.str();
  eng::World& world = app->World();
  Run(world, 2);
  Player& player = *world.FindObject("Player")->GetComponent<Player>();
  Enemy& bot = *world.FindComponents<Enemy>().front();
  // Takes the strongest flash of all meshes under the fighter, so 0 means that no part of it
  // glows.
  const auto flashOf = [](const eng::GameObject& fighter) {
    float most = 0.0f;
    for (const eng::MeshRenderer* mesh : fighter.GetComponentsInChildren<eng::MeshRenderer>(true)) {
      most = std::max(most, mesh->flash);
    }
    return most;
  };
  bot.GetDamage(5, player, bot.GetRootTransform().Position());
  // The flash starts at full strength within the damage call, before any frame has run, and only
  // on the fighter that was hit.
  EXPECT_EQ(flashOf(bot.GetGameObject()), 1.0f);
  EXPECT_EQ(flashOf(player.GetGameObject()), 0.0f);
  player.GetDamage(5, bot, player.GetRootTransform().Position());
  eng::Camera& camera = *GameManager::instance->cam;
  // The camera's offset from the player, taken before the shake begins. The player may move in the
  // meantime, so the offset is compared and not the camera's position.
  const eng::Vec3 follow = camera.GetTransform().Position() - player.GetTransform().Position();
  Run(world, 3);
  EXPECT_GT(camera.drawOffset.Length(), 0.0f) << "the drawn view shakes";
  EXPECT_LE(camera.drawOffset.Length(), HitFeedback::kShakeAmplitude * 1.5f);
  const eng::Vec3 followNow = camera.GetTransform().Position() - player.GetTransform().Position();
  // The shake lives in drawOffset alone. If it moved the node, anything in the rules that reads
  // the camera's place would depend on the effect.
  EXPECT_LT((followNow - follow).Length(), 1e-4f) << "the camera node follows as the rules say";
  // Long enough for both effects to run out; they must end at exactly 0 and not fade towards it.
  // The blast checks below also need a still view to start from.
  Run(world, 40);
  EXPECT_EQ(flashOf(bot.GetGameObject()), 0.0f);
  EXPECT_EQ(camera.drawOffset.Length(), 0.0f);
  // A rocket's blast near the player shakes the view as well; a far one does not.
  GameManager::instance->BlastEvent.Raise(player.GetTransform().Position() + eng::Vec3{50, 0, 0});
  Run(world, 2);
  EXPECT_EQ(camera.drawOffset.Length(), 0.0f);
  GameManager::instance->BlastEvent.Raise(player.GetTransform().Position() + eng::Vec3{3, 0, 0});
  Run(world, 2);
  EXPECT_GT(camera.drawOffset.Length(), 0.0f);
}

TEST_F(MatchExtrasTest, TheHudFollowsTheScreensShapeAndPointsAtBotsOutOfView) {
  auto app = MakeApp();
  ASSERT_TRUE(app->Start("Main")) << logText_.str();
  eng::World& world = app->World();
  eng::UiSystem& ui = world.Module<eng::UiSystem>();
  // Reads the rectangle anew on each call, because the layout changes with the screen size.
  const auto feed = [&] {
    return ui.RectOf(world.FindObject("Canvas/TopPanel/KillPanel")->GetTransform());
  };
  ui.SetScreenSize({540, 960});
  Run(world, 2);
  // Half of the 540 wide screen. Sideways the width is 960, so the right edge of the feed must
  // stay below 480. A frame runs after each change of size so that the layout can follow.
  EXPECT_NEAR(feed().Center().x, 270.0f, 1.0f) << "upright, the feed is centred";
  ui.SetScreenSize({960, 540});
  Run(world, 1);
  EXPECT_LT(feed().max.x, 480.0f) << "sideways it keeps to the left half";
  ui.SetScreenSize({540, 960});
  Run(world, 1);
  EXPECT_NEAR(feed().Center().x, 270.0f, 1.0f) << "and comes back upright";

  // The count says how many bots live; the arrows go to living bots out of view only.
  std::vector<Enemy*> bots = world.FindComponents<Enemy>();
  // One bot is knocked out first, so the text has to count the living and not all bots of the
  // match.
  bots[0]->GetDamage(1'000'000, *bots[1], bots[0]->GetRootTransform().Position());
  Run(world, 1);
  const std::string count =
      world.FindObject("Canvas/TopPanel/Text_BotsLeft")->GetComponent<eng::Text>()->GetText();
  EXPECT_EQ(count, std::to_string(bots.size() - 1) + " bots left");
  int arrows = 0;
  for (int i = 0; i < 3; ++i) {
    arrows += IsShowing(world, "Canvas/EdgeArrows/Arrow_" + std::to_string(i)) ? 1 : 0;
  }
  EXPECT_GT(arrows, 0) << "the arena is larger than the view at the start";
  // Marks the bots dead directly, without damage, so this checks that the arrows go by the flag
  // itself.
  for (Enemy* bot : bots) bot->SetIsDie(true);
  Run(world, 1);
  EXPECT_FALSE(IsShowing(world, "Canvas/EdgeArrows/Arrow_0")) << "no arrow to a dead bot";
}

// Guards the rule that effects and hints only watch the match. An extra that drew from the match's
// random source or moved anything the rules read would part the two results.
TEST_F(MatchExtrasTest, TheMatchIsTheSameWhateverTheExtrasShow) {
  // One seeded match with the autopilot: with a fresh store (hints up, vibration and sound on)
  // and with everything switched off and learnt and nothing drawn (as headless runs play), at
  // portrait and landscape screen sizes.
  std::vector<std::string> digests;
  for (int variant = 0; variant < 2; ++variant) {
    Level::Reset();
    std::filesystem::remove(folder_ / "preferences.dat");
    auto app = MakeApp(21);
    // The switches and hints are stored before the start, so this match never runs a frame with
    // the extras on.
    if (variant == 1) {
      player_settings::SetVibrationEnabled(app->Preferences(), false);
      player_settings::SetSoundEnabled(app->Preferences(), false);
      HintMemory hints(&app->Preferences());
      for (const std::string_view hint :
           {MatchHints::kDrag, MatchHints::kFire, MatchHints::kNextGun}) {
        hints.MarkDone(hint);
      }
    }
    app->World().SetDrawn(variant == 0);
    ASSERT_TRUE(app->Start("Main")) << logText_.str();
    eng::World& world = app->World();
    world.Module<eng::UiSystem>().SetScreenSize(variant == 0 ? eng::Vec2{540, 960}
                                                             : eng::Vec2{960, 540});
    Autopilot autopilot(21);
    // Autopilot and app use seed 21 in both variants, so the steering can differ only if the world
    // does. The match is given at most 120 s.
    const MatchReport report = PlayMatch(
        world, [&](eng::World& w, std::int64_t) { return autopilot.Steer(w); }, 120.0);
    // Outcome and frame count are added to the digest so that a failure shows at once whether the
    // matches ended differently or only their state did.
    digests.push_back(Digest(world) + " " + OutcomeName(report.outcome) + " " +
                      std::to_string(report.frames));
  }
  EXPECT_EQ(digests[0], digests[1]);
}

}  // namespace
}  // namespace gunrush
