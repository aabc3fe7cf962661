#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "engine/gfx/rgba_image.h"

namespace eng::gl {

// Where the first row of a pixel buffer sits. glReadPixels gives the bottom row first.
enum class RowOrder { kTopFirst, kBottomFirst };

// Writes width x height RGBA8 pixels (rows in `order`; they are flipped as needed so the file
// shows the image upright) to a PNG file. False, with the reason, when the size does not match
// the buffer or the file cannot be written.
bool WritePng(const std::filesystem::path& path, int width, int height,
              std::span<const std::uint8_t> rgba, RowOrder order, std::string& error);
bool WritePng(const std::filesystem::path& path, const RgbaImage& image, std::string& error);

}  // namespace eng::gl
