/*
 * Stores a box collider's size and builds its world-space box from the object's transform.
 */
#include "engine/physics/box_collider.h"

#include <cmath>

#include "engine/scene/game_object.h"

namespace eng {

void BoxCollider::SetSize(const Vec3& size) {
  // Negative sizes lose their sign.
  size_ = {std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)};
  ShapeChanged();
}

WorldShape BoxCollider::ComputeWorldShape() const {
  const Transform& transform = GetTransform();
  // Size 1 at scale 80 gives a half extent of 40.
  const Vec3 half = Vec3::Scale(transform.LossyScale(), size_) * 0.5f;
  return WorldShape::Box(transform.TransformPoint(Center()), transform.Rotation(), half);
}

}  // namespace eng
