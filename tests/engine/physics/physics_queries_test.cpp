#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "engine/physics/physics_scene.h"

namespace eng {
namespace {

using test::PhysicsScene;

struct FaceCase {
  int axis;
  float side;
};

class PhysicsQueriesScaledBox : public testing::TestWithParam<FaceCase> {};

// A box scaled (80, 50, 85) and turned, under a turned and stretched parent: every face is
// found where the transforms put it.
TEST_P(PhysicsQueriesScaledBox, RaysAndSweepsFindEveryFaceWhereTheTransformsPutIt) {
  PhysicsScene scene;
  GameObject& parent = scene.Object("Parent", {5, -3, 2});
  parent.GetTransform().SetLocalEulerAngles({0, 30, 0});
  parent.GetTransform().SetLocalScale({2, 1, 1});
  GameObject& box = scene.Object("Box", {1, 2, 3}, &parent.GetTransform());
  box.GetTransform().SetLocalEulerAngles({10, 0, 20});
  box.GetTransform().SetLocalScale({80, 50, 85});
  box.AddComponent<BoxCollider>();
  const Transform& frame = box.GetTransform();

  const FaceCase face = GetParam();
  Vec3 local;
  local[face.axis] = face.side * 0.5f;
  const Vec3 onFace = frame.TransformPoint(local);
  Vec3 outward;
  outward[face.axis] = face.side;
  const Vec3 normal = frame.Rotation() * outward;
  const Vec3 origin = onFace + normal * 7.0f;

  RaycastHit hit;
  ASSERT_TRUE(scene.physics.Raycast(origin, -normal, hit, 100.0f));
  EXPECT_NEAR(hit.distance, 7.0f, 1e-3f);
  EXPECT_NEAR(Vec3::Dot(hit.normal, normal), 1.0f, 1e-5f);
  const Vec3 back = frame.InverseTransformPoint(hit.point);
  EXPECT_NEAR(back[face.axis], face.side * 0.5f, 1e-4f);
  EXPECT_EQ(hit.gameObject, &box);

  ASSERT_TRUE(scene.physics.SphereCast(origin, 0.5f, -normal, hit, 100.0f));
  EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);
  EXPECT_FALSE(scene.physics.Raycast(origin, -normal, hit, 6.9f));
  EXPECT_FALSE(scene.physics.Raycast(origin, normal, hit, 100.0f));
  // From inside, the box is not seen.
  EXPECT_FALSE(scene.physics.Raycast(onFace - normal * 1.0f, normal, hit, 100.0f));
}

INSTANTIATE_TEST_SUITE_P(Physics, PhysicsQueriesScaledBox,
                         testing::Values(FaceCase{0, 1}, FaceCase{0, -1}, FaceCase{1, 1},
                                         FaceCase{1, -1}, FaceCase{2, 1}, FaceCase{2, -1}));

TEST(PhysicsQueries, ARayFromInsideASphereOrACapsuleSeesOnlyWhatLiesBeyondIt) {
  PhysicsScene scene;
  GameObject& wall = scene.StaticBox("Wall", {0, 1, 5}, {10, 10, 0.2f});
  GameObject& ball = scene.Object("Ball", {0, 1, 0});
  ball.AddComponent<SphereCollider>().SetRadius(1.0f);
  GameObject& pillar = scene.Object("Pillar", {0, 1, 2.5f});
  CapsuleCollider& capsule = pillar.AddComponent<CapsuleCollider>();
  capsule.SetRadius(0.5f);
  capsule.SetHeight(3.0f);
  capsule.SetDirection(0);  // lying across the ray's way
  // Each start lies off the shape's centre on the near side, so the ray crosses the centre and
  // leaves through the far side, towards the wall.
  for (const Vec3& start : {Vec3{0, 1.4f, -0.6f}, Vec3{1.2f, 1.3f, 2.2f}}) {
    RaycastHit hit;
    const Vec3 toWall = Vec3{0, 1, 4.9f} - start;
    ASSERT_TRUE(scene.physics.Raycast(start, toWall, hit, 100.0f));
    EXPECT_EQ(hit.gameObject, start.z < 1.0f ? &pillar : &wall);
    EXPECT_GT(hit.distance, 0.1f);
  }
}

TEST(PhysicsQueries, GroundProbeSkipsTheFightersOwnCollidersAndFindsTheFloor) {
  PhysicsScene scene;
  GameObject& floor = scene.Floor();
  GameObject& fighter = scene.Fighter("Bot", {3, 0.2f, 4});
  GameObject& body = scene.Object("EnemyMain", {0, 0.7f, 0}, &fighter.GetTransform(), 8);
  body.AddComponent<CapsuleCollider>().SetRadius(0.4f);
  scene.Frames(1);
  RaycastHit hit;
  ASSERT_TRUE(scene.physics.Raycast(fighter.GetTransform().Position(), Vec3::Down(), hit, 1.0f));
  EXPECT_EQ(hit.gameObject, &floor);
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_NEAR(hit.distance, fighter.GetTransform().Position().y, 1e-4f);
  EXPECT_NEAR(hit.point.y, 0.0f, 1e-6f);
  // Seen from outside, the same fighter is struck on its body collider, which names its own
  // object and its body.
  ASSERT_TRUE(scene.physics.Raycast({3, 0.9f, -5}, Vec3::Forward(), hit, 20.0f));
  EXPECT_EQ(hit.gameObject, &fighter);  // the root capsule is nearer than the body collider
  ASSERT_TRUE(scene.physics.Raycast({3, 0.9f, -5}, Vec3::Forward(), hit, 20.0f, 1u << 8));
  EXPECT_EQ(hit.gameObject, &body);
  EXPECT_EQ(hit.rigidbody, fighter.GetComponent<Rigidbody>());
  EXPECT_NEAR(hit.distance, 9 - 0.4f, 1e-3f);
}

TEST(PhysicsQueries, MasksLayerTwoAndTriggersFollowTheirSettings) {
  PhysicsScene scene;
  GameObject& bullet = scene.Object("Bullet", {0, 0, 5}, nullptr, 2);
  bullet.AddComponent<SphereCollider>();
  GameObject& sensor = scene.Object("Sensor", {0, 0, 3}, nullptr, 12);
  sensor.AddComponent<SphereCollider>().SetTrigger(true);
  GameObject& wall = scene.StaticBox("Wall", {0, 0, 10}, {4, 4, 1}, {}, 10);
  RaycastHit hit;
  ASSERT_TRUE(scene.physics.Raycast({}, Vec3::Forward(), hit));
  EXPECT_EQ(hit.gameObject, &wall);  // layer 2 and triggers are skipped by default
  ASSERT_TRUE(scene.physics.Raycast({}, Vec3::Forward(), hit, 100.0f, kAllLayers));
  EXPECT_EQ(hit.gameObject, &bullet);
  ASSERT_TRUE(scene.physics.SphereCast({}, 0.5f, Vec3::Forward(), hit, 100.0f, 1u << 10));
  EXPECT_EQ(hit.gameObject, &wall);
  EXPECT_FALSE(scene.physics.Raycast({}, Vec3::Forward(), hit, 100.0f, 1u << 12));
  scene.physics.SetQueriesHitTriggers(true);
  ASSERT_TRUE(scene.physics.Raycast({}, Vec3::Forward(), hit));
  EXPECT_EQ(hit.gameObject, &sensor);
  EXPECT_NEAR(hit.distance, 2.5f, 1e-5f);
}

TEST(PhysicsQueries, SwitchedOffCollidersLeaveAndComeBack) {
  PhysicsScene scene;
  GameObject& wall = scene.StaticBox("Wall", {0, 0, 10}, {4, 4, 1});
  GameObject& moving = scene.Object("Moving", {0, 0, 5});
  scene.Body(moving, 1.0f, false);
  moving.AddComponent<SphereCollider>();
  RaycastHit hit;
  ASSERT_TRUE(scene.physics.Raycast({}, Vec3::Forward(), hit));
  EXPECT_EQ(hit.gameObject, &moving);
  moving.SetActive(false);
  ASSERT_TRUE(scene.physics.Raycast({}, Vec3::Forward(), hit));
  EXPECT_EQ(hit.gameObject, &wall);
  wall.SetActive(false);
  EXPECT_FALSE(scene.physics.Raycast({}, Vec3::Forward(), hit));
  EXPECT_EQ(scene.physics.ColliderCount(), 0u);
  scene.Frames(2);  // compaction and rebuilds in between must not lose anything
  moving.SetActive(true);
  wall.SetActive(true);
  ASSERT_TRUE(scene.physics.Raycast({}, Vec3::Forward(), hit));
  EXPECT_EQ(hit.gameObject, &moving);
  EXPECT_EQ(scene.physics.ColliderCount(), 2u);
}

TEST(PhysicsQueries, ARestingSensorTurnedSolidIsSeenAtOnce) {
  PhysicsScene scene;
  GameObject& wall = scene.StaticBox("Wall", {0, 0, 10}, {4, 4, 1});
  GameObject& gate = scene.Object("Gate", {0, 0, 5});
  scene.Body(gate, 1.0f, false);
  SphereCollider& sphere = gate.AddComponent<SphereCollider>();
  sphere.SetTrigger(true);
  RaycastHit hit;
  scene.Frames(3);  // the moving tree is built with the gate as a trigger
  ASSERT_TRUE(scene.physics.Raycast({}, Vec3::Forward(), hit));
  EXPECT_EQ(hit.gameObject, &wall);
  // Nothing moved, so no bounds changed; the tree's layer filters must still follow the flag.
  sphere.SetTrigger(false);
  ASSERT_TRUE(scene.physics.Raycast({}, Vec3::Forward(), hit));
  EXPECT_EQ(hit.gameObject, &gate);
  scene.Frames(1);
  sphere.SetTrigger(true);
  ASSERT_TRUE(scene.physics.Raycast({}, Vec3::Forward(), hit));
  EXPECT_EQ(hit.gameObject, &wall);
}

// The step's refresh of the static set may come before any query: a collider grown just before
// it must still be found where it now reaches.
TEST(PhysicsQueries, AStaticColliderGrownJustBeforeAStepIsFoundAtItsNewSize) {
  PhysicsScene scene;
  GameObject& wall = scene.StaticBox("Wall", {0, 0, 10}, {1, 1, 1});
  RaycastHit hit;
  const Vec3 origin{3, 0, 0};
  EXPECT_FALSE(scene.physics.Raycast(origin, Vec3::Forward(), hit));
  wall.GetComponent<BoxCollider>()->SetSize({10, 1, 1});
  scene.Frames(2);
  ASSERT_TRUE(scene.physics.Raycast(origin, Vec3::Forward(), hit));
  EXPECT_EQ(hit.gameObject, &wall);
}

TEST(PhysicsQueries, SeeBodiesWhereTheGameMovedThemAndShapesAsTheyAreNow) {
  PhysicsScene scene;
  GameObject& rocket = scene.Object("Rocket", {0, 0, 5}, nullptr, 0);
  scene.Body(rocket, 1.0f, false).SetFast(true);
  SphereCollider& sphere = rocket.AddComponent<SphereCollider>();
  sphere.SetRadius(0.2f);
  scene.Frames(1);
  rocket.GetTransform().SetPosition({0, 0, 8});
  scene.Frames(1);
  RaycastHit hit;
  ASSERT_TRUE(scene.physics.Raycast({}, Vec3::Forward(), hit));
  EXPECT_NEAR(hit.distance, 7.8f, 1e-4f);
  sphere.SetRadius(10.0f);
  const std::vector<Collider*> reached = scene.physics.OverlapSphere({0, 0, -1.5f}, 0.6f);
  ASSERT_EQ(reached.size(), 1u);
  EXPECT_EQ(reached[0], &sphere);
  EXPECT_TRUE(scene.physics.OverlapSphere({0, 0, -2.7f}, 0.6f).empty());
}

TEST(PhysicsQueries, OverlapSphereFindsEveryColliderItReaches) {
  PhysicsScene scene;
  GameObject& floor = scene.Floor();
  GameObject& inside = scene.Object("Inside", {0, 1, 0});
  inside.AddComponent<SphereCollider>().SetRadius(0.1f);
  GameObject& edge = scene.StaticBox("Edge", {2.9f, 1, 0}, {1, 1, 1});
  GameObject& far = scene.StaticBox("Far", {3.6f, 1, 0}, {1, 1, 1});
  GameObject& skipped = scene.Object("Skipped", {1, 1, 0}, nullptr, 2);
  skipped.AddComponent<SphereCollider>();
  std::vector<GameObject*> found;
  for (Collider* collider : scene.physics.OverlapSphere({0, 1, 0}, 2.5f)) {
    found.push_back(&collider->GetGameObject());
  }
  std::sort(found.begin(), found.end());
  std::vector<GameObject*> expected{&floor, &inside, &edge};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
  (void)far;
}

TEST(PhysicsQueries, AnObjectThatChangesLayersIsFoundUnderItsNewLayerAtOnce) {
  PhysicsScene scene;
  GameObject& fighter = scene.Object("Fighter", {0, 0, 5}, nullptr, 8);
  scene.Body(fighter, 1.0f, false);
  fighter.AddComponent<SphereCollider>();
  GameObject& wall = scene.StaticBox("Wall", {0, 0, 10}, {4, 4, 1}, {}, 10);
  scene.Frames(1);
  RaycastHit hit;
  ASSERT_TRUE(scene.physics.Raycast({}, Vec3::Forward(), hit, 100.0f, 1u << 8));
  EXPECT_EQ(hit.gameObject, &fighter);
  // A fighter that dies moves to another layer in the middle of a frame; the very next query
  // must see it there, and no longer where it was.
  fighter.SetLayer(9);
  wall.SetLayer(3);
  EXPECT_FALSE(scene.physics.Raycast({}, Vec3::Forward(), hit, 100.0f, 1u << 8));
  ASSERT_TRUE(scene.physics.Raycast({}, Vec3::Forward(), hit, 100.0f, 1u << 9));
  EXPECT_EQ(hit.gameObject, &fighter);
  ASSERT_TRUE(scene.physics.SphereCast({}, 0.2f, Vec3::Forward(), hit, 100.0f, 1u << 3));
  EXPECT_EQ(hit.gameObject, &wall);
  EXPECT_EQ(scene.physics.OverlapSphere({0, 0, 5}, 0.1f, 1u << 9).size(), 1u);
  EXPECT_TRUE(scene.physics.OverlapSphere({0, 0, 5}, 0.1f, 1u << 8).empty());
}

// Probes as a fighter's frame step would make them: one layer, both bodies moved, another.
class LayerProbe : public ComponentOf<LayerProbe> {
 public:
  GameObject* first = nullptr;
  GameObject* second = nullptr;
  float firstBefore = 0.0f;
  float firstAfterMove = 0.0f;
  float secondAfterMove = 0.0f;
  bool probed = false;

