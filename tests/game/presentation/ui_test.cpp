/*
 * Exercises the match HUD in a hand-built scene: kill feed, health bars, counters, gun icon, end
 * panels and retry buttons. The scene object creates the fighters, bars, canvas and a disabled
 * manager, then has the binder create the UI over them. Tests act as the game would, by damaging
 * stub fighters or by writing the player's fields and raising its events, and read the result back
 * from the canvas. Delayed effects need frames to be stepped, 100 to the second; the rest is
 * checked straight after the event.
 */
#include "game/presentation/ui.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/combatants/player.h"
#include "game/fixtures/stub_fighter.h"
#include "game/match/game_manager.h"
#include "game/presentation/hp_viewer.h"
#include "game/presentation/presentation_hud_binder.h"
#include "tests/scoped_temp_dir.h"

namespace gunrush {
namespace {

using fixtures::StubFighter;

// The index is the gun level, so level 5 must show 5_RocketGun.
constexpr const char* kIcons[] = {"0_Shotgun",        "1_SubmachineGun", "2_Carabine",
                                  "3_AutomaticRifle", "4_FlameThrower",  "5_RocketGun"};

// The match scene as far as the HUD sees it, at 100 frames per second:
//   Main Camera                       [Camera], tagged "MainCamera"
//   Player / Body / HpBar             [Player, disabled so it stays as the test
//   sets it] Bot A .. Bot F / Body / HpBar     [StubFighter]; each bar:
//   NickName [Text], Image_HpCur [Image] HP receives the bars Canvas
//     Button_Retry                    a decoy, never taken
//     TopPanel / Kills / Text_Kills, Image_Kills; Points / Text_Points;
//     KillPanel / Line0..2 / Label GameOverPanel (inactive) / Button_Retry
//     WinGamePanel (inactive) / Button_Retry, Panel_Murders / Text_TotalKills
//   Match                             [GameManager, disabled: the test builds
//   the roster and HUD]
// The gun icons come from a content root of stand-in files.
class HudScene {
 public:
  HudScene() {
    log_.SetQuiet(true);
    world_.GetTime().SetTargetFrameRate(100);
    // Loading a scene only records its name here. Returning true reports success, and the present
    // objects stay available to the test.
    world_.SetSceneBuilder(
        [this](eng::World&, std::string_view name, eng::GameObject&, std::string&) {
          loaded_.emplace_back(name);
          return true;
        });
    // The icon files and their loader have to be in place before CreateUI below, since the first
    // gun's icon is expected without any event being raised.
    MakeIcons();
    camera_ = &world_.CreateObject("Main Camera");
    camera_->SetTag(std::string(eng::Camera::kMainCameraTag));
    camera_->AddComponent<eng::Camera>();
    camera_->GetTransform().SetPositionAndRotation({0, 20, -15}, eng::Quat::Euler(50, 10, 0));

    eng::GameObject& playerObject = world_.CreateObject("Player");
    player_ = &playerObject.AddComponent<Player>();
    player_->SetEnabled(false);
    AddBar(playerObject, "Kiska");
    for (const char* name : {"A", "B", "C", "D", "E", "F"}) {
      eng::GameObject& bot = world_.CreateObject(std::string("Bot ") + name);
      bots_.push_back(&bot.AddComponent<StubFighter>());
      bots_.back()->mortal = true;
      AddBar(bot, name);
    }
    world_.CreateObject("HP");
    BuildCanvas();

    eng::GameObject& match = world_.CreateObject("Match");
    world_.ProvideService<HudBinder>(&hudBinder_);
    gm_ = &match.AddComponent<GameManager>();
    gm_->SetEnabled(false);
    // The template is made outside the world, so it is not itself in the scene. Its -90 degree
    // turn differs from the camera's, which lets the win test tell whose rotation the shown copy
    // has.
    confetti_ = std::make_shared<eng::GameObject>("Confetti");
    confetti_->GetTransform().SetLocalRotation(eng::Quat::Euler(-90, 0, 0));
    gm_->confettiParticle = confetti_;
    gm_->PlayerList.push_back(player_);
    for (StubFighter* bot : bots_) gm_->PlayerList.push_back(bot);
    // These values go in before CreateUI, because the HUD shows them from the start: the counter
    // test reads "0/2" before it raises anything.
    player_->kills = 0;
    player_->maxKills = 2;
    player_->gunLevel = 0;
    gm_->ui = PresentationHudBinder().CreateUI(*player_, *gm_);
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) world_.HeadlessFrame();
  }
  eng::Transform& Canvas() { return world_.FindObject("Canvas")->GetTransform(); }
  // The path runs from the canvas down and must lead to an object with a Text; neither step is
  // checked for null.
  std::string TextAt(std::string_view path) {
    return Canvas().Find(path)->Owner().GetComponent<eng::Text>()->GetText();
  }
  // The lines come back from top to bottom, so index 0 is the newest kill.
  std::vector<std::string> KillFeed() {
    std::vector<std::string> lines;
    for (int i = 0; i < 3; ++i)
      lines.push_back(TextAt("TopPanel/KillPanel/Line" + std::to_string(i) + "/Label"));
    return lines;
  }
  eng::GameObject& Panel(std::string_view name) { return Canvas().Find(name)->Owner(); }
  eng::Button& ButtonAt(std::string_view path) {
    return *Canvas().Find(path)->Owner().GetComponent<eng::Button>();
  }
  // The bars are keyed by fighter, and at() throws for one that has no bar.
  HpViewer& BarOf(IPlayer& fighter) { return *gm_->hpBarsList.at(&fighter); }
  // The fill is the horizontal scale of the health image: 1 is full and 0 is empty.
  float FillOf(IPlayer& fighter) {
    return BarOf(fighter).GetTransform().Find("Image_HpCur")->LocalScale().x;
  }
  std::string IconName() {
    const auto& sprite =
        Canvas().Find("TopPanel/Kills/Image_Kills")->Owner().GetComponent<eng::Image>()->sprite;
    return sprite != nullptr ? sprite->name : "";
  }

