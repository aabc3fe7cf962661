/*
 * Plays sounds through the audio system on a loopback device and measures the samples that come
 * back, so side, distance, muting, pausing and voice limits are judged by what would be heard. The
 * fixture hands the device to the world's AudioSystem and keeps a raw pointer to it; Run then
 * alternates one game frame with one block of mixing and gathers the output in a Mix. Further
 * tests swap in a device that gets lost, or drive OpenAlDevice directly without a world.
 */
#include "engine/audio/audio_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "engine/audio/openal_device.h"
#include "engine/audio/silent_device.h"
#include "engine/audio/sound_bank.h"
#include "engine/platform/preference_store.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace eng {
namespace {

// These three belong together: 48000 frames a second times 0.01 seconds gives the 480 frames of a
// step. Changing one alone would let the mixed sound run faster or slower than game time.
constexpr int kRate = 48000;
constexpr double kFrameSeconds = 0.01;
constexpr int kFramesPerStep = 480;  // stereo frames mixed per game frame

// The bank is loaded on the first call and then shared by the tests in this process, since
// rendering the sounds again for each test would gain nothing. Load errors are collected but not
// checked here.
std::shared_ptr<const SoundBank> ContentSounds() {
  static const std::shared_ptr<const SoundBank> bank = [] {
    std::vector<std::string> errors;
    return std::make_shared<SoundBank>(SoundBank::Load(
        std::filesystem::path(GUNRUSH_CONTENT_DIR) / "resources/Sounds", "Sounds", errors));
  }();
  return bank;
}

struct Mix {
  std::vector<float> left;
  std::vector<float> right;

  // The largest magnitude on either side, so a negative swing counts as much as a positive one; an
  // empty mix gives 0.
  float Peak() const {
    float peak = 0.0f;
    for (const auto* channel : {&left, &right}) {
      for (const float s : *channel) peak = std::max(peak, std::abs(s));
    }
    return peak;
  }
  // Squares are summed in double, which keeps small samples from being lost in a long run. An
  // empty channel gives 0 instead of a division by zero.
  static float Rms(const std::vector<float>& channel) {
    double sum = 0.0;
    for (const float s : channel) sum += static_cast<double>(s) * s;
    return channel.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / channel.size()));
  }
  // Compares with exactly zero, not with a threshold: even a very faint remainder of a sound fails
  // it.
  bool IsDigitalSilence() const {
    return std::all_of(left.begin(), left.end(), [](float s) { return s == 0.0f; }) &&
           std::all_of(right.begin(), right.end(), [](float s) { return s == 0.0f; });
  }
};

// A world with a main camera at the origin looking along +z, the game's sounds on a loopback
// device, and a preference store, so each step's mix can be read back.
class AudioSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    std::unique_ptr<OpenAlDevice> device = OpenAlDevice::OpenLoopback(kRate, error);
    ASSERT_NE(device, nullptr) << error;
    // Taken before the move below, after which the audio system owns the device and this pointer
    // merely borrows it for reading the mix.
    loopback_ = device.get();
    GameObject& camera = world_.CreateObject("Main Camera");
    camera.SetTag(std::string(Camera::kMainCameraTag));
    camera.AddComponent<Camera>();
    world_.ProvideService(&preferences_);
    Audio().Start(std::move(device), ContentSounds());
  }

  AudioSystem& Audio() { return world_.Module<AudioSystem>(); }

  // Runs game frames for `seconds`, mixing each frame's share of the output.
  Mix Run(double seconds) {
    Mix mix;
    std::vector<float> interleaved(2 * kFramesPerStep);
    // Rounding matters because 0.01 has no exact binary form: a quotient a hair below a whole
    // number would lose a frame if cut off. Half a second gives 50 frames, 0.01 gives one.
    for (int frame = 0; frame < static_cast<int>(std::lround(seconds / kFrameSeconds)); ++frame) {
      // The game frame comes before the mixing, so a change made by the test is picked up by the
      // audio system first and can be heard in this same step's block.
      world_.Frame(kFrameSeconds);
      loopback_->RenderLoopback(interleaved.data(), kFramesPerStep);
      for (int i = 0; i < kFramesPerStep; ++i) {
        mix.left.push_back(interleaved[2 * i]);
        mix.right.push_back(interleaved[2 * i + 1]);
      }
    }
    return mix;
  }

  SoundHandle PlayAt(const char* sound, Vec3 position) {
    PlayOptions options;
    options.position = position;
    return Audio().Play(sound, options);
  }

  // Declaration order matters: the log writes to logText_, and the world and the preferences are
  // built on the log, so each must come after what it uses.
  std::ostringstream logText_;
  Log log_{logText_};
  World world_{log_};
  PreferenceStore preferences_{{}, log_};
  OpenAlDevice* loopback_ = nullptr;
};

