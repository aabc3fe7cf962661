#pragma once

#include "game/weapons/gun_base.h"

namespace gunrush {

// Fires no projectile: the flame's own particles burn whoever they strike, so a shot only plays
// the flame. Its range, speed and damage are carried but unused.
class FlameThrower : public GunBase {
 public:
  using GunBase::GunBase;

  void Shoot() override;
  std::string_view Kind() const override { return "FlameThrower"; }

 private:
  void CreateBullet(float x, float y, float z) override;
};

}  // namespace gunrush