  Player& GetPlayer() { return *player_; }
  StubFighter& Bot(int index) { return *bots_[static_cast<std::size_t>(index)]; }
  GameManager& Manager() { return *gm_; }
  eng::GameObject& CameraObject() { return *camera_; }
  const std::vector<std::string>& Loaded() const { return loaded_; }

 private:
  void MakeIcons() {
    root_ = folder_.Path();
    std::filesystem::create_directories(root_ / "GunIcons");
    // Written out of order: the store returns them in file-name order, which is
    // the gun order.
    for (int i = 5; i >= 0; --i)
      std::ofstream(root_ / "GunIcons" / (std::string(kIcons[i]) + ".icon")) << "icon";
    world_.Resources().SetRoot(root_);
    world_.Resources().RegisterLoader<eng::Sprite>(
        ".icon", [](const std::filesystem::path& file, std::string&) {
          auto sprite = std::make_shared<eng::Sprite>();
          sprite->name = file.stem().string();
          return sprite;
        });
  }

  eng::GameObject& Child(eng::GameObject& parent, std::string name) {
    return world_.CreateObject(std::move(name), &parent.GetTransform());
  }
  eng::Text& Label(eng::GameObject& parent, std::string name, std::string text) {
    auto& label = Child(parent, std::move(name)).AddComponent<eng::Text>();
    label.SetText(text);
    return label;
  }

  void AddBar(eng::GameObject& fighter, const std::string& name) {
    // The bar sits two levels below its fighter, so it has to be looked for in depth and not among
    // the direct children. Each call makes its own Body, so call it once per fighter.
    eng::GameObject& bar = Child(Child(fighter, "Body"), "HpBar");
    bar.AddComponent<HpViewer>();
    Label(bar, "NickName", name);
    Child(bar, "Image_HpCur").AddComponent<eng::Image>();
  }