TEST_F(AudioSystemTest, AWorldSoundIsHeardOnItsSideAndFadesWithDistance) {
  PlayAt("FlameThrower", {6, 0, 0});
  const Mix right = Run(0.5);
  EXPECT_GT(Mix::Rms(right.right), 3.0f * Mix::Rms(right.left));
  // This output is thrown away. It gives the earlier sound time to run out, so that it does not
  // count towards the other side's measurement.
  Run(0.5);
  PlayAt("FlameThrower", {-6, 0, 0});
  const Mix left = Run(0.5);
  EXPECT_GT(Mix::Rms(left.left), 3.0f * Mix::Rms(left.right));
  Run(0.5);
  // Straight ahead, so the level is shared by both channels and their sum is compared. At 48 units
  // the gain is 12 / 48 = 0.25, while the sound at 6 units was inside the full range.
  PlayAt("FlameThrower", {0, 0, 48});
  const Mix far = Run(0.5);
  // Full within 12 units, then 12 / distance.
  EXPECT_NEAR(Mix::Rms(far.left) + Mix::Rms(far.right),
              0.25f * (Mix::Rms(right.left) + Mix::Rms(right.right)), 0.05f);
}

TEST_F(AudioSystemTest, SoundOffInThePreferencesGivesDigitalSilenceWithinAFrame) {
  PlayAt("RocketBlast", {0, 0, 5});
  EXPECT_FALSE(Run(0.1).IsDigitalSilence());
  preferences_.SetInt(AudioSystem::kEnabledKey, 0);
  // The whole half second must be zero, its first block included, so the mute has to take hold
  // before that block is mixed. The blast started above is cut off, not merely kept from
  // restarting.
  EXPECT_TRUE(Run(0.5).IsDigitalSilence());
  EXPECT_TRUE(Audio().IsMuted());
  EXPECT_EQ(Audio().Play("Click").voice, -1);
  EXPECT_TRUE(Run(0.2).IsDigitalSilence());
  preferences_.SetInt(AudioSystem::kEnabledKey, 1);
  preferences_.SetFloat(AudioSystem::kVolumeKey, 0.25f);
  // One frame is needed before the check, as the audio system takes over changed preferences while
  // the world runs a frame.
  Run(0.01);
  EXPECT_FLOAT_EQ(Audio().MasterVolume(), 0.25f);
  EXPECT_NE(Audio().Play("Click").voice, -1);
  EXPECT_FALSE(Run(0.05).IsDigitalSilence());
}

