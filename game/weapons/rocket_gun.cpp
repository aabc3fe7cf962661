/*
 * Each shot plays the muzzle flash, then clones one rocket with no turn.
 */
#include "game/weapons/rocket_gun.h"

namespace gunrush {

void RocketGun::Shoot() { CreateBullet(0.0f, 0.0f, 0.0f); }

void RocketGun::CreateBullet(float x, float y, float z) {
  PlayShootFire();
  CloneRocket(x, y, z);
}

}  // namespace gunrush
