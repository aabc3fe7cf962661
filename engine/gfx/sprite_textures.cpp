/*
 * Keeps a GPU texture for each sprite address and rebuilds it when the sprite found there no
 * longer matches what was uploaded. Get stamps an entry with the current frame, and EndFrame drops
 * those left unstamped too long and then advances the frame.
 */
#include "engine/gfx/sprite_textures.h"

#include <vector>

#include "engine/render/sprite.h"

namespace eng::gl {
namespace {

// Filtering blends a transparent pixel's colour into its opaque neighbours. Transparent pixels of
// an image are often black, which would draw a dark fringe around every icon; giving each one the
// colour of an opaque neighbour keeps the edges clean.
std::vector<std::uint8_t> BleedEdges(const Sprite& sprite) {
  // Colours are read from the sprite and written to the copy, so they spread one pixel only and
  // the result does not depend on scan order. Alpha is left at 0.
  std::vector<std::uint8_t> out = sprite.pixels;
  const int width = sprite.width;
  const int height = sprite.height;
  const auto at = [width](int x, int y) {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
            static_cast<std::size_t>(x)) *
           4;
  };
  constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t here = at(x, y);
      if (sprite.pixels[here + 3] != 0) continue;
      for (const auto& step : kSteps) {
        const int nx = x + step[0];
        const int ny = y + step[1];
        if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
        const std::size_t there = at(nx, ny);
        // Any alpha above 0 counts as a source of colour, and the first such neighbour in kSteps
        // order wins.
        if (sprite.pixels[there + 3] == 0) continue;
        for (int c = 0; c < 3; ++c) out[here + c] = sprite.pixels[there + c];
        break;
      }
    }
  }
  return out;
}

}  // namespace

const Texture2D& SpriteTextures::Get(const Sprite& sprite) {
  // A first request creates an empty entry, whose missing texture makes isSame false.
  Entry& entry = entries_[&sprite];
  const bool isSame = entry.texture && entry.name == sprite.name && entry.width == sprite.width &&
                      entry.height == sprite.height && entry.pixels == sprite.pixels.data();
  if (!isSame) {
    // BleedEdges indexes by width and height, so a pixel array of any other size must not reach
    // it; such a sprite gets a 1 x 1 texture.
    const bool isWhole = sprite.pixels.size() ==
                         Texture2D::ByteSize(sprite.width, sprite.height, PixelFormat::kRgba8);
    entry.texture = isWhole ? Texture2D::Create(sprite.width, sprite.height, PixelFormat::kRgba8,
                                                BleedEdges(sprite))
                            : Texture2D::Create(1, 1, PixelFormat::kRgba8, {});
    entry.name = sprite.name;
    entry.width = sprite.width;
    entry.height = sprite.height;
    entry.pixels = sprite.pixels.data();
  }
  entry.lastUsed = frame_;
  return entry.texture;
}

void SpriteTextures::EndFrame() {
  // An entry last used in frame 100 survives the EndFrame of frame 700 and goes in that of frame
  // 701. lastUsed is never ahead of frame_, so the unsigned difference cannot wrap.
  std::erase_if(entries_,
                [this](const auto& item) { return frame_ - item.second.lastUsed > kIdleFrames; });
  ++frame_;
}

}  // namespace eng::gl
