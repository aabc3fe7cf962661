#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/physics/physics_scene.h"

namespace eng {
namespace {

using test::ContactRecorder;
using test::PhysicsScene;

constexpr float kBallRadius = 0.1f;
constexpr int kBallLayer = 2;
constexpr std::uint32_t kSceneryMask = ~(std::uint32_t{1} << kBallLayer);

struct ArenaCase {
  std::string name;
  float speed;
  float pitchDegrees;  // below level when positive
};

void PrintTo(const ArenaCase& c, std::ostream* out) { *out << c.name; }

// The arena of the physics benchmark, drawn from a seed: a floor, boundary and inner walls, turned
// ramps pitched 12 to 22 degrees, standing capsules (half of them bodies), every solid elastic.
void BuildArena(PhysicsScene& scene, Random& random) {
  scene.Floor();
  for (int side = 0; side < 4; ++side) {
    const float sign = side % 2 == 0 ? 1.0f : -1.0f;
    const Vec3 size = side < 2 ? Vec3{0.4f, 3, 60} : Vec3{60, 3, 0.4f};
    const Vec3 center = side < 2 ? Vec3{sign * 30, 1.5f, 0} : Vec3{0, 1.5f, sign * 30};
    scene.StaticBox("Bound", center, size).GetComponent<Collider>()->SetBounciness(1.0f);
  }
  for (int i = 0; i < 36; ++i) {
    const Vec3 center{random.Range(-25.0f, 25.0f), 1.5f, random.Range(-25.0f, 25.0f)};
    const Vec3 size{random.Range(2.0f, 8.0f), 3, random.Range(0.2f, 0.5f)};
    scene.StaticBox("Wall", center, size, {0, random.Range(0.0f, 180.0f), 0})
        .GetComponent<Collider>()
        ->SetBounciness(1.0f);
  }
  for (int i = 0; i < 6; ++i) {
    const Vec3 center{random.Range(-25.0f, 25.0f), 0.3f, random.Range(-25.0f, 25.0f)};
    const Vec3 turn{-random.Range(12.0f, 22.0f), random.Range(0.0f, 360.0f), 0};
    scene.StaticBox("Ramp", center, {4, 1, 8}, turn).GetComponent<Collider>()->SetBounciness(1.0f);
  }
  for (int i = 0; i < 20; ++i) {
    const Vec3 pivot{random.Range(-25.0f, 25.0f), 0, random.Range(-25.0f, 25.0f)};
    if (i % 2 == 0) {
      scene.Fighter("Runner", pivot + Vec3{0, 0.2f, 0});
      continue;
    }
    GameObject& pillar = scene.Object("Pillar", pivot + Vec3{0, 1, 0});
    CapsuleCollider& capsule = pillar.AddComponent<CapsuleCollider>();
    capsule.SetRadius(random.Range(0.3f, 1.0f));
    capsule.SetHeight(3.0f);
  }
}

Rigidbody& LaunchBall(PhysicsScene& scene, Random& random, const ArenaCase& c) {
  Vec3 start;
  do {  // somewhere clear of the scenery
    start = {random.Range(-28.0f, 28.0f), random.Range(0.3f, 2.5f), random.Range(-28.0f, 28.0f)};
  } while (!scene.physics.OverlapSphere(start, 2 * kBallRadius, kSceneryMask).empty());
  GameObject& ball = scene.Object("Ball", start, nullptr, kBallLayer);
  Rigidbody& body = scene.Body(ball, 0.01f, false);
  body.SetFast(true);
  SphereCollider& sphere = ball.AddComponent<SphereCollider>();
  sphere.SetRadius(kBallRadius);
  sphere.SetBounciness(1.0f);
  sphere.SetFriction(0.0f);
  ball.AddComponent<ContactRecorder>();
  const Quat aim =
      Quat::Euler(0, random.Range(0.0f, 360.0f), 0) * Quat::Euler(c.pitchDegrees, 0, 0);
  body.SetVelocity(aim * Vec3::Forward() * c.speed);
  return body;
}

// The strikes on scenery among a ball's reports from `first` on.
std::vector<Contact> SceneryStrikes(const ContactRecorder& recorder, std::size_t first) {
  std::vector<Contact> strikes;
  for (std::size_t i = first; i < recorder.contacts.size(); ++i) {
    const Contact& contact = recorder.contacts[i];
    if (contact.collider->GetGameObject().Layer() != kBallLayer) strikes.push_back(contact);
  }
  return strikes;
}

class FastBodyArena : public testing::TestWithParam<ArenaCase> {};

// Watches every ball at every step: its centre never enters a solid on the way from where it was
// to where it is (by way of the point where it struck, when it struck one thing), never ends
// inside one, and never sinks into the floor.
TEST_P(FastBodyArena, SpheresNeverPassThroughWhatTheyMeet) {
  const ArenaCase& c = GetParam();
  PhysicsScene scene(50);  // one 0.02 s step a frame
  Random random(20240611);
  BuildArena(scene, random);
  scene.Frames(50);  // the capsule bodies settle
  std::vector<Rigidbody*> balls;
  for (int i = 0; i < 200; ++i) balls.push_back(&LaunchBall(scene, random, c));

  const auto crossesScenery = [&scene](const Vec3& from, const Vec3& to) {
    const float length = Vec3::Distance(from, to);
    RaycastHit hit;
    return length > 1e-3f && scene.physics.Raycast(from, to - from, hit, length, kSceneryMask) &&
           hit.distance < length - 1e-3f;
  };
  int faults = 0;
  for (int step = 0; step < 1000 && faults < 5; ++step) {
    std::vector<Vec3> before;
    std::vector<Vec3> velocityBefore;
    std::vector<std::size_t> reportsBefore;
    for (Rigidbody* ball : balls) {
      before.push_back(ball->Position());
      velocityBefore.push_back(ball->Velocity());
      reportsBefore.push_back(
          ball->GetGameObject().GetComponent<ContactRecorder>()->contacts.size());
    }
    scene.Frames(1);
    for (std::size_t i = 0; i < balls.size(); ++i) {
      const Vec3 from = before[i];
      const Vec3 to = balls[i]->Position();
      const auto strikes = SceneryStrikes(
          *balls[i]->GetGameObject().GetComponent<ContactRecorder>(), reportsBefore[i]);
      bool passed = to.y < 0.05f || !scene.physics.OverlapSphere(to, 0.0f, kSceneryMask).empty();
      if (strikes.empty() && balls[i]->Velocity() == velocityBefore[i]) {
        passed = passed || crossesScenery(from, to);
      } else if (strikes.size() == 1) {
        const Vec3 turn = strikes[0].point + strikes[0].normal * kBallRadius;
        passed = passed || crossesScenery(from, turn) || crossesScenery(turn, to);
      }
      if (passed) {
        ADD_FAILURE() << "ball " << i << " passed through at step " << step << ", from (" << from.x
                      << ", " << from.y << ", " << from.z << ") to (" << to.x << ", " << to.y
                      << ", " << to.z << ")";
        ++faults;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Physics, FastBodyArena,
    testing::Values(ArenaCase{"Level25", 25.0f, 0.0f}, ArenaCase{"Level40", 40.0f, 0.0f},
                    ArenaCase{"Level80", 80.0f, 0.0f}, ArenaCase{"Level120", 120.0f, 0.0f},
                    ArenaCase{"Down10At40", 40.0f, 10.0f}, ArenaCase{"Down35At80", 80.0f, 35.0f},
                    ArenaCase{"Up8At40", 40.0f, -8.0f}),
    [](const testing::TestParamInfo<ArenaCase>& info) { return info.param.name; });

}  // namespace
}  // namespace eng