  void BuildCanvas() {
    eng::GameObject& canvas = world_.CreateObject("Canvas");
    // It has the name of the real retry buttons but comes first and directly under the canvas,
    // where a search by name alone would meet it. A click is written to the same list as loaded
    // scenes, so one comparison shows both and their order.
    Child(canvas, "Button_Retry").AddComponent<eng::Button>().onClick.Subscribe([this] {
      loaded_.push_back("decoy clicked");
    });
    eng::GameObject& top = Child(canvas, "TopPanel");
    eng::GameObject& kills = Child(top, "Kills");
    Label(kills, "Text_Kills", "authored");
    Child(kills, "Image_Kills").AddComponent<eng::Image>();
    // The placeholder text reveals whether the HUD has written here: it must remain until the
    // first kill.
    Label(Child(top, "Points"), "Text_Points", "authored points");
    eng::GameObject& feed = Child(top, "KillPanel");
    for (int i = 0; i < 3; ++i) Label(Child(feed, "Line" + std::to_string(i)), "Label", "-");
    eng::GameObject& lose = Child(canvas, "GameOverPanel");
    Child(lose, "Button_Retry").AddComponent<eng::Button>();
    // Both end panels start hidden with their buttons already inside, so the HUD has to bind
    // buttons on inactive objects.
    lose.SetActive(false);
    eng::GameObject& win = Child(canvas, "WinGamePanel");
    Child(win, "Button_Retry").AddComponent<eng::Button>();
    Label(Child(win, "Panel_Murders"), "Text_TotalKills", "authored total");
    win.SetActive(false);
  }

