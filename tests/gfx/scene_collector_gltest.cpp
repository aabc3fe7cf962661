#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/gfx/scene_collector.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/world.h"

namespace eng::gl {
namespace {

struct Pose {
  Vec3 position;
  Quat rotation;
  Vec3 scale = Vec3::One();
};

// The pose the walk must draw an object at, composed from the identity down through its
// ancestors' local poses (the scene root's own pose plays no part).
Pose ComposedPose(const Transform& node, const Transform& root) {
  if (&node == &root) return {};
  const Pose up = ComposedPose(*node.Parent(), root);
  return {up.position + up.rotation * Vec3::Scale(up.scale, node.LocalPosition()),
          up.rotation * node.LocalRotation(), Vec3::Scale(up.scale, node.LocalScale())};
}

// A tree of boxes, turned and stretched at every level, some of which move, turn, stretch or
// change parents between frames; after each frame every box must be drawn with the matrix of
// its freshly composed pose (equal element by element: at most the sign of a zero differs).
class SceneCollectorPoseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < kBoxes; ++i) {
      Transform* parent = i < 4 ? nullptr : &boxes_[Pick(i)]->GetTransform();
      GameObject& box = world_.CreateObject("Box" + std::to_string(i), parent);
      auto& renderer = box.AddComponent<MeshRenderer>();
      renderer.GetMaterial().SetBaseColor({static_cast<float>(i) / kBoxes, 0.5f, 0.5f, 1.0f});
      Move(box.GetTransform());
      boxes_.push_back(&box);
    }
  }

  int Pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }
  float Between(float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(random_);
  }

  void Move(Transform& node) {
    node.SetLocalPosition({Between(-5, 5), Between(-5, 5), Between(-5, 5)});
    node.SetLocalRotation(Quat::Euler(Between(-180, 180), Between(-180, 180), Between(-180, 180)));
    node.SetLocalScale({Between(0.5f, 2), Between(0.5f, 2), Between(-2, -0.5f)});
  }

  void ExpectDrawnWhereComposed(const std::string& when) {
    collector_.Collect(world_, frame_);
    const auto& drawn = frame_.meshes[static_cast<std::size_t>(PrimitiveMesh::kBox)];
    ASSERT_EQ(drawn.size(), boxes_.size()) << when;
    const Transform& root = world_.SceneRoot().GetTransform();
    for (const MeshInstance& instance : drawn) {
      const int i = static_cast<int>(instance.color.r * kBoxes + 0.5f);
      const Pose pose = ComposedPose(boxes_[i]->GetTransform(), root);
      const Mat4 expected = Mat4::Trs(pose.position, pose.rotation, pose.scale);
      for (int k = 0; k < 16; ++k) {
        ASSERT_EQ(instance.model.Data()[k], expected.Data()[k]) << when << ": box " << i;
      }
    }
  }

  static constexpr int kBoxes = 40;
  std::mt19937 random_{20261226};
  World world_;
  std::vector<GameObject*> boxes_;
  SceneCollector collector_;
  FrameScene frame_;
};

TEST_F(SceneCollectorPoseTest, DrawsEveryObjectAtItsComposedPoseAsTheSceneMoves) {
  ExpectDrawnWhereComposed("the first frame");
  ExpectDrawnWhereComposed("a frame where nothing moved");
  for (int frame = 0; frame < 6; ++frame) {
    for (int moves = 0; moves < 5; ++moves) Move(boxes_[Pick(kBoxes)]->GetTransform());
    // Moved twice before the next frame, and a parent moved after its child.
    Move(boxes_[10]->GetTransform());
    Move(boxes_[10]->GetTransform());
    Move(boxes_[5]->GetTransform());
    // A branch hung somewhere else, keeping its local pose.
    boxes_[30 + frame]->GetTransform().SetParent(boxes_[Pick(4)]->GetTransform(), false);
    ExpectDrawnWhereComposed("after the moves of frame " + std::to_string(frame));
  }
  // A scene root off the identity changes nothing: the walk never applied it.
  world_.SceneRoot().GetTransform().SetLocalPosition({1.0f, 2.0f, 3.0f});
  ExpectDrawnWhereComposed("with the scene root moved");
}

}  // namespace
}  // namespace eng::gl
