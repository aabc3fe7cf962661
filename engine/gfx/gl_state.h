#pragma once

#include <GLES3/gl3.h>

#include <array>
#include <optional>

namespace eng::gl {

// The switches of the pipeline the renderer last set, so each is sent to the driver only when it
// changes: in a browser every GL call crosses into the page's script and costs far more than the
// state it sets. The switches are kept from frame to frame, as every frame ends with the same
// ones set; the program is forgotten at each frame's start (ForgetProgram), since another
// renderer or a test may use its own in between. Whoever changes a switch behind the state's
// back calls Forget.
class GlState {
 public:
  void Forget() { *this = GlState{}; }
  void ForgetProgram() { program_.reset(); }

  void DepthTest(bool on) { Switch(GL_DEPTH_TEST, on, depthTest_); }
  void CullBackFaces(bool on) { Switch(GL_CULL_FACE, on, cull_); }
  void DepthWrite(bool on);
  // Nearer fragments win, and faces wound counter-clockwise are the front ones: a fresh
  // context's rules, sent once in case someone changed them.
  void StandardDepthAndFaces();
  // Alpha blending for everything see-through. Destination alpha accumulates coverage instead of
  // being overwritten by the source's, so a browser canvas never turns translucent where glyph
  // edges or particles were drawn.
  void AlphaBlending(bool on);
  void UseProgram(GLuint program);
  // The drawing area from the corner (0, 0), and the colour a clear fills with (alpha 1). A
  // render target's Bind sets the area too, always to the target's own size.
  void Viewport(GLsizei width, GLsizei height);
  void ClearColor(float red, float green, float blue);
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
  bool depthAndFacesSet_ = false;
  std::optional<GLuint> program_;
  std::optional<std::array<GLsizei, 2>> viewport_;
  std::optional<std::array<float, 3>> clearColor_;
  bool unitChosen_ = false;
};

}  // namespace eng::gl
