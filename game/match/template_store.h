#pragma once

#include <memory>

#include "game/combatants/bot_tuning.h"
#include "game/weapons/gun_table.h"

namespace eng {
class GameObject;
class World;
}  // namespace eng

namespace gunrush {

// The shared, read-only content a match reads: ten templates, the gun table and the bots'
// numbers, loaded from the content store by resource path. Each missing piece is named in one
// error line and stays null. A world with ContentTuning changes gets both tables with the changes
// made (a missing table then starts from the compiled-in one).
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
  std::shared_ptr<const BotTuning> botTuning;

  // Loads every piece, in a fixed order.
  static TemplateStore Load(eng::World& world);
};

}  // namespace gunrush
