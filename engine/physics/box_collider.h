#pragma once

#include "engine/physics/collider.h"

namespace eng {

// A box of `size` around the collider's centre, turned and scaled with its object: a box of size
// (1, 1, 1) on an object scaled (80, 50, 85) is 80 by 50 by 85 units.
class BoxCollider : public ComponentOf<BoxCollider, Collider> {
 public:
  Vec3 Size() const { return size_; }
  void SetSize(const Vec3& size);

  ShapeType Type() const override { return ShapeType::kBox; }
  WorldShape ComputeWorldShape() const override;

 private:
  Vec3 size_ = Vec3::One();
};

}  // namespace eng
