/*
 * Poses a humanoid rig by computing one extra motion per bone, without writing to the game's
 * transforms. The constructor finds the bones by name and measures the meshes for the pivot
 * heights. For a frame, PoseInputReader copies the animator's state into a PoseInput, Update
 * advances the blends and run phase and fills deltas_, and DeltaFor looks a node's delta up.
 * bones_ and deltas_ run in parallel, so an index means the same bone in both. Update has to run
 * before the deltas mean anything, and IsIntact tells whether the bones' objects still exist.
 */
#include "engine/gfx/posed_rig.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/animation/animator.h"
#include "engine/core/mathf.h"
#include "engine/particles/particle_system.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"

namespace eng::gl {
namespace {

// How fast walking, boosting and leaving the ground blend in and out, in seconds (the time to
// cover about 63% of the way).
constexpr float kBlendSeconds = 0.08f;
// Strides per second, running and boosted.
constexpr float kRunStrideRate = 1.45f;
constexpr float kBoostStrideRate = 2.1f;
// Degrees.
constexpr float kLegSwing = 40.0f;
constexpr float kBoostLegSwing = 10.0f;
constexpr float kArmSwing = 20.0f;
constexpr float kWeaponArmSwing = 5.0f;
constexpr float kRunLean = 6.0f;
constexpr float kBoostLean = 14.0f;
constexpr float kSpineTwist = 8.0f;
constexpr float kAirLegTuck = 35.0f;
constexpr float kAirArmRaise = 55.0f;
// Short of 90 degrees, so a fallen body does not lie quite flat.
constexpr float kFallAngle = 84.0f;
// World units (the rig's own, at scale 1).
constexpr float kRunBob = 0.06f;
constexpr float kRiseHop = 0.3f;
// Raises the body as it tips over; Revive starts from the same height.
constexpr float kLyingLift = 0.1f;
// Seconds.
constexpr float kFallSeconds = 0.5f;
constexpr float kRiseSeconds = 0.7f;
constexpr float kKickAttack = 0.04f;
// Time constant of the decay: 0.14 s after the shot the kick is down to about 37%.
constexpr float kKickDecay = 0.1f;
// Fraction of a trick state's pass in which the turn completes; the rest is the landing.
constexpr float kTrickTurnShare = 0.8f;

const Vec3 kRight{1.0f, 0.0f, 0.0f};
const Vec3 kUp{0.0f, 1.0f, 0.0f};
const Vec3 kForward{0.0f, 0.0f, 1.0f};

// "Leg" in "UpLeg_L" or "Leg", but not in "Legend"; "Arm" in "ForeArm", not in "Armature".
bool HasLimbWord(std::string_view name, std::string_view word) {
  for (std::size_t at = name.find(word); at != std::string_view::npos;
       at = name.find(word, at + 1)) {
    const std::size_t next = at + word.size();
    if (next == name.size() || !std::islower(static_cast<unsigned char>(name[next]))) return true;
  }
  return false;
}

// The name decides before the position does, and left is tested before right. `x` counts only when
// the name gives no side; within 0.01 of the middle the result is 0, which cancels the limb's run
// swing in Update.
float SideFromName(std::string_view name, float x) {
  const auto endsWith = [name](std::string_view suffix) {
    return name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
  };
  if (endsWith("_L") || endsWith(".L") || name.find("Left") != std::string_view::npos) return -1;
  if (endsWith("_R") || endsWith(".R") || name.find("Right") != std::string_view::npos) return 1;
  if (x < -0.01f) return -1.0f;
  if (x > 0.01f) return 1.0f;
  return 0.0f;
}

// Eases in and out with zero slope at both ends: 0.25 gives about 0.16, 0.5 gives 0.5. Input
// outside 0..1 is clamped, so a finished motion holds its end pose.
float SmoothStep(float t) {
  const float x = Clamp01(t);
  return x * x * (3.0f - 2.0f * x);
}

// Overshoots a little and settles: a body hitting the ground.
float FallCurve(float t) {
  const float x = Clamp01(t);
  // The first 80% of the time speeds up like a fall: halfway through it, a is 0.5 and a quarter of
  // the angle is covered.
  if (x < 0.8f) {
    const float a = x / 0.8f;
    return a * a;
  }
  // The body is down at 1, rocks back to 0.94 at x = 0.9 and comes to rest at 1 again.
  const float b = (x - 0.8f) / 0.2f;
  return 1.0f - 0.06f * std::sin(b * kPi);
}

// Rises linearly to 1 over kKickAttack, then decays exponentially; the two parts meet at 1, so
// there is no jump at the peak.
float KickEnvelope(float seconds) {
  if (seconds < 0.0f) return 0.0f;
  if (seconds < kKickAttack) return seconds / kKickAttack;
  return std::exp(-(seconds - kKickAttack) / kKickDecay);
}

// Degrees the gun arm kicks up at the peak of a shot; heavier guns kick harder.
float ShotStrength(std::string_view state, float seconds) {
  if (state == "Short_Shot") return 20.0f;
  if (state == "Long_Shot") return 26.0f;
  if (state == "Auto_Shot") return 10.0f;
  if (state == "Rocket_Shot") return 32.0f;
  // A flame thrower pushes steadily: a tremble rather than a kick.
  if (state == "Fire_Shot") return 5.0f * (0.7f + 0.3f * std::sin(seconds * 70.0f));
  // Zero marks a state that is no shot, and Update then leaves the kick at zero.
  return 0.0f;
}

// The trick number of a state named "Trick<n>", or 0.
int TrickNumber(std::string_view state) {
  constexpr std::string_view kPrefix = "Trick";
  if (state.size() <= kPrefix.size() || state.substr(0, kPrefix.size()) != kPrefix) return 0;
  int number = 0;
  const char* first = state.data() + kPrefix.size();
  const char* last = state.data() + state.size();
  const auto [end, failure] = std::from_chars(first, last, number);
  // The digits must reach the end of the name: "Trick12" gives 12, while "Trick2b" or a number too
  // large for an int gives 0.
  return failure == std::errc{} && end == last ? number : 0;
}

PoseDelta TrickTurn(int trick, float normalizedTime, const Vec3& centre) {
  Vec3 axis = kUp;
  float turns = 1.0f;
  switch (trick) {
    case 2:
      axis = kRight;
      break;
    case 3:
      axis = kForward;
      break;
    case 4:
      turns = 2.0f;
      break;
    case 5:
      axis = kRight;
      turns = -1.0f;
      break;
    case 6:
      axis = Vec3{1.0f, 1.0f, 0.0f}.Normalized();
      break;
    // Trick 1 and numbers without a case keep the defaults, one turn about the vertical.
    default:
      break;
  }
  // At normalizedTime 0.4 the share is 0.5, so a single turn stands at 180 degrees. From 0.8 on
  // the angle is a whole number of turns, which leaves the body as it was without the trick.
  const float angle = 360.0f * turns * SmoothStep(normalizedTime / kTrickTurnShare);
  return PoseDelta::About(Quat::AngleAxis(angle, axis), centre);
}

// The first node of that name at or below `top`, depth first in child order.
const Transform* FindNamed(const Transform& top, std::string_view name) {
  if (top.Owner().Name() == name) return &top;
  for (int i = 0; i < top.ChildCount(); ++i) {
    if (const Transform* found = FindNamed(*top.Child(i), name)) return found;
  }
  return nullptr;
}

// The exponential makes the result independent of the frame rate: two steps of 0.04 s cover as
// much as one of 0.08 s, about 63%. A negative deltaTime counts as zero and changes nothing.
float Approach(float current, float target, float deltaTime) {
  const float share = 1.0f - std::exp(-std::max(deltaTime, 0.0f) / kBlendSeconds);
  return current + (target - current) * share;
}

}  // namespace

PoseDelta PoseDelta::About(const Quat& rotation, const Vec3& pivot, const Vec3& offset) {
  // Rotating about a pivot is rotation * (x - pivot) + pivot + offset; the terms without x are
  // gathered into the translation. The pivot itself lands on pivot + offset.
  return {rotation, pivot + offset - rotation * pivot};
}

PoseDelta PoseDelta::After(const PoseDelta& first) const {
  // Expands rotation * (first.rotation * x + first.translation) + translation. Normalizing keeps
  // rounding errors from building up over a chain of these.
  return {(rotation * first.rotation).Normalized(), rotation * first.translation + translation};
}

PoseInput PoseInputReader::Read(const Animator& animator) {
  PoseInput input;
  // `state` is a view, not a copy, so use the input while the text it points at is unchanged.
  input.state = animator.CurrentState();
  input.timeInState = animator.TimeInState();
  input.normalizedTime = animator.NormalizedTime();
  input.isMove = animator.PeekBool(isMove_);
  input.isAir = animator.PeekBool(isAir_);
  input.isBoost = animator.PeekBool(isBoost_);
  input.isRespawn = animator.PeekBool(isRespawn_);
  return input;
}

PosedRig::PosedRig(const Transform& top, float phaseOffset) {
  // Keeps the fraction, also for negative offsets: 2.3 gives 0.3 and -0.25 gives 0.75.
  blend_.phase = phaseOffset - std::floor(phaseOffset);
  const Transform* root = FindNamed(top, "Armature");
  if (root == nullptr) root = FindNamed(top, "Hips");
  if (root == nullptr) root = &top;
  GameObject& rootObject = root->Owner();
  // The root goes in first, so it is bones_[0] whatever its place in the tree. The search below
  // starts at `top` instead, so limbs beside the root are found too.
  bones_.push_back({root, rootObject.GetRef(), BoneRole::kRoot, 0.0f, false});
  FindBones(top, *root, false, false, {});
  for (const RigBone& bone : bones_) boneMask_ |= BoneBit(bone.node);

  float low = std::numeric_limits<float>::max();
  float high = std::numeric_limits<float>::lowest();
  Measure(*root, {}, low, high);
  // Without a mesh, low stays above high and the default heights remain.
  if (low <= high) {
    footHeight_ = low;
    centreHeight_ = (low + high) * 0.5f;
  }
  deltas_.resize(bones_.size());
}

void PosedRig::FindBones(const Transform& node, const Transform& root, bool belowLeg, bool belowArm,
                         Vec3 offset) {
  for (int i = 0; i < node.ChildCount(); ++i) {
    const Transform& child = *node.Child(i);
    GameObject& object = child.Owner();
    // Sums local positions alone, without rotations or scales; the result serves just to guess a
    // side.
    const Vec3 at = offset + child.LocalPosition();
    bool isLeg = false;
    bool isArm = false;
    // The root is already in the list and mesh nodes are no bones, but the search still goes on
    // below both.
    if (&child != &root && object.GetComponent<MeshRenderer>() == nullptr) {
      const std::string_view name = object.Name();
      isLeg = HasLimbWord(name, "Leg");
      isArm = !isLeg && HasLimbWord(name, "Arm");
      RigBone bone{&child, object.GetRef(), BoneRole::kSpine, SideFromName(name, at.x), false};
      if (isLeg) {
        bone.role = belowLeg ? BoneRole::kLowerLeg : BoneRole::kUpperLeg;
      } else if (isArm) {
        bone.role = belowArm ? BoneRole::kLowerArm : BoneRole::kUpperArm;
        // Lower arms get this flag too, and Update uses it to pass part of the recoil on to them.
        bone.holdsWeapon = !object.GetComponentsInChildren<ParticleSystem>(true).empty();
      }
      // Later "Spine" nodes are left out, or the bend and twist would add up along the chain.
      const bool isFirstSpine = name.find("Spine") != std::string_view::npos &&
                                std::none_of(bones_.begin(), bones_.end(), [](const RigBone& b) {
                                  return b.role == BoneRole::kSpine;
                                });
      if (isLeg || isArm || isFirstSpine) bones_.push_back(bone);
    }
    // The flags go down by value, so a leg marks its own descendants and not its siblings. That is
    // how "UpLeg" becomes the upper limb and a "Leg" below it the lower one.
    FindBones(child, root, belowLeg || isLeg, belowArm || isArm, at);
  }
}

void PosedRig::Measure(const Transform& node, Vec3 offset, float& low, float& high) const {
  if (const auto* renderer = node.Owner().GetComponent<MeshRenderer>()) {
    // Capsules and cylinders are taken as 2 units tall and other meshes as 1. A capsule with y
    // scale 0.9 thus reaches 0.9 above and below its offset.
    const float unitHalfHeight =
        renderer->mesh == PrimitiveMesh::kCapsule || renderer->mesh == PrimitiveMesh::kCylinder
            ? 1.0f
            : 0.5f;
    const float half = unitHalfHeight * std::abs(node.LocalScale().y);
    low = std::min(low, offset.y - half);
    high = std::max(high, offset.y + half);
  }
  for (int i = 0; i < node.ChildCount(); ++i) {
    const Transform& child = *node.Child(i);
    Measure(child, offset + child.LocalPosition(), low, high);
  }
}

bool PosedRig::IsIntact() const {
  // `node` is a raw pointer that says nothing about its object's life; the `alive` reference
  // answers that.
  return std::all_of(bones_.begin(), bones_.end(),
                     [](const RigBone& bone) { return static_cast<bool>(bone.alive); });
}

std::uint64_t PosedRig::BoneBit(const Transform* node) {
  // Fibonacci hashing: the address's low bits are alignment, its top bits after the multiply are
  // well mixed.
  constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;
  const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(node));
  // The shift keeps the top six bits, a bit number from 0 to 63. Two nodes can share a bit, so a
  // clear bit proves a node is no bone, while a set one still needs the search in DeltaFor.
  return std::uint64_t{1} << ((address * kGolden) >> 58);
}

