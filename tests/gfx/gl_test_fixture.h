#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/gfx/mat4.h"
#include "engine/gfx/offscreen_context.h"
#include "engine/gfx/rgba_image.h"

namespace eng::gl {

// A test with an offscreen GL context of kWidth x kHeight pixels, skipped with the reason on a
// machine that has no EGL driver. GL objects a test makes die before the context does.
class GlTest : public testing::Test {
 protected:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;

  // Maps screen pixels, y up, to clip space, as screen canvases are drawn.
  static Mat4 ScreenPixels() {
    return Mat4::Orthographic(0.0f, static_cast<float>(kWidth), 0.0f, static_cast<float>(kHeight),
                              -1.0f, 1.0f);
  }

  void SetUp() override {
    std::string error;
    context_ = OffscreenContext::Create(kWidth, kHeight, error);
    if (context_ == nullptr) GTEST_SKIP() << "no offscreen GL here: " << error;
  }

  OffscreenContext& Context() { return *context_; }

  static void Clear(float r, float g, float b) {
    glClearColor(r, g, b, 1.0f);
    // Batches leave depth writes off; a clear writes depth only with them on.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  // The column and row (from the top) where a world point lands on the screen.
  struct Pixel {
    int x;
    int y;
  };
  static Pixel PixelOf(const Mat4& viewProjection, const Vec3& world) {
    const Vec3 ndc = viewProjection.TransformPoint(world);
    const int column = static_cast<int>((ndc.x * 0.5f + 0.5f) * kWidth);
    const int rowFromBottom = static_cast<int>((ndc.y * 0.5f + 0.5f) * kHeight);
    return {column, kHeight - 1 - rowFromBottom};
  }

  static int Brightness(const Rgba8& pixel) { return pixel.r + pixel.g + pixel.b; }

 private:
  std::unique_ptr<OffscreenContext> context_;
};

}  // namespace eng::gl
