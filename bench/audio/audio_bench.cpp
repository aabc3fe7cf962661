// The cost of the game's sound: the main thread's share of a frame with 64 bots firing (play
// requests, the voice pool, the frame's upkeep and the device calls), the mixer's share (what
// OpenAL's own thread spends mixing one frame's worth of output), and rendering every effect at
// start-up. Each prints milliseconds per operation and the fraction of its goal ("of_goal": 1 is
// the goal, below 1 is better): 0.2 ms per frame of the main thread, 50 ms for all the effects.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/audio/openal_device.h"
#include "engine/audio/silent_device.h"
#include "engine/audio/sound_bank.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace {

constexpr double kFrameSeconds = 0.01;  // the game runs at 100 frames per second
constexpr int kMixFrames = 480;         // one game frame of output at 48 kHz
constexpr double kFrameGoalMs = 0.2;
constexpr double kSynthesisGoalMs = 50.0;

const std::filesystem::path kSounds =
    std::filesystem::path(GUNRUSH_CONTENT_DIR) / "resources" / "Sounds";

std::shared_ptr<const eng::SoundBank> Sounds() {
  static const auto bank = [] {
    std::vector<std::string> errors;
    return std::make_shared<eng::SoundBank>(eng::SoundBank::Load(kSounds, "Sounds", errors));
  }();
  return bank;
}

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration elapsed) {
  return std::chrono::duration<double, std::milli>(elapsed).count();
}

// 64 bots in rings around the listener, each firing its gun at its own rhythm (every 7 to 11
// frames, as the guns' bursts and sensor re-triggers come), and every 23rd frame each bullet's
// impact; the camera turns slowly, so the listener moves every frame.
class BotCrowd {
 public:
  BotCrowd() {
    eng::GameObject& camera = world_.CreateObject("Main Camera");
    camera.SetTag(std::string(eng::Camera::kMainCameraTag));
    camera.AddComponent<eng::Camera>();
    camera_ = &camera;
    for (int i = 0; i < 64; ++i) {
      const float angle = static_cast<float>(i) * 0.61f;
      const float radius = 4.0f + static_cast<float>(i % 8) * 5.0f;
      bots_.push_back({radius * std::cos(angle), 0.0f, radius * std::sin(angle)});
    }
  }

  eng::AudioSystem& Audio() { return world_.Module<eng::AudioSystem>(); }

  void Frame() {
    static constexpr std::array<const char*, 6> kGuns = {
        "Shotgun", "SubmachineGun", "Carabine", "AutomaticRifle", "FlameThrower", "RocketLaunch"};
    for (int i = 0; i < 64; ++i) {
      eng::PlayOptions options;
      options.position = bots_[static_cast<std::size_t>(i)];
      if ((frame_ + i) % (7 + i % 5) == 0)
        Audio().Play(kGuns[static_cast<std::size_t>(i % 6)], options);
      if ((frame_ + i) % 23 == 0) Audio().Play(i % 2 == 0 ? "HitFighter" : "HitWall", options);
    }
    camera_->GetTransform().SetEulerAngles({0.0f, static_cast<float>(frame_ % 360), 0.0f});
    world_.Frame(kFrameSeconds);
    ++frame_;
  }

 private:
  eng::World world_;
  eng::GameObject* camera_ = nullptr;
  std::vector<eng::Vec3> bots_;
  int frame_ = 0;
};

void Report(benchmark::State& state, Clock::duration elapsed, double goalMs) {
  const double ms = Milliseconds(elapsed) / static_cast<double>(state.iterations());
  state.counters["ms"] = ms;
  state.counters["of_goal"] = ms / goalMs;
}

void RunFrames(benchmark::State& state, BotCrowd& crowd) {
  for (int i = 0; i < 300; ++i) crowd.Frame();  // fill the pool first
  Clock::duration elapsed{};
  for (auto _ : state) {
    const auto began = Clock::now();
    crowd.Frame();
    elapsed += Clock::now() - began;
  }
  Report(state, elapsed, kFrameGoalMs);
  state.counters["voices"] = crowd.Audio().VoicesInUse();
}

// The main thread's audio work per frame, on OpenAL Soft (its loopback device: the same calls as
// the desktop's output, without a sound card; its mixing is measured apart below).
void BM_AudioFrameWith64BotsFiring_OpenAl(benchmark::State& state) {
  std::string error;
  auto device = eng::OpenAlDevice::OpenLoopback(48000, error);
  if (device == nullptr) return state.SkipWithError(error.c_str());
  BotCrowd crowd;
  crowd.Audio().Start(std::move(device), Sounds());
  RunFrames(state, crowd);
}
BENCHMARK(BM_AudioFrameWith64BotsFiring_OpenAl);

// The same on the silent device, as headless runs have it: the pool and the upkeep alone.
void BM_AudioFrameWith64BotsFiring_Silent(benchmark::State& state) {
  BotCrowd crowd;
  crowd.Audio().Start(std::make_unique<eng::SilentDevice>(eng::OpenAlDevice::kDefaultVoices),
                      Sounds());
  RunFrames(state, crowd);
}
BENCHMARK(BM_AudioFrameWith64BotsFiring_Silent);

// What OpenAL's mixer spends on one frame's output (480 stereo frames) with the crowd's voices:
// on the desktop this runs on the library's own thread, not the game's.
void BM_MixOneFrameWith64BotsFiring(benchmark::State& state) {
  std::string error;
  auto device = eng::OpenAlDevice::OpenLoopback(48000, error);
  if (device == nullptr) return state.SkipWithError(error.c_str());
  eng::OpenAlDevice* loopback = device.get();
  BotCrowd crowd;
  crowd.Audio().Start(std::move(device), Sounds());
  std::vector<float> out(2 * kMixFrames);
  Clock::duration elapsed{};
  for (auto _ : state) {
    crowd.Frame();
    const auto began = Clock::now();
    loopback->RenderLoopback(out.data(), kMixFrames);
    elapsed += Clock::now() - began;
  }
  Report(state, elapsed, kFrameGoalMs);
  state.counters["voices"] = crowd.Audio().VoicesInUse();
}
BENCHMARK(BM_MixOneFrameWith64BotsFiring);

// Reading and rendering every effect, as the game does once at start-up.
void BM_SynthesizeEverySound(benchmark::State& state) {
  Clock::duration elapsed{};
  int sounds = 0;
  for (auto _ : state) {
    const auto began = Clock::now();
    std::vector<std::string> errors;
    const eng::SoundBank bank = eng::SoundBank::Load(kSounds, "Sounds", errors);
    elapsed += Clock::now() - began;
    sounds = bank.Count();
    benchmark::DoNotOptimize(bank.Clip(0).samples.data());
  }
  Report(state, elapsed, kSynthesisGoalMs);
  state.counters["sounds"] = sounds;
  state.counters["ms_per_sound"] =
      Milliseconds(elapsed) / static_cast<double>(state.iterations()) / sounds;
}
BENCHMARK(BM_SynthesizeEverySound)->Unit(benchmark::kMillisecond);

}  // namespace
