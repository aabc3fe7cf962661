#pragma once

#include <string_view>

#include "engine/physics/raycast_hit.h"
#include "engine/sequence/sequence.h"

namespace eng {
class Animator;
class Random;
class Rigidbody;
class Time;
class Transform;
class World;
}  // namespace eng

namespace gunrush {

class IGuns;

// The movement rules the player's character and the bots share: leaning with the ground under
// them, ramp detection, the speed limit and the fade back to running speed after a boost.
namespace fighter_motion {

inline constexpr float kTiltProbeLength = 100.0f;
// A fraction of the remaining lean closed per second.
inline constexpr float kTiltRate = 5.0f;
// A ground normal with a world x or z component at least this large is a slope (about 5.7
// degrees for a slope facing along a world axis).
inline constexpr float kSlopeThreshold = 0.1f;
inline constexpr float kSpeedLimit = 24.0f;
// The fade back from a boost lasts this long, whatever the two speeds are.
inline constexpr float kFadeSeconds = 1.0f;
// Running shows above this speed along world x or world z.
inline constexpr float kRunAnimationThreshold = 3.0f;

// The nearest ground straight below a fighter within kTiltProbeLength: the tilt probe. A shorter
// probe the same way finds ground exactly when this one finds it that near, so the fighter's
// probes share this one ray.
struct GroundBelow {
  bool found = false;
  eng::RaycastHit hit;
  // Ground within `length` straight down.
  bool Within(float length) const { return found && hit.distance <= length; }
};
GroundBelow ProbeBelow(eng::World& world, const eng::Transform& fighter);
// Ground within `length` along the fighter's own down axis; answered from `below` when that axis
// points straight down, as it does whenever the fighter stands upright.
bool GroundAlongDownAxis(eng::World& world, const eng::Transform& fighter, const GroundBelow& below,
                         float length);

// When the tilt probe found ground, leans the fighter towards the ground's normal by `deltaTime`
// x kTiltRate of the way and updates `isRamp`: a slope sets it, level ground clears it unless
// that ground is tagged "Ramp". Nothing changes when the probe found no ground.
void FollowGround(eng::Transform& fighter, const GroundBelow& below, float deltaTime, bool& isRamp);

inline constexpr float kRunSpeed = 10.0f;
inline constexpr float kBoostSpeed = 20.0f;
// Just under the boost speed, so a fade starts once and not again at the next step.
inline constexpr float kFadeStartSpeed = 19.9f;

// One step of the ramp boost. Grounded on a ramp, the fighter runs at the boost speed; at the
// first grounded step off the ramp after a boost, its speed drops to the fade's start and a fade
// back to running speed must begin.
struct BoostStep {
  bool boosted = false;
  bool startFade = false;
};
BoostStep StepBoost(bool isGrounded, bool isRamp, float& runSpeed);

// Shortens the body's velocity to the speed limit, keeping its direction.
void LimitVelocity(eng::Rigidbody* body);

// True when the body moves faster than the run threshold along world x or world z.
bool IsRunning(const eng::Rigidbody* body);

// A timed sequence for the fighter that owns `runSpeed`: sets it to `startSpeed` at once, then
// moves it linearly to `endSpeed` over kFadeSeconds, one step a frame, ending on `endSpeed`.
// The owner hosts the sequence, so the reference lives as long as the sequence does.
eng::Sequence FadeSpeed(const eng::Time& time, float& runSpeed, float startSpeed, float endSpeed);

// The animator requests both kinds of fighter make alike; "isMove" is each fighter's own.
// "Shooting" plays the current gun's state, "Die" the state "Die" (both clear "isMove"), "isAir"
// draws a new trick from firstTrick to lastTrick when it turns true, "BoostSpeed" and "Respawn"
// set their flags. Any other name does nothing here.
void AnimateSharedState(eng::Animator& animator, std::string_view animName, bool state,
                        const IGuns* gun, eng::Random& random, int firstTrick, int lastTrick);

}  // namespace fighter_motion
}  // namespace gunrush
