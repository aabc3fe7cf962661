// Whole-game costs, headless on one core: simulated seconds per wall second for a match on each
// level with the autopilot, and the cost of one frame as the number of bots grows in a large
// arena. Figures are per simulated second and per frame, so runs compare.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

#include "app/autopilot.h"
#include "app/game_app.h"
#include "app/match_session.h"
#include "engine/physics/box_collider.h"
#include "engine/scene/world.h"
#include "game/match/level.h"

namespace gunrush {
namespace {

GameAppOptions BenchOptions(std::uint64_t seed) {
  GameAppOptions options;
  options.keepAnalyticsInMemory = true;
  options.keepPreferencesInMemory = true;
  options.seed = seed;
  return options;
}

void BM_MatchSimulatedSecondsPerSecond(benchmark::State& state) {
  const auto level = static_cast<int>(state.range(0));
  std::ostringstream quiet;
  eng::Log log(quiet);
  double simulated = 0.0;
  std::uint64_t seed = 1;
  for (auto _ : state) {
    state.PauseTiming();
    Level::Reset(level);
    auto app = std::make_unique<GameApp>(BenchOptions(seed++), log);
    app->Start("Main");
    Autopilot autopilot(seed);
    state.ResumeTiming();
    const MatchReport report = PlayMatch(
        app->World(), [&](eng::World& w, std::int64_t) { return autopilot.Steer(w); }, 120.0);
    simulated += report.seconds;
    state.PauseTiming();  // tearing the match down is not part of the simulation
    app.reset();
    state.ResumeTiming();
  }
  state.counters["sim_s_per_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
  Level::Reset();
}
BENCHMARK(BM_MatchSimulatedSecondsPerSecond)
    ->DenseRange(0, 3)
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Bots cloned from the content's bot template onto a floor of 600 x 600 around the level's arena,
// 12 units apart, so they spread out the way a big arena would hold them.
void SpreadBots(eng::World& world, int count) {
  auto bot = world.Resources().Load<eng::GameObject>("Characters/Bot");
  eng::GameObject& floor = world.CreateObject("BenchFloor");
  floor.GetTransform().SetPosition({0, -0.5f, 0});
  floor.AddComponent<eng::BoxCollider>().SetSize({600, 1, 600});
  eng::Transform* group = world.FindObject("Enemies")->GetTransform().Child(0);
  const int perRow = 40;
  for (int i = 0; i < count; ++i) {
    const float x = -240.0f + 12.0f * static_cast<float>(i % perRow);
    const float z = 40.0f + 12.0f * static_cast<float>(i / perRow);
    eng::GameObject& clone =
        world.Clone(*bot, {x, 0.3f, z}, eng::Quat::Euler(0, 37.0f * i, 0), group);
    clone.SetName("BenchBot_" + std::to_string(i));
  }
}

void BM_FrameCostByBotCount(benchmark::State& state) {
  const auto bots = static_cast<int>(state.range(0));
  std::ostringstream quiet;
  eng::Log log(quiet);
  Level::Reset(0);
  GameApp app(BenchOptions(11), log);
  app.Start("Main");
  eng::World& world = app.World();
  // The level's own bots stay; the benchmark's join them before anybody's start step.
  SpreadBots(world, bots);
  for (int i = 0; i < 100; ++i) world.HeadlessFrame();  // start steps, first scans, settling
  for (auto _ : state) world.HeadlessFrame();
  state.counters["bots"] = bots;
  state.counters["per_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["per_bot_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * bots,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  Level::Reset();
}
BENCHMARK(BM_FrameCostByBotCount)
    ->Arg(16)
    ->Arg(64)
    ->Arg(256)
    ->Arg(1024)
    ->Unit(benchmark::kMicrosecond);

// The first frame of a match holds every fighter's start step; with many bots it is the cost of
// starting the match. Reported per match start and per bot, so bot counts compare.
void BM_StartUpByBotCount(benchmark::State& state) {
  const auto bots = static_cast<int>(state.range(0));
  std::ostringstream quiet;
  eng::Log log(quiet);
  for (auto _ : state) {
    state.PauseTiming();
    Level::Reset(0);
    auto app = std::make_unique<GameApp>(BenchOptions(11), log);
    app->Start("Main");
    SpreadBots(app->World(), bots);
    state.ResumeTiming();
    app->World().HeadlessFrame();
    state.PauseTiming();
    app.reset();
    state.ResumeTiming();
  }
  state.counters["bots"] = bots;
  state.counters["per_start_ms"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / 1e3,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["per_bot_us"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * bots / 1e6,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  Level::Reset();
}
BENCHMARK(BM_StartUpByBotCount)
    ->Arg(16)
    ->Arg(256)
    ->Arg(1024)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace gunrush
