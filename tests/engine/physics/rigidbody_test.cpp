/*
 * Checks how bodies move under forces, gravity, drag and contacts, and when the game sets their
 * velocity or position itself. The smaller tests call SimulationStep by hand with a step of kStep,
 * so that their results follow from plain arithmetic, while the ground tests run whole world
 * frames with a fighter's capsule on a floor and ramps. The ground tests share two measures:
 * GroundProbe, a ray from the pivot, and GroundGap, the distance between the capsule and the
 * static shapes.
 */
#include "engine/physics/rigidbody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/physics/physics_scene.h"
#include "engine/physics/shape_contact.h"

namespace eng {
namespace {

using test::PhysicsScene;
constexpr float kStep = 0.02f;

// Velocity is expected at two moments because impulses and velocity changes show as soon as
// AddForce returns, whereas forces and accelerations wait for the next step.
struct ForceCase {
  std::string name;
  ForceMode mode;
  Vec3 push;
  float mass;
  Vec3 velocityAtOnce;
  Vec3 velocityAfterStep;
};

// GoogleTest finds this through argument-dependent lookup and prints the name in its messages
// instead of the struct's bytes.
void PrintTo(const ForceCase& c, std::ostream* out) { *out << c.name; }

class RigidbodyForces : public testing::TestWithParam<ForceCase> {};

TEST_P(RigidbodyForces, ChangeTheVelocityOnceAsTheirModeSays) {
  const ForceCase& c = GetParam();
  PhysicsScene scene;
  GameObject& object = scene.Object("Body");
  Rigidbody& body = scene.Body(object, c.mass, false);
  body.AddForce(c.push, c.mode);
  EXPECT_NEAR(Vec3::Distance(body.Velocity(), c.velocityAtOnce), 0.0f, 1e-6f);
  scene.physics.SimulationStep(kStep);
  EXPECT_NEAR(Vec3::Distance(body.Velocity(), c.velocityAfterStep), 0.0f, 1e-6f);
  // The move uses the velocity the step has just produced, not the old one: 0.1 after the step
  // gives 0.1 * 0.02 = 0.002 of travel.
  EXPECT_NEAR(Vec3::Distance(object.GetTransform().Position(), c.velocityAfterStep * kStep), 0.0f,
              1e-6f);
  scene.physics.SimulationStep(kStep);  // a force acts over one step only
  EXPECT_NEAR(Vec3::Distance(body.Velocity(), c.velocityAfterStep), 0.0f, 1e-6f);
}

// With a mass of 2, a force of 10 gives 10 / 2 * 0.02 = 0.1 and an impulse of 1 gives 1 / 2 = 0.5.
// Mass plays no part in the other two: an acceleration of 5 gives 5 * 0.02 = 0.1, and a velocity
// change of 3 stays 3.
INSTANTIATE_TEST_SUITE_P(
    Rigidbody, RigidbodyForces,
    testing::Values(
        ForceCase{"Force", ForceMode::kForce, {10, 0, -4}, 2, {}, {0.1f, 0, -0.04f}},
        ForceCase{"Acceleration", ForceMode::kAcceleration, {5, 0, 0}, 2, {}, {0.1f, 0, 0}},
        ForceCase{"Impulse", ForceMode::kImpulse, {1, 2, 0}, 2, {0.5f, 1, 0}, {0.5f, 1, 0}},
        ForceCase{
            "VelocityChange", ForceMode::kVelocityChange, {0, 3, 0}, 2, {0, 3, 0}, {0, 3, 0}}),
    [](const testing::TestParamInfo<ForceCase>& info) { return info.param.name; });

TEST(RigidbodyMotion, GravityAndDragActOnlyWhereSwitchedOn) {
  PhysicsScene scene;
  GameObject& falling = scene.Object("Falling", {0, 100, 0});
  Rigidbody& fallingBody = scene.Body(falling);
  GameObject& floating = scene.Object("Floating", {5, 100, 0});
  Rigidbody& floatingBody = scene.Body(floating, 1.0f, false);
  GameObject& dragged = scene.Object("Dragged", {10, 100, 0});
  Rigidbody& draggedBody = scene.Body(dragged, 1.0f, false);
  draggedBody.SetDrag(5.0f);
  draggedBody.SetVelocity({10, 0, 0});
  for (int i = 0; i < 10; ++i) scene.physics.SimulationStep(kStep);
  EXPECT_NEAR(fallingBody.Velocity().y, -9.81f * 0.2f, 1e-4f);
  // Velocity grows before each move, so step n falls n * 9.81 * kStep * kStep. The steps add up to
  // 1 + 2 + ... + 10 = 55 such pieces, about 0.216 in all.
  EXPECT_NEAR(falling.GetTransform().Position().y, 100.0f - 9.81f * kStep * kStep * 55.0f, 1e-3f);
  EXPECT_EQ(floatingBody.Velocity(), Vec3{});
  EXPECT_EQ(floating.GetTransform().Position(), Vec3(5, 100, 0));
  // Drag scales the velocity by 1 - 5 * 0.02 = 0.9 in each step, which leaves about 3.49 of the 10
  // after ten steps.
  EXPECT_NEAR(draggedBody.Velocity().x, 10.0f * std::pow(1.0f - 5.0f * kStep, 10.0f), 1e-4f);
  // The bullet's switch: gravity turned on mid-flight.
  floatingBody.SetUseGravity(true);
  scene.physics.SimulationStep(kStep);
  EXPECT_NEAR(floatingBody.Velocity().y, -9.81f * kStep, 1e-5f);
}

TEST(RigidbodyMotion, StepsStartFromWhereTheGameLeftTheTransform) {
  PhysicsScene scene;
  GameObject& object = scene.Object("Body");
  Rigidbody& body = scene.Body(object, 1.0f, false);
  body.SetVelocity({1, 0, 0});
  scene.physics.SimulationStep(kStep);
  // The next step has to move on from this position, 5 + 1 * 0.02 = 5.02, and not from one
  // remembered from the step before.
  object.GetTransform().SetPosition({5, 5, 5});
  scene.physics.SimulationStep(kStep);
  EXPECT_NEAR(Vec3::Distance(object.GetTransform().Position(), {5.02f, 5, 5}), 0.0f, 1e-5f);
}

TEST(RigidbodyMotion, KinematicBodiesPushAndAreNeverPushed) {
  PhysicsScene scene;
  GameObject& pusher = scene.Object("Pusher", {0, 0, 0});
  scene.Body(pusher).SetKinematic(true);
  pusher.AddComponent<SphereCollider>().SetRadius(0.5f);
  GameObject& ball = scene.Object("Ball", {0.9f, 0, 0});
  scene.Body(ball, 1.0f, false);
  ball.AddComponent<SphereCollider>().SetRadius(0.5f);
  scene.physics.SimulationStep(kStep);
  EXPECT_EQ(pusher.GetTransform().Position(), Vec3{});
  // The radii add up to 1.0 and the centres start 0.9 apart. One step has to push the ball to
  // about 0.99, so a sliver of overlap near 0.01 may remain.
  EXPECT_GT(ball.GetTransform().Position().x, 0.99f - 0.003f);
}

struct YieldCase {
  std::string name;
  float lightMass;
  bool fast;
  float heavyShare;  // of the overlap, how much the heavier body moves
};

void PrintTo(const YieldCase& c, std::ostream* out) { *out << c.name; }

class RigidbodyYield : public testing::TestWithParam<YieldCase> {};

TEST_P(RigidbodyYield, LighterBodiesGiveWay) {
  const YieldCase& c = GetParam();
  PhysicsScene scene;
  GameObject& heavy = scene.Object("Fighter", {0, 0, 0});
  scene.Body(heavy, 1.0f, false);
  heavy.AddComponent<SphereCollider>().SetRadius(0.5f);
  GameObject& light = scene.Object("Light", {0.8f, 0, 0});
  scene.Body(light, c.lightMass, false).SetFast(c.fast);
  light.AddComponent<SphereCollider>().SetRadius(0.5f);
  for (int i = 0; i < 5; ++i) scene.physics.SimulationStep(kStep);
  // Centres 0.8 apart with radii adding up to 1.0 overlap by 0.2. Equal masses share that, so the
  // heavy body backs off by 0.1; a share of 0 means it stays within 0.003 of its start.
  EXPECT_NEAR(-heavy.GetTransform().Position().x, 0.2f * c.heavyShare, 3e-3f);
}

INSTANTIATE_TEST_SUITE_P(Rigidbody, RigidbodyYield,
                         testing::Values(YieldCase{"EqualMassesShare", 1.0f, false, 0.5f},
                                         YieldCase{"BulletMassDoesNotShove", 0.01f, false, 0.0f},
                                         YieldCase{"FastBodiesPushNobody", 1.0f, true, 0.0f}),
                         [](const testing::TestParamInfo<YieldCase>& info) {
                           return info.param.name;
                         });

// --- A fighter's capsule on the ground ---

// The gap between the fighter's capsule and the nearest static collider.
float GroundGap(PhysicsScene& scene, const GameObject& fighter) {
  const WorldShape capsule = fighter.GetComponent<CapsuleCollider>()->ComputeWorldShape();
  // A scene without static colliders leaves the gap at this maximum. A negative result means that
  // the capsule has sunk in.
  float gap = std::numeric_limits<float>::max();
  for (const DebugShape& shape : scene.physics.DebugShapes()) {
    if (shape.isStatic) gap = std::min(gap, ComputeContact(capsule, shape.shape).separation);
  }
  return gap;
}

// A ray does not hit a shape it starts inside, so the fighter's own capsule around the pivot does
// not answer. The ray follows the body's own down axis; standing on flat ground it finds the floor
// after 0.2 of its length of 1.
bool GroundProbe(PhysicsScene& scene, const GameObject& fighter) {
  RaycastHit hit;
  const Transform& transform = fighter.GetTransform();
  return scene.physics.Raycast(transform.Position(), -transform.Up(), hit, 1.0f);
}

TEST(RigidbodyGround, ACapsuleStandsStillOnFlatGround) {
  PhysicsScene scene;
  scene.Floor();
  // The capsule's bottom is 0.2 below the pivot, so it starts exactly on the floor's top and any
  // later change of height is drift.
  GameObject& fighter = scene.Fighter("Bot", {0, 0.2f, 0});
  for (int frame = 0; frame < 300; ++frame) {
    scene.Frames(1);
    ASSERT_TRUE(GroundProbe(scene, fighter)) << "frame " << frame;
    ASSERT_NEAR(fighter.GetTransform().Position().y, 0.2f, 3e-3f) << "frame " << frame;
  }
  EXPECT_NEAR(fighter.GetTransform().Position().x, 0.0f, 1e-6f);
  EXPECT_NEAR(fighter.GetTransform().Position().z, 0.0f, 1e-6f);
}

// A ramp rising along +z from the floor at z0, of `length` along its slope.
GameObject& Ramp(PhysicsScene& scene, float degrees, float z0, float length, bool rising) {
  const float radians = degrees * kDegToRad;
  constexpr float kThickness = 1.0f;
  const float halfRun = 0.5f * length * std::cos(radians);
  const float halfRise = 0.5f * length * std::sin(radians);
  // z0 is the low end either way: a rising ramp climbs from it toward +z, the other comes down to
  // it from the -z side. For 12 units at 10 degrees, half the run is 5.91 and half the rise 1.04.
  const Vec3 topCenter = rising ? Vec3{0, halfRise, z0 + halfRun} : Vec3{0, halfRise, z0 - halfRun};
  const Quat tilt = Quat::Euler(rising ? -degrees : degrees, 0, 0);
  // The centre lies half the thickness below the slope, measured along the tilted normal, so that
  // the top face and not the middle of the box meets the floor at z0.
  const Vec3 center = topCenter - (tilt * Vec3::Up()) * (0.5f * kThickness);
  GameObject& ramp = scene.StaticBox("Ramp", center, {4, kThickness, length});
  ramp.GetTransform().SetLocalRotation(tilt);
  return ramp;
}

TEST(RigidbodyGround, ACapsuleStandsStillOnATenDegreeRamp) {
  PhysicsScene scene;
  scene.Floor();
  Ramp(scene, 10.0f, -5.0f, 12.0f, true);
  // At z = 1 the slope is 6 * tan(10 degrees) = 1.06 high, which leaves the capsule about 0.23
  // clear of it, so it has to drop first.
  GameObject& fighter = scene.Fighter("Bot", {0, 1.5f, 1.0f});
  scene.Frames(50);  // settle onto the slope
  const Vec3 settled = fighter.GetTransform().Position();
  for (int frame = 0; frame < 300; ++frame) {
    scene.Frames(1);
    ASSERT_TRUE(GroundProbe(scene, fighter)) << "frame " << frame;
  }
  EXPECT_LT(Vec3::Distance(fighter.GetTransform().Position(), settled), 0.01f);
  EXPECT_NEAR(GroundGap(scene, fighter), 0.0f, 5e-3f);
}

struct RunCase {
  std::string name;
  float degrees;
};

void PrintTo(const RunCase& c, std::ostream* out) { *out << c.name; }

class RigidbodyRun : public testing::TestWithParam<RunCase> {};

// A fighter runs at 10 units per second over flat ground, up a ramp, over a plateau and down
// again, its velocity set every frame along the ground it stands on, as the game does.
TEST_P(RigidbodyRun, RunsOverRampsWithoutJitterSinkingOrLaunching) {
  const float degrees = GetParam().degrees;
  PhysicsScene scene;
  scene.Floor();
  constexpr float kLength = 8.0f;
  constexpr float kPlateau = 4.0f;
  const float rise = kLength * std::sin(degrees * kDegToRad);
  const float run = kLength * std::cos(degrees * kDegToRad);
  const float upStart = -8.0f;
  const float plateauStart = upStart + run;
  const float downStart = plateauStart + kPlateau;
  const float downEnd = downStart + run;
  Ramp(scene, degrees, upStart, kLength, true);
  // Ten units tall and centred 5 below the rise, the box has its top level with the upper ends of
  // both ramps.
  scene.StaticBox("Plateau", {0, rise - 5.0f, plateauStart + kPlateau * 0.5f}, {4, 10, kPlateau});
  Ramp(scene, degrees, downEnd, kLength, false);
  GameObject& fighter = scene.Fighter("Bot", {0, 0.2f, -16});
  Rigidbody& body = *fighter.GetComponent<Rigidbody>();
  Transform& transform = fighter.GetTransform();

  // Over a crest the body flies on along the slope it left until the game turns its velocity,
  // as any body would; the checks on the stretches between leave those moments out.
  const auto nearTransition = [&](float z) {
    // The plateau is only 4 long, so the 2.5 on either side of its two edges covers it whole. The
    // stretches left for the strict checks are the floor and the middles of the ramps.
    for (const float edge : {upStart, plateauStart, downStart, downEnd}) {
      if (std::fabs(z - edge) < 2.5f) return true;
    }
    return false;
  };
  float worstGap = 0.0f;
  float highest = 0.0f;
  float deepest = 0.0f;
  float previousGap = 0.0f;
  float worstJump = 0.0f;
  int frames = 0;
  while (transform.Position().z < downEnd + 4.0f && frames < 600) {
    RaycastHit ground;
    if (scene.physics.Raycast(transform.Position(), Vec3::Down(), ground, 100.0f)) {
      // With up turned onto the ground's normal, Forward runs along the slope, so the velocity set
      // next neither presses into the ramp nor lifts off it.
      transform.SetRotation(Quat::FromToRotation(Vec3::Up(), ground.normal));
    }
    body.SetVelocity(transform.Forward() * 10.0f);
    scene.Frames(1);
    ++frames;
    ASSERT_TRUE(GroundProbe(scene, fighter)) << "at z " << transform.Position().z;
    const float gap = GroundGap(scene, fighter);
    deepest = std::min(deepest, gap);
    highest = std::max(highest, gap);
    if (!nearTransition(transform.Position().z)) {
      worstGap = std::max(worstGap, gap);
      // On the first frame previousGap is still its starting 0 and not a measured gap.
      if (frames > 1) worstJump = std::max(worstJump, std::fabs(gap - previousGap));
    }
    // Kept near the edges too, so that the first frame past one is compared with the frame just
    // before it.
    previousGap = gap;
  }
  // The cap on frames ends the loop for a fighter that is stuck, and this check then reports
  // where.
  EXPECT_LT(frames, 600) << "the run stalled at z " << transform.Position().z;
  // The deepest and highest gaps cover the whole run, crests included, and so have wider limits
  // than the two checks that follow.
  EXPECT_GT(deepest, -0.01f) << "sinking";
  EXPECT_LT(highest, 0.1f) << "launched";
  EXPECT_LT(worstGap, 0.02f) << "lifting off the ground";
  EXPECT_LT(worstJump, 0.01f) << "jitter";
}

INSTANTIATE_TEST_SUITE_P(Rigidbody, RigidbodyRun,
                         testing::Values(RunCase{"TenDegrees", 10.0f},
                                         RunCase{"TwentyDegrees", 20.0f}),
                         [](const testing::TestParamInfo<RunCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace eng
