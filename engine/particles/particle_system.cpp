#include "engine/particles/particle_system.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/mathf.h"
#include "engine/particles/particle_systems.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/raycast_hit.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace eng {
namespace {

// A cycle shorter than this would make a long frame loop over thousands of cycles.
constexpr double kMinDuration = 0.01;
// Times within this of a cycle's end count as at its end, so float frame times that sum to
// 0.49999999 still close a 0.5 s cycle.
constexpr double kTimeTolerance = 1e-6;
// Cycles one step may run through: a frame is at most 0.1 s, and a cycle at least kMinDuration.
constexpr int kMaxCyclesPerStep = 64;
// How far off a surface a bounced particle is put, in world units.
constexpr float kSurfaceSkin = 1e-3f;

}  // namespace

// --- Playing ---

// Walked in place rather than gathered into a list: a shot plays its effects many times a
// second, and on the page every list's allocation and release is a noticeable part of that.
template <typename Visit>
void ParticleSystem::ForEachInFamily(bool withChildren, const Visit& visit) {
  if (!withChildren) {
    visit(*this);
    return;
  }
  // Inactive objects included: a system switched off now still obeys when switched on.
  VisitSubtree(GetGameObject(), visit);
}

template <typename Visit>
void ParticleSystem::VisitSubtree(const GameObject& object, const Visit& visit) {
  for (const auto& component : object.Components()) {
    if (auto* system = detail::CastComponent<ParticleSystem>(component.get())) visit(*system);
  }
  const Transform& transform = object.GetTransform();
  for (int i = 0; i < transform.ChildCount(); ++i) VisitSubtree(transform.Child(i)->Owner(), visit);
}

void ParticleSystem::Play(bool withChildren) {
  ForEachInFamily(withChildren, [](ParticleSystem& system) { system.PlaySelf(); });
  onPlay.Raise();
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
  ForEachInFamily(withChildren, [behavior](ParticleSystem& system) { system.StopSelf(behavior); });
}

void ParticleSystem::Clear(bool withChildren) {
  ForEachInFamily(withChildren, [](ParticleSystem& system) { system.run_.particles.clear(); });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  if (!withChildren) return run_.emitting || !run_.particles.empty();
  for (const ParticleSystem* system :
       GetGameObject().GetComponentsInChildren<ParticleSystem>(true)) {
    if (system->IsAlive(false)) return true;
  }
  return false;
}

void ParticleSystem::PlaySelf() {
  if (run_.emitting) return;
  ResetCycle();
  run_.emitting = true;
  run_.awaitingStopAction = true;
}

void ParticleSystem::StopSelf(ParticleStopBehavior behavior) {
  run_.emitting = false;
  if (behavior == ParticleStopBehavior::kStopEmittingAndClear) run_.particles.clear();
}

void ParticleSystem::ResetCycle() {
  run_.cycleTime = 0.0;
  run_.rateCredit = 0.0;
  run_.burstFired.assign(emission.bursts.size(), false);
}

