#pragma once

#include "engine/physics/collider.h"

namespace eng {

// A sphere around the collider's centre. Its world radius is the radius times the largest of the
// object's world scale components.
class SphereCollider : public ComponentOf<SphereCollider, Collider> {
 public:
  float Radius() const { return radius_; }
  void SetRadius(float radius);

  ShapeType Type() const override { return ShapeType::kSphere; }
  WorldShape ComputeWorldShape() const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace eng
