/*
 * Runs particle systems inside a headless world and checks emission, ageing, stop actions, strikes
 * and the reading of authored fields. Most tests configure a system right after adding it, step a
 * fixed number of frames, then compare particle counts or positions with values worked out from
 * rate, speed and lifetime. Because the frame rate is fixed, a frame count stands for an exact
 * stretch of time. Two groups run whole worlds twice, to show that a seed fixes the outcome and
 * that drawing has no influence on it. The strike tests add a recording component beside the
 * system, and the field tests use a component registry without any world.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/component_registry.h"
#include "engine/particles/particles.h"
#include "engine/physics/physics.h"
#include "engine/scene/world.h"

namespace eng {
namespace {

// 100 frames a second, so times in the tests are whole numbers of frames.
class ParticleSystemTest : public ::testing::Test {
 protected:
  ParticleSystemTest() : world_(log_) { world_.GetTime().SetTargetFrameRate(100); }

  // Each call advances the world by whole frames of 0.01 s, so 25 frames are a quarter of a
  // second.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) world_.HeadlessFrame();
  }

  // A puff: one burst at the start of a short, non-looping cycle.
  static void MakePuff(ParticleSystem& system, ParticleStopAction action) {
    // Emission ends after 0.1 s and the particles after 0.3 s, which leaves a gap where the system
    // no longer plays but is still alive. The rate is set to zero because a system emits
    // continuously by default, and those particles would blur the count of 5.
    system.looping = false;
    system.duration = 0.1f;
    system.startLifetime = FloatRange{0.3f};
    system.emission.rateOverTime = 0.0f;
    system.emission.bursts = {{0.0f, 5}};
    system.stopAction = action;
  }

  // The order of these three matters: the log writes to the stream and the world is built on the
  // log, so each must be constructed before, and destroyed after, the one that uses it.
  std::ostringstream logText_;
  Log log_{logText_};
  World world_;
};

TEST_F(ParticleSystemTest, PuffSwitchesItsObjectOffWhenDoneAndPlaysAgainWhenSwitchedOn) {
  // Built as a template, as content loads one: the clone plays by itself.
  GameObject puffTemplate("SmokePuff");
  MakePuff(puffTemplate.AddComponent<ParticleSystem>(), ParticleStopAction::kDisable);
  GameObject& puff = world_.Clone(puffTemplate, {1, 2, 3}, Quat::Identity());
  auto& system = *puff.GetComponent<ParticleSystem>();
  EXPECT_TRUE(system.IsPlaying());

  Frames(1);
  EXPECT_EQ(system.ParticleCount(), 5u);
  Frames(25);  // 0.26 s: emission has ended, the particles live on
  EXPECT_FALSE(system.IsPlaying());
  EXPECT_TRUE(system.IsAlive());
  EXPECT_TRUE(puff.ActiveSelf());
  Frames(10);  // past 0.3 s: the last particle is gone and the object is off
  EXPECT_FALSE(system.IsAlive());
  EXPECT_FALSE(puff.ActiveSelf());
  Frames(5);  // off stays off, nothing runs
  EXPECT_FALSE(puff.ActiveSelf());

  // Reuse as a pool does: move, switch on, play (the last is then a no-op).
  puff.GetTransform().SetPosition({7, 0, 0});
  puff.SetActive(true);
  system.Play();
  Frames(1);
  EXPECT_EQ(system.ParticleCount(), 5u) << "one burst, not one per call";
  for (const Particle& particle : system.Particles()) {
    // The tolerance leaves room for spread around the emitter, yet still tells the new place at x
    // = 7 from the old one at x = 1.
    EXPECT_NEAR(system.WorldPosition(particle).x, 7.0f, 1.5f);
  }
  Frames(40);
  EXPECT_FALSE(puff.ActiveSelf()) << "switches itself off again after the second play";
}

TEST_F(ParticleSystemTest, StopActionRemoveRemovesTheObjectOnceDone) {
  GameObject& effect = world_.CreateObject("Boom");
  MakePuff(effect.AddComponent<ParticleSystem>(), ParticleStopAction::kRemove);
  // A Ref is kept because the object is going to be removed; it turns false then, whereas the
  // plain reference would be left dangling.
  const Ref<GameObject> ref = effect.GetRef();
  Frames(25);
  ASSERT_TRUE(ref);
  Frames(10);
  EXPECT_FALSE(ref);
  EXPECT_EQ(world_.Module<ParticleSystems>().Count(), 0u);
}

TEST_F(ParticleSystemTest, StopActionAlsoFollowsAStopAndNoneKeepsTheObject) {
  GameObject& stopped = world_.CreateObject("Stopped");
  // Keeps the default looping emission, so only the explicit stop below can end it and trigger the
  // stop action.
  auto& first = stopped.AddComponent<ParticleSystem>();
  first.stopAction = ParticleStopAction::kDisable;
  GameObject& kept = world_.CreateObject("Kept");
  MakePuff(kept.AddComponent<ParticleSystem>(), ParticleStopAction::kNone);
  Frames(10);
  ASSERT_GT(first.ParticleCount(), 0u);
  // Clearing empties the system at once, but the stop action is only checked after the next frame
  // has run. Without the clear, the object would have to wait for its particles to die.
  first.Stop(true, ParticleStopBehavior::kStopEmittingAndClear);
  EXPECT_EQ(first.ParticleCount(), 0u);
  Frames(1);
  EXPECT_FALSE(stopped.ActiveSelf());
  // By now the kept puff has run 51 frames, well past its 0.3 s, so its object is on by choice of
  // the stop action and not because particles remain.
  Frames(40);
  EXPECT_TRUE(kept.ActiveSelf());
  EXPECT_FALSE(kept.GetComponent<ParticleSystem>()->IsAlive());
}

// One row of the table below: the emission settings, the number of 0.01 s frames to run and the
// particle count due at the end.
struct EmissionCase {
  const char* name;
  float rate;
  std::vector<ParticleBurst> bursts;
  bool looping;
  float duration;
  int frames;
  std::size_t expected;
};

class ParticleEmissionTest : public ParticleSystemTest,
                             public ::testing::WithParamInterface<EmissionCase> {};

TEST_P(ParticleEmissionTest, EmitsTheAuthoredCountAt100Fps) {
  const EmissionCase& c = GetParam();
  auto& system = world_.CreateObject("Emitter").AddComponent<ParticleSystem>();
  // Far longer than the longest case, which runs 3 s, so no particle dies and the living count
  // equals the number emitted.
  system.startLifetime = FloatRange{100.0f};
  system.emission.rateOverTime = c.rate;
  system.emission.bursts = c.bursts;
  system.looping = c.looping;
  system.duration = c.duration;
  Frames(c.frames);
  EXPECT_EQ(system.ParticleCount(), c.expected);
}

// Expected counts are rate times emitting time plus the bursts reached. "RateAndBurst" gives 20 x
// 1 s + 4 = 24, and the one-shot rate stops at 100 x 0.5 s = 50 although 100 frames run. The burst
// at 0.5 s is tested at 49 and 51 frames, one to each side of it. The function at the end turns
// the name field into the test name, so names must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParticleEmissionTest,
    ::testing::Values(
        EmissionCase{"RateForOneSecond", 10.0f, {}, true, 5.0f, 100, 10},
        EmissionCase{"RateForHalfASecond", 50.0f, {}, true, 5.0f, 50, 25},
        EmissionCase{"RateStopsAtTheEndOfAOneShotCycle", 100.0f, {}, false, 0.5f, 100, 50},
        EmissionCase{"FirstBurstOnly", 0.0f, {{0.0f, 5}, {0.5f, 7}}, false, 1.0f, 49, 5},
        EmissionCase{"BothBursts", 0.0f, {{0.0f, 5}, {0.5f, 7}}, false, 1.0f, 51, 12},
        EmissionCase{"BurstPastTheDurationNeverFires", 0.0f, {{2.0f, 9}}, false, 1.0f, 300, 0},
        // Cycles of 0.5 s start at 0, 0.5 and 1.0 s; the third burst fires as the second cycle
        // ends, in frame 100.
        EmissionCase{"LoopingBurstEveryCycle", 0.0f, {{0.0f, 3}}, true, 0.5f, 99, 6},
        EmissionCase{"LoopingBurstAtTheCycleEnd", 0.0f, {{0.0f, 3}}, true, 0.5f, 100, 9},
        EmissionCase{"RateAndBurst", 20.0f, {{0.25f, 4}}, true, 1.0f, 100, 24}),
    [](const ::testing::TestParamInfo<EmissionCase>& info) { return info.param.name; });

TEST_F(ParticleSystemTest, MaxParticlesCapsEmission) {
  auto& system = world_.CreateObject("Emitter").AddComponent<ParticleSystem>();
  // Both sources overshoot the cap: the burst alone asks for 50, and the rate adds ten a frame.
  // Particles live 50 frames, so in 100 frames the first ones die and their places must be filled
  // again.
  system.maxParticles = 20;
  system.startLifetime = FloatRange{0.5f};
  system.emission.rateOverTime = 1000.0f;
  system.emission.bursts = {{0.0f, 50}};
  for (int frame = 0; frame < 100; ++frame) {
    Frames(1);
    ASSERT_LE(system.ParticleCount(), 20u) << "frame " << frame;
  }
  EXPECT_EQ(system.ParticleCount(), 20u) << "dead particles make room for new ones";
}

TEST_F(ParticleSystemTest, ParticlesBornAndDeadWithinOneStepAreGoneAtItsEnd) {
  auto& system = world_.CreateObject("Sparks").AddComponent<ParticleSystem>();
  // Ten a frame, spread over it; each lives less than half a frame.
  system.startLifetime = FloatRange{0.004f};
  // At 1000 a second one is born every millisecond of the 10 ms frame. With a lifetime of 4 ms,
  // only those born in about the last 4 ms are left at the end, which holds only if each particle
  // is aged from its own moment of birth and not from the frame's start or end.
  system.emission.rateOverTime = 1000.0f;
  for (int frame = 0; frame < 20; ++frame) {
    Frames(1);
    ASSERT_GT(system.ParticleCount(), 0u) << "the youngest outlive the step";
    ASSERT_LT(system.ParticleCount(), 10u) << "the older ones died in it";
    for (const Particle& particle : system.Particles()) {
      ASSERT_GT(particle.remainingLifetime, 0.0f) << "frame " << frame;
    }
  }
}

// Every random start value set to a range, so each particle costs several draws.
void MakeRandomised(ParticleSystem& system) {
  system.startLifetime = {0.5f, 1.5f};
  system.startSpeed = {1.0f, 4.0f};
  system.startSize = {0.1f, 0.3f};
  system.startColor = {Color{1, 0, 0, 1}, Color{0, 0, 1, 1}};
  system.shape.kind = EmissionShapeKind::kSphere;
  system.shape.radius = 0.5f;
  system.gravityModifier = 0.5f;
  system.emission.rateOverTime = 40.0f;
}

// Plays 1.2 s in a private world and returns the particles of the second system, so that the
// presence and order of a first system count in the result as well. The particles are copied out
// because the world, and the systems in it, die with this call.
std::vector<Particle> RunSeeded(std::uint64_t seed) {
  std::ostringstream quiet;
  Log log(quiet);
  World world(log);
  world.GetTime().SetTargetFrameRate(100);
  world.GetRandom().Seed(seed);
  MakeRandomised(world.CreateObject("A").AddComponent<ParticleSystem>());
  auto& b = world.CreateObject("B").AddComponent<ParticleSystem>();
  MakeRandomised(b);
  for (int i = 0; i < 120; ++i) world.HeadlessFrame();
  return {b.Particles().begin(), b.Particles().end()};
}

// Compares with plain equality and no tolerance, since a repeated run has to give the very same
// floats. Particles are matched by index, so their order must agree too.
bool SameBits(const std::vector<Particle>& a, const std::vector<Particle>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const Particle& x = a[i];
    const Particle& y = b[i];
    if (!(x.position == y.position && x.velocity == y.velocity && x.startSize == y.startSize &&
          x.startColor == y.startColor && x.remainingLifetime == y.remainingLifetime)) {
      return false;
    }
  }
  return true;
}

TEST(ParticleSystemDeterminism, SeededRunsAreIdenticalAndSeedsDiffer) {
  const std::vector<Particle> first = RunSeeded(42);
  // Guards the comparisons below: two empty runs would count as identical and prove nothing.
  ASSERT_GT(first.size(), 10u);
  EXPECT_TRUE(SameBits(first, RunSeeded(42)));
  EXPECT_FALSE(SameBits(first, RunSeeded(43)));
  // The ranges are honoured.
  for (const Particle& particle : first) {
    EXPECT_GE(particle.startLifetime, 0.5f);
    EXPECT_LE(particle.startLifetime, 1.5f);
    EXPECT_GE(particle.startSize, 0.1f);
    EXPECT_LE(particle.startSize, 0.3f);
    EXPECT_EQ(particle.startColor.g, 0.0f);
    // Red and blue add up to 1 only if a single factor blends the whole colour, for instance 0.3
    // giving (0.7, 0, 0.3). Drawing each channel by itself would break the sum.
    EXPECT_NEAR(particle.startColor.r + particle.startColor.b, 1.0f, 1e-5f);
  }
}

TEST_F(ParticleSystemTest, SizeAndColourFollowTheirCurvesOverLife) {
  auto& system = world_.CreateObject("Emitter").AddComponent<ParticleSystem>();
  system.emission.rateOverTime = 0.0f;
  system.emission.bursts = {{0.0f, 1}};
  system.startLifetime = FloatRange{1.0f};
  system.startSize = FloatRange{2.0f};
  system.startColor = ColorRange{Color{1.0f, 0.5f, 1.0f, 1.0f}};
  // After 25 of 100 frames the age is 0.25, halfway between the first two keys, so the factor is
  // 0.75 and the size 2 x 0.75 = 1.5. At age 0.75 it is halfway between 0.5 and 0, so the size is
  // 2 x 0.25 = 0.5.
  system.sizeOverLifetime.keys = {{0.0f, 1.0f}, {0.5f, 0.5f}, {1.0f, 0.0f}};
  system.colorOverLifetime.keys = {{0.0f, Color{1, 1, 1, 1}}, {1.0f, Color{0, 1, 1, 0}}};
  Frames(25);
  ASSERT_EQ(system.ParticleCount(), 1u);
  // A copy, so that it keeps the values of this moment while the later frames age the particle.
  const Particle quarter = system.Particles()[0];
  EXPECT_NEAR(quarter.NormalizedAge(), 0.25f, 1e-4f);
  EXPECT_NEAR(system.SizeOf(quarter), 2.0f * 0.75f, 1e-4f);
  const Color colour = system.ColorOf(quarter);
  EXPECT_NEAR(colour.r, 0.75f, 1e-4f);
  EXPECT_NEAR(colour.g, 0.5f, 1e-4f) << "start colour times gradient";
  EXPECT_NEAR(colour.a, 0.75f, 1e-4f);
  Frames(50);
  EXPECT_NEAR(system.SizeOf(system.Particles()[0]), 2.0f * 0.25f, 1e-4f);
}

TEST_F(ParticleSystemTest, ConeEmitsAlongTheObjectsForwardAndGravityPullsWorldParticles) {
  GameObject& emitter = world_.CreateObject("Emitter");
  emitter.GetTransform().SetRotation(Quat::Euler(0, 90, 0));  // forward is +x
  auto& system = emitter.AddComponent<ParticleSystem>();
  system.simulationSpace = SimulationSpace::kWorld;
  // The cone opens by 10 degrees and has radius 0, so all particles start at the emitter's origin
  // and differ only in direction.
  system.shape = {EmissionShapeKind::kCone, 10.0f, 0.0f};
  system.startSpeed = FloatRange{10.0f};
  system.startLifetime = FloatRange{10.0f};
  system.gravityModifier = 1.0f;
  system.emission.rateOverTime = 0.0f;
  system.emission.bursts = {{0.0f, 20}};
  Frames(100);
  ASSERT_EQ(system.ParticleCount(), 20u);
  for (const Particle& particle : system.Particles()) {
    // 1 s of gravity on a start speed whose vertical part is at most 10 sin(10 degrees).
    EXPECT_NEAR(particle.velocity.y, -9.81f, 1.8f);
    const Vec3 flat{particle.velocity.x, 0.0f, particle.velocity.z};
    // Even at the edge of the cone the forward part of the speed is 10 cos(10 degrees), about
    // 9.85, and gravity does not touch it.
    EXPECT_GT(flat.x, 9.0f);
    EXPECT_LE(Vec3::Angle(flat, Vec3::Right()), 10.5f);
  }
  // 1 s of fall from a start speed with no downward part, but up to 10 degrees of spread.
  const float meanDrop = [&] {
    float sum = 0.0f;
    for (const Particle& particle : system.Particles()) sum += particle.position.y;
    return sum / static_cast<float>(system.ParticleCount());
  }();
  // A single particle may be about 1.7 off after a second, from the vertical part of its start
  // speed. The mean of twenty largely cancels that and comes near half of 9.81, about 4.9 of fall.
  EXPECT_NEAR(meanDrop, -0.5f * 9.81f, 1.0f);
}

TEST_F(ParticleSystemTest, LocalParticlesFollowTheEmitterAndWorldParticlesStay) {
  GameObject& emitter = world_.CreateObject("Emitter");
  auto& local = emitter.AddComponent<ParticleSystem>();
  auto& worldSpace = emitter.AddComponent<ParticleSystem>();
  // With no speed and no radius both particles are born on the emitter's origin and stay there, so
  // any difference in position later comes from the simulation space alone.
  for (ParticleSystem* system : {&local, &worldSpace}) {
    system->startSpeed = FloatRange{0.0f};
    system->shape.radius = 0.0f;
    system->emission.rateOverTime = 0.0f;
    system->emission.bursts = {{0.0f, 1}};
  }
  worldSpace.simulationSpace = SimulationSpace::kWorld;
  Frames(1);
  // Moved only after both particles exist. The local one is carried along to x = 5, and the world
  // one stays at 0 where it was born.
  emitter.GetTransform().SetPosition({5, 0, 0});
  Frames(1);
  EXPECT_NEAR(local.WorldPosition(local.Particles()[0]).x, 5.0f, 1e-5f);
  EXPECT_NEAR(worldSpace.WorldPosition(worldSpace.Particles()[0]).x, 0.0f, 1e-5f);
}

TEST_F(ParticleSystemTest, PlayAndStopReachTheSystemsBelow) {
  // The pair is built outside the world and then cloned into it, so parent and child enter
  // together. Awake play is off in both, which makes the explicit calls below the only thing that
  // can start them.
  GameObject flame("Flame");
  GameObject& sparks = flame.GetTransform().AddChild(std::make_unique<GameObject>("Sparks"));
  flame.AddComponent<ParticleSystem>().playOnAwake = false;
  sparks.AddComponent<ParticleSystem>().playOnAwake = false;
  GameObject& parent = world_.Clone(flame);
  auto& outer = *parent.GetComponent<ParticleSystem>();
  auto& inner = *parent.GetTransform().Child(0)->Owner().GetComponent<ParticleSystem>();
  Frames(1);
  EXPECT_FALSE(outer.IsAlive());

  outer.Play();
  EXPECT_TRUE(inner.IsPlaying());
  Frames(10);
  outer.Stop();
  EXPECT_FALSE(outer.IsPlaying());
  EXPECT_FALSE(inner.IsPlaying());
  EXPECT_TRUE(outer.IsAlive()) << "stopping emission leaves the particles out";
  // The count must stay equal, not just stop growing: the particles live 5 s by default and only
  // about a tenth of a second has passed, so none may vanish either.
  const std::size_t left = inner.ParticleCount();
  Frames(1);
  EXPECT_EQ(inner.ParticleCount(), left) << "nothing new after a stop";

  // Passing false restarts the outer system alone; the default reaches the children as well.
  outer.Play(false);
  EXPECT_TRUE(outer.IsPlaying());
  EXPECT_FALSE(inner.IsPlaying());
  inner.Clear();
  EXPECT_EQ(inner.ParticleCount(), 0u);
  // With true the question covers the whole hierarchy. The inner system is now empty and stopped,
  // so the outer one alone makes the answer true.
  EXPECT_TRUE(outer.IsAlive(true));
  outer.Stop(true, ParticleStopBehavior::kStopEmittingAndClear);
  EXPECT_FALSE(outer.IsAlive(true));
}

TEST_F(ParticleSystemTest, SwitchingOffClearsAndCloningCopiesOnlyWhatWasAuthored) {
  GameObject& emitter = world_.CreateObject("Emitter");
  auto& system = emitter.AddComponent<ParticleSystem>();
  system.emission.rateOverTime = 100.0f;
  Frames(10);
  ASSERT_EQ(system.ParticleCount(), 10u);

  // The source holds ten living particles at this moment. The clone has to take over the authored
  // rate but start with none of them.
  GameObject& copy = world_.Clone(emitter);
  auto& cloned = *copy.GetComponent<ParticleSystem>();
  EXPECT_EQ(cloned.ParticleCount(), 0u);
  EXPECT_EQ(cloned.emission.rateOverTime, 100.0f);
  EXPECT_EQ(world_.Module<ParticleSystems>().Count(), 2u);

  emitter.SetActive(false);
  EXPECT_EQ(system.ParticleCount(), 0u);
  // The module counts only systems that are switched on, so it falls from two to the clone alone.
  EXPECT_EQ(world_.Module<ParticleSystems>().Count(), 1u);
  Frames(5);
  EXPECT_EQ(system.ParticleCount(), 0u);
  emitter.SetActive(true);
  // Five frames at 100 a second give exactly 5; particles or emission time left over from before
  // the switch would show up as more.
  Frames(5);
  EXPECT_EQ(system.ParticleCount(), 5u) << "plays on awake again, from a fresh cycle";
}

// --- Strikes ---

// Sits beside the system and writes down every strike report it receives.
// What a run shows of its particles without drawing them: per frame, each system's count and
// remaining lifetimes, whether each object is still there and on, and the next random draw.
struct UndrawnTrace {
  // One inner list per frame, with the systems' lifetimes joined in creation order. Each system's
  // part ends in -1, a value no living particle has, so a particle that shifted from one system to
  // the next could not go unnoticed.
  std::vector<std::vector<float>> lifetimes;
  // False stands for an object that is removed as well as for one that is switched off.
  std::vector<std::vector<bool>> present;
  std::vector<std::uint32_t> nextDraws;
  // Memberwise and exact, so a single differing float, flag or draw in any frame makes two runs
  // unequal.
  bool operator==(const UndrawnTrace&) const = default;
};

// Systems of every kind a frame steps differently: world and local space, gravity, a rate and
// bursts, one-shot cycles that remove or switch off their object, a cap, and a moving emitter.
UndrawnTrace RunAllKinds(bool drawn, std::uint64_t seed) {
  std::ostringstream quiet;
  Log log(quiet);
  World world(log);
  world.SetDrawn(drawn);
  world.GetTime().SetTargetFrameRate(60);
  world.GetRandom().Seed(seed);
  std::vector<Ref<GameObject>> objects;
  // Creates an object, lets the caller set up its system before the first frame, and keeps a Ref
  // to it. Raw pointers would not do, because one of the objects removes itself during the run.
  // The order of the calls fixes the indices used later: 0 is "Local", 2 is "Boom" and 3 is
  // "Puff".
  const auto add = [&](const std::string& name, const std::function<void(ParticleSystem&)>& set) {
    GameObject& object = world.CreateObject(name);
    set(object.AddComponent<ParticleSystem>());
    objects.push_back(object.GetRef());
  };
  add("Local", [](ParticleSystem& s) { MakeRandomised(s); });
  add("World", [](ParticleSystem& s) {
    MakeRandomised(s);
    s.simulationSpace = SimulationSpace::kWorld;
    s.shape.kind = EmissionShapeKind::kCone;
  });
  add("Boom", [](ParticleSystem& s) {
    MakeRandomised(s);
    s.looping = false;
    s.duration = 0.3f;
    s.emission.bursts = {{0.0f, 12}, {0.2f, 5}};
    s.stopAction = ParticleStopAction::kRemove;
  });
  add("Puff", [](ParticleSystem& s) {
    MakeRandomised(s);
    s.looping = false;
    s.duration = 0.5f;
    s.emission.rateOverTime = 90.0f;
    s.stopAction = ParticleStopAction::kDisable;
  });
  add("Capped", [](ParticleSystem& s) {
    MakeRandomised(s);
    // At 300 a second and 60 frames a second five particles are wanted per frame, so the cap of 7
    // is reached in the second frame and holds back emission from then on.
    s.maxParticles = 7;
    s.emission.rateOverTime = 300.0f;
  });
  UndrawnTrace trace;
  // The 150 frames are 2.5 s. "Puff" takes longest to finish, emitting for 0.5 s with lifetimes up
  // to 1.5 s, so by 2 s both one-shots have carried out their stop action.
  for (int frame = 0; frame < 150; ++frame) {
    if (GameObject* local = objects[0].Get()) {
      local->GetTransform().SetPosition({0.1f * static_cast<float>(frame), 0, 0});
    }
    world.HeadlessFrame();
    trace.lifetimes.emplace_back();
    trace.present.emplace_back();
    for (const Ref<GameObject>& ref : objects) {
      GameObject* object = ref.Get();
      trace.present.back().push_back(object != nullptr && object->ActiveSelf());
      // A removed object adds nothing to the lifetimes, not even the end mark.
      if (object == nullptr) continue;
      for (const Particle& p : object->GetComponent<ParticleSystem>()->Particles()) {
        trace.lifetimes.back().push_back(p.remainingLifetime);
      }
      trace.lifetimes.back().push_back(-1.0f);  // ends this system's list
    }
    // Draws from a copy, which shows the generator's state without advancing it; drawing from the
    // world's own would change the run being recorded.
    trace.nextDraws.push_back(Random(world.GetRandom()).NextU32());
  }
  return trace;
}

TEST(ParticleSystemUndrawn, AgesAndEmitsExactlyAsADrawnWorldDoes) {
  for (const std::uint64_t seed : {1u, 7u, 99u}) {
    // The drawn run serves as the reference for the same seed. A step that were skipped or done in
    // another order without drawing would show in the lifetimes or in the next random draw.
    const UndrawnTrace drawn = RunAllKinds(true, seed);
    EXPECT_TRUE(drawn == RunAllKinds(false, seed)) << "seed " << seed;
    // The fixture exercises what it claims: the one-shots end and their objects go.
    EXPECT_FALSE(drawn.present.back()[2]);
    EXPECT_FALSE(drawn.present.back()[3]);
  }
}

// Writes down each strike its object is told of, together with the frame and the events. It
// fetches those from the ParticleSystem on the same object, so it must sit beside one. The
// optional callback lets a test act from inside the report.
class StrikeLog : public ComponentOf<StrikeLog> {
 public:
  struct Report {
    std::int64_t frame = 0;
    std::string struck;
    std::vector<ParticleCollisionEvent> events;
  };

  std::vector<Report> reports;
  std::function<void(GameObject&)> onStrike;

  void OnParticleStrike(GameObject& struck) override {
    Report report{GetWorld().GetTime().FrameCount(), struck.Name(), {}};
    const int count =
        GetGameObject().GetComponent<ParticleSystem>()->GetCollisionEvents(struck, report.events);
    EXPECT_EQ(count, static_cast<int>(report.events.size()));
    // Stored before the callback runs, so the report is already kept when the callback switches
    // the object off.
    reports.push_back(std::move(report));
    if (onStrike) onStrike(struck);
  }
};

class ParticleStrikeTest : public ParticleSystemTest {
 protected:
  static constexpr int kFighterLayer = 11;
  static constexpr int kWallLayer = 10;

  // A flame: a thin world-space jet along +z, ten particles a frame, that dies on what it strikes
  // on the fighter layer and reports it.
  ParticleSystem& MakeFlame(GameObject& object) {
    auto& flame = object.AddComponent<ParticleSystem>();
    flame.simulationSpace = SimulationSpace::kWorld;
    // Angle 0 and radius 0 reduce the cone to a single line, so every particle follows the same
    // path and its time of impact can be worked out.
    flame.shape = {EmissionShapeKind::kCone, 0.0f, 0.0f};
    flame.startSpeed = FloatRange{10.0f};
    flame.startLifetime = FloatRange{1.0f};
    flame.startSize = FloatRange{0.2f};
    flame.emission.rateOverTime = 1000.0f;
    flame.collision.enabled = true;
    flame.collision.layerMask = 1u << kFighterLayer;
    // With a lifetime of 1 s, a loss of 1 uses up all a particle has left, so the first strike
    // ends it.
    flame.collision.lifetimeLoss = 1.0f;
    flame.collision.sendCollisionMessages = true;
    return flame;
  }

  // A static sphere of radius 0.5, or a box of `boxSize` when one is given.
  GameObject& MakeTarget(const std::string& name, const Vec3& position, int layer,
                         Transform* parent = nullptr, const Vec3& boxSize = {}) {
    GameObject& target = world_.CreateObject(name, parent);
    target.SetLayer(layer);
    target.GetTransform().SetPosition(position);
    // A zero size, the default, stands for "no box given" and selects the sphere.
    if (boxSize == Vec3{}) {
      target.AddComponent<SphereCollider>().SetRadius(0.5f);
    } else {
      target.AddComponent<BoxCollider>().SetSize(boxSize);
    }
    return target;
  }
};

// Particles that strike move and strike alike whether or not the world is drawn.
class FlameStrikeTest : public ParticleStrikeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FlameStrikeTest, ReportsTheStruckObjectOncePerUpdateWithItsEvents) {
  world_.SetDrawn(GetParam());
  GameObject& holder = world_.CreateObject("FlameHolder");
  ParticleSystem& flame = MakeFlame(holder);
  auto& log = holder.AddComponent<StrikeLog>();
  MakeTarget("Fighter", {0, 0, 3}, kFighterLayer);

  Frames(40);
  ASSERT_FALSE(log.reports.empty());
  // The jet's front reaches the sphere's surface (z = 2.5, less the particle's radius) in the
  // 25th frame; from then on every frame brings one report, however many particles struck.
  EXPECT_GE(log.reports.front().frame, 24);
  EXPECT_LE(log.reports.front().frame, 26);
  const std::int64_t first = log.reports.front().frame;
  // From the first strike to frame 40 inclusive: if the first comes in frame 25, there are 16
  // reports.
  ASSERT_EQ(log.reports.size(), static_cast<std::size_t>(40 - first + 1));
  for (std::size_t i = 0; i < log.reports.size(); ++i) {
    const StrikeLog::Report& report = log.reports[i];
    EXPECT_EQ(report.frame, first + static_cast<std::int64_t>(i)) << "one report per frame";
    EXPECT_EQ(report.struck, "Fighter");
    for (const ParticleCollisionEvent& event : report.events) {
      // The contact lies on the sphere's near side at 3 - 0.5, and its normal points back at the
      // jet. The velocity is the one before the strike, still the full start speed.
      EXPECT_NEAR(event.point.z, 2.5f, 1e-3f);
      EXPECT_NEAR(event.normal.z, -1.0f, 1e-3f);
      EXPECT_NEAR(event.velocity.z, 10.0f, 1e-3f);
    }
  }
  EXPECT_EQ(log.reports.back().events.size(), 10u) << "every particle of the frame struck";
  // The reports' events are those the system still holds until its next update.
  std::vector<ParticleCollisionEvent> events;
  EXPECT_EQ(flame.GetCollisionEvents(*world_.FindObject("Fighter"), events), 10);
  // The same vector, holding ten events from the call above, is passed again on purpose: asking
  // about an object that was not struck must empty it and not leave the old events behind.
  EXPECT_EQ(flame.GetCollisionEvents(holder, events), 0);
  EXPECT_TRUE(events.empty());
  for (const Particle& particle : flame.Particles()) {
    EXPECT_LT(particle.position.z, 2.5f) << "a particle that struck died there";
  }
}

INSTANTIATE_TEST_SUITE_P(DrawnOrNot, FlameStrikeTest, ::testing::Bool());

TEST_F(ParticleStrikeTest, NothingOnALayerOutsideTheMaskIsStruck) {
  GameObject& holder = world_.CreateObject("FlameHolder");
  ParticleSystem& flame = MakeFlame(holder);
  auto& log = holder.AddComponent<StrikeLog>();
  MakeTarget("Wall", {0, 0, 3}, kWallLayer);
  Frames(50);
  EXPECT_TRUE(log.reports.empty());
  // After 50 frames the oldest particles have flown about 10 x 0.5 = 5, beyond the sphere's far
  // side at 3.5. None has reached its lifetime of 1 s, so the first one emitted is still there to
  // measure.
  const float farthest = flame.Particles().front().position.z;
  EXPECT_GT(farthest, 4.0f) << "the particles flew through";
}

TEST_F(ParticleStrikeTest, ReportsNameTheCollidersObjectOncePerUpdateForEverySystem) {
  // Two sprays between two walls; one wall is a collider below a body, and its own object (not
  // the body's) is the one named.
  GameObject& body = world_.CreateObject("Body");
  // Kinematic, so gravity does not pull the body down and its hitbox stays in the path of the
  // sprays.
  body.AddComponent<Rigidbody>().SetKinematic(true);
  MakeTarget("Hitbox", {0, 0, 3}, kFighterLayer, &body.GetTransform(), {20, 20, 1});
  MakeTarget("Back", {0, 0, -3}, kFighterLayer, nullptr, {20, 20, 1});
  std::vector<StrikeLog*> logs;
  for (const char* name : {"SprayA", "SprayB"}) {
    GameObject& holder = world_.CreateObject(name);
    // A sphere of radius 0 sends particles from one point in all directions, so each spray can
    // reach both walls, whose near faces lie at z = 2.5 and -2.5.
    MakeFlame(holder).shape = {EmissionShapeKind::kSphere, 0.0f, 0.0f};
    logs.push_back(&holder.AddComponent<StrikeLog>());
  }
  Frames(40);
  for (const StrikeLog* log : logs) {
    std::set<std::pair<std::int64_t, std::string>> seen;
    std::set<std::string> names;
    std::size_t events = 0;
    for (const StrikeLog::Report& report : log->reports) {
      // Inserting a pair of frame and name that is already in the set fails, which is how a second
      // report on the same object in one frame is caught.
      EXPECT_TRUE(seen.insert({report.frame, report.struck}).second)
          << report.struck << " reported twice in frame " << report.frame;
      EXPECT_FALSE(report.events.empty());
      names.insert(report.struck);
      events += report.events.size();
    }
    EXPECT_EQ(names, (std::set<std::string>{"Back", "Hitbox"}));
    // More events than reports means that at least one report carried several strikes, so the test
    // did exercise the grouping.
    EXPECT_GT(events, log->reports.size()) << "several strikes share a report";
  }
}

TEST_F(ParticleStrikeTest, AReceiverMaySwitchTheSystemOffMidReport) {
  GameObject& holder = world_.CreateObject("FlameHolder");
  ParticleSystem& flame = MakeFlame(holder);
  flame.shape = {EmissionShapeKind::kSphere, 0.0f, 0.0f};
  auto& log = holder.AddComponent<StrikeLog>();
  auto& second = holder.AddComponent<StrikeLog>();
  MakeTarget("Front", {0, 0, 3}, kFighterLayer);
  MakeTarget("Back", {0, 0, -3}, kFighterLayer);
  // Switches the holder off from within the first report, while the other target and the second
  // receiver may still be waiting for theirs. The expectations below allow no further report to
  // anyone on that object.
  log.onStrike = [&holder](GameObject&) { holder.SetActive(false); };
  Frames(40);
  ASSERT_EQ(log.reports.size(), 1u);
  EXPECT_TRUE(second.reports.empty()) << "an object switched off hears no more reports";
  EXPECT_EQ(flame.ParticleCount(), 0u);
  EXPECT_EQ(world_.Module<ParticleSystems>().Count(), 0u);
}

TEST_F(ParticleStrikeTest, BouncingParticlesComeBackDampenedAndLive) {
  GameObject& holder = world_.CreateObject("Hose");
  ParticleSystem& hose = MakeFlame(holder);
  hose.emission.rateOverTime = 0.0f;
  hose.emission.bursts = {{0.0f, 1}};
  // A quarter of the lifetime is lost on the strike instead of all of it, so the particle survives
  // and can be followed on its way back.
  hose.collision.lifetimeLoss = 0.25f;
  hose.collision.bounce = 1.0f;
  hose.collision.dampen = 0.5f;
  hose.collision.sendCollisionMessages = false;
  auto& log = holder.AddComponent<StrikeLog>();
  MakeTarget("Wall", {0, 0, 2}, kFighterLayer);
  Frames(30);
  ASSERT_EQ(hose.ParticleCount(), 1u);
  const Particle& particle = hose.Particles()[0];
  // Full bounce turns the speed of 10 around and the dampening of 0.5 halves it, giving -5.
  EXPECT_NEAR(particle.velocity.z, -5.0f, 1e-3f);
  EXPECT_LT(particle.position.z, 1.5f);
  // Of the 1 s lifetime, 30 frames have used 0.3 and the single strike 0.25, which leaves 0.45. A
  // second strike would show here as another 0.25 gone.
  EXPECT_NEAR(particle.remainingLifetime, 1.0f - 0.3f - 0.25f, 1e-3f);
  EXPECT_TRUE(log.reports.empty()) << "no messages unless asked for";
}

// --- Authored fields ---

class ParticleFieldsTest : public ::testing::Test {
 protected:
  ParticleFieldsTest() { RegisterParticleComponents(registry_); }

  // Sets fields through the registry by their JSON keys and stops at the first one that is unknown
  // or refused, with the reason in `error`. Fields set before that point keep their new values, so
  // a caller that needs all or nothing must not rely on this.
  bool Apply(ParticleSystem& system, const nlohmann::json& fields, std::string& error) {
    const ComponentRegistry::TypeInfo* type = registry_.Find("ParticleSystem");
    for (const auto& item : fields.items()) {
      const auto setter = type->fields.find(item.key());
      if (setter == type->fields.end()) return (error = "no field " + item.key(), false);
      if (!setter->second(system, item.value(), error)) return false;
    }
    return true;
  }

  ComponentRegistry registry_;
};

TEST_F(ParticleFieldsTest, ReadsEveryAuthoredField) {
  const auto fields = nlohmann::json::parse(R"({
    "duration": 0.2, "looping": false, "playOnAwake": true,
    "startLifetime": [0.2, 0.4], "startSpeed": 3, "startSize": [0.5, 1],
    "startColor": {"min": [1, 1, 1], "max": [0.5, 0.5, 0.5, 0.5]},
    "sizeOverLifetime": [[0, 1], [1, 0]],
    "colorOverLifetime": [{"time": 0, "color": [1, 1, 1, 1]}, {"time": 1, "color": [1, 1, 1, 0]}],
    "gravityModifier": -0.1, "simulationSpace": "World", "maxParticles": 50,
    "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 12}]},
    "shape": {"type": "Sphere", "radius": 0.25},
    "collision": {"enabled": true, "layers": [0, 10, 11], "dampen": 0.5, "bounce": 0.2,
                  "lifetimeLoss": 1, "radiusScale": 0.5, "sendCollisionMessages": true},
    "stopAction": "Disable"
  })");
  ParticleSystem system;
  std::string error;
  ASSERT_TRUE(Apply(system, fields, error)) << error;
  EXPECT_EQ(system.duration, 0.2f);
  EXPECT_FALSE(system.looping);
  // A pair of numbers gives the two ends of a range; a single number, as for the start speed,
  // gives a range without spread.
  EXPECT_EQ(system.startLifetime, (FloatRange{0.2f, 0.4f}));
  EXPECT_EQ(system.startSpeed, FloatRange{3.0f});
  EXPECT_EQ(system.startColor.max, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(system.sizeOverLifetime.keys.size(), 2u);
  EXPECT_EQ(system.colorOverLifetime.Evaluate(0.5f).a, 0.5f);
  EXPECT_EQ(system.simulationSpace, SimulationSpace::kWorld);
  EXPECT_EQ(system.maxParticles, 50);
  EXPECT_EQ(system.emission.bursts, (std::vector<ParticleBurst>{{0.0f, 12}}));
  EXPECT_EQ(system.shape.kind, EmissionShapeKind::kSphere);
  EXPECT_EQ(system.shape.radius, 0.25f);
  EXPECT_TRUE(system.collision.enabled);
  // Layer numbers become bits, so layers 0, 10 and 11 give 1 + 1024 + 2048 = 3073.
  EXPECT_EQ(system.collision.layerMask, (1u << 0) | (1u << 10) | (1u << 11));
  EXPECT_EQ(system.collision.lifetimeLoss, 1.0f);
  EXPECT_TRUE(system.collision.sendCollisionMessages);
  EXPECT_EQ(system.stopAction, ParticleStopAction::kDisable);

  ASSERT_TRUE(Apply(system, nlohmann::json::parse(R"({"collision": {"layers": 1024}})"), error));
  // A plain number is taken as the finished mask and not as a layer: 1024 is the bit of layer 10.
  EXPECT_EQ(system.collision.layerMask, 1024u);
  EXPECT_TRUE(system.collision.enabled) << "a nested object changes only the keys it names";
}

TEST_F(ParticleFieldsTest, RefusesUnfitValuesAndLeavesTheFieldAlone) {
  // Each text breaks one rule: a range with its ends swapped, a wrong type, a curve with one key
  // or with times going backwards, an unknown key or name, or a number out of bounds. Layer 32 is
  // refused because the mask's bits run from 0 to 31. Misspelt keys count as errors, so a typing
  // mistake in content does not pass unnoticed.
  const char* const cases[] = {
      R"({"startLifetime": [2, 1]})",
      R"({"startSpeed": "fast"})",
      R"({"sizeOverLifetime": [[0, 1]]})",
      R"({"sizeOverLifetime": [[0.5, 1], [0.2, 0]]})",
      R"({"colorOverLifetime": [{"time": 0, "colour": [1, 1, 1]}, {"time": 1, "color": [1, 1, 1]}]})",
      R"({"emission": {"bursts": [{"time": 0, "count": -1}]}})",
      R"({"emission": {"rate": 5}})",
      R"({"shape": {"type": "Box"}})",
      R"({"shape": {"angle": 120}})",
      R"({"collision": {"layers": [32]}})",
      R"({"maxParticles": -1})",
      R"({"duration": 0})",
      R"({"stopAction": "Destroy"})",
  };
  for (const char* text : cases) {
    // A new system for each case, so the checks below can compare with the defaults and nothing
    // carries over from the case before.
    ParticleSystem system;
    std::string error;
    EXPECT_FALSE(Apply(system, nlohmann::json::parse(text), error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    // These are the default values. All are checked for every case, so a refusal that also
    // disturbed one of these other fields would be noticed.
    EXPECT_EQ(system.startLifetime, FloatRange{5.0f}) << text;
    EXPECT_TRUE(system.sizeOverLifetime.keys.empty()) << text;
    EXPECT_EQ(system.emission.rateOverTime, 10.0f) << text;
    EXPECT_EQ(system.shape.kind, EmissionShapeKind::kCone) << text;
    EXPECT_EQ(system.collision.layerMask, ParticleCollision::kEveryLayer) << text;
  }
}

}  // namespace
}  // namespace eng
