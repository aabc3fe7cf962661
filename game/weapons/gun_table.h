#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/vec3.h"

namespace eng {
class ResourceStore;
}

namespace gunrush {

// Which of the match manager's templates a gun's shots clone.
enum class ProjectileTemplate { kBullet, kRocket, kUnused };

// How one pull of the trigger fires, read by the gun's class: a volley fires every offset at
// once; a burst fires `shots` shots `interval` seconds apart, each turned by up to `spread`
// degrees of pitch and of yaw, with the flash at every `flashEvery`-th shot.
struct FirePattern {
  struct Offset {
    float pitch;
    float yaw;
  };
  std::vector<Offset> offsets;
  int shots = 1;
  float spread = 0.0f;
  float interval = 0.0f;
  int flashEvery = 1;
};

// One row of the arsenal: everything a fighter builds one gun from. Both kinds of fighter build
// the same guns in the same order; only the damage differs between them. The row's place is the
// gun's level: the weapon holder's child of that index is its model (named `model`) and the gun
// icons' entry of that index its icon (named `icon`).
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
  std::string model;
  std::string icon;
  FirePattern pattern;
};

// The arsenal in level order: row i is the gun of level i.
using GunTable = std::vector<GunRow>;

// The resource path of the shipped table: content/resources/Guns.json.
inline constexpr std::string_view kGunTablePath = "Guns";

// The six guns every fighter carries, shotgun first, rocket gun last: the table a world without
// content (a test, a tool) arms its fighters with. The shipped Guns.json holds the same rows; a
// test keeps the two equal.
const GunTable& StandardGunTable();

// Reads a table: {"guns": [ROW, ...]}. On a fault, nothing, with one line in `error` naming
// `file` (when not empty), the row and the field.
std::optional<GunTable> ParseGunTable(const nlohmann::json& document, const std::string& file,
                                      std::string& error);
// Makes Resources().Load<GunTable>("Guns") read content/resources/Guns.json.
void RegisterGunTableResource(eng::ResourceStore& resources);

}  // namespace gunrush
