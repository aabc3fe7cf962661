#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "engine/core/random.h"
#include "engine/scene/world.h"

namespace eng {
namespace {

bool SameBits(const Vec3& a, const Vec3& b) {
  return std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x) &&
         std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y) &&
         std::bit_cast<std::uint32_t>(a.z) == std::bit_cast<std::uint32_t>(b.z);
}

bool SameBits(const Quat& a, const Quat& b) {
  return SameBits(Vec3(a.x, a.y, a.z), Vec3(b.x, b.y, b.z)) &&
         std::bit_cast<std::uint32_t>(a.w) == std::bit_cast<std::uint32_t>(b.w);
}

// The world pose composed from the local ones all the way up, with nothing kept between calls.
struct ComposedPose {
  Vec3 position;
  Quat rotation;
  Vec3 scale;
};

ComposedPose Compose(const Transform& node) {
  if (node.Parent() == nullptr)
    return {node.LocalPosition(), node.LocalRotation(), node.LocalScale()};
  const ComposedPose up = Compose(*node.Parent());
  return {up.position + up.rotation * Vec3::Scale(up.scale, node.LocalPosition()),
          up.rotation * node.LocalRotation(), Vec3::Scale(up.scale, node.LocalScale())};
}

bool SameBits(const ComposedPose& a, const ComposedPose& b) {
  return SameBits(a.position, b.position) && SameBits(a.rotation, b.rotation) &&
         SameBits(a.scale, b.scale);
}

// Random local and world writes, reparenting and partial reads (one part of a pose at a time, so
// some parts are left unread while others change) over a small tree: every part read agrees to
// the bit with the pose composed afresh, and a node whose pose changed between two full reads
// never shows the same version at both.
TEST(TransformPoseCache, EveryPartReadMatchesTheComposedPoseToTheBit) {
  World world;
  Random random(17);
  std::vector<Transform*> nodes;
  for (int i = 0; i < 9; ++i) {
    Transform* parent = i == 0 ? nullptr : nodes[static_cast<std::size_t>(random.Range(0, i))];
    nodes.push_back(&world.CreateObject("Node", parent).GetTransform());
  }
  const auto value = [&] {
    // Zeros of both signs are common in authored poses and must keep their sign.
    const int pick = random.Range(0, 6);
    return pick == 0 ? 0.0f : pick == 1 ? -0.0f : random.Range(-3.0f, 3.0f);
  };
  const auto vec = [&] { return Vec3(value(), value(), value()); };
  const auto turn = [&] { return Quat::Euler(value() * 60.0f, value() * 60.0f, value() * 60.0f); };
  std::vector<ComposedPose> lastRead(nodes.size(), Compose(*nodes[0]));
  std::vector<std::uint32_t> lastVersion(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    lastRead[i] = Compose(*nodes[i]);
    (void)nodes[i]->TransformPoint({});
    lastVersion[i] = nodes[i]->PoseVersion();
  }
  for (int step = 0; step < 4000; ++step) {
    Transform& node = *nodes[static_cast<std::size_t>(random.Range(0, 9))];
    switch (random.Range(0, 9)) {
      case 0:
        node.SetLocalPosition(vec());
        break;
      case 1:
        node.SetLocalRotation(turn());
        break;
      case 2:
        node.SetLocalScale(vec());
        break;
      case 3:
        node.SetPosition(vec());
        break;
      case 4:
        node.SetRotation(turn());
        break;
      case 5:
        node.SetLocalPosition(node.LocalPosition());
        break;
      case 6: {
        Transform& other = *nodes[static_cast<std::size_t>(random.Range(0, 9))];
        node.SetParent(other, random.Range(0, 2) == 1);
        break;
      }
      default:
        break;
    }
    Transform& read = *nodes[static_cast<std::size_t>(random.Range(0, 9))];
    const ComposedPose expected = Compose(read);
    switch (random.Range(0, 4)) {
      case 0:
        ASSERT_TRUE(SameBits(read.Position(), expected.position)) << "step " << step;
        break;
      case 1:
        ASSERT_TRUE(SameBits(read.Rotation(), expected.rotation)) << "step " << step;
        break;
      case 2:
        ASSERT_TRUE(SameBits(read.LossyScale(), expected.scale)) << "step " << step;
        break;
      default: {
        const Quat rotation = read.Rotation();
        ASSERT_TRUE(SameBits(read.Position(), expected.position)) << "step " << step;
        ASSERT_TRUE(SameBits(rotation, expected.rotation)) << "step " << step;
        break;
      }
    }
    // Full reads of every node: the versions must have moved wherever a pose did.
    if (step % 7 == 0) {
      for (std::size_t i = 0; i < nodes.size(); ++i) {
        const ComposedPose now = Compose(*nodes[i]);
        ASSERT_TRUE(SameBits(nodes[i]->Position(), now.position)) << "step " << step;
        ASSERT_TRUE(SameBits(nodes[i]->Rotation(), now.rotation)) << "step " << step;
        ASSERT_TRUE(SameBits(nodes[i]->LossyScale(), now.scale)) << "step " << step;
        if (!SameBits(now, lastRead[i])) {
          ASSERT_NE(nodes[i]->PoseVersion(), lastVersion[i]) << "step " << step;
        }
        lastRead[i] = now;
        lastVersion[i] = nodes[i]->PoseVersion();
      }
    }
  }
}