const PoseDelta* PosedRig::DeltaFor(const Transform* node) const {
  if ((boneMask_ & BoneBit(node)) == 0) return nullptr;
  for (std::size_t i = 0; i < bones_.size(); ++i) {
    // Compares addresses without following them. The returned pointer refers to a slot that the
    // next Update overwrites.
    if (bones_[i].node == node) return &deltas_[i];
  }
  return nullptr;
}

void PosedRig::Update(const PoseInput& input, float deltaTime) {
  const bool isDown = input.state == "Die";
  // "Die" wins over a set isRespawn, as it does in RootDelta. Down or rising, the targets below
  // are zero, so running and air poses fade out.
  const bool isRising = !isDown && (input.state == "Revive" || input.isRespawn);
  const bool onFeet = !isDown && !isRising;
  const float moveTarget = input.isMove && !input.isAir && onFeet ? 1.0f : 0.0f;
  const float boostTarget = moveTarget > 0.0f && input.isBoost ? 1.0f : 0.0f;
  const float airTarget = input.isAir && onFeet ? 1.0f : 0.0f;
  // The first update takes the targets as they are, so a single frame shows the full pose instead
  // of the start of a blend.
  if (!blend_.primed) {
    blend_.move = moveTarget;
    blend_.boost = boostTarget;
    blend_.air = airTarget;
    blend_.primed = true;
  } else {
    blend_.move = Approach(blend_.move, moveTarget, deltaTime);
    blend_.boost = Approach(blend_.boost, boostTarget, deltaTime);
    blend_.air = Approach(blend_.air, airTarget, deltaTime);
  }
  const float strideRate = Lerp(kRunStrideRate, kBoostStrideRate, blend_.boost);
  blend_.phase += std::max(deltaTime, 0.0f) * strideRate;
  // Wraps to 0..1 however long the frame was: 0.95 plus 0.145 becomes 0.095.
  blend_.phase -= std::floor(blend_.phase);

  const float angle = 2.0f * kPi * blend_.phase;
  const float swing = std::sin(angle);
  const float move = blend_.move;
  const float air = blend_.air;
  const float kickStrength = ShotStrength(input.state, input.timeInState);
  const float kick = kickStrength > 0.0f ? KickEnvelope(input.timeInState) : 0.0f;

  for (std::size_t i = 0; i < bones_.size(); ++i) {
    const RigBone& bone = bones_[i];
    float bend = 0.0f;  // degrees about the bone's x axis; positive tips forward and down
    float twist = 0.0f;
    switch (bone.role) {
      case BoneRole::kRoot:
        // The root is posed by RootDelta; `continue` skips the assignment after the switch, which
        // would overwrite it.
        deltas_[i] = RootDelta(input, kick, kickStrength);
        continue;
      case BoneRole::kSpine:
        bend = kRunLean * move - 0.3f * kickStrength * kick;
        twist = kSpineTwist * swing * move;
        break;
      case BoneRole::kUpperLeg:
        // `side` gives the two legs opposite signs: at full run and swing 1, the right one bends
        // 40 degrees and the left one -40, or 50 and -50 with boost. The air tuck has the same
        // sign for both.
        bend = bone.side * (kLegSwing + kBoostLegSwing * blend_.boost) * swing * move -
               kAirLegTuck * air;
        break;
      case BoneRole::kLowerLeg:
        // A shin mesh usually hangs from the upper bone with the foot alone below the knee:
        // bending the knee would tear the foot off the leg, so the leg swings as one piece.
        break;
      case BoneRole::kUpperArm:
        if (bone.holdsWeapon) {
          // The swing has the opposite sign to the leg on the same side. The recoil comes on top,
          // 32 degrees at the peak of a rocket shot, and the air raise is cut to 0.3 so the gun
          // stays lower.
          bend = -bone.side * kWeaponArmSwing * swing * move - kickStrength * kick -
                 0.3f * kAirArmRaise * air;
        } else {
          bend = -bone.side * kArmSwing * swing * move - kAirArmRaise * air;
        }
        break;
      case BoneRole::kLowerArm:
        bend = bone.holdsWeapon ? -0.5f * kickStrength * kick : -15.0f * move;
        break;
    }
    // The bend is applied first, then the twist. With no translation the bone turns about its own
    // origin and stays attached to its parent.
    deltas_[i] = {(Quat::AngleAxis(twist, kUp) * Quat::AngleAxis(bend, kRight)).Normalized(), {}};
  }
}

