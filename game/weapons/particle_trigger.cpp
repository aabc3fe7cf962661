/*
 * Turns particle strike reports into flame damage. Each report first updates the stored collision
 * events, then looks for a fighter on the struck object and for the holder above the flame; if
 * either is missing, the events stay updated but nobody is hurt.
 */
#include "game/weapons/particle_trigger.h"

#include "engine/particles/particle_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "game/combatants/i_player.h"

namespace gunrush {

void ParticleTrigger::OnStart() {
  part = GetGameObject().GetComponent<eng::ParticleSystem>();
  collisionEvents.clear();
}

void ParticleTrigger::OnParticleStrike(eng::GameObject& struck) {
  if (part != nullptr) {
    part->GetCollisionEvents(struck, collisionEvents);
  } else {
    // Without a particle system, events from an earlier strike must not pass for this one's.
    collisionEvents.clear();
  }
  IPlayer* burnt = struck.GetComponent<IPlayer>();
  if (burnt == nullptr) return;
  IPlayer* holder = FindHolder();
  if (holder == nullptr) return;
  burnt->GetDamage(kFlameDamage, *holder, struck.GetTransform().Position());
}

IPlayer* ParticleTrigger::FindHolder() const {
  for (const eng::Transform* node = &GetTransform(); node != nullptr; node = node->Parent()) {
    if (IPlayer* fighter = node->Owner().GetComponent<IPlayer>()) return fighter;
  }
  return nullptr;
}

}  // namespace gunrush