TEST_F(AudioSystemTest, EveryKindOfPreferenceChangeIsReadWithinAFrame) {
  PreferenceStore other{{}, log_};
  other.SetFloat(AudioSystem::kVolumeKey, 0.5f);
  // The steps build on each other and must stay in this order. The last one expects the default
  // because "all deleted" emptied the first store, although the other store still says 0.5. It
  // also leaves the world with the fixture's store, not with the local one that ends with this
  // test.
  const struct {
    const char* change;
    std::function<void()> make;
    float volume;
  } cases[] = {
      {"set", [&] { preferences_.SetFloat(AudioSystem::kVolumeKey, 0.25f); }, 0.25f},
      {"same value again", [&] { preferences_.SetFloat(AudioSystem::kVolumeKey, 0.25f); }, 0.25f},
      {"key deleted", [&] { preferences_.DeleteKey(AudioSystem::kVolumeKey); },
       AudioSystem::kDefaultVolume},
      {"set again", [&] { preferences_.SetFloat(AudioSystem::kVolumeKey, 0.75f); }, 0.75f},
      {"all deleted", [&] { preferences_.DeleteAll(); }, AudioSystem::kDefaultVolume},
      {"another store", [&] { world_.ProvideService(&other); }, 0.5f},
      {"first store back", [&] { world_.ProvideService(&preferences_); },
       AudioSystem::kDefaultVolume},
  };
  for (const auto& step : cases) {
    step.make();
    Run(0.01);
    EXPECT_FLOAT_EQ(Audio().MasterVolume(), step.volume) << step.change;
  }
}

TEST_F(AudioSystemTest, TimeScaleZeroPausesWorldSoundsAndOneResumesThem) {
  const SoundHandle blast = PlayAt("RocketBlast", {0, 0, 5});
  Run(0.2);
  world_.GetTime().SetTimeScale(0.0f);
  EXPECT_TRUE(Run(1.5).IsDigitalSilence());
  // A paused voice still counts as playing. Had its clock run on, the blast would stand at 0.2 +
  // 1.5 = 1.7 seconds here, beyond the 1.6 at which the end of this test expects it to be over.
  EXPECT_TRUE(Audio().IsPlaying(blast));
  // The interface goes on while the game stands still.
  Audio().Play("Click");
  EXPECT_FALSE(Run(0.05).IsDigitalSilence());
  world_.GetTime().SetTimeScale(1.0f);
  EXPECT_FALSE(Run(0.2).IsDigitalSilence());
  // With 0.2 seconds before the pause and 0.2 after it, this brings the blast to 1.6 seconds of
  // running time.
  Run(1.2);
  EXPECT_FALSE(Audio().IsPlaying(blast));
}

// 64 bots around the player, each firing its gun at its own rhythm, for three seconds.
TEST_F(AudioSystemTest, SixtyFourBotsFiringStayWithinThePoolAndNeverClipAndThePlayerIsHeard) {
  const std::array<const char*, 6> guns = {"Shotgun",        "SubmachineGun", "Carabine",
                                           "AutomaticRifle", "FlameThrower",  "RocketLaunch"};
  std::vector<Vec3> bots;
  for (int i = 0; i < 64; ++i) {
    // The bots lie on a spiral of sorts: 0.61 radians between neighbours, and radii from 4 to 39
    // units in steps of 5, so near and far shots compete for voices.
    const float angle = static_cast<float>(i) * 0.61f;
    const float radius = 4.0f + static_cast<float>(i % 8) * 5.0f;
    bots.push_back({radius * std::cos(angle), 0.0f, radius * std::sin(angle)});
  }
  float peak = 0.0f;
  int playerHeard = 0;
  for (int frame = 0; frame < 300; ++frame) {
    for (int i = 0; i < 64; ++i) {
      // Periods run from 7 to 11 frames and i shifts the phase. Bot 0 fires at frames 0, 7, 14,
      // bot 4 at 7, 18, 29, so the load keeps changing instead of coming in one burst.
      if ((frame + i) % (7 + i % 5) == 0)
        PlayAt(guns[static_cast<std::size_t>(i % 6)], bots[static_cast<std::size_t>(i)]);
      if ((frame + i) % 23 == 0)
        PlayAt(i % 2 == 0 ? "HitFighter" : "HitWall", bots[static_cast<std::size_t>(i)]);
    }
    // Frames 0, 30 and so on to 270 make ten shots, and the final check wants a voice for all ten.
    // The priority bonus must win one even when the bots have filled the pool.
    if (frame % 30 == 0) {
      PlayOptions player;
      player.position = Vec3{0, 0, 8};
      player.priorityBonus = 40;
      playerHeard += Audio().Play("Shotgun", player).voice >= 0 ? 1 : 0;
    }
    ASSERT_LE(Audio().VoicesInUse(), Audio().VoiceLimit());
    peak = std::max(peak, Run(kFrameSeconds).Peak());
  }
  EXPECT_EQ(playerHeard, 10);
  // Rules out passing the clipping check below with a mix that is silent or nearly so.
  EXPECT_GT(peak, 0.2f);
  EXPECT_LE(peak, 1.0f);
  EXPECT_LE(Audio().PeakVoicesInUse(), Audio().VoiceLimit());
}

