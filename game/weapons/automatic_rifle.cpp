#include "game/weapons/automatic_rifle.h"

namespace gunrush {

void AutomaticRifle::Shoot() { StartBurst(SprayBurst()); }

// The spray plays the flash itself, at every third shot.
void AutomaticRifle::CreateBullet(float x, float y, float z) { CloneBullet(x, y, z); }

}  // namespace gunrush
