#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>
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

// Folds values into a 64-bit FNV-1a hash, floats by their bits.
class RunHash {
 public:
  void Add(std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
      hash_ = (hash_ ^ ((value >> (8 * i)) & 0xffu)) * 0x100000001b3ULL;
    }
  }
  void Add(const Vec3& v) {
    for (int axis = 0; axis < 3; ++axis) Add(std::bit_cast<std::uint32_t>(v[axis]));
  }
  std::uint64_t Value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// The sweeps' shortcuts must leave every step exactly as it was: the same strikes and crossings,
// reported in the same order with the same points and normals, and every body ending its step on
// the same bits. The arena above, with trigger gates standing in the way and fast spheres,
// capsules and boxes bouncing through it for two seconds, is folded into one hash recorded from
// the plain sweep. A change to what the physics computes changes the hash too: record it anew
// only for a change meant to alter the game.
TEST(FastBodyArenaRun, StrikesCrossingsAndEndsMatchTheRecordedRun) {
  PhysicsScene scene(50);
  Random random(77);
  BuildArena(scene, random);
  std::map<const Collider*, std::uint64_t> ids;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> log;  // (receiver, other) in report order
  std::vector<Contact> strikes;
  const auto watch = [&](GameObject& object) {
    ContactRecorder& recorder = object.AddComponent<ContactRecorder>();
    const std::uint64_t self = ids.size() + 1;
    ids[object.GetComponent<Collider>()] = self;
    recorder.onContact = [&, self](const Contact& contact) {
      log.emplace_back(self, ids[contact.collider]);
      strikes.push_back(contact);
    };
    recorder.onSensor = [&, self](Collider& other) { log.emplace_back(self, ids[&other]); };
  };
  for (int i = 0; i < 24; ++i) {
    const Vec3 center{random.Range(-26.0f, 26.0f), 1.5f, random.Range(-26.0f, 26.0f)};
    GameObject& gate = scene.StaticBox("Gate", center, {random.Range(1.0f, 6.0f), 3, 0.2f},
                                       {0, random.Range(0.0f, 180.0f), 0}, 12);
    gate.GetComponent<Collider>()->SetTrigger(true);
    watch(gate);
  }
  for (int i = 0; i < 8; ++i) {  // round sensors, a few of them carried by slow bodies
    GameObject& zone = scene.Object(
        "Zone",
        {random.Range(-26.0f, 26.0f), random.Range(0.5f, 2.0f), random.Range(-26.0f, 26.0f)},
        nullptr, 12);
    SphereCollider& sphere = zone.AddComponent<SphereCollider>();
    sphere.SetRadius(random.Range(0.3f, 1.5f));
    sphere.SetTrigger(true);
    if (i % 2 == 0) scene.Body(zone, 1.0f, false).SetVelocity({random.Range(-2.0f, 2.0f), 0, 0});
    watch(zone);
  }
  scene.Frames(10);
  std::vector<Rigidbody*> movers;
  for (int i = 0; i < 120; ++i) {
    Vec3 start;
    do {
      start = {random.Range(-28.0f, 28.0f), random.Range(0.4f, 2.5f), random.Range(-28.0f, 28.0f)};
    } while (!scene.physics.OverlapSphere(start, 0.6f, kSceneryMask).empty());
    GameObject& mover = scene.Object("Mover", start, nullptr, kBallLayer);
    Rigidbody& body = scene.Body(mover, 0.01f, i % 5 == 0);
    body.SetFast(true);
    Collider* collider = nullptr;
    if (i % 6 == 1) {
      CapsuleCollider& capsule = mover.AddComponent<CapsuleCollider>();
      capsule.SetRadius(0.15f);
      capsule.SetHeight(i % 12 == 1 ? 0.8f : 0.4f);  // end spheres apart, and overlapping
      collider = &capsule;
    } else if (i % 6 == 3) {
      BoxCollider& box = mover.AddComponent<BoxCollider>();
      box.SetSize({0.3f, 0.2f, 0.4f});
      collider = &box;
    } else {
      SphereCollider& sphere = mover.AddComponent<SphereCollider>();
      sphere.SetRadius(random.Range(0.05f, 0.3f));
      collider = &sphere;
    }
    collider->SetBounciness(random.Range(0.0f, 1.0f));
    collider->SetFriction(random.Range(0.0f, 0.6f));
    watch(mover);
    const Quat aim = Quat::Euler(random.Range(-20.0f, 30.0f), random.Range(0.0f, 360.0f), 0);
    body.SetVelocity(aim * Vec3::Forward() * random.Range(20.0f, 120.0f));
    movers.push_back(&body);
  }
  RunHash hash;
  for (int step = 0; step < 100; ++step) {
    scene.Frames(1);
    for (const Rigidbody* body : movers) {
      hash.Add(body->Position());
      hash.Add(body->Velocity());
    }
  }
  for (const auto& [receiver, other] : log) hash.Add(receiver << 32 | other);
  for (const Contact& strike : strikes) {
    hash.Add(strike.point);
    hash.Add(strike.normal);
    hash.Add(strike.relativeVelocity);
  }
  // Enough of each kind of report that the hash covers the paths it guards.
  EXPECT_GT(strikes.size(), 300u);
  EXPECT_GT(log.size() - strikes.size(), 100u);
  EXPECT_EQ(hash.Value(), 0x521d3d0575a0c8d1ULL);
}

}  // namespace
}  // namespace eng
