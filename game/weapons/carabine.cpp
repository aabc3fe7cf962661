#include "game/weapons/carabine.h"

namespace gunrush {

void Carabine::Shoot() { StartBurst(Burst()); }

eng::Sequence Carabine::Burst() {
  const FirePattern pattern = Pattern();
  const eng::Ref<eng::Component> owner = OwnerRef();
  for (int shot = 0; shot < pattern.shots; ++shot) {
    if (shot > 0) {
      co_await eng::WaitSeconds(pattern.interval);
      // Hosted on the manager: a fighter removed meanwhile took this gun with it.
      if (owner.Get() == nullptr) co_return;
    }
    CreateBullet(0.0f, 0.0f, 0.0f);
  }
}

void Carabine::CreateBullet(float x, float y, float z) {
  PlayShootFire();
  CloneBullet(x, y, z);
}

}  // namespace gunrush
