#pragma once

#include <bit>
#include <cstdint>

#include "engine/core/quat.h"
#include "engine/core/vec3.h"

namespace eng {

// Equality bit for bit, for caches that must tell any change: a zero's sign counts, and a NaN
// equals the same NaN.
inline bool SameBits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

inline bool SameBits(const Vec3& a, const Vec3& b) {
  return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

inline bool SameBits(const Quat& a, const Quat& b) {
  return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z) && SameBits(a.w, b.w);
}

}  // namespace eng
