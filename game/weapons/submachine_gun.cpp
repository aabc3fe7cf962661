#include "game/weapons/submachine_gun.h"

namespace gunrush {

void SubmachineGun::Shoot() { StartBurst(SprayBurst()); }

// The spray plays the flash itself, at every third shot.
void SubmachineGun::CreateBullet(float x, float y, float z) { CloneBullet(x, y, z); }

}  // namespace gunrush