void ParticleSystem::OnEnabled() {
  GetWorld().Module<ParticleSystems>().Add(*this);
  run_.registered = true;
  if (playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisabled() {
  if (run_.registered) GetWorld().Module<ParticleSystems>().Remove(*this);
  run_.registered = false;
  run_.emitting = false;
  run_.awaitingStopAction = false;
  run_.particles.clear();
  run_.struck.clear();
  run_.strikes.clear();
}

Vec3 ParticleSystem::WorldPosition(const Particle& particle) const {
  if (simulationSpace == SimulationSpace::kWorld) return particle.position;
  const Transform& transform = GetTransform();
  return transform.Position() + transform.Rotation() * particle.position;
}

// --- Strikes ---

int ParticleSystem::GetCollisionEvents(const GameObject& other,
                                       std::vector<ParticleCollisionEvent>& out) const {
  out.clear();
  const auto target = std::find_if(run_.struck.begin(), run_.struck.end(),
                                   [&](const Ref<GameObject>& ref) { return ref.Get() == &other; });
  if (target == run_.struck.end()) return 0;
  const auto index = static_cast<std::size_t>(target - run_.struck.begin());
  for (const Strike& strike : run_.strikes) {
    if (strike.target == index) out.push_back(strike.event);
  }
  return static_cast<int>(out.size());
}

std::vector<GameObject*> ParticleSystem::StruckObjects() const {
  std::vector<GameObject*> objects;
  for (const Ref<GameObject>& ref : run_.struck) {
    if (GameObject* object = ref.Get()) objects.push_back(object);
  }
  return objects;
}

void ParticleSystem::RecordStrike(GameObject& struck, const ParticleCollisionEvent& event) {
  auto target = std::find_if(run_.struck.begin(), run_.struck.end(),
                             [&](const Ref<GameObject>& ref) { return ref.Get() == &struck; });
  if (target == run_.struck.end()) {
    run_.struck.push_back(struck.GetRef());
    target = run_.struck.end() - 1;
  }
  run_.strikes.push_back({static_cast<std::size_t>(target - run_.struck.begin()), event});
}

void ParticleSystem::ReportStrikes() {
  // A receiver may switch objects off, remove them or add components: walk copies, through
  // references that read empty once their target is gone.
  const std::vector<Ref<GameObject>> targets = run_.struck;
  std::vector<Ref<Component>> receivers;
  for (const auto& component : GetGameObject().Components())
    receivers.push_back(component->GetRef());
  for (const Ref<GameObject>& target : targets) {
    for (const Ref<Component>& receiver : receivers) {
      GameObject* struck = target.Get();
      Component* component = receiver.Get();
      if (struck == nullptr) break;
      if (component != nullptr && component->IsActiveAndEnabled()) {
        component->OnParticleStrike(*struck);
      }
    }
  }
}

// --- Stop action ---

void ParticleSystem::RunStopAction() {
  if (!IsFinished()) return;
  run_.awaitingStopAction = false;
  switch (stopAction) {
    case ParticleStopAction::kRemove:
      GetWorld().Remove(GetGameObject());
      break;
    case ParticleStopAction::kDisable:
      GetGameObject().SetActive(false);
      break;
    case ParticleStopAction::kNone:
      break;
  }
}

// --- Simulation ---

void ParticleSystem::Simulate(float deltaTime, const StepContext& context) {
  run_.struck.clear();
  run_.strikes.clear();
  // Most systems sit idle between bursts; reading the emitter's pose would cost more than the
  // rest of their step.
  if (deltaTime <= 0.0f || (!run_.emitting && run_.particles.empty())) return;
  const EmitterView frame = ViewFor(context);
  const auto dead = [](const Particle& particle) { return particle.remainingLifetime <= 0.0f; };
  // Most steps see no particle die: the ageing pass tells, so the search for the dead (a second
  // pass over them all) runs only when there are some.
  bool anyDead = false;
  for (Particle& particle : run_.particles) {
    Integrate(particle, deltaTime, frame);
    anyDead |= dead(particle);
  }
  if (anyDead) std::erase_if(run_.particles, dead);
  if (!run_.emitting) return;
  // Emission only appends, and every particle already out is alive now: only the new ones, born
  // part of the way through the step, may have died in it.
  const auto survivors = static_cast<std::ptrdiff_t>(run_.particles.size());
  AdvanceCycle(deltaTime, frame);
  run_.particles.erase(
      std::remove_if(run_.particles.begin() + survivors, run_.particles.end(), dead),
      run_.particles.end());
}

ParticleSystem::EmitterView ParticleSystem::ViewFor(const StepContext& context) const {
  PhysicsWorld* physics = collision.enabled ? context.physics : nullptr;
  // Only the renderer reads where particles are and how they move. In a world that is not drawn,
  // a system whose particles strike nothing ages them and emits them, with every random draw of
  // an emission, but moves none: its counts, its stop action and the world's random sequence
  // come out exactly as when drawn.
  if (!context.drawn && physics == nullptr) {
    EmitterView still;
    still.moving = false;
    return still;
  }
  const Transform& transform = GetTransform();
  EmitterView frame{transform.Position(), transform.Rotation(), context.gravity * gravityModifier,
                    physics};
  if (simulationSpace == SimulationSpace::kLocal) {
    frame.gravity = frame.rotation.Inverse() * frame.gravity;
  }
  return frame;
}

void ParticleSystem::AdvanceCycle(float deltaTime, const EmitterView& frame) {
  const double cycleLength = std::max(static_cast<double>(duration), kMinDuration);
  if (run_.burstFired.size() != emission.bursts.size()) {
    run_.burstFired.resize(emission.bursts.size(), false);
  }
  double remaining = deltaTime;
  for (int cycle = 0; cycle < kMaxCyclesPerStep; ++cycle) {
    const double segment = std::min(remaining, std::max(0.0, cycleLength - run_.cycleTime));
    remaining -= segment;
    // Particles made in this segment have lived through the rest of the step as well.
    EmitByRate(segment, remaining, frame);
    run_.cycleTime += segment;
    FireDueBursts(remaining, frame);
    if (run_.cycleTime + kTimeTolerance < cycleLength) return;
    if (!looping) {
      run_.cycleTime = cycleLength;
      run_.emitting = false;
      return;
    }
    run_.cycleTime = 0.0;
    run_.burstFired.assign(emission.bursts.size(), false);
    // A burst at the very start of a cycle goes off at the moment the previous one ended.
    FireDueBursts(remaining, frame);
    if (remaining <= 0.0) return;
  }
}

void ParticleSystem::EmitByRate(double seconds, double extraAge, const EmitterView& frame) {
  const double rate = emission.rateOverTime;
  if (rate <= 0.0 || seconds <= 0.0) return;
  run_.rateCredit += rate * seconds;
  const auto count = static_cast<long long>(std::floor(run_.rateCredit + kTimeTolerance));
  // The k-th new particle was due when the credit passed k, (credit - k) / rate seconds before
  // the end of the segment; spreading them so keeps a fast stream even instead of clumped.
  for (long long k = 1; k <= count; ++k) {
    const double age = std::max(0.0, (run_.rateCredit - static_cast<double>(k)) / rate);
    Emit(age + extraAge, frame);
  }
  run_.rateCredit = std::max(0.0, run_.rateCredit - static_cast<double>(count));
}

void ParticleSystem::FireDueBursts(double extraAge, const EmitterView& frame) {
  for (std::size_t i = 0; i < emission.bursts.size(); ++i) {
    const ParticleBurst& burst = emission.bursts[i];
    if (run_.burstFired[i] || burst.time > run_.cycleTime + kTimeTolerance) continue;
    run_.burstFired[i] = true;
    const double age = std::max(0.0, run_.cycleTime - burst.time) + extraAge;
    for (int n = 0; n < burst.count; ++n) Emit(age, frame);
  }
}

void ParticleSystem::Emit(double age, const EmitterView& frame) {
  if (static_cast<int>(run_.particles.size()) >= maxParticles) return;
  Random& random = GetWorld().GetRandom();
  EmissionShape::Sample start;
  if (frame.moving) {
    start = shape.Draw(random);
  } else {
    shape.Skip(random);
  }
  Particle particle;
  particle.startLifetime = std::max(0.0f, startLifetime.Draw(random));
  particle.remainingLifetime = particle.startLifetime;
  const float speed = startSpeed.Draw(random);
  particle.startSize = std::max(0.0f, startSize.Draw(random));
  particle.startColor = startColor.Draw(random);
  particle.position = start.position;
  particle.velocity = start.direction * speed;
  if (simulationSpace == SimulationSpace::kWorld && frame.moving) {
    particle.position = frame.position + frame.rotation * particle.position;
    particle.velocity = frame.rotation * particle.velocity;
  }
  run_.particles.push_back(particle);
  Integrate(run_.particles.back(), static_cast<float>(age), frame);
}

// Size and colour follow from the age when they are read, so a step that only moves particles
// does not evaluate curves nobody looks at.
void ParticleSystem::Integrate(Particle& particle, float seconds, const EmitterView& frame) {
  if (seconds <= 0.0f) return;
  if (frame.moving) {
    particle.velocity += frame.gravity * seconds;
    const Vec3 move = particle.velocity * seconds;
    if (frame.physics == nullptr || !Sweep(particle, move, frame)) particle.position += move;
  }
  particle.remainingLifetime -= seconds;
}

bool ParticleSystem::Sweep(Particle& particle, const Vec3& move, const EmitterView& frame) {
  const float distance = move.Length();
  if (distance <= 0.0f) return false;
  const bool local = simulationSpace == SimulationSpace::kLocal;
  const Vec3 from = local ? frame.position + frame.rotation * particle.position : particle.position;
  const Vec3 direction = (local ? frame.rotation * move : move) / distance;
  const float radius = 0.5f * SizeOf(particle) * collision.radiusScale;
  RaycastHit hit;
  const bool struck =
      radius > 0.0f
          ? frame.physics->SphereCast(from, radius, direction, hit, distance, collision.layerMask)
          : frame.physics->Raycast(from, direction, hit, distance, collision.layerMask);
  if (!struck || hit.collider == nullptr) return false;

  const Vec3 velocity = local ? frame.rotation * particle.velocity : particle.velocity;
  GameObject& struckObject =
      hit.gameObject != nullptr ? *hit.gameObject : hit.collider->GetGameObject();
  RecordStrike(struckObject, {hit.point, hit.normal, velocity});

  particle.remainingLifetime -= collision.lifetimeLoss * particle.startLifetime;
  // The part of the velocity into the surface comes back out scaled by the bounce; the part along
  // it is kept; then the whole loses the dampened fraction.
  const float into = Vec3::Dot(velocity, hit.normal);
  const Vec3 after = (velocity - hit.normal * ((1.0f + collision.bounce) * into)) *
                     (1.0f - Clamp01(collision.dampen));
  // The particle rests where it touched for the rest of the step, just off the surface: a sweep
  // that starts overlapping a shape would not see it and the particle would tunnel through.
  const Vec3 rest = from + direction * hit.distance + hit.normal * kSurfaceSkin;
  particle.position = local ? frame.rotation.Inverse() * (rest - frame.position) : rest;
  particle.velocity = local ? frame.rotation.Inverse() * after : after;
  return true;
}

}  // namespace eng