 protected:
  // Once, in the first frame after a step that has no step of its own.
  void OnFrame() override {
    PhysicsWorld& physics = GetWorld().Module<PhysicsWorld>();
    const std::uint64_t steps = physics.StepCount();
    const bool stepless = steps > 0 && steps == lastSteps_;
    lastSteps_ = steps;
    if (probed || !stepless) return;
    probed = true;
    RaycastHit hit;
    firstBefore = physics.Raycast({}, Vec3::Forward(), hit, 100.0f, 1u << 3) ? hit.distance : -1;
    first->GetTransform().SetPosition({0, 0, 20});
    second->GetTransform().SetPosition({0, 0, 30});
    firstAfterMove = physics.Raycast({}, Vec3::Forward(), hit, 100.0f, 1u << 3) ? hit.distance : -1;
    secondAfterMove =
        physics.Raycast({}, Vec3::Forward(), hit, 100.0f, 1u << 4) ? hit.distance : -1;
  }

 private:
  std::uint64_t lastSteps_ = 0;
};

TEST(PhysicsQueries, AFramesFirstLookAtALayerSeesItsBodiesWhereTheyStandThen) {
  PhysicsScene scene;
  GameObject& first = scene.Object("First", {0, 0, 5}, nullptr, 3);
  scene.Body(first, 1.0f, false);
  first.AddComponent<SphereCollider>();
  GameObject& second = scene.Object("Second", {0, 0, 6}, nullptr, 4);
  scene.Body(second, 1.0f, false);
  second.AddComponent<SphereCollider>();
  auto& probe = scene.Object("Probe").AddComponent<LayerProbe>();
  probe.first = &first;
  probe.second = &second;
  scene.Frames(6);
  ASSERT_TRUE(probe.probed);
  EXPECT_NEAR(probe.firstBefore, 4.5f, 1e-4f);
  EXPECT_NEAR(probe.firstAfterMove, 4.5f, 1e-4f) << "read once a frame";
  EXPECT_NEAR(probe.secondAfterMove, 29.5f, 1e-4f)
      << "its layer was first looked at after the move";
}

// Bodies that come and go every frame leave the moving tree's refits, its untreed tail and its
// removed slots to the queries: what they find must match a look at every shape.
TEST(PhysicsQueries, QueriesAgreeWithEveryShapeWhileBodiesComeAndGo) {
  PhysicsScene scene;
  std::mt19937 random(17);
  std::uniform_real_distribution<float> place(-20.0f, 20.0f);
  std::uniform_real_distribution<float> speed(-8.0f, 8.0f);
  std::uniform_int_distribution<int> layer(3, 5);
  std::vector<Ref<GameObject>> alive;
  for (int frame = 0; frame < 80; ++frame) {
    // Mostly a trickle, which the refitted tree and its tail take; now and then a crowd, which
    // makes it rebuild.
    const int arriving = frame == 0 ? 60 : (frame % 10 == 0 ? 12 : 1);
    for (int n = 0; n < arriving; ++n) {
      GameObject& ball =
          scene.Object("Ball", {place(random), 1.0f, place(random)}, nullptr, layer(random));
      scene.Body(ball, 1.0f, false).SetVelocity({speed(random), 0, speed(random)});
      ball.AddComponent<SphereCollider>().SetRadius(0.5f);
      alive.push_back(ball.GetRef());
    }
    for (int n = 0; n < (frame % 10 == 5 ? 12 : 1) && alive.size() > 5; ++n) {
      const std::size_t pick =
          std::uniform_int_distribution<std::size_t>(0, alive.size() - 1)(random);
      scene.world.Remove(*alive[pick].Get());
      alive.erase(alive.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    scene.Frames(1);
    ASSERT_EQ(scene.physics.ColliderCount(), alive.size());
    for (int q = 0; q < 10; ++q) {
      const Vec3 center{place(random), 1.0f, place(random)};
      const std::uint32_t mask = 1u << layer(random);
      std::vector<Collider*> found = scene.physics.OverlapSphere(center, 3.0f, mask);
      std::vector<Collider*> expected;
      for (const Ref<GameObject>& ref : alive) {
        GameObject& ball = *ref.Get();
        const bool reached = Vec3::Distance(ball.GetTransform().Position(), center) <= 3.5f + 1e-4f;
        if (reached && ((mask >> ball.Layer()) & 1u) != 0) {
          expected.push_back(ball.GetComponent<SphereCollider>());
        }
      }
      std::sort(found.begin(), found.end());
      std::sort(expected.begin(), expected.end());
      ASSERT_EQ(found, expected) << "frame " << frame << ", query " << q;
    }
  }
}

// Casts asked again with the same bits take the static set's part from memory. Against every
// kind of change a game makes between and within frames, each repeated cast must give, to the
// bit, what a walk of both trees gives.
TEST(PhysicsQueries, RepeatedCastsMatchFreshOnesBitForBitWhateverChanges) {
  PhysicsScene scene;
  std::mt19937 random(5);
  const auto uniform = [&random](float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(random);
  };
  const auto pick = [&random](std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
  };
  const auto somewhere = [&]() { return Vec3{uniform(-6, 6), uniform(-1, 3), uniform(-6, 6)}; };
  std::vector<Ref<GameObject>> statics;
  std::vector<Ref<GameObject>> bodies;
  const auto addStatic = [&]() {
    GameObject& object =
        random() % 2 == 0 ? scene.StaticBox("Box", somewhere(), {uniform(0.5f, 4), 1, 2},
                                            {0, uniform(0, 90), 0}, static_cast<int>(pick(3)))
                          : scene.Object("Ball", somewhere(), nullptr, static_cast<int>(pick(3)));
    if (object.GetComponent<Collider>() == nullptr) {
      object.AddComponent<SphereCollider>().SetRadius(uniform(0.3f, 1.5f));
    }
    object.GetComponent<Collider>()->SetTrigger(random() % 5 == 0);
    statics.push_back(object.GetRef());
  };
  const auto addBody = [&]() {
    GameObject& object = scene.Object("Body", somewhere(), nullptr, static_cast<int>(pick(3)));
    scene.Body(object, 1.0f, false).SetVelocity({uniform(-3, 3), 0, uniform(-3, 3)});
    object.AddComponent<SphereCollider>().SetRadius(0.5f);
    bodies.push_back(object.GetRef());
  };
  scene.Floor();
  for (int i = 0; i < 14; ++i) addStatic();
  for (int i = 0; i < 4; ++i) addBody();

  // The same casts over and over, as fighters make them: rays and sweeps, masks of one layer,
  // of some and of all.
  struct Cast {
    Vec3 origin;
    Vec3 direction;
    float radius;
    float length;
    std::uint32_t mask;
  };
  std::vector<Cast> casts;
  for (int i = 0; i < 24; ++i) {
    const Vec3 direction =
        i % 3 == 0 ? Vec3::Down() : Vec3{uniform(-1, 1), uniform(-1, 0.2f), uniform(-1, 1)};
    const std::array<std::uint32_t, 3> masks = {kDefaultQueryMask, 1u << (i % 3), 0b101u};
    casts.push_back({somewhere() + Vec3{0, 2, 0}, direction, i % 4 == 0 ? 0.4f : 0.0f,
                     i % 2 == 0 ? 100.0f : 6.0f, masks[static_cast<std::size_t>(i % 3)]});
  }
  struct Answer {
    bool found = false;
    RaycastHit hit;
  };
  const auto cast = [&](const Cast& c) {
    Answer answer;
    answer.found = c.radius > 0.0f
                       ? scene.physics.SphereCast(c.origin, c.radius, c.direction, answer.hit,
                                                  c.length, c.mask)
                       : scene.physics.Raycast(c.origin, c.direction, answer.hit, c.length, c.mask);
    return answer;
  };
  const auto bits = [](const Vec3& v) {
    return std::array<std::uint32_t, 3>{std::bit_cast<std::uint32_t>(v.x),
                                        std::bit_cast<std::uint32_t>(v.y),
                                        std::bit_cast<std::uint32_t>(v.z)};
  };
  int round = 0;
  const auto castAll = [&]() {
    ++round;
    for (std::size_t i = 0; i < casts.size(); ++i) {
      const Answer remembered = cast(casts[i]);
      scene.physics.SetMemoizeQueries(false);
      const Answer fresh = cast(casts[i]);
      scene.physics.SetMemoizeQueries(true);
      ASSERT_EQ(remembered.found, fresh.found) << "round " << round << ", cast " << i;
      if (!fresh.found) continue;
      EXPECT_EQ(bits(remembered.hit.point), bits(fresh.hit.point)) << "round " << round;
      EXPECT_EQ(bits(remembered.hit.normal), bits(fresh.hit.normal)) << "round " << round;
      EXPECT_EQ(std::bit_cast<std::uint32_t>(remembered.hit.distance),
                std::bit_cast<std::uint32_t>(fresh.hit.distance))
          << "round " << round;
      ASSERT_EQ(remembered.hit.collider, fresh.hit.collider) << "round " << round << ", cast " << i;
      EXPECT_EQ(remembered.hit.gameObject, fresh.hit.gameObject);
      EXPECT_EQ(remembered.hit.rigidbody, fresh.hit.rigidbody);
    }
  };

  const auto anyStatic = [&]() -> GameObject& { return *statics[pick(statics.size())].Get(); };
  const std::vector<std::function<void()>> changes = {
      [&]() { anyStatic().GetTransform().SetLocalPosition(somewhere()); },
      [&]() {
        anyStatic().GetTransform().SetLocalEulerAngles({0, uniform(0, 90), 0});
      },
      [&]() { addStatic(); },
      [&]() {
        const std::size_t at = pick(statics.size());
        scene.world.Remove(*statics[at].Get());
        statics.erase(statics.begin() + static_cast<std::ptrdiff_t>(at));
      },
      [&]() {
        Collider& collider = *anyStatic().GetComponent<Collider>();
        collider.SetEnabled(!collider.Enabled());
      },
      [&]() {
        GameObject& object = anyStatic();
        object.SetActive(!object.ActiveSelf());
      },
      [&]() { anyStatic().SetLayer(static_cast<int>(pick(3))); },
      [&]() {
        Collider& collider = *anyStatic().GetComponent<Collider>();
        collider.SetTrigger(!collider.IsTrigger());
      },
      [&]() {
        if (auto* box = anyStatic().GetComponent<BoxCollider>()) box->SetSize({3, 2, 3});
      },
      [&]() { scene.physics.SetQueriesHitTriggers(!scene.physics.QueriesHitTriggers()); },
      [&]() { bodies[pick(bodies.size())].Get()->GetTransform().SetLocalPosition(somewhere()); },
      [&]() { bodies[pick(bodies.size())].Get()->SetLayer(static_cast<int>(pick(3))); },
      [&]() {
        // A static collider joins a body, and leaves the static set for the moving one.
        GameObject& object = anyStatic();
        if (object.GetComponent<Rigidbody>() == nullptr) scene.Body(object, 1.0f, false);
      },
  };
  for (int frame = 0; frame < 600; ++frame) {
    castAll();
    // Within the frame too: what the next casts see changes at once.
    changes[pick(changes.size())]();
    castAll();
    if (statics.size() < 6) addStatic();
    // Some frames change nothing, so that the casts are answered from memory.
    if (frame % 3 != 0) changes[pick(changes.size())]();
    scene.Frames(1);
  }
}

// A ray walks the static and the moving set side by side when it is new, and the moving set alone
// after the static set's remembered part when it comes again. Where a static and a moving box,
// or two moving ones, are struck at the same distance (rays down the seams of touching boxes of
// one height), both ways must pick the same one, and a moving box beats a static one.
TEST(PhysicsQueries, RaysDownSeamsPickTheSameBoxNewOrRepeated) {
  PhysicsScene scene;
  std::vector<const Collider*> moving;
  for (int i = 0; i < 12; ++i) {
    const Vec3 center{static_cast<float>(i % 6) - 2.5f, 0.5f, i < 6 ? -0.5f : 0.5f};
    if (i % 3 == 0) {
      scene.StaticBox("Block", center, {1, 1, 1});
      continue;
    }
    GameObject& object = scene.Object("Crate", center);
    scene.Body(object, 1.0f, false).SetKinematic(true);
    moving.push_back(&object.AddComponent<BoxCollider>());
  }
  std::mt19937 random(17);
  std::uniform_real_distribution<float> along(-0.45f, 0.45f);
  const auto bits = [](float value) { return std::bit_cast<std::uint32_t>(value); };
  int ties = 0;
  for (int r = 0; r < 400; ++r) {
    // On a seam across x, on the seam along z, on both, or anywhere.
    const float seamX = static_cast<float>(r % 5) - 2.0f;
    Vec3 origin{seamX + (r % 4 < 2 ? 0.0f : along(random)), 5.0f,
                r % 2 == 0 ? 0.0f : along(random)};
    RaycastHit fresh;
    RaycastHit repeated;
    ASSERT_TRUE(scene.physics.Raycast(origin, Vec3::Down(), fresh, 10.0f));
    ASSERT_TRUE(scene.physics.Raycast(origin, Vec3::Down(), repeated, 10.0f));
    ASSERT_EQ(fresh.collider, repeated.collider) << "ray " << r;
    EXPECT_EQ(bits(fresh.distance), bits(repeated.distance)) << "ray " << r;
    EXPECT_EQ(fresh.distance, 4.0f) << "ray " << r;
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_EQ(bits(fresh.point[axis]), bits(repeated.point[axis])) << "ray " << r;
      EXPECT_EQ(bits(fresh.normal[axis]), bits(repeated.normal[axis])) << "ray " << r;
    }
    // A ray down the seam between a static block and a crate strikes both at once.
    const float cell = origin.x + 3.0f;
    const bool onSeamX = cell == std::floor(cell) && cell > 0.0f && cell < 6.0f;
    if (onSeamX && origin.z != 0.0f) {
      const int right = static_cast<int>(cell) + (origin.z > 0.0f ? 6 : 0);
      if ((right - 1) % 3 == 0 || right % 3 == 0) {
        ++ties;
        EXPECT_NE(std::find(moving.begin(), moving.end(), fresh.collider), moving.end())
            << "ray " << r;
      }
    }
  }
  EXPECT_GT(ties, 20);
}

}  // namespace
}  // namespace eng
