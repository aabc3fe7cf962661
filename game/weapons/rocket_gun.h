#pragma once

#include "game/weapons/gun_base.h"

namespace gunrush {

// One rocket straight ahead, with a flash.
class RocketGun : public GunBase {
 public:
  using GunBase::GunBase;

  void Shoot() override;

 private:
  void CreateBullet(float x, float y, float z) override;
};

}  // namespace gunrush
