#include "game/weapons/carabine.h"

namespace gunrush {

void Carabine::Shoot() { StartBurst(Burst()); }

eng::Sequence Carabine::Burst() {
  const FirePattern pattern = Pattern();
  for (int shot = 0; shot < pattern.shots; ++shot) {
    if (shot > 0) co_await eng::WaitSeconds(pattern.interval);
    CreateBullet(0.0f, 0.0f, 0.0f);
  }
}

void Carabine::CreateBullet(float x, float y, float z) {
  PlayShootFire();
  SpawnBullet(x, y, z);
}

}  // namespace gunrush
