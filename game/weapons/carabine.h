#pragma once

#include "game/weapons/gun_base.h"

namespace gunrush {

// Three straight shots 0.3 s apart, each with its own flash.
class Carabine : public GunBase {
 public:
  using GunBase::GunBase;

  void Shoot() override;

 private:
  void CreateBullet(float x, float y, float z) override;

  eng::Sequence Burst();

  static constexpr int kShotCount = 3;
  static constexpr float kInterval = 0.3f;
};

}  // namespace gunrush
