#include "game/weapons/shotgun.h"

namespace gunrush {
void Shotgun::Shoot() {
  PlayShootFire();
  for (const FirePattern::Offset& offset : Pattern().offsets) {
    CreateBullet(offset.pitch, offset.yaw, 0.0f);
  }
}

// The volley's single flash has already played in Shoot.
void Shotgun::CreateBullet(float x, float y, float z) { CloneBullet(x, y, z); }

}  // namespace gunrush
