/*
 * Keeps a sphere's local radius and builds its world shape from the object's transform.
 */
#include "engine/physics/sphere_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/game_object.h"

namespace eng {

void SphereCollider::SetRadius(float radius) {
  radius_ = std::max(radius, 0.0f);
  ShapeChanged();
}

WorldShape SphereCollider::ComputeWorldShape() const {
  const Transform& transform = GetTransform();
  const Vec3 scale = transform.LossyScale();
  // Scale (1, -3, 2) turns radius 0.5 into 1.5; fabs lets mirrored axes count by size.
  const float largest = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
  return WorldShape::Sphere(transform.TransformPoint(Center()), radius_ * largest);
}

}  // namespace eng