// Layers the whole-body motions from the inside out: lean and bob, recoil, trick, then fall or
// rise. After puts each new motion outside the ones so far, so changing the order changes the
// pose.
PoseDelta PosedRig::RootDelta(const PoseInput& input, float kick, float kickStrength) const {
  const Vec3 feet{0.0f, footHeight_, 0.0f};
  const Vec3 centre{0.0f, centreHeight_, 0.0f};
  const float swing = std::sin(2.0f * kPi * blend_.phase);
  // A full boosted run leans 6 + 14 = 20 degrees.
  const float lean = kRunLean * blend_.move + kBoostLean * blend_.boost;
  // One bounce per step: the body is highest while a leg passes under it.
  const float bob = kRunBob * blend_.move * std::abs(swing);
  PoseDelta delta = PoseDelta::About(Quat::AngleAxis(lean, kRight), feet, {0.0f, bob, 0.0f});
  if (kick > 0.0f) {
    // A rocket shot at its peak tips the body back 8 degrees and moves it 0.128 units backwards.
    const PoseDelta recoil = PoseDelta::About(Quat::AngleAxis(-0.25f * kickStrength * kick, kRight),
                                              feet, {0.0f, 0.0f, -0.004f * kickStrength * kick});
    delta = recoil.After(delta);
  }
  // A trick state turns the body only while isAir is set; the check for a positive number also
  // drops a name like "Trick-3".
  if (const int trick = TrickNumber(input.state); trick > 0 && input.isAir) {
    delta = TrickTurn(trick, input.normalizedTime, centre).After(delta);
  }
  if (input.state == "Die") {
    // After 0.2 s the curve gives 0.25, so the body has tipped back 21 degrees.
    const float fall = FallCurve(input.timeInState / kFallSeconds);
    delta = PoseDelta::About(Quat::AngleAxis(-kFallAngle * fall, kRight), feet,
                             {0.0f, kLyingLift * fall, 0.0f})
                .After(delta);
  } else if (input.state == "Revive" || input.isRespawn) {
    const float rise = SmoothStep(input.timeInState / kRiseSeconds);
    // The sine is zero at both ends, so the rise starts in the pose where the fall ended and
    // finishes on the feet. Halfway, at 0.35 s, the hop adds its full 0.3 units.
    const float hop = kRiseHop * std::sin(kPi * rise);
    delta = PoseDelta::About(Quat::AngleAxis(-kFallAngle * (1.0f - rise), kRight), feet,
                             {0.0f, kLyingLift * (1.0f - rise) + hop, 0.0f})
                .After(delta);
  }
  return delta;
}

}  // namespace eng::gl
