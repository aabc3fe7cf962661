#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "engine/scene/world.h"

namespace eng {
namespace {

bool SameBits(const Vec3& a, const Vec3& b) {
  return std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x) &&
         std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y) &&
         std::bit_cast<std::uint32_t>(a.z) == std::bit_cast<std::uint32_t>(b.z);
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
