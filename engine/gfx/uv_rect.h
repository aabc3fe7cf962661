#pragma once

namespace eng::gl {

// The part of a texture a quad shows, in texture coordinates 0..1 with v = 0 at the image's top
// row (the first row uploaded).
struct UvRect {
  float left = 0.0f;
  float top = 0.0f;
  float right = 1.0f;
  float bottom = 1.0f;
};

}  // namespace eng::gl
