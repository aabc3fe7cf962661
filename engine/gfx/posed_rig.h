#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/animation/animator_parameter_handle.h"
#include "engine/core/quat.h"
#include "engine/core/vec3.h"
#include "engine/scene/life_token.h"

namespace eng {
class Animator;
class GameObject;
class Transform;
}  // namespace eng

namespace eng::gl {

// A motion added to one node when the draw matrices are built: a point x of the node's local
// space is drawn at rotation * x + translation, on top of the local pose the game gave the node.
// Only the renderer's copy of the pose sees it: the game's transforms are never written, so
// posing cannot change what the simulation does.
struct PoseDelta {
  Quat rotation;
  Vec3 translation;

  // Turning by `rotation` about `pivot`, then moving by `offset` (node-local units).
  static PoseDelta About(const Quat& rotation, const Vec3& pivot, const Vec3& offset = {});
  // `first` applied, then this.
  PoseDelta After(const PoseDelta& first) const;
  Vec3 Apply(const Vec3& point) const { return rotation * point + translation; }
};

enum class BoneRole { kRoot, kSpine, kUpperLeg, kLowerLeg, kUpperArm, kLowerArm };

struct RigBone {
  const Transform* node = nullptr;
  Ref<GameObject> alive;
  BoneRole role = BoneRole::kRoot;
  // -1 on the left, +1 on the right, 0 on the middle line.
  float side = 0.0f;
  // An upper arm with an emitter below it (a gun's muzzle flash): it barely swings, since the
  // gun would flail, and it takes the recoil.
  bool holdsWeapon = false;
};

// What a pose is made from: the animator's state and parameters in this frame.
struct PoseInput {
  std::string_view state;
  float timeInState = 0.0f;
  float normalizedTime = 0.0f;
  bool isMove = false;
  bool isAir = false;
  bool isBoost = false;
  bool isRespawn = false;
};

// Reads a PoseInput from an animator, frame after frame. Only the parameters the animator's
// controller has are read, so a rig without a boost never warns about one; each is found by name
// once per controller rather than at every read, since the walk reads every rig every frame.
class PoseInputReader {
 public:
  PoseInput Read(const Animator& animator);

 private:
  AnimatorParameterHandle isMove_{"isMove", AnimatorParameterType::kBool};
  AnimatorParameterHandle isAir_{"isAir", AnimatorParameterType::kBool};
  AnimatorParameterHandle isBoost_{"BoostSpeed", AnimatorParameterType::kBool};
  AnimatorParameterHandle isRespawn_{"Respawn", AnimatorParameterType::kBool};
};

// Procedural poses for a humanoid rig, found by the names of the nodes below its animator's
// object:
// - the root bone is the first node named "Armature" (else "Hips", else the top itself): the
//   whole body leans, bobs, spins, flips, falls and rises about it;
// - the first node whose name contains "Spine" twists and bends;
// - bones with "Leg" or "Arm" in their name (as a word start: "UpperArm_L", not "Armature")
//   swing; the top one of a chain is the upper limb, the ones below it the lower limb. A suffix
//   "_L"/"Left" or "_R"/"Right" (else the side of its position) says which side it is on.
// Nodes carrying a mesh renderer are never bones: they hang from bones.
//
// Motions, each chosen to read at a glance on a phone:
// - "isMove": legs and arms swing in a run cycle, the body bobs and leans in a little;
// - "BoostSpeed": a faster stride and a strong forward lean;
// - "isAir": legs tucked, arms up; a state "Trick<n>" spins (1: about the vertical, 4: twice),
//   flips forwards (2), sideways (3), backwards (5) or corkscrews (6) about the body's centre;
// - a shot state ("Short_Shot", "Long_Shot", "Auto_Shot", "Fire_Shot", "Rocket_Shot") kicks the
//   gun arm up and the body back, harder for heavier guns;
// - "Die": the body falls over backwards about its feet; "Revive" (or "Respawn" set): it rises
//   again with a small hop.
// Walking, boosting and being in the air blend in and out over about a tenth of a second; the
// rest follows the state's own clock, so a single frame (a screenshot) is posed as well as a run.
class PosedRig {
 public:
  explicit PosedRig(const Transform& top, float phaseOffset = 0.0f);

  // Whether every bone still exists; a rig that lost one is bound again.
  bool IsIntact() const;
  // Poses the bones for this frame; `deltaTime` is the game time since the last update (0 for
  // the first).
  void Update(const PoseInput& input, float deltaTime);

  std::span<const RigBone> Bones() const { return bones_; }
  // One per bone, in the order of Bones().
  std::span<const PoseDelta> Deltas() const { return deltas_; }
  // The delta for `node`, or null when it is no bone of this rig.
  const PoseDelta* DeltaFor(const Transform* node) const;

  // Heights above the root bone, in its units, found from the meshes' extents at binding.
  float FootHeight() const { return footHeight_; }
  float CentreHeight() const { return centreHeight_; }

 private:
  struct Blend {
    float move = 0.0f;
    float boost = 0.0f;
    float air = 0.0f;
    // Run cycle position, in cycles; it is integrated rather than derived from the clock so a
    // change of stride rate never makes the legs jump.
    float phase = 0.0f;
    bool primed = false;
  };

  void FindBones(const Transform& node, const Transform& top, bool belowLeg, bool belowArm,
                 Vec3 offset);
  void Measure(const Transform& node, Vec3 offset, float& low, float& high) const;
  PoseDelta RootDelta(const PoseInput& input, float kick, float kickStrength) const;

  // One bit per bone, at BoneBit of its node: the walk asks about every node under the rig, and
  // most are no bone, so most questions end at this mask without the search.
  static std::uint64_t BoneBit(const Transform* node);

  std::vector<RigBone> bones_;
  std::uint64_t boneMask_ = 0;
  std::vector<PoseDelta> deltas_;
  Blend blend_;
  float footHeight_ = 0.0f;
  float centreHeight_ = 0.9f;
};

}  // namespace eng::gl
