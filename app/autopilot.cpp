#include "app/autopilot.h"

#include <cmath>
#include <limits>
#include <utility>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/raycast_hit.h"
#include "engine/scene/world.h"
#include "game/combatants/enemy.h"

namespace gunrush {
namespace {

// Walls and boundary zones sit on this layer.
constexpr std::uint32_t kObstacleMask = 1u << 10u;
constexpr float kProbeRadius = 0.45f;
// Moving less than this in a second, while pushing the stick, counts as being stuck.
constexpr float kStuckSpeed = 1.0f;
constexpr float kEscapeSeconds = 0.6f;
// Closer than this the autopilot circles its target instead of running into it.
constexpr float kCircleDistance = 2.5f;
// A bot this close sideways and this far up stands on the character's head.
constexpr float kRiderReach = 1.0f;
constexpr float kRiderHeight = 1.0f;
constexpr float kNoiseRedrawSeconds = 0.25f;
// A target this far above the character for this long stands on something a shot from the
// floor passes under: the character has to climb to its height.
constexpr float kPerchHeight = 1.5f;
constexpr float kPerchSeconds = 3.0f;
// A floor piece tilted at least this much (its up direction's sideways part) is a ramp.
constexpr float kRampTilt = 0.1f;
// The climb starts this far before a ramp's foot, so the character runs onto it straight.
constexpr float kRunUp = 2.0f;

eng::Vec3 Flat(const eng::Vec3& v) { return {v.x, 0.0f, v.z}; }

eng::Vec3 Turned(const eng::Vec3& direction, float degrees) {
  return eng::Quat::AngleAxis(degrees, eng::Vec3::Up()) * direction;
}

}  // namespace

void Autopilot::RefreshFighters(eng::World& world) {
  // The level's bot group comes on in the match manager's creation step, at the scene load.
  if (fightersOfLoad_ == world.SceneLoadCount() && playerObject_ != nullptr) return;
  fightersOfLoad_ = world.SceneLoadCount();
  // What was seen in the last match does not steer this one.
  pending_.clear();
  lastTarget_ = nullptr;
  playerObject_ = world.FindObject("Player");
  player_ = playerObject_ != nullptr ? playerObject_->GetComponent<IPlayer>() : nullptr;
  bots_.clear();
  for (const Enemy* bot : world.FindComponents<Enemy>()) bots_.push_back(bot);
  ramps_.clear();
  perchedSeconds_ = 0.0f;
  for (const eng::BoxCollider* box : world.FindComponents<eng::BoxCollider>()) {
    const eng::GameObject& object = box->GetGameObject();
    const eng::Transform& transform = object.GetTransform();
    const eng::Vec3 up = transform.Up();
    if (!object.ActiveInHierarchy() || object.Layer() == 10 ||
        (std::fabs(up.x) < kRampTilt && std::fabs(up.z) < kRampTilt)) {
      continue;
    }
    const eng::Vec3 scale = transform.LossyScale();
    const eng::Vec3 size = box->Size();
    const eng::Vec3 surface = transform.Position() + up * (scale.y * size.y * 0.5f);
    const eng::Vec3 along = transform.Forward() * (scale.z * size.z * 0.5f);
    Ramp ramp;
    ramp.foot = surface - along;
    ramp.top = surface + along;
    if (ramp.foot.y > ramp.top.y) std::swap(ramp.foot, ramp.top);
    ramp.side = Flat(transform.Right()).Normalized();
    ramp.halfWidth = scale.x * size.x * 0.5f;
    ramps_.push_back(ramp);
  }
}

eng::Vec2 Autopilot::Steer(eng::World& world) {
  RefreshFighters(world);
  if (player_ == nullptr || player_->GetIsDie()) {
    pending_.clear();
    return {};
  }
  const eng::Vec3 position = playerObject_->GetTransform().Position();

  const Enemy* nearest = nullptr;
  float nearestDistance = std::numeric_limits<float>::max();
  for (const Enemy* bot : bots_) {
    if (bot->GetIsDie()) continue;
    const float distance = eng::Vec3::Distance(bot->GetTransform().Position(), position);
    if (distance < nearestDistance) {
      nearestDistance = distance;
      nearest = bot;
    }
  }
  if (nearest == nullptr) return {};

  eng::Vec3 direction =
      Flat(AimPoint(*nearest, world.GetTime().DeltaTime()) - position).Normalized();
  if (nearestDistance < kCircleDistance) direction = Turned(direction, 70.0f * preferredSide_);
  WatchForBeingStuck(position, world.GetTime().DeltaTime());
  // A bot standing on the character's head rides along out of reach of every shot, on both
  // sides: running the other way at once slides it off.
  const eng::Vec3 offset = nearest->GetTransform().Position() - position;
  const bool rider = Flat(offset).Length() < kRiderReach;
  perchedSeconds_ = offset.y > kPerchHeight ? perchedSeconds_ + world.GetTime().DeltaTime() : 0.0f;
  if (perchedSeconds_ >= kPerchSeconds) {
    ClimbTowards(nearest->GetTransform().Position(), position, direction);
  }
  const bool riding = rider && offset.y > kRiderHeight;
  if (!riding) riderEscapes_ = 0;
  if (escapeSeconds_ <= 0.0f && riding) {
    escapeSeconds_ = kEscapeSeconds;
    escapeDirection_ = Turned(-direction, 90.0f * static_cast<float>(riderEscapes_));
    ++riderEscapes_;
  }
  if (escapeSeconds_ > 0.0f) {
    direction = escapeDirection_;
  } else {
    direction = AvoidObstacles(world, position, direction);
  }
  return AsPlayed({direction.x, direction.z}, world.GetTime().Now(), world.GetTime().DeltaTime());
}

bool Autopilot::ClimbTowards(const eng::Vec3& target, const eng::Vec3& from,
                             eng::Vec3& direction) const {
  const Ramp* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  for (const Ramp& ramp : ramps_) {
    const float distance = eng::Vec3::Distance(ramp.top, target);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = &ramp;
    }
  }
  if (best == nullptr) return false;
  const eng::Vec3 uphill = Flat(best->top - best->foot);
  const float length = uphill.Length();
  const eng::Vec3 ahead = uphill.Normalized();
  const eng::Vec3 fromFoot = Flat(from - best->foot);
  const float along = eng::Vec3::Dot(fromFoot, ahead);
  const float across = std::fabs(eng::Vec3::Dot(fromFoot, best->side));
  const bool lined = along > -kRunUp - 1.0f && along < length && across < best->halfWidth * 0.8f;
  direction = lined ? ahead : Flat(best->foot - ahead * kRunUp - from).Normalized();
  return true;
}