// A rotated, scaled parent with one child, both poses read once so their caches are clean.
class TransformPoseTest : public ::testing::Test {
 protected:
  TransformPoseTest()
      : parent_(world_.CreateObject("Parent").GetTransform()),
        child_(world_.CreateObject("Child", &parent_).GetTransform()) {
    parent_.SetLocalPosition({1.5f, -2.0f, 0.25f});
    parent_.SetLocalRotation(Quat::Euler(10.0f, 37.0f, -5.0f));
    parent_.SetLocalScale({2.0f, 1.0f, 0.5f});
    child_.SetLocalPosition({0.3f, 1.0f, -0.7f});
    child_.SetLocalRotation(Quat::Euler(0.0f, -80.0f, 12.0f));
    Settle();
  }
  void Settle() {
    (void)child_.Position();
    parentVersion_ = parent_.PoseVersion();
    childVersion_ = child_.PoseVersion();
  }
  bool Unmoved() const {
    return parent_.PoseVersion() == parentVersion_ && child_.PoseVersion() == childVersion_;
  }

  World world_;
  Transform& parent_;
  Transform& child_;
  std::uint32_t parentVersion_ = 0;
  std::uint32_t childVersion_ = 0;
};

TEST_F(TransformPoseTest, SettingTheHeldValueLeavesThePoseVersionsAlone) {
  const struct {
    const char* name;
    void (*set)(Transform& parent, Transform& child);
  } cases[] = {
      {"local position", [](Transform& p, Transform&) { p.SetLocalPosition(p.LocalPosition()); }},
      {"local rotation", [](Transform& p, Transform&) { p.SetLocalRotation(p.LocalRotation()); }},
      {"local scale", [](Transform& p, Transform&) { p.SetLocalScale(p.LocalScale()); }},
      {"child's local rotation",
       [](Transform&, Transform& c) { c.SetLocalRotation(c.LocalRotation()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.set(parent_, child_);
    EXPECT_TRUE(Unmoved());
  }
}

TEST_F(TransformPoseTest, AnyChangedBitMovesTheSubtree) {
  const Vec3 before = child_.Position();
  const Vec3 held = parent_.LocalPosition();
  // Only the sign of a zero differs: still a new pose for the caches keyed on the version.
  parent_.SetLocalPosition({held.x, held.y, held.z});
  EXPECT_TRUE(Unmoved());
  parent_.SetLocalPosition({0.0f, held.y, held.z});
  Settle();
  parent_.SetLocalPosition({-0.0f, held.y, held.z});
  EXPECT_NE(parent_.PoseVersion(), parentVersion_);
  EXPECT_NE(child_.PoseVersion(), childVersion_);
  // A move and back leaves the child where it started, to the bit, with no stale cache between.
  parent_.SetLocalPosition(held);
  EXPECT_TRUE(SameBits(child_.Position(), before));
  parent_.SetLocalRotation(Quat::Euler(0.0f, 90.0f, 0.0f));
  EXPECT_FALSE(SameBits(child_.Position(), before));
}

}  // namespace
}  // namespace eng
