#include "game/combatants/enemy_locator.h"

#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"

namespace gunrush {

void EnemyLocator::OnSensorEnter(eng::Collider& other) {
  // The physics layer also tells a solid collider's object about the sensor it entered; then
  // `other` is somebody else's sensor, which is no fighter entering this one.
  if (other.IsTrigger()) return;
  const eng::GameObject& entered = other.GetGameObject();
  if (!entered.CompareTag(kEnemyTag) && !entered.CompareTag(kPlayerTag)) return;
  EnemyDetection.Raise();
}

}  // namespace gunrush
