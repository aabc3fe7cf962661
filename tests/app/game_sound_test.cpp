/*
 * Tests which sounds the game asks for, and that sound does not change how a match ends. Most
 * tests build a GameApp through the fixture, start a scene and step it with HeadlessFrame, while a
 * subscriber to onPlayRequested notes the sound names; it must subscribe before the events it
 * wants to hear. The others cover the menu's toggle and its stored setting, the fallback to a
 * silent device, and the command-line tool that lists sounds and writes one to disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/command_line.h"
#include "app/fixtures/pin_in_front.h"
#include "app/game_app.h"
#include "app/match_session.h"
#include "app/state_digest.h"
#include "engine/audio/audio_system.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/combatants/enemy.h"
#include "game/combatants/player.h"
#include "game/match/game_manager.h"
#include "game/match/level.h"
#include "tests/scoped_temp_dir.h"

namespace gunrush {
namespace {

// Level keeps its state outside the app, so it is reset on both sides of a test: before, against
// what ran earlier, and after, for what runs next.
class GameSoundTest : public testing::Test {
 protected:
  void SetUp() override { Level::Reset(); }
  void TearDown() override { Level::Reset(); }

  // Analytics and preferences stay in memory, so a test neither reads nor leaves files of a real
  // player. The fixed seed makes runs repeatable.
  std::unique_ptr<GameApp> MakeApp(SoundOutput sound, std::uint64_t seed = 7) {
    GameAppOptions options;
    options.keepAnalyticsInMemory = true;
    options.keepPreferencesInMemory = true;
    options.seed = seed;
    options.sound = sound;
    return std::make_unique<GameApp>(options, log_);
  }

  // Must stay above log_, which is built on this stream.
  std::ostringstream logText_;
  eng::Log log_{logText_};
};

// Where `wanted` appears in order within `heard`, each after the one before; -1 when it does not.
std::vector<int> FindInOrder(const std::vector<std::string>& heard,
                             const std::vector<std::string>& wanted) {
  // One greedy pass: each wanted name takes its first place after the previous match. Hearing A,
  // B, A, C and wanting A, C gives 0 and 3.
  std::vector<int> places;
  std::size_t next = 0;
  for (int i = 0; i < static_cast<int>(heard.size()) && next < wanted.size(); ++i) {
    if (heard[static_cast<std::size_t>(i)] == wanted[next]) {
      places.push_back(i);
      ++next;
    }
  }
  // A partial match is thrown away and filled with -1, so the result has as many entries as
  // `wanted` and callers may index it and test the first alone.
  if (places.size() < wanted.size()) places.assign(wanted.size(), -1);
  return places;
}

TEST_F(GameSoundTest, AKillSoundsAsTheShotTheHitTheDeathAndTheKillConfirmInOrder) {
  auto app = MakeApp(SoundOutput::kSilent);
  ASSERT_TRUE(app->Start("Main")) << logText_.str();
  eng::World& world = app->World();
  std::vector<std::string> heard;
  std::map<std::string, int> counts;
  world.Module<eng::AudioSystem>().onPlayRequested.Subscribe([&](std::string_view sound) {
    heard.emplace_back(sound);
    ++counts[std::string(sound)];
  });
  world.HeadlessFrame();
  Player& player = *world.FindObject("Player")->GetComponent<Player>();
  std::vector<Enemy*> bots = world.FindComponents<Enemy>();
  ASSERT_GE(bots.size(), 2u);
  for (int kill = 0; kill < 2; ++kill) {
    Enemy& bot = *bots[static_cast<std::size_t>(kill)];
    // The limit turns a bot that does not die into a failed assertion below instead of an endless
    // loop. The bot is pinned again before each frame so that it stays in front of the player.
    for (int frame = 0; frame < 1000 && !bot.GetIsDie(); ++frame) {
      PinInFront(bot, player);
      world.HeadlessFrame();
    }
    ASSERT_TRUE(bot.GetIsDie());
    // The dead bot is put far off, out of the way of the next kill, and 100 frames pass before
    // that one begins.
    bot.GetTransform().SetPosition({200, 0, 200});
    for (int frame = 0; frame < 100; ++frame) world.HeadlessFrame();
  }
  const std::vector<int> kill =
      FindInOrder(heard, {"Shotgun", "HitFighter", "Death", "KillConfirm"});
  ASSERT_NE(kill[0], -1) << "heard " << heard.size() << " sounds, not a kill's";
  // The death and the kill credit happen within the same hit.
  EXPECT_EQ(kill[3], kill[2] + 1);
  // One confirmation for each of the player's two kills. A name that was not heard reads as 0,
  // since operator[] on the map adds it with that value.
  EXPECT_EQ(counts["KillConfirm"], 2);
  EXPECT_EQ(counts["NextGun"], 1) << "the second kill brings the submachine gun";
  // Only a lower bound, because other fighters may die during these frames too.
  EXPECT_GE(counts["Death"], 2);
}

// Each gun's muzzle flash, the flame and the rocket's blast carry their sound in the content.
TEST_F(GameSoundTest, EachGunTheFlameAndTheBlastPlayTheirOwnSound) {
  auto app = MakeApp(SoundOutput::kSilent);
  ASSERT_TRUE(app->Start("Main"));
  eng::World& world = app->World();
  std::vector<std::string> heard;
  world.Module<eng::AudioSystem>().onPlayRequested.Subscribe(
      [&](std::string_view sound) { heard.emplace_back(sound); });
  world.HeadlessFrame();
  // The order is that of the gun models under WeaponGroup: entry i is the sound of child i.
  const char* expected[] = {"Shotgun",        "SubmachineGun", "Carabine",
                            "AutomaticRifle", "FlameThrower",  "RocketLaunch"};
  eng::GameObject* player = world.FindObject("Player");
  ASSERT_NE(player, nullptr);
  for (int level = 0; level < 6; ++level) {
    SCOPED_TRACE(expected[level]);
    eng::Transform* group = player->GetTransform().Find(
        "PlayerMain/Armature/Hips/Spine/Spine1/Chest/Shoulder_R/UpperArm_R/ForeArm_R/Hand_R/"
        "WeaponGroup");
    ASSERT_NE(group, nullptr);
    // A gun's model comes to life when the gun is first equipped.
    group->Child(level)->Owner().SetActive(true);
    // The flash is the first child of the gun's model.
    auto* flash = group->Child(level)->Child(0)->Owner().GetComponent<eng::ParticleSystem>();
    ASSERT_NE(flash, nullptr);
    // Drops what was heard up to here, the activation included, so the single entry expected below
    // comes from Play alone.
    heard.clear();
    flash->Play();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], expected[level]);
  }
  heard.clear();
  world.Clone(*GameManager::instance->RocketExplosion, {0, 0, 0}, eng::Quat::Identity());
  world.HeadlessFrame();
  // The match keeps running during the frame and may add other sounds, so the blast is counted by
  // name instead of expecting a list of one.
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "RocketBlast"), 1);
}

TEST_F(GameSoundTest, TheMenusSoundToggleFlipsTheStoredSettingAndSaysSo) {
  auto app = MakeApp(SoundOutput::kSilent);
  ASSERT_TRUE(app->Start("Menu"));
  eng::World& world = app->World();
  world.HeadlessFrame();
  eng::GameObject* toggle = world.FindObject("Canvas/SoundToggle");
  ASSERT_NE(toggle, nullptr);
  // Looks the text up on each call, so every comparison sees the label as it stands then.
  const auto label = [&] { return toggle->GetComponentInChildren<eng::Text>()->GetText(); };
  EXPECT_EQ(label(), "Sound: on");
  toggle->GetComponent<eng::Button>()->Click();
  world.HeadlessFrame();
  // The fallback of 1 differs from the expected 0, so this passes only if the click really stored
  // the setting.
  EXPECT_EQ(app->Preferences().GetInt(eng::AudioSystem::kEnabledKey, 1), 0);
  EXPECT_EQ(label(), "Sound: off");
  EXPECT_TRUE(world.Module<eng::AudioSystem>().IsMuted());
  // Written elsewhere (a pause screen), the setting shows here within a frame.
  app->Preferences().SetInt(eng::AudioSystem::kEnabledKey, 1);
  world.HeadlessFrame();
  EXPECT_EQ(label(), "Sound: on");
  EXPECT_FALSE(world.Module<eng::AudioSystem>().IsMuted());
}

TEST_F(GameSoundTest, WithoutASoundOutputTheGamePlaysOnSilentWithOneWarning) {
  auto app = MakeApp(SoundOutput::kDevice);
  ASSERT_TRUE(app->Start("Menu"));
  eng::AudioDevice* device = app->World().Module<eng::AudioSystem>().Device();
  ASSERT_NE(device, nullptr);
  // The fallback can be seen only where no output opens. On a machine with one, GTEST_SKIP leaves
  // the test here and the log is not examined.
  if (device->Name() != "silent")
    GTEST_SKIP() << "this machine has a sound output: " << device->Name();
  // Exactly one warning and no error: lacking an output must not count as a failure.
  EXPECT_EQ(log_.WarningCount(), 1);
  EXPECT_EQ(log_.ErrorCount(), 0);
  EXPECT_NE(logText_.str().find("playing silent"), std::string::npos) << logText_.str();
}

TEST(SoundTool, ListsTheSoundsAndWritesOneAsAWavFile) {
  const CommandLine line = ParseCommandLine({"--sound", "Shotgun", "--out", "shot.wav"});
  ASSERT_FALSE(line.error);
  EXPECT_EQ(line.mode, Mode::kSound);
  EXPECT_EQ(line.sound, "Shotgun");
  EXPECT_EQ(line.soundOut, "shot.wav");

  const std::filesystem::path content = GameApp::DefaultContentRoot();
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunSoundTool(content, "list", {}, out, err), 0);
  const std::string listed = out.str();
  EXPECT_NE(listed.find("RocketBlast"), std::string::npos);
  // The count is exact, so a sound added to or taken from the content changes the number needed
  // here.
  EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 19) << listed;

  const ScopedTempDir folder("gunrush-sound-tool");
  const auto file = folder / "Shotgun.wav";
  EXPECT_EQ(RunSoundTool(content, "Shotgun", file, out, err), 0) << err.str();
  std::ifstream in(file, std::ios::binary);
  std::string header(4, '\0');
  in.read(header.data(), 4);
  EXPECT_EQ(header, "RIFF");
  // A 44-byte header and two bytes for each of 26460 samples (0.6 x 44100) make 52964 bytes.
  EXPECT_EQ(std::filesystem::file_size(file), 44u + 2u * 26460u);  // 0.6 s at 44.1 kHz

  // An unknown name gives status 2 and a message on the error stream.
  EXPECT_EQ(RunSoundTool(content, "Kazoo", file, out, err), 2);
  EXPECT_NE(err.str().find("no sound named \"Kazoo\""), std::string::npos);
}

// The same seeded matches, played without a sound module, with sound on a silent device, and
// with sound switched off in the preferences, end in the same state.
TEST_F(GameSoundTest, MatchesEndTheSameWithSoundOnOffOrAbsent) {
  // One way of running the same game. The order of the table matters: the comparisons at the end
  // take the first entry as the reference.
  struct Variant {
    const char* name;
    SoundOutput output;
    bool switchedOff;
  };
  const Variant variants[] = {{"no sound module", SoundOutput::kNone, false},
                              {"sound on, silent device", SoundOutput::kSilent, false},
                              {"sound off", SoundOutput::kSilent, true}};
  std::vector<std::string> digests;
  for (const Variant& variant : variants) {
    SCOPED_TRACE(variant.name);
    // SetUp runs once for the whole test, but three games are played in it, so the level state is
    // reset here for each of them.
    Level::Reset();
    auto app = MakeApp(variant.output, 11);
    app->Preferences().SetString("Nickname", "Tester");
    // Stored before Start, so the scene comes up with sound already off.
    if (variant.switchedOff) app->Preferences().SetInt(eng::AudioSystem::kEnabledKey, 0);
    ASSERT_TRUE(app->Start("Main"));
    eng::World& world = app->World();
    int requests = 0;
    // Without a sound module the lookup gives null and `requests` stays 0; that variant is left
    // out of the sound checks below.
    if (auto* audio = world.FindModule<eng::AudioSystem>()) {
      audio->onPlayRequested.Subscribe([&](std::string_view) { ++requests; });
    }
    // The same seed for each variant, and one autopilot across its three matches, so the input can
    // differ only if the game does.
    Autopilot autopilot(11);
    StateDigest digest;
    for (int match = 0; match < 3; ++match) {
      // Start has already loaded the scene for the first match; reloading it there would be a step
      // too many.
      if (match > 0) {
        ASSERT_TRUE(world.LoadSceneNow("Main"));
      }
      PlayMatch(
          world, [&](eng::World& w, std::int64_t) { return autopilot.Steer(w); }, 120.0);
      digest.AddWorld(world);
    }
    digests.push_back(digest.Hex());
    if (variant.output != SoundOutput::kNone) {
      // Requests are counted with sound off as well: muting keeps voices from being used, not the
      // game from asking.
      EXPECT_GT(requests, 100);
      EXPECT_EQ(world.Module<eng::AudioSystem>().IsMuted(), variant.switchedOff);
      EXPECT_EQ(world.Module<eng::AudioSystem>().PeakVoicesInUse() > 0, !variant.switchedOff);
    }
  }
  EXPECT_EQ(digests[1], digests[0]);
  EXPECT_EQ(digests[2], digests[0]);
}

}  // namespace
}  // namespace gunrush
