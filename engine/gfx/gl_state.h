#pragma once

#include <GLES3/gl3.h>

#include <optional>

namespace eng::gl {

// The switches of the pipeline the renderer last set during a frame, so each is sent to the
// driver only when it changes: in a browser every GL call crosses into the page's script and
// costs far more than the state it sets. Forget at the start of each frame, so whatever else
// touched the context in between (a test, a lost and restored context) is set again.
class GlState {
 public:
  void Forget() { *this = GlState{}; }

  void DepthTest(bool on) { Switch(GL_DEPTH_TEST, on, depthTest_); }
  void CullBackFaces(bool on) { Switch(GL_CULL_FACE, on, cull_); }
  void DepthWrite(bool on);
  // Alpha blending for everything see-through. Destination alpha accumulates coverage instead of
  // being overwritten by the source's, so a browser canvas never turns translucent where glyph
  // edges or particles were drawn.
  void AlphaBlending(bool on);
  void UseProgram(GLuint program);
  // Textures are read from unit 0 only. The binding itself is always sent: making or filling a
  // texture between draws (a sprite seen for the first time, new glyphs) binds one as well.
  void BindTexture(GLuint texture);

 private:
  static void Switch(GLenum capability, bool on, std::optional<bool>& known);

  std::optional<bool> depthTest_;
  std::optional<bool> cull_;
  std::optional<bool> depthWrite_;
  std::optional<bool> blend_;
  bool blendFunctionSet_ = false;
  std::optional<GLuint> program_;
  bool unitChosen_ = false;
};

}  // namespace eng::gl
