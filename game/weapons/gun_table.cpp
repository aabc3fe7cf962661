#include "game/weapons/gun_table.h"

namespace gunrush {

const GunTable& StandardGunTable() {
  static const GunTable table = {
      {"Shotgun", ProjectileTemplate::kBullet, 7, 40, 10, 4, {80, 50, 85}, "Long_Shot"},
      {"SubmachineGun", ProjectileTemplate::kBullet, 8, 80, 13, 6, {40, 50, 90}, "Short_Shot"},
      {"Carabine", ProjectileTemplate::kBullet, 8, 50, 38, 15, {20, 50, 85}, "Auto_Shot"},
      {"AutomaticRifle", ProjectileTemplate::kBullet, 15, 50, 15, 6, {42.5f, 50, 170}, "Auto_Shot"},
      {"FlameThrower", ProjectileTemplate::kUnused, 0, 0, 0, 0, {115, 50, 100}, "Fire_Shot"},
      {"RocketGun", ProjectileTemplate::kRocket, 20, 20, 100, 100, {50, 50, 245}, "Rocket_Shot"},
  };
  return table;
}

}  // namespace gunrush
