#include <gtest/gtest.h>

#include <string>

#include "engine/gfx/posed_rig.h"
#include "engine/particles/particle_system.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/world.h"

namespace eng::gl {
namespace {

// No GL here: posing is CPU work.
//
// Fighter                     (the animator's object)
//   Body
//     Armature
//       Hips                  y 0.65
//         UpLeg_L / UpLeg_R   x -0.15 / 0.15
//           Leg_L / Leg_R     y -0.45, each with a Mesh_Shoe below
//           Mesh_Leg_L / _R   capsules: "Leg" in the name, but meshes are never bones
//         Spine               y 0.3
//           Shoulder_L / _R
//             UpperArm_L / _R
//               ForeArm_L / _R
//           Mesh_Torso
//     (UpperArm_R's forearm holds a Gun with a muzzle flash emitter)
class PosedRigTest : public ::testing::Test {
 protected:
  PosedRigTest() {
    fighter_ = &world_.CreateObject("Fighter");
    GameObject& armature = Node("Armature", Node("Body", *fighter_));
    GameObject& hips = Node("Hips", armature, {0.0f, 0.65f, 0.0f});
    for (const char* side : {"L", "R"}) {
      const float x = side[0] == 'L' ? -0.15f : 0.15f;
      GameObject& upLeg = Node(std::string("UpLeg_") + side, hips, {x, 0.0f, 0.0f});
      Mesh(std::string("Mesh_Shoe_") + side,
           Node(std::string("Leg_") + side, upLeg, {0.0f, -0.45f, 0.0f}), {0.0f, -0.42f, 0.0f},
           PrimitiveMesh::kBox, 0.12f);
      Mesh(std::string("Mesh_Leg_") + side, upLeg, {0.0f, -0.42f, 0.0f}, PrimitiveMesh::kCapsule,
           0.22f);
    }
    GameObject& spine = Node("Spine", hips, {0.0f, 0.3f, 0.0f});
    Mesh("Mesh_Torso", spine, {0.0f, 0.3f, 0.0f}, PrimitiveMesh::kBox, 0.6f);
    for (const char* side : {"L", "R"}) {
      const float x = side[0] == 'L' ? -0.3f : 0.3f;
      GameObject& upperArm = Node(std::string("UpperArm_") + side,
                                  Node(std::string("Shoulder_") + side, spine, {x, 0.5f, 0.0f}));
      GameObject& foreArm = Node(std::string("ForeArm_") + side, upperArm, {0.0f, -0.2f, 0.3f});
      if (side[0] == 'R') Node("Gun", foreArm).AddComponent<ParticleSystem>().playOnAwake = false;
    }
  }

  GameObject& Node(const std::string& name, GameObject& parent, Vec3 at = {}) {
    GameObject& node = world_.CreateObject(name, &parent.GetTransform());
    node.GetTransform().SetLocalPosition(at);
    return node;
  }
  void Mesh(const std::string& name, GameObject& parent, Vec3 at, PrimitiveMesh shape, float size) {
    GameObject& node = Node(name, parent, at);
    node.GetTransform().SetLocalScale({size, size, size});
    node.AddComponent<MeshRenderer>().mesh = shape;
  }

  const RigBone* Bone(const PosedRig& rig, std::string_view name) const {
    for (const RigBone& bone : rig.Bones()) {
      if (bone.node->Owner().Name() == name) return &bone;
    }
    return nullptr;
  }
  // Where the bone's local axis points after its delta, in the parent's frame.
  static Vec3 Turned(const PosedRig& rig, const RigBone& bone, Vec3 axis) {
    return rig.DeltaFor(bone.node)->rotation * axis;
  }

