#pragma once

#include <algorithm>
#include <cstdint>

namespace eng::gl {

// A colour channel in [0, 1] (clamped; NaN gives 0) as the byte a vertex carries: the nearest of
// 0..255, halves away from zero, as std::lround rounds, without its library call (a frame turns
// hundreds of colours into bytes). The fraction left after the whole part of a float below 256 is
// exact, so comparing it with a half rounds exactly as lround does.
inline std::uint8_t UnitToByte(float channel) {
  const float scaled = std::clamp(channel, 0.0f, 1.0f) * 255.0f;
  if (!(scaled >= 0.0f)) return 0;
  const int whole = static_cast<int>(scaled);
  const bool isUp = scaled - static_cast<float>(whole) >= 0.5f;
  return static_cast<std::uint8_t>(whole + (isUp ? 1 : 0));
}

}  // namespace eng::gl