  // world_ comes after the log and the binder, so it is built once they exist and destroyed while
  // they are still alive.
  std::ostringstream logText_;
  eng::Log log_{logText_};
  ScopedTempDir folder_;
  std::filesystem::path root_;
  PresentationHudBinder hudBinder_;
  eng::World world_{log_};
  eng::GameObject* camera_;
  Player* player_;
  std::vector<StubFighter*> bots_;
  GameManager* gm_;
  std::shared_ptr<eng::GameObject> confetti_;
  std::vector<std::string> loaded_;
};

class HudTest : public ::testing::Test {
 protected:
  HudScene scene_;
};

TEST_F(HudTest, KillFeedKeepsThreeLinesNewestFirstAndStartsAfreshAtTheFourth) {
  // The first three kills push older lines down. The fourth overwrites only the top line, leaving
  // B and A in place. The fifth moves D to the second line and leaves A in the third, and the
  // sixth moves both, so the old lines are gone only then.
  const std::vector<std::vector<std::string>> after = {
      {"Kiska killed A", "-", "-"},
      {"Kiska killed B", "Kiska killed A", "-"},
      {"Kiska killed C", "Kiska killed B", "Kiska killed A"},
      {"Kiska killed D", "Kiska killed B", "Kiska killed A"},
      {"Kiska killed E", "Kiska killed D", "Kiska killed A"},
      {"Kiska killed F", "Kiska killed E", "Kiska killed D"}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    // 100 points take all of a stub's health, so each call is one kill by the player.
    scene_.Bot(i).GetDamage(100, scene_.GetPlayer(), {});
    EXPECT_EQ(scene_.KillFeed(), after[static_cast<std::size_t>(i)]);
  }
}

TEST_F(HudTest, ALineNamesKillerAndTargetFromTheirBarsAndTheTargetsBarIsHidden) {
  // The first argument after the damage is the attacker, so bot 1, labelled B, is the killer. Only
  // the victim's bar may disappear.
  scene_.Bot(0).GetDamage(100, scene_.Bot(1), {});
  EXPECT_EQ(scene_.KillFeed()[0], "B killed A");
  EXPECT_FALSE(scene_.BarOf(scene_.Bot(0)).GetGameObject().ActiveSelf());
  EXPECT_TRUE(scene_.BarOf(scene_.Bot(1)).GetGameObject().ActiveSelf());

  // The label is changed after the HUD was created, so the feed must read the name at the time of
  // the kill and not keep an early copy.
  StubFighter& named = scene_.Bot(2);
  scene_.BarOf(named)
      .GetTransform()
      .Find("NickName")
      ->Owner()
      .GetComponent<eng::Text>()
      ->SetText("LoL");
  named.GetDamage(100, scene_.GetPlayer(), {});
  EXPECT_EQ(scene_.KillFeed()[0], "Kiska killed LoL");
  EXPECT_EQ(scene_.KillFeed()[1], "B killed A");
}

TEST_F(HudTest, FillFollowsHealthAndIsEmptyAtTheKillingBlow) {
  StubFighter& bot = scene_.Bot(3);
  EXPECT_EQ(scene_.FillOf(bot), 1.0f);
  bot.GetDamage(60, scene_.Bot(0), {});
  EXPECT_NEAR(scene_.FillOf(bot), 0.4f, 1e-6f);
  // Only the width follows health; the height of the bar stays whole.
  EXPECT_EQ(scene_.BarOf(bot).GetTransform().Find("Image_HpCur")->LocalScale().y, 1.0f);
  // 40 points were left, so health falls below zero, yet the fill must stop at 0 and not turn
  // negative.
  bot.GetDamage(67, scene_.Bot(0), {});  // -27
  EXPECT_EQ(scene_.FillOf(bot), 0.0f);
  // A fighter that was not hit keeps a full bar, so each bar must follow its own fighter alone.
  EXPECT_EQ(scene_.FillOf(scene_.Bot(4)), 1.0f);
}

TEST_F(HudTest, CountersAndGunIconFollowThePlayersKillsAndLevel) {
  EXPECT_EQ(scene_.TextAt("TopPanel/Kills/Text_Kills"), "0/2");
  EXPECT_EQ(scene_.TextAt("TopPanel/Points/Text_Points"), "authored points");
  EXPECT_EQ(scene_.IconName(), "0_Shotgun");

  Player& player = scene_.GetPlayer();
  // The disabled player does not count by itself, so the test writes the field first and then
  // raises the event, at which the HUD reads it.
  player.kills = 1;
  player.EnemyKilledEvent.Raise();
  EXPECT_EQ(scene_.TextAt("TopPanel/Kills/Text_Kills"), "1/2");
  EXPECT_EQ(scene_.TextAt("TopPanel/Points/Text_Points"), "1");
  // The levelling kill: the counter shows 2/2 until the level change resets it.
  player.kills = 2;
  player.EnemyKilledEvent.Raise();
  EXPECT_EQ(scene_.TextAt("TopPanel/Kills/Text_Kills"), "2/2");
  player.gunLevel = 1;
  player.kills = 0;
  player.LevelChangeEvent.Raise();
  EXPECT_EQ(scene_.TextAt("TopPanel/Kills/Text_Kills"), "0/2");
  // Points count kill events over the whole match, while kills starts again at each level: two
  // kills leave 2 here beside "0/2".
  EXPECT_EQ(scene_.TextAt("TopPanel/Points/Text_Points"), "2");
  EXPECT_EQ(scene_.IconName(), "1_SubmachineGun");
  player.gunLevel = 5;
  player.LevelChangeEvent.Raise();
  EXPECT_EQ(scene_.IconName(), "5_RocketGun");
  // A level change without a kill adds no points.
  EXPECT_EQ(scene_.TextAt("TopPanel/Points/Text_Points"), "2");
}

TEST_F(HudTest, LossPanelAppearsAfterOneSecond) {
  scene_.Manager().GameOverEvent.Raise();
  // 95 frames are 0.95 s and the next 10 reach 1.05 s. Checking on both sides of the second, not
  // on it, keeps rounding of the frame time from deciding the result.
  scene_.Frames(95);
  EXPECT_FALSE(scene_.Panel("GameOverPanel").ActiveSelf());
  scene_.Frames(10);
  EXPECT_TRUE(scene_.Panel("GameOverPanel").ActiveSelf());
  EXPECT_FALSE(scene_.Panel("WinGamePanel").ActiveSelf());
}

TEST_F(HudTest, WinShowsConfettiUnderTheCameraAtHalfASecondAndThePointsPanelAtOneAndAHalf) {
  Player& player = scene_.GetPlayer();
  // Three kill events followed by a reset of kills make the total (3) differ from the player's
  // field (0), so the panel must show the HUD's own count.
  for (int kill = 0; kill < 3; ++kill) player.EnemyKilledEvent.Raise();
  player.kills = 0;
  player.LevelChangeEvent.Raise();
  eng::Transform& camera = scene_.CameraObject().GetTransform();
  scene_.Manager().GameWinEvent.Raise();
  // The checks fall at 0.45, 0.55, 1.45 and 1.55 s, on either side of the two delays, both counted
  // from the win event.
  scene_.Frames(45);
  EXPECT_EQ(camera.ChildCount(), 0);
  scene_.Frames(10);
  ASSERT_EQ(camera.ChildCount(), 1);
  const eng::Transform& confetti = *camera.Child(0);
  EXPECT_EQ(confetti.Owner().Name(), "Confetti");
  const eng::Vec3 expected = camera.Position() + camera.Forward() * UI::kConfettiDistance;
  EXPECT_NEAR(eng::Vec3::Distance(confetti.Position(), expected), 0.0f, 1e-4f);
  // The dot product of two equal rotations is 1. The camera is itself turned by (50, 10, 0), so
  // the confetti must keep the template's world rotation although it is the camera's child.
  EXPECT_NEAR(eng::Quat::Dot(confetti.Rotation(), eng::Quat::Euler(-90, 0, 0)), 1.0f, 1e-5f);
  // The total is already written while the panel is still hidden.
  EXPECT_EQ(scene_.TextAt("WinGamePanel/Panel_Murders/Text_TotalKills"), "3");
  EXPECT_FALSE(scene_.Panel("WinGamePanel").ActiveSelf());
  scene_.Frames(90);
  EXPECT_FALSE(scene_.Panel("WinGamePanel").ActiveSelf());
  scene_.Frames(10);
  EXPECT_TRUE(scene_.Panel("WinGamePanel").ActiveSelf());
  // The confetti moves with the camera.
  camera.Translate({4, 0, 4});
  EXPECT_NEAR(eng::Vec3::Distance(confetti.Position(), expected + eng::Vec3(4, 0, 4)), 0.0f, 1e-4f);
}

// A plain test and not the fixture, because each row needs a scene of its own with an empty list
// of loads.
TEST(HudButtons, EachPanelsButtonRetryLoadsItsSceneAndTheDecoyIsNeverTaken) {
  struct Row {
    const char* panel;
    const char* scene;
  };
  for (const Row& row : {Row{"GameOverPanel", "Menu"}, Row{"WinGamePanel", "Main"}}) {
    SCOPED_TRACE(row.panel);
    HudScene scene;
    scene.ButtonAt("Button_Retry").Click();
    // The frame gives a scene load asked for by the click the chance to run; the list must still
    // hold the decoy's entry alone.
    scene.Frames(1);
    ASSERT_EQ(scene.Loaded(), std::vector<std::string>{"decoy clicked"});
    // Opened by hand, which spares the wait for the end of a match; the button's handler was bound
    // when the UI was created.
    scene.Panel(row.panel).SetActive(true);
    scene.ButtonAt(std::string(row.panel) + "/Button_Retry").Click();
    scene.Frames(1);
    EXPECT_EQ(scene.Loaded(), (std::vector<std::string>{"decoy clicked", row.scene}));
  }
}

}  // namespace
}  // namespace gunrush
