/*
 * Builds an offscreen framebuffer from colour and depth renderbuffers, and copies framebuffer
 * pixels into top-down images. Create returns a target, already bound, only once the driver
 * reports it complete. ReadPixels binds its target first, because ReadFramebufferPixels reads
 * whichever framebuffer is bound.
 */
#include "engine/gfx/render_target.h"

#include <algorithm>
#include <cstdio>

namespace eng::gl {
namespace {

// Pads to at least four uppercase digits: 36054 gives "0x8CD6".
std::string HexCode(GLenum code) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%04X", code);
  return hex;
}

}  // namespace

std::optional<RenderTarget> RenderTarget::Create(int width, int height, std::string& error) {
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  // Checked before anything is created, so a refused size leaves the framebuffer binding
  // untouched.
  if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) {
    error = "render target of " + std::to_string(width) + " x " + std::to_string(height) +
            " pixels: each side must be between 1 and " + std::to_string(maxSize);
    return std::nullopt;
  }
  RenderTarget target;
  target.width_ = width;
  target.height_ = height;
  target.color_ = RenderbufferObject::Create();
  glBindRenderbuffer(GL_RENDERBUFFER, target.color_.Id());
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  target.depth_ = RenderbufferObject::Create();
  glBindRenderbuffer(GL_RENDERBUFFER, target.depth_.Id());
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  target.framebuffer_ = FramebufferObject::Create();
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer_.Id());
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                            target.color_.Id());
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                            target.depth_.Id());
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    error = "render target of " + std::to_string(width) + " x " + std::to_string(height) +
            " pixels is incomplete (framebuffer status " + HexCode(status) + ")";
    // This failure leaves the default framebuffer bound, not the one bound before the call.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return std::nullopt;
  }
  target.Bind();
  return target;
}

void RenderTarget::Bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.Id());
  // The viewport belongs to the context, not the framebuffer, so it has to be set with every bind.
  glViewport(0, 0, width_, height_);
}

RgbaImage RenderTarget::ReadPixels() const {
  Bind();
  return ReadFramebufferPixels(width_, height_);
}

RgbaImage ReadFramebufferPixels(int width, int height) {
  RgbaImage image;
  // A size without pixels gives an empty 0 x 0 image and makes no GL call.
  if (width <= 0 || height <= 0) return image;
  image.width = width;
  image.height = height;
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> bottomUp(stride * static_cast<std::size_t>(height));
  // Rows must be packed tightly to match stride: at an alignment of 8, a 3-pixel row of 12 bytes
  // would take 16. The setting stays at 1 afterwards.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  image.pixels.resize(bottomUp.size());
  // GL returns the bottom row first, so rows are copied in reverse: with a height of 3, row 0
  // comes from source row 2.
  for (int row = 0; row < height; ++row) {
    std::copy_n(bottomUp.data() + static_cast<std::size_t>(height - 1 - row) * stride, stride,
                image.pixels.data() + static_cast<std::size_t>(row) * stride);
  }
  return image;
}

}  // namespace eng::gl
