/*
 * Paints a ring and a knob into one texture at construction and, while the joystick is held,
 * queues a quad for each. The shapes live in the alpha channel alone, so size, position and tint
 * are chosen when Add runs.
 */
#include "engine/gfx/joystick_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace eng::gl {
namespace {

// Two cells side by side: the ring on the left, the knob on the right.
constexpr int kCell = 128;

// Coverage of a ring between two radii, with each edge faded over `softness`. For an inner radius
// of 0.82 and a softness of 0.03, coverage is 0 at 0.805, 0.5 at 0.82 and 1 at 0.835. An inner
// radius of -1 gives a filled disc, since no distance comes near it.
float Band(float distance, float inner, float outer, float softness) {
  const float rise = std::clamp((distance - inner) / softness + 0.5f, 0.0f, 1.0f);
  const float fall = std::clamp((outer - distance) / softness + 0.5f, 0.0f, 1.0f);
  return std::min(rise, fall);
}

std::vector<std::uint8_t> MakePixels() {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(2 * kCell * kCell * 4), 255);
  const float half = 0.5f * kCell;
  for (int y = 0; y < kCell; ++y) {
    for (int x = 0; x < 2 * kCell; ++x) {
      // The remainder restarts x in the second cell, and 0.5 moves to the pixel's centre, so the
      // first pixel lies at -63.5. Both shapes fade to nothing before distance 1, so neither
      // reaches the other's cell.
      const float cx = static_cast<float>(x % kCell) + 0.5f - half;
      const float cy = static_cast<float>(y) + 0.5f - half;
      const float distance = std::sqrt(cx * cx + cy * cy) / half;  // 1 at the cell's edge
      float alpha = 0.0f;
      if (x < kCell) {
        // A bright rim with a faint disc inside, so the base reads over any ground.
        alpha = std::max(Band(distance, 0.82f, 0.97f, 0.03f),
                         0.22f * Band(distance, -1.0f, 0.84f, 0.03f));
      } else {
        alpha = Band(distance, -1.0f, 0.96f, 0.04f);
      }
      pixels[(static_cast<std::size_t>(y) * 2 * kCell + static_cast<std::size_t>(x)) * 4 + 3] =
          static_cast<std::uint8_t>(std::lround(alpha * 255.0f));
    }
  }
  return pixels;
}

}  // namespace

JoystickOverlay::JoystickOverlay()
    : texture_(Texture2D::Create(2 * kCell, kCell, PixelFormat::kRgba8, MakePixels())) {}

void JoystickOverlay::Add(const TouchJoystick& joystick, float screenHeight,
                          QuadBatch& batch) const {
  if (!joystick.IsHeld()) return;
  // Flips y to point up: 100 in a window 800 high becomes 700.
  const auto toSurface = [screenHeight](Vec2 window) {
    return Vec2{window.x, screenHeight - window.y};
  };
  const auto square = [](Vec2 centre, float radius) {
    return QuadBatch::Corners{Vec3{centre.x - radius, centre.y - radius, 0.0f},
                              Vec3{centre.x + radius, centre.y - radius, 0.0f},
                              Vec3{centre.x + radius, centre.y + radius, 0.0f},
                              Vec3{centre.x - radius, centre.y + radius, 0.0f}};
  };
  const float radius = joystick.Settings().radiusPixels;
  batch.Add(texture_, square(toSurface(joystick.Centre()), radius), {0.0f, 0.0f, 0.5f, 1.0f},
            kRingColor);
  batch.Add(texture_, square(toSurface(joystick.Knob()), radius * kKnobShare),
            {0.5f, 0.0f, 1.0f, 1.0f}, kKnobColor);
}

}  // namespace eng::gl
