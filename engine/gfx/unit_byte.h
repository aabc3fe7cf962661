#pragma once

#include <algorithm>
#include <cstdint>

namespace eng::gl {

// A colour channel in [0, 1] (clamped; NaN gives 0) as the byte a vertex carries: the nearest of
// 0..255, halves away from zero, as std::lround rounds, without its library call (a frame turns
// hundreds of colours into bytes). In double, adding a half to a float of at most 255 is exact,
// so truncating the sum rounds exactly as lround does.
inline std::uint8_t UnitToByte(float channel) {
  const float scaled = std::clamp(channel, 0.0f, 1.0f) * 255.0f;
  if (!(scaled >= 0.0f)) return 0;
  return static_cast<std::uint8_t>(static_cast<int>(static_cast<double>(scaled) + 0.5));
}

}  // namespace eng::gl
