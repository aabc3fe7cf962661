/*
 * Checks how colliders turn their local settings into world shapes and how they find the body that
 * moves them. The shape tests set a scale, rotation and offset on transforms up the tree, then
 * compare ComputeWorldShape with hand-worked sizes or with the transform's own results. The body
 * tests add, disable, clone and remove components and read the outcome through AttachedRigidbody,
 * BodyObject, the scene's counts or a raycast. Each test builds its own PhysicsScene, so no state
 * passes between them.
 */
#include "engine/physics/collider.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "engine/physics/physics_scene.h"

namespace eng {
namespace {

using test::PhysicsScene;

TEST(ColliderShapes, FollowTheWorldPoseRotationAndScale) {
  PhysicsScene scene;
  GameObject& parent = scene.Object("Parent", {1, 2, 3});
  parent.GetTransform().SetLocalEulerAngles({0, 90, 0});
  parent.GetTransform().SetLocalScale({2, 3, 0.5f});
  // The child sets no rotation or scale of its own, so the turn and the uneven scale (2, 3, 0.5)
  // that the shapes below must show come from the parent.
  GameObject& child = scene.Object("Child", {1, 0, 0}, &parent.GetTransform());

  SphereCollider& sphere = child.AddComponent<SphereCollider>();
  sphere.SetRadius(0.5f);
  sphere.SetCenter({0, 1, 0});
  const WorldShape s = sphere.ComputeWorldShape();
  EXPECT_FLOAT_EQ(s.radius, 1.5f);  // the largest scale component
  const Vec3 expectedCenter = child.GetTransform().TransformPoint({0, 1, 0});
  EXPECT_NEAR(Vec3::Distance(s.center, expectedCenter), 0.0f, 1e-5f);

  CapsuleCollider& capsule = child.AddComponent<CapsuleCollider>();
  capsule.SetDirection(0);
  capsule.SetRadius(0.5f);
  capsule.SetHeight(4.0f);
  const WorldShape c = capsule.ComputeWorldShape();
  EXPECT_FLOAT_EQ(c.radius, 1.5f);                  // across: max(3, 0.5) * 0.5
  // The half length includes the end cap: 4 in all less the radius of 1.5 leaves a halfSegment of
  // 2.5.
  EXPECT_FLOAT_EQ(c.halfSegment + c.radius, 4.0f);  // along: 4 * 2 / 2
  EXPECT_NEAR(Vec3::Dot(c.axis, child.GetTransform().Right()), 1.0f, 1e-5f);

  BoxCollider& box = child.AddComponent<BoxCollider>();
  box.SetSize({1, 2, 4});
  const WorldShape b = box.ComputeWorldShape();
  // Each half extent is size times scale over two: 1 * 2 / 2 = 1, 2 * 3 / 2 = 3 and 4 * 0.5 / 2 =
  // 1.
  EXPECT_FLOAT_EQ(b.halfExtents.x, 1.0f);
  EXPECT_FLOAT_EQ(b.halfExtents.y, 3.0f);
  EXPECT_FLOAT_EQ(b.halfExtents.z, 1.0f);
  // A corner of the box is where the transform puts the corner of its local box.
  const Vec3 corner = child.GetTransform().TransformPoint({0.5f, 1, 2});
  EXPECT_NEAR(Vec3::Distance(b.FromBoxLocal(b.halfExtents), corner), 0.0f, 1e-4f);
}

TEST(ColliderShapes, CapsulesMatchTheTransformsOwnPointAndDirectionToTheBit) {
  // The shape reads the pose once and composes its centre itself; it must be exactly what the
  // transform's own TransformPoint and rotation give, under scaled, rotated and nested parents.
  PhysicsScene scene;
  GameObject& root = scene.Object("Root");
  GameObject& middle = scene.Object("Middle", {}, &root.GetTransform());
  GameObject& leaf = scene.Object("Leaf", {}, &middle.GetTransform());
  CapsuleCollider& capsule = leaf.AddComponent<CapsuleCollider>();
  std::mt19937 random(17);
  std::uniform_real_distribution<float> spread(-1.0f, 1.0f);
  const auto vec = [&](float scale) {
    return Vec3{spread(random) * scale, spread(random) * scale, spread(random) * scale};
  };
  // Comparing bit patterns is stricter than ==, which would let 0.0 pass for -0.0, and it lets
  // equal NaN patterns match.
  const auto bits = [](float value) { return std::bit_cast<std::uint32_t>(value); };
  const auto same = [&bits](const Vec3& a, const Vec3& b) {
    return bits(a.x) == bits(b.x) && bits(a.y) == bits(b.y) && bits(a.z) == bits(b.z);
  };
  // The choices below cycle by 4, 3 and 5, so every mix of scale kind, direction and centre kind
  // comes round once in 60 rounds, five times in all.
  for (int round = 0; round < 300; ++round) {
    for (GameObject* object : {&root, &middle, &leaf}) {
      Transform& transform = object->GetTransform();
      transform.SetLocalPosition(vec(10.0f));
      transform.SetLocalEulerAngles(vec(180.0f));
      // Mirrored and flat scales as well as plain ones.
      transform.SetLocalScale(round % 4 == 0 ? Vec3::One() : vec(3.0f));
    }
    capsule.SetDirection(round % 3);
    capsule.SetCenter(round % 5 == 0 ? Vec3{} : vec(2.0f));
    capsule.SetRadius(0.5f + std::fabs(spread(random)));
    capsule.SetHeight(4.0f * std::fabs(spread(random)));
    // Read twice: once with the pose just made stale, once with it composed.
    for (int read = 0; read < 2; ++read) {
      const WorldShape shape = capsule.ComputeWorldShape();
      const Transform& transform = leaf.GetTransform();
      // Direction 0, 1 or 2 stands for local x, y or z, so the unit axis is set at the same index
      // that SetDirection was given.
      Vec3 localAxis;
      localAxis[round % 3] = 1.0f;
      // The half segment and radius are taken from the shape under test, so this comparison covers
      // just the centre and the axis; sizes are checked in the test above.
      const WorldShape expected = WorldShape::Capsule(
          transform.TransformPoint(capsule.Center()), transform.Rotation() * localAxis,
          shape.halfSegment, shape.radius, transform.Rotation());
      ASSERT_TRUE(same(shape.center, expected.center) && same(shape.axis, expected.axis))
          << "round " << round << " read " << read;
    }
  }
}

// The owner is asked for again after each change, so a collider that kept the body it first found
// would fail here.
TEST(ColliderBodies, BelongToTheNearestSimulatedBodyUpTheTree) {
  PhysicsScene scene;
  GameObject& root = scene.Object("Root");
  Rigidbody& rootBody = scene.Body(root);
  GameObject& middle = scene.Object("Middle", {}, &root.GetTransform());
  GameObject& leaf = scene.Object("Leaf", {}, &middle.GetTransform());
  SphereCollider& leafCollider = leaf.AddComponent<SphereCollider>();
  EXPECT_EQ(leafCollider.AttachedRigidbody(), &rootBody);
  EXPECT_EQ(&leafCollider.BodyObject(), &root);

  Rigidbody& middleBody = scene.Body(middle);  // a nearer body arrives
  EXPECT_EQ(leafCollider.AttachedRigidbody(), &middleBody);
  middleBody.SetEnabled(false);  // and goes again
  EXPECT_EQ(leafCollider.AttachedRigidbody(), &rootBody);
  root.GetComponent<Rigidbody>()->SetEnabled(false);
  EXPECT_EQ(leafCollider.AttachedRigidbody(), nullptr);
  // With no enabled body left above it, the collider answers with its own object instead of the
  // root.
  EXPECT_EQ(&leafCollider.BodyObject(), &leaf);
}

TEST(ColliderBodies, AColliderAddedBeforeItsBodyMovesWithTheBody) {
  PhysicsScene scene;
  GameObject& ball = scene.Object("Ball", {0, 10, 0});
  // The radius is left at its default, and the 0.5 in the last check relies on that.
  SphereCollider& collider = ball.AddComponent<SphereCollider>();
  scene.Body(ball);
  scene.Frames(60);
  RaycastHit hit;
  ASSERT_TRUE(scene.physics.Raycast({0, 20, 0}, Vec3::Down(), hit));
  EXPECT_EQ(hit.collider, &collider);
  EXPECT_LT(ball.GetTransform().Position().y, 9.0f);
  // The ray must meet the top of the sphere where the ball is now. A collider left behind at the
  // start would be struck near y = 10.5, while the ball has fallen below 9.
  EXPECT_NEAR(hit.point.y, ball.GetTransform().Position().y + 0.5f, 1e-4f);
}

TEST(ColliderBodies, ClonesRegisterTheirOwnCollidersAndTemplatesNone) {
  PhysicsScene scene;
  // The template is made outside the scene's world, so its components exist without being counted
  // by the physics.
  GameObject bulletTemplate("bullet");
  bulletTemplate.AddComponent<SphereCollider>().SetRadius(0.1f);
  bulletTemplate.AddComponent<Rigidbody>();
  EXPECT_EQ(scene.physics.ColliderCount(), 0u);
  GameObject& first = scene.world.Clone(bulletTemplate, {0, 1, 0}, Quat::Identity());
  GameObject& second = scene.world.Clone(bulletTemplate, {0, 2, 0}, Quat::Identity());
  EXPECT_EQ(scene.physics.ColliderCount(), 2u);
  EXPECT_EQ(scene.physics.BodyCount(), 2u);
  // The clone's collider must point to the clone's own body, not to the template's.
  EXPECT_EQ(first.GetComponent<Collider>()->AttachedRigidbody(), first.GetComponent<Rigidbody>());
  scene.world.Remove(second);
  // A frame runs between the removal and the counts, so the test doesn't require the collider and
  // body to be gone at once.
  scene.Frames(1);
  EXPECT_EQ(scene.physics.ColliderCount(), 1u);
  EXPECT_EQ(scene.physics.BodyCount(), 1u);
}

}  // namespace
}  // namespace eng