// A device whose output can be pulled out, as headphones are.
class UnpluggableDevice : public SilentDevice {
 public:
  // Keeps a reference, not a copy, so the test can still pull the plug after the device has been
  // moved into the audio system.
  explicit UnpluggableDevice(bool& unplugged) : unplugged_(unplugged) {}
  std::string Name() const override { return "headphones"; }
  bool IsLost() override { return unplugged_; }

 private:
  bool& unplugged_;
};

TEST(AudioSystem, ALostDeviceGivesWayToASilentOneWithOneWarning) {
  std::ostringstream text;
  Log log(text);
  World world(log);
  bool unplugged = false;
  world.Module<AudioSystem>().Start(std::make_unique<UnpluggableDevice>(unplugged),
                                    ContentSounds());
  world.Module<AudioSystem>().Play("RocketBlast");
  world.Frame(kFrameSeconds);
  unplugged = true;
  // Ten frames with the device gone: a warning repeated per frame would show up in the count,
  // which must be 1.
  for (int i = 0; i < 10; ++i) world.Frame(kFrameSeconds);
  EXPECT_EQ(world.Module<AudioSystem>().Device()->Name(), "silent");
  EXPECT_EQ(log.WarningCount(), 1);
  EXPECT_NE(text.str().find("\"headphones\" went away"), std::string::npos);
  EXPECT_NE(world.Module<AudioSystem>().Play("Click").voice, -1);
}

}  // namespace
}  // namespace eng

