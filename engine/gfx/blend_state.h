#pragma once

#include <GLES3/gl3.h>

namespace eng::gl {

// Alpha blending for everything see-through. Destination alpha accumulates coverage instead of
// being overwritten by the source's, so a browser canvas never turns translucent where glyph
// edges or particles were drawn.
inline void EnableAlphaBlending() {
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace eng::gl
