#pragma once

#include "game/weapons/gun_base.h"

namespace gunrush {

// One rocket straight ahead, with a flash.
class RocketGun : public GunBase {
 public:
  using GunBase::GunBase;

  void Shoot() override;
  std::string_view Kind() const override { return "RocketGun"; }

 private:
  void CreateBullet(float x, float y, float z) override;
};

}  // namespace gunrush
