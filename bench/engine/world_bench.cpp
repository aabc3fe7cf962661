// Per-operation costs (the counters are seconds per component, sequence or clone) of the engine
// core: frame steps per component, resuming waiting sequences, cloning a template. Figures are per
// component, per sequence and per clone, so runs compare.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/scene/world.h"

namespace {

// Does the least a real frame step does: reads its state and writes it back.
class Ticker : public eng::ComponentOf<Ticker> {
 public:
  int ticks = 0;

 protected:
  void OnFrame() override { ++ticks; }
};
class Counter : public eng::ComponentOf<Counter> {
 public:
  float total = 0.0f;

 protected:
  void OnFrame() override { total += 1.0f; }
  void OnPhysicsStep() override { total -= 0.5f; }
};
class Passive : public eng::ComponentOf<Passive> {};

void BM_FrameStepsPerComponent(benchmark::State& state) {
  eng::World world;
  world.GetTime().SetTargetFrameRate(100);
  constexpr int kObjects = 1000;
  for (int i = 0; i < kObjects; ++i) {
    eng::GameObject& object = world.CreateObject("object");
    object.AddComponent<Ticker>();
    object.AddComponent<Counter>();
    object.AddComponent<Passive>();
  }
  world.HeadlessFrame();  // start steps
  for (auto _ : state) world.HeadlessFrame();
  const double components = 3.0 * kObjects;
  state.counters["per_component"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * components,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameStepsPerComponent)->Unit(benchmark::kMicrosecond);

class Host : public eng::ComponentOf<Host> {};

eng::Sequence WaitOneFrameForever() {
  while (true) co_await eng::WaitSeconds(0.0f);
}

void BM_ResumeWaitingSequences(benchmark::State& state) {
  eng::World world;
  const auto count = static_cast<int>(state.range(0));
  Host& host = world.CreateObject("host").AddComponent<Host>();
  for (int i = 0; i < count; ++i) host.StartSequence(WaitOneFrameForever());
  for (auto _ : state) world.HeadlessFrame();
  state.counters["per_sequence"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * count,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ResumeWaitingSequences)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A 40-node tree shaped like a fighter's rig: a spine of 11 nodes with branches.
std::unique_ptr<eng::GameObject> MakeTemplate() {
  auto root = std::make_unique<eng::GameObject>("Fighter");
  root->AddComponent<Ticker>();
  eng::Transform* spine = &root->GetTransform();
  int nodes = 1;
  while (nodes < 40) {
    auto node = std::make_unique<eng::GameObject>("node" + std::to_string(nodes));
    node->GetTransform().SetLocalPosition({0, 0.1f, 0});
    if (nodes % 3 == 0) node->AddComponent<Counter>();
    eng::GameObject& added = spine->AddChild(std::move(node));
    ++nodes;
    if (nodes % 4 != 0) spine = &added.GetTransform();
  }
  return root;
}

void BM_CloneFortyNodeTemplate(benchmark::State& state) {
  eng::World world;
  const auto prototype = MakeTemplate();
  for (auto _ : state) {
    eng::GameObject& clone = world.Clone(*prototype, {1, 0, 1}, eng::Quat::Euler(0, 30, 0));
    benchmark::DoNotOptimize(&clone);
    state.PauseTiming();
    world.Remove(clone);
    world.HeadlessFrame();
    state.ResumeTiming();
  }
  state.counters["per_clone"] =
      benchmark::Counter(static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CloneFortyNodeTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace
