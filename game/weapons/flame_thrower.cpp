#include "game/weapons/flame_thrower.h"

namespace gunrush {

void FlameThrower::Shoot() { PlayShootFire(); }

void FlameThrower::CreateBullet(float /*x*/, float /*y*/, float /*z*/) { PlayShootFire(); }

}  // namespace gunrush
