/*
 * Creates GL textures and replaces their pixels, with one format table behind both so that a store
 * and its later updates agree. The byte count of the tightly packed image decides whether a span
 * is used at all. Both paths, once they reach GL, leave the texture bound to GL_TEXTURE_2D on the
 * active unit and the unpack alignment at 1.
 */
#include "engine/gfx/texture_2d.h"

namespace eng::gl {
namespace {

struct FormatInfo {
  GLint internalFormat;
  GLenum format;
};

FormatInfo InfoOf(PixelFormat format) {
  return format == PixelFormat::kR8 ? FormatInfo{GL_R8, GL_RED} : FormatInfo{GL_RGBA8, GL_RGBA};
}

}  // namespace

Texture2D Texture2D::Create(int width, int height, PixelFormat format,
                            std::span<const std::uint8_t> pixels, bool isSmooth) {
  Texture2D texture;
  texture.texture_ = TextureObject::Create();
  texture.width_ = width;
  texture.height_ = height;
  texture.format_ = format;
  const FormatInfo info = InfoOf(format);
  const GLint filter = isSmooth ? GL_LINEAR : GL_NEAREST;
  glBindTexture(GL_TEXTURE_2D, texture.Id());
  // GL's default minifying filter reads mipmaps, and without them the texture would be incomplete
  // and sample as black.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // One-channel rows are not 4-byte multiples in general.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const bool isFilled = pixels.size() == ByteSize(width, height, format);
  glTexImage2D(GL_TEXTURE_2D, 0, info.internalFormat, width, height, 0, info.format,
               GL_UNSIGNED_BYTE, isFilled ? pixels.data() : nullptr);
  return texture;
}

std::size_t Texture2D::ByteSize(int width, int height, PixelFormat format) {
  // Sizes below one are turned away before the casts, which would make a negative huge; 3 x 2
  // pixels take 6 bytes as kR8 and 24 as kRgba8.
  if (width <= 0 || height <= 0) return 0;
  const std::size_t channels = format == PixelFormat::kR8 ? 1 : 4;
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * channels;
}

bool Texture2D::Upload(std::span<const std::uint8_t> pixels) const {
  if (pixels.size() != ByteSize(width_, height_, format_)) return false;
  const FormatInfo info = InfoOf(format_);
  glBindTexture(GL_TEXTURE_2D, Id());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, info.format, GL_UNSIGNED_BYTE,
                  pixels.data());
  return true;
}

}  // namespace eng::gl
