#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/gfx/gl_handle.h"

namespace eng::gl {

// kRgba8: colour images. kR8: one coverage channel (the glyph atlas); samplers read it as red.
enum class PixelFormat { kRgba8, kR8 };

// A 2D texture with its size and format, clamped at the edges, without mipmaps.
class Texture2D {
 public:
  Texture2D() = default;

  // A texture of width x height filled from `pixels` (rows from the top, tightly packed). Pixels
  // that are not exactly width * height of the format (none, say) leave it uninitialised.
  // `isSmooth` picks linear filtering over nearest.
  static Texture2D Create(int width, int height, PixelFormat format,
                          std::span<const std::uint8_t> pixels, bool isSmooth = true);

  // Bytes in a tightly packed image of this size and format.
  static std::size_t ByteSize(int width, int height, PixelFormat format);

  // Replaces every pixel; false, changing nothing, unless the span holds exactly the texture's
  // ByteSize.
  bool Upload(std::span<const std::uint8_t> pixels) const;

  int Width() const { return width_; }
  int Height() const { return height_; }
  PixelFormat Format() const { return format_; }
  GLuint Id() const { return texture_.Id(); }
  explicit operator bool() const { return static_cast<bool>(texture_); }

 private:
  TextureObject texture_;
  int width_ = 0;
  int height_ = 0;
  PixelFormat format_ = PixelFormat::kRgba8;
};

}  // namespace eng::gl
