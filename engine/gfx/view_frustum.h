#pragma once

#include <array>

#include "engine/core/vec3.h"
#include "engine/gfx/mat4.h"

namespace eng::gl {

// The six planes that bound what a view-projection matrix puts on screen, for skipping objects
// that cannot reach it: GL clips away everything outside any one of them, so leaving such an
// object out changes no pixel, and a software rasterizer is spared its vertices and triangles.
class ViewFrustum {
 public:
  explicit ViewFrustum(const Mat4& viewProjection);

  // False only when the whole sphere lies outside one plane, with room for rounding.
  bool MayShow(const Vec3& centre, float radius) const;

 private:
  struct Plane {
    Vec3 normal;  // unit length, towards the inside
    float offset = 0.0f;
  };
  std::array<Plane, 6> planes_;
};

}  // namespace eng::gl
