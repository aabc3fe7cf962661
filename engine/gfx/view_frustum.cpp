#include "engine/gfx/view_frustum.h"

namespace eng::gl {
namespace {

// Clip space's own rounding and ours are far below a millimetre at arena distances.
constexpr float kMargin = 0.01f;

}  // namespace

ViewFrustum::ViewFrustum(const Mat4& viewProjection) {
  // A point p is on screen when -w <= x, y, z <= w in clip space, each side a plane
  // (row 3 +- row i) . (p, 1) >= 0.
  const auto row = [&](int i, float sign) {
    return std::array<float, 4>{viewProjection.At(3, 0) + sign * viewProjection.At(i, 0),
                                viewProjection.At(3, 1) + sign * viewProjection.At(i, 1),
                                viewProjection.At(3, 2) + sign * viewProjection.At(i, 2),
                                viewProjection.At(3, 3) + sign * viewProjection.At(i, 3)};
  };
  std::size_t next = 0;
  for (int axis = 0; axis < 3; ++axis) {
    for (const float sign : {1.0f, -1.0f}) {
      const std::array<float, 4> p = row(axis, sign);
      const Vec3 normal{p[0], p[1], p[2]};
      const float length = normal.Length();
      planes_[next++] = length > 0.0f ? Plane{normal / length, p[3] / length}
                                      : Plane{Vec3::Zero(), 1.0f};  // bounds nothing
    }
  }
}

bool ViewFrustum::MayShow(const Vec3& centre, float radius) const {
  for (const Plane& plane : planes_) {
    if (Vec3::Dot(plane.normal, centre) + plane.offset < -(radius + kMargin)) return false;
  }
  return true;
}

}  // namespace eng::gl