namespace eng {
namespace {

// On a machine without a sound card the sound library's backends would write their own
// complaints to standard error; the device says why in one line of its own instead.
TEST(OpenAlDevice, TheDefaultOutputOpensOrSaysWhyWithoutTheLibrarysNoise) {
  testing::internal::CaptureStderr();
  std::string error;
  const std::unique_ptr<OpenAlDevice> device = OpenAlDevice::OpenDefault(error);
  // Fetched before the checks, so that capturing has ended whichever way the opening went. Both
  // outcomes are accepted: a device, or null with a reason.
  const std::string noise = testing::internal::GetCapturedStderr();
  if (device == nullptr) {
    EXPECT_FALSE(error.empty());
  }
  EXPECT_EQ(noise, "");
}

// The device passes on only what changed since its last call: a value set back to an earlier
// one, a gain set again after a start gave the voice another, and a voice started again after
// it stopped or played out must all still be heard as asked.
TEST(OpenAlDevice, ChangesReachTheOutputAfterRepeatedAndRestoredSettings) {
  std::string error;
  std::unique_ptr<OpenAlDevice> device = OpenAlDevice::OpenLoopback(kRate, error);
  ASSERT_NE(device, nullptr) << error;
  SoundClip tone;
  tone.sampleRate = kRate;
  // A quarter of a second, 12000 samples, of a sine at half of full scale.
  for (int i = 0; i < kRate / 4; ++i) tone.samples.push_back(0.5f * std::sin(0.06f * i));
  const int clip = device->AddClip(tone);
  std::vector<float> interleaved(2 * kFramesPerStep);
  // The mixer eases a change in over a few milliseconds: each check hears the block after that.
  const auto render = [&] {
    Mix mix;
    // The second pass overwrites the first, so the mix returned covers the time from 10 to 20
    // milliseconds after a change.
    for (int block = 0; block < 2; ++block) {
      device->RenderLoopback(interleaved.data(), kFramesPerStep);
    }
    for (int i = 0; i < kFramesPerStep; ++i) {
      mix.left.push_back(interleaved[2 * i]);
      mix.right.push_back(interleaved[2 * i + 1]);
    }
    return mix;
  };
  const auto level = [](const Mix& mix) { return Mix::Rms(mix.left) + Mix::Rms(mix.right); };
  const Vec3 forward{0, 0, 1};
  const Vec3 up{0, 1, 0};
  device->SetMasterGain(1.0f);
  device->SetListener({0, 0, 0}, forward, up);
  VoiceSettings onTheRight;
  onTheRight.positional = true;
  onTheRight.position = {3, 0, 0};
  // Looped because the checks below together take longer than the quarter second of the tone.
  onTheRight.loop = true;
  device->StartVoice(0, clip, onTheRight);
  const Mix first = render();
  EXPECT_GT(Mix::Rms(first.right), 3.0f * Mix::Rms(first.left));
  // With the listener at x = 6 the source at x = 3 lies three units to the left, so the sides swap
  // although the voice itself was not touched.
  device->SetListener({6, 0, 0}, forward, up);
  const Mix moved = render();
  EXPECT_GT(Mix::Rms(moved.left), 3.0f * Mix::Rms(moved.right));
  device->SetListener({0, 0, 0}, forward, up);
  const Mix back = render();
  EXPECT_GT(Mix::Rms(back.right), 3.0f * Mix::Rms(back.left));
  // Turned round, the listener hears the same source on its other side.
  device->SetListener({0, 0, 0}, {0, 0, -1}, up);
  const Mix turned = render();
  EXPECT_GT(Mix::Rms(turned.left), 3.0f * Mix::Rms(turned.right));
  device->SetListener({0, 0, 0}, forward, up);

  device->SetVoiceGain(0, 0.5f);
  const float half = level(render());
  EXPECT_NEAR(half, 0.5f * level(back), 0.1f * level(back));
  device->StartVoice(0, clip, onTheRight);  // at gain 1 again
  // The same value as the last gain asked for, but the start in between put the voice back to 1.
  // If the call were skipped as unchanged, the level would be about twice `half`.
  device->SetVoiceGain(0, 0.5f);
  EXPECT_NEAR(level(render()), half, 0.1f * half);

  device->SetMasterGain(0.0f);
  EXPECT_TRUE(render().IsDigitalSilence());
  device->SetMasterGain(0.0f);
  device->SetMasterGain(1.0f);
  EXPECT_FALSE(render().IsDigitalSilence());

  device->StopVoice(0);
  device->StopVoice(0);
  EXPECT_FALSE(device->IsVoicePlaying(0));
  EXPECT_TRUE(render().IsDigitalSilence());
  VoiceSettings once;  // straight to the output, played to its end
  device->StartVoice(0, clip, once);
  EXPECT_TRUE(device->IsVoicePlaying(0));
  // 15 renders of two 10 millisecond blocks make 300 milliseconds, enough to outlast the 250 of
  // the tone.
  for (int i = 0; i < 15; ++i) render();
  EXPECT_FALSE(device->IsVoicePlaying(0));
  // Lifting a pause must not bring a voice that has played out back to life.
  device->SetVoicePaused(0, false);
  EXPECT_FALSE(device->IsVoicePlaying(0));
  device->StartVoice(0, clip, once);
  const Mix again = render();
  EXPECT_FALSE(again.IsDigitalSilence());
  // Without a position the mono clip reaches both sides equally.
  EXPECT_NEAR(Mix::Rms(again.left), Mix::Rms(again.right), 0.01f);
}

}  // namespace
}  // namespace eng
