#include "engine/physics/capsule_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/game_object.h"

namespace eng {

void CapsuleCollider::SetRadius(float radius) {
  radius_ = std::max(radius, 0.0f);
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  height_ = std::max(height, 0.0f);
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
  direction_ = std::clamp(axis, 0, 2);
  ShapeChanged();
}

WorldShape CapsuleCollider::ComputeWorldShape() const {
  const Transform& transform = GetTransform();
  const Vec3 scale = transform.LossyScale();
  const Quat rotation = transform.Rotation();
  const int along = direction_;
  // Not (along + 1) % 3 and (along + 2) % 3: two divisions, on a path every moving capsule
  // takes at every step.
  const int across1 = along == 2 ? 0 : along + 1;
  const int across2 = along == 0 ? 2 : along - 1;
  const float radius = radius_ * std::max(std::fabs(scale[across1]), std::fabs(scale[across2]));
  const float halfHeight = std::max(0.5f * height_ * std::fabs(scale[along]), radius);
  Vec3 localAxis;
  localAxis[along] = 1.0f;
  // TransformPoint's own sum, from the rotation and scale read above rather than read again.
  const Vec3 center = transform.Position() + rotation * Vec3::Scale(scale, Center());
  return WorldShape::Capsule(center, rotation * localAxis, halfHeight - radius, radius, rotation);
}

}  // namespace eng
