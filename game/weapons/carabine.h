#pragma once

#include "game/weapons/gun_base.h"

namespace gunrush {

// Three straight shots 0.3 s apart, each with its own flash.
class Carabine : public GunBase {
 public:
  using GunBase::GunBase;

  void Shoot() override;
  std::string_view Kind() const override { return "Carabine"; }

 private:
  void CreateBullet(float x, float y, float z) override;

  eng::Sequence Burst();
};

}  // namespace gunrush
