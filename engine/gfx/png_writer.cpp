/*
 * Turns RGBA8 pixels into a PNG file in four steps: check the sizes, put the rows top first,
 * encode into memory, write the bytes out. The image overload forwards to the general one with
 * top-first rows. Encoding before the file is opened means a failed encode leaves an existing file
 * untouched.
 */
#include "engine/gfx/png_writer.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <fstream>
#include <vector>

namespace eng::gl {
namespace {

// The encoder's output callback: `context` is the byte vector handed to stbi_write_png_to_func,
// and appending allows for output in several pieces.
void AppendBytes(void* context, void* data, int size) {
  auto& out = *static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out.insert(out.end(), bytes, bytes + size);
}

}  // namespace

bool WritePng(const std::filesystem::path& path, int width, int height,
              std::span<const std::uint8_t> rgba, RowOrder order, std::string& error) {
  // Checked before the casts below, where a negative size would wrap to a huge one.
  if (width <= 0 || height <= 0) {
    error = "cannot write a " + std::to_string(width) + " x " + std::to_string(height) +
            " image to " + path.string();
    return false;
  }
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  if (rgba.size() != stride * static_cast<std::size_t>(height)) {
    error = "pixel buffer of " + std::to_string(rgba.size()) + " bytes does not hold a " +
            std::to_string(width) + " x " + std::to_string(height) + " RGBA image (" +
            path.string() + ")";
    return false;
  }
  // A negative stride would flip for free, but the encoder's pointer arithmetic is not written
  // for it; a copy of the rows is cheap next to the compression.
  std::vector<std::uint8_t> upright;
  const std::uint8_t* rows = rgba.data();
  if (order == RowOrder::kBottomFirst) {
    upright.resize(rgba.size());
    for (int row = 0; row < height; ++row) {
      // With height 3, output row 0 comes from input row 2.
      const std::size_t from = static_cast<std::size_t>(height - 1 - row) * stride;
      std::copy_n(rgba.data() + from, stride,
                  upright.data() + static_cast<std::size_t>(row) * stride);
    }
    rows = upright.data();
  }
  std::vector<std::uint8_t> encoded;
  if (stbi_write_png_to_func(AppendBytes, &encoded, width, height, 4, rows,
                             static_cast<int>(stride)) == 0) {
    error = "PNG encoding failed for " + path.string();
    return false;
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(encoded.data()),
             static_cast<std::streamsize>(encoded.size()));
  file.close();
  // Tested after close, so a failed open, write or final flush is caught here.
  if (!file) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

bool WritePng(const std::filesystem::path& path, const RgbaImage& image, std::string& error) {
  return WritePng(path, image.width, image.height, image.pixels, RowOrder::kTopFirst, error);
}

}  // namespace eng::gl
