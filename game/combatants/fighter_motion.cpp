/*
 * Leans a fighter with the ground and turns ramp contact into a speed boost that later fades. The
 * ray cast by ProbeBelow can serve both FollowGround and GroundAlongDownAxis. FollowGround updates
 * isRamp, which StepBoost combines with the grounded flag to set runSpeed and to report when a
 * fade is due. Both values belong to the caller and come in by reference, so they must persist
 * from step to step.
 */
#include "game/combatants/fighter_motion.h"

#include <cmath>
#include <string_view>

#include "engine/animation/animator.h"
#include "engine/core/random.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/raycast_hit.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"
#include "game/weapons/i_guns.h"

namespace gunrush::fighter_motion {
namespace {
constexpr std::string_view kRampTag = "Ramp";
}

GroundBelow ProbeBelow(eng::World& world, const eng::Transform& fighter) {
  GroundBelow below;
  below.found = world.Module<eng::PhysicsWorld>().Raycast(fighter.Position(), eng::Vec3::Down(),
                                                          below.hit, kTiltProbeLength);
  return below;
}

bool GroundAlongDownAxis(eng::World& world, const eng::Transform& fighter, const GroundBelow& below,
                         float length) {
  const eng::Vec3 down = -fighter.Up();
  // The shared ray saw no farther than kTiltProbeLength, so a longer request needs its own cast
  // even when upright.
  if (down.Normalized() == eng::Vec3::Down() && length <= kTiltProbeLength) {
    return below.Within(length);
  }
  eng::RaycastHit hit;
  return world.Module<eng::PhysicsWorld>().Raycast(fighter.Position(), down, hit, length);
}

void FollowGround(eng::Transform& fighter, const GroundBelow& below, float deltaTime,
                  bool& isRamp) {
  if (!below.found) return;
  const eng::RaycastHit& hit = below.hit;
  const eng::Vec3 normal = hit.normal;
  const eng::Quat current = fighter.Rotation();
  // The turn from up to normal is applied on top of the current rotation, so the fighter leans
  // without being reset to a fixed heading.
  const eng::Quat target = eng::Quat::FromToRotation(fighter.Up(), normal) * current;
  // At a deltaTime of 0.02 this closes 0.1 of the remaining lean.
  fighter.SetRotation(eng::Quat::Lerp(current, target, deltaTime * kTiltRate));
  if (std::abs(normal.x) >= kSlopeThreshold || std::abs(normal.z) >= kSlopeThreshold) {
    isRamp = true;
  } else if (isRamp && (hit.gameObject == nullptr || !hit.gameObject->CompareTag(kRampTag))) {
    // Level ground tagged "Ramp" keeps a boost going that a slope started.
    isRamp = false;
  }
}

BoostStep StepBoost(bool isGrounded, bool isRamp, float& runSpeed) {
  if (isGrounded && isRamp) {
    runSpeed = kBoostSpeed;
    return {true, false};
  }
  // The fade start of 19.9 lies below 20, so this branch cannot repeat until a ramp restores the
  // boost speed.
  if (runSpeed >= kBoostSpeed && isGrounded) {
    runSpeed = kFadeStartSpeed;
    return {false, true};
  }
  return {};
}

void LimitVelocity(eng::Rigidbody* body) {
  if (body != nullptr) body->SetVelocity(body->Velocity().ClampedLength(kSpeedLimit));
}

bool IsRunning(const eng::Rigidbody* body) {
  // A missing body counts as standing still. Vertical speed is ignored, so a straight fall is not
  // running.
  const eng::Vec3 velocity = body != nullptr ? body->Velocity() : eng::Vec3{};
  return std::abs(velocity.x) > kRunAnimationThreshold ||
         std::abs(velocity.z) > kRunAnimationThreshold;
}

eng::Sequence FadeSpeed(const eng::Time& time, float& runSpeed, float startSpeed, float endSpeed) {
  float elapsed = 0.0f;
  runSpeed = startSpeed;
  while (true) {
    co_await eng::NextFrame();
    elapsed += time.DeltaTime();
    // Checked before interpolating, so a long frame lands on endSpeed instead of overshooting it.
    if (elapsed >= kFadeSeconds) {
      runSpeed = endSpeed;
      co_return;
    }
    // With kFadeSeconds at 1, elapsed is also the fraction done: from 19.9 to 10, half a second
    // gives 14.95.
    runSpeed = startSpeed + (endSpeed - startSpeed) * elapsed;
  }
}

void AnimateSharedState(eng::Animator& animator, std::string_view animName, bool state,
                        const IGuns* gun, eng::Random& random, int firstTrick, int lastTrick) {
  if (animName == "Shooting") {
    if (gun != nullptr) animator.Play(gun->GetAnimationName());
    animator.SetBool("isMove", false);
  }
  if (animName == "Die") {
    animator.Play("Die");
    animator.SetBool("isMove", false);
  }
  if (animName == "isAir") {
    // Range leaves out its upper bound, hence the + 1: tricks 1 to 6 need Range(1, 7).
    if (state) animator.SetInteger("Trick", random.Range(firstTrick, lastTrick + 1));
    animator.SetBool("isAir", state);
  }
  if (animName == "BoostSpeed") animator.SetBool("BoostSpeed", state);
  if (animName == "Respawn") animator.SetBool("Respawn", state);
}

}  // namespace gunrush::fighter_motion
