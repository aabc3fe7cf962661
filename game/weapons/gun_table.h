#pragma once

#include <string>
#include <vector>

#include "engine/core/vec3.h"

namespace gunrush {

// Which of the match manager's templates a gun's shots clone.
enum class ProjectileTemplate { kBullet, kRocket, kUnused };

// One row of the arsenal: everything a fighter builds one gun from. Both kinds of fighter build
// the same guns in the same order; only the damage differs between them.
struct GunRow {
  // The class that fires it, by its registered name ("Shotgun", "Carabine", ...).
  std::string kind;
  ProjectileTemplate projectile = ProjectileTemplate::kBullet;
  float range = 0.0f;
  float speed = 0.0f;
  int playerDamage = 0;
  int botDamage = 0;
  eng::Vec3 rangeIndicatorScale;
  std::string animationName;
};

// The arsenal in level order: row i is the gun of level i.
using GunTable = std::vector<GunRow>;

// The six guns every fighter carries, shotgun first, rocket gun last. The flame thrower's range,
// speed and damage are carried but unused: its particles deal its damage.
const GunTable& StandardGunTable();

}  // namespace gunrush
