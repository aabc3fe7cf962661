#include <gtest/gtest.h>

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

}  // namespace
}  // namespace eng