eng::Vec3 Autopilot::AimPoint(const Enemy& target, float deltaTime) {
  const eng::Vec3 seen = target.GetTransform().Position();
  if (skill_.leadSeconds <= 0.0f) return seen;
  eng::Vec3 aim = seen;
  if (&target == lastTarget_ && deltaTime > 0.0f) {
    aim = seen + (seen - lastTargetPosition_) * (skill_.leadSeconds / deltaTime);
  }
  lastTarget_ = &target;
  lastTargetPosition_ = seen;
  return aim;
}

eng::Vec2 Autopilot::AsPlayed(eng::Vec2 stick, double now, float deltaTime) {
  if (skill_.steeringNoiseDegrees > 0.0f) {
    noiseSeconds_ -= deltaTime;
    if (noiseSeconds_ <= 0.0f) {
      noiseSeconds_ = kNoiseRedrawSeconds;
      noiseDegrees_ = noiseRandom_.Range(-skill_.steeringNoiseDegrees, skill_.steeringNoiseDegrees);
    }
    const eng::Vec3 turned = Turned({stick.x, 0.0f, stick.y}, noiseDegrees_);
    stick = {turned.x, turned.z};
  }
  if (skill_.reactionSeconds <= 0.0f) return stick;
  pending_.push_back({now, stick});
  while (pending_.size() > 1 && pending_[1].time <= now - skill_.reactionSeconds) {
    pending_.pop_front();
  }
  // Until the first decision has had its reaction time, the player stands still.
  return pending_.front().time <= now - skill_.reactionSeconds ? pending_.front().stick
                                                               : eng::Vec2{};
}

bool Autopilot::IsBlocked(eng::World& world, const eng::Vec3& from,
                          const eng::Vec3& direction) const {
  eng::RaycastHit hit;
  const eng::Vec3 origin = from + eng::Vec3::Up() * 0.8f;
  return world.Module<eng::PhysicsWorld>().SphereCast(origin, kProbeRadius, direction, hit,
                                                      skill_.lookAheadMetres, kObstacleMask);
}

eng::Vec3 Autopilot::AvoidObstacles(eng::World& world, const eng::Vec3& from, eng::Vec3 direction) {
  if (!IsBlocked(world, from, direction)) return direction;
  // Try ever wider swerves, first on the side that worked last time.
  for (const float angle : {35.0f, 70.0f, 105.0f, 140.0f}) {
    for (const int side : {preferredSide_, -preferredSide_}) {
      const eng::Vec3 candidate = Turned(direction, angle * static_cast<float>(side));
      if (!IsBlocked(world, from, candidate)) {
        preferredSide_ = side;
        return candidate;
      }
    }
  }
  return -direction;
}

void Autopilot::WatchForBeingStuck(const eng::Vec3& position, float deltaTime) {
  if (escapeSeconds_ > 0.0f) {
    escapeSeconds_ -= deltaTime;
    lastPosition_ = position;
    return;
  }
  const float moved = eng::Vec3::Distance(Flat(position), Flat(lastPosition_));
  lastPosition_ = position;
  const bool slow = deltaTime > 0.0f && moved / deltaTime < kStuckSpeed;
  stuckSeconds_ = slow ? stuckSeconds_ + deltaTime : 0.0f;
  if (stuckSeconds_ < 1.0f) return;
  stuckSeconds_ = 0.0f;
  escapeSeconds_ = kEscapeSeconds;
  const float angle = random_.Range(0.0f, 360.0f);
  escapeDirection_ = Turned(eng::Vec3::Forward(), angle);
  preferredSide_ = -preferredSide_;
}

}  // namespace gunrush
