#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/color.h"

namespace eng {

// A decoded image that widgets and sprite renderers show: 8-bit RGBA, rows from the top, not
// premultiplied. Sprites are shared read-only through the resource store.
struct Sprite {
  std::string name;
  int width = 0;
  int height = 0;
  // width * height * 4 bytes.
  std::vector<std::uint8_t> pixels;

  // The pixel at column x, row y (0, 0 is the top-left), as 0..1 channels; (x, y) must lie inside.
  Color PixelAt(int x, int y) const;
};

// Decodes PNG bytes into `out` (named `name`); false, with the reason, when they are not a PNG
// image this decoder reads. Any PNG colour type becomes RGBA.
bool DecodePngSprite(std::span<const std::uint8_t> bytes, std::string name, Sprite& out,
                     std::string& error);

// Reads a PNG file into a sprite named after the file's stem; null, with the reason, on failure.
std::shared_ptr<Sprite> LoadPngSprite(const std::filesystem::path& file, std::string& error);

}  // namespace eng
