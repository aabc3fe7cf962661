#pragma once

#include <memory>

#include "game/weapons/gun_table.h"

namespace eng {
class GameObject;
class World;
}  // namespace eng

namespace gunrush {

// The shared, read-only content a match reads: ten templates and the gun table, loaded from the
// content store by resource path. Each missing piece is named in one error line and stays null.
struct TemplateStore {
  std::shared_ptr<const eng::GameObject> rocketExplosion;
  std::shared_ptr<const eng::GameObject> bullet;
  std::shared_ptr<const eng::GameObject> rocket;
  // Handed to the guns that clone nothing (the flame thrower).
  std::shared_ptr<const eng::GameObject> unusedProjectile;
  std::shared_ptr<const eng::GameObject> boomParticle;
  std::shared_ptr<const eng::GameObject> hitParticle;
  std::shared_ptr<const eng::GameObject> deathParticle;
  std::shared_ptr<const eng::GameObject> smokePuffParticle;
  std::shared_ptr<const eng::GameObject> confettiParticle;
  std::shared_ptr<const eng::GameObject> resurrectionParticle;
  std::shared_ptr<const GunTable> gunTable;

  // Loads every piece, in a fixed order.
  static TemplateStore Load(eng::World& world);
};

}  // namespace gunrush
