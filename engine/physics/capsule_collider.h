#pragma once

#include "engine/physics/collider.h"

namespace eng {

// A capsule around the collider's centre: `height` end to end (caps included) along the local
// axis `direction` (0 = x, 1 = y, 2 = z), `radius` across. The height scales with the object's
// scale along that axis, the radius with the larger of the other two.
class CapsuleCollider : public ComponentOf<CapsuleCollider, Collider> {
 public:
  float Radius() const { return radius_; }
  void SetRadius(float radius);
  float Height() const { return height_; }
  void SetHeight(float height);
  int Direction() const { return direction_; }
  void SetDirection(int axis);

  ShapeType Type() const override { return ShapeType::kCapsule; }
  WorldShape ComputeWorldShape() const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace eng
