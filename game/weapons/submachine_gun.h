#pragma once

#include "game/weapons/gun_base.h"

namespace gunrush {

// A spray of 15 shots 0.05 s apart, each turned by up to 10 degrees of pitch and of yaw; the flash
// plays at every third shot.
class SubmachineGun : public GunBase {
 public:
  using GunBase::GunBase;

  void Shoot() override;

 private:
  void CreateBullet(float x, float y, float z) override;

  static constexpr int kShotCount = 15;
  static constexpr float kSpread = 10.0f;
};

}  // namespace gunrush
