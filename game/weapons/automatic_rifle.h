#pragma once

#include "game/weapons/gun_base.h"

namespace gunrush {

// A spray of 10 shots 0.05 s apart, each turned by up to 5 degrees of pitch and of yaw; the flash
// plays at every third shot.
class AutomaticRifle : public GunBase {
 public:
  using GunBase::GunBase;

  void Shoot() override;
  std::string_view Kind() const override { return "AutomaticRifle"; }

 private:
  void CreateBullet(float x, float y, float z) override;
};

}  // namespace gunrush
