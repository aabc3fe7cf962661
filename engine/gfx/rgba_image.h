#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng::gl {

struct Rgba8 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;

  constexpr bool operator==(const Rgba8&) const = default;
};

// 8-bit RGBA pixels, rows from the top (the order of an image file, not of glReadPixels).
struct RgbaImage {
  int width = 0;
  int height = 0;
  // width * height * 4 bytes.
  std::vector<std::uint8_t> pixels;

  // The pixel at column x, row y, (0, 0) being the top-left; (x, y) must lie inside.
  Rgba8 At(int x, int y) const {
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(x)) *
                           4;
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
  }
};

}  // namespace eng::gl
