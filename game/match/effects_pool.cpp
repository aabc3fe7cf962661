/*
 * Searches the list from the front at each puff and clones only when all instances are busy, so
 * the list grows no longer than the largest number in use at once.
 */
#include "game/match/effects_pool.h"

#include "engine/particles/particle_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace gunrush {

void SmokePuffPool::Puff(eng::World& world, const std::shared_ptr<const eng::GameObject>& smokePuff,
                         const eng::Vec3& position, const eng::Quat& rotation) const {
  for (eng::ParticleSystem* puff : instances_) {
    eng::GameObject& object = puff->GetGameObject();
    if (object.ActiveSelf()) continue;
    // Moved while still inactive, so it is in place once it shows.
    object.GetTransform().SetPosition(position);
    object.SetActive(true);
    puff->Play();
    return;
  }
  if (!smokePuff) return;
  eng::GameObject& clone = world.Clone(*smokePuff, position, rotation);
  if (auto* system = clone.GetComponent<eng::ParticleSystem>()) instances_.push_back(system);
}

}  // namespace gunrush