  World world_;
  GameObject* fighter_ = nullptr;
};

TEST_F(PosedRigTest, FindsBonesByNameAndSide) {
  const PosedRig rig(fighter_->GetTransform());
  struct Expected {
    const char* name;
    BoneRole role;
    float side;
    bool holdsWeapon;
  };
  const Expected bones[] = {
      {"Armature", BoneRole::kRoot, 0, false},       {"UpLeg_L", BoneRole::kUpperLeg, -1, false},
      {"Leg_L", BoneRole::kLowerLeg, -1, false},     {"UpLeg_R", BoneRole::kUpperLeg, 1, false},
      {"Spine", BoneRole::kSpine, 0, false},         {"UpperArm_L", BoneRole::kUpperArm, -1, false},
      {"ForeArm_L", BoneRole::kLowerArm, -1, false}, {"UpperArm_R", BoneRole::kUpperArm, 1, true},
  };
  for (const Expected& expected : bones) {
    const RigBone* bone = Bone(rig, expected.name);
    ASSERT_NE(bone, nullptr) << expected.name;
    EXPECT_EQ(bone->role, expected.role) << expected.name;
    EXPECT_EQ(bone->side, expected.side) << expected.name;
    EXPECT_EQ(bone->holdsWeapon, expected.holdsWeapon) << expected.name;
  }
  for (const char* notABone : {"Mesh_Leg_L", "Mesh_Torso", "Shoulder_L", "Hips", "Body"}) {
    EXPECT_EQ(Bone(rig, notABone), nullptr) << notABone;
  }
  // From the shoe's bottom to the torso's top, measured along the bones' offsets.
  EXPECT_NEAR(rig.FootHeight(), 0.65f - 0.45f - 0.42f - 0.06f, 1e-4f);
  EXPECT_GT(rig.CentreHeight(), 0.6f);
  EXPECT_LT(rig.CentreHeight(), 1.0f);
}

TEST_F(PosedRigTest, RunningSwingsTheLegsAgainstEachOtherAndStandingDoesNot) {
  PosedRig rig(fighter_->GetTransform(), 0.25f);  // a quarter stride: the legs are furthest apart
  PoseInput running;
  running.state = "Run";
  running.isMove = true;
  rig.Update(running, 0.0f);
  const Vec3 left = Turned(rig, *Bone(rig, "UpLeg_L"), Vec3::Down());
  const Vec3 right = Turned(rig, *Bone(rig, "UpLeg_R"), Vec3::Down());
  EXPECT_GT(std::abs(left.z), 0.4f) << "a stride of more than 25 degrees";
  EXPECT_LT(left.z * right.z, 0.0f) << "one leg forward, the other back";
  // The arm on each side swings against its leg; the gun arm barely moves.
  EXPECT_LT(Turned(rig, *Bone(rig, "UpperArm_L"), Vec3::Down()).z * left.z, 0.0f);
  EXPECT_LT(std::abs(Turned(rig, *Bone(rig, "UpperArm_R"), Vec3::Down()).z), 0.1f);

  PoseInput standing;
  standing.state = "Idle";
  // Stopping eases the legs back over about a tenth of a second, then they are still.
  rig.Update(standing, 0.02f);
  EXPECT_GT(std::abs(Turned(rig, *Bone(rig, "UpLeg_L"), Vec3::Down()).z), 0.05f);
  for (int i = 0; i < 50; ++i) rig.Update(standing, 0.02f);
  for (const char* leg : {"UpLeg_L", "UpLeg_R"}) {
    EXPECT_NEAR(Turned(rig, *Bone(rig, leg), Vec3::Down()).z, 0.0f, 1e-3f) << leg;
  }
}

TEST_F(PosedRigTest, WholeBodyMotionsTurnTheRoot) {
  struct Case {
    const char* state;
    float seconds;
    float normalizedTime;
    bool isAir;
    // Where the root's up axis ends up.
    Vec3 up;
  };
  const Case cases[] = {
      {"Die", 1.0f, 1.0f, false, {0.0f, 0.1f, -1.0f}},    // fallen on its back
      {"Revive", 2.0f, 1.0f, false, {0.0f, 1.0f, 0.0f}},  // up again
      {"Trick2", 0.4f, 0.4f, true, {0.0f, -1.0f, 0.0f}},  // half way round a front flip
      {"Trick3", 0.4f, 0.4f, true, {0.0f, -1.0f, 0.0f}},  // half way round a side flip
      {"Trick1", 0.4f, 0.4f, true, {0.0f, 1.0f, 0.0f}},   // a spin keeps the head up
      {"Trick2", 0.4f, 0.4f, false, {0.0f, 1.0f, 0.0f}},  // tricks only in the air
  };
  for (const Case& c : cases) {
    PosedRig rig(fighter_->GetTransform());
    PoseInput input;
    input.state = c.state;
    input.timeInState = c.seconds;
    input.normalizedTime = c.normalizedTime;
    input.isAir = c.isAir;
    rig.Update(input, 0.0f);
    const Vec3 up = Turned(rig, *Bone(rig, "Armature"), Vec3::Up());
    EXPECT_GT(Vec3::Dot(up, c.up.Normalized()), 0.95f)
        << c.state << " at " << c.seconds << " s: up is " << up.x << ", " << up.y << ", " << up.z;
  }
}

TEST_F(PosedRigTest, AShotKicksTheGunArmUpAndSettles) {
  PosedRig rig(fighter_->GetTransform());
  const RigBone& gunArm = *Bone(rig, "UpperArm_R");
  PoseInput shot;
  shot.state = "Rocket_Shot";
  shot.timeInState = 0.05f;
  rig.Update(shot, 0.0f);
  EXPECT_GT(Turned(rig, gunArm, Vec3::Forward()).y, 0.3f) << "the muzzle rises";
  shot.timeInState = 0.7f;
  rig.Update(shot, 0.0f);
  EXPECT_LT(Turned(rig, gunArm, Vec3::Forward()).y, 0.02f);
}

}  // namespace
}  // namespace eng::gl
