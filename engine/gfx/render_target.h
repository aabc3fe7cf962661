#pragma once

#include <optional>
#include <string>

#include "engine/gfx/gl_handle.h"
#include "engine/gfx/rgba_image.h"

namespace eng::gl {

// A framebuffer object to draw into instead of a window: RGBA8 colour and 24-bit depth.
class RenderTarget {
 public:
  // Needs a current context. Nullopt, with the reason, for a size the driver refuses or a
  // framebuffer it cannot complete.
  static std::optional<RenderTarget> Create(int width, int height, std::string& error);

  // Draws go here from now on; the viewport covers the whole target.
  void Bind() const;
  // Waits for drawing to finish and copies the colour buffer (the target is bound for it).
  RgbaImage ReadPixels() const;

  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  RenderTarget() = default;

  FramebufferObject framebuffer_;
  RenderbufferObject color_;
  RenderbufferObject depth_;
  int width_ = 0;
  int height_ = 0;
};

// Copies width x height pixels from the lower-left corner of the bound framebuffer (a window's
// too), turned upright: rows from the top.
RgbaImage ReadFramebufferPixels(int width, int height);

}  // namespace eng::gl
