#pragma once

#include <string_view>

#include "engine/core/event.h"
#include "engine/scene/component.h"

namespace gunrush {

// A fighter's detection sensor: sits on a scene object with a sensor volume and tells its
// subscribers (the fighter's firing) each time another living fighter enters it. It does not say
// which one.
//
// Living fighters are told apart by the tag of their body collider ("Enemy" or "Player"); a dead
// fighter's body bears "Untagged" and goes unseen. The fighter's own colliders belong to its own
// rigid body and never enter its sensor. An entry is reported once; a collider that stays inside
// is reported again only after the sensor's object has been switched off and on.
class EnemyLocator : public eng::ComponentOf<EnemyLocator> {
 public:
  static constexpr std::string_view kEnemyTag = "Enemy";
  static constexpr std::string_view kPlayerTag = "Player";

  EnemyLocator() = default;
  // A copy starts without subscribers: its fighter subscribes at its own start step.
  EnemyLocator(const EnemyLocator& other) : ComponentOf(other) {}

  // Raised once for every fighter that enters the sensor volume.
  eng::Event<> EnemyDetection;

  // Called by the physics step when a collider and a sensor volume of this object (or of the body
  // it belongs to) start to overlap.
  void OnSensorEnter(eng::Collider& other) override;
};

}  // namespace gunrush
