#pragma once

#include "game/weapons/gun_base.h"

namespace gunrush {

// Ten bullets at once: five level with the muzzle fanned over 30 degrees, five tilted 10 degrees
// down fanned over 20, after one flash.
class Shotgun : public GunBase {
 public:
  using GunBase::GunBase;

  void Shoot() override;
  std::string_view Kind() const override { return "Shotgun"; }

 private:
  void CreateBullet(float x, float y, float z) override;
};

}  // namespace gunrush
