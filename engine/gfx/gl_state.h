#pragma once

#include <GLES3/gl3.h>

#include <array>
#include <optional>

namespace eng::gl {

// The switches of the pipeline the renderer last set, and the objects it last bound, so each is
// sent to the driver only when it changes: in a browser every GL call crosses into the page's
// script and costs far more than the state it sets. All of it is kept from frame to frame, as
// nothing else draws in the context of a game's renderer; whoever changes any of it behind the
// state's back (another renderer, a test drawing on its own) calls Forget before the state is
// used again.
class GlState {
 public:
  void Forget() { *this = GlState{}; }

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
  // The uniform buffer a uniform block binding holds; it is left bound as the uniform buffer
  // too, for filling. Only the last binding set is remembered: the renderer uses one.
  void BindUniformBlock(GLuint binding, GLuint buffer);

  // Two texture units: images on unit 0 and coverage masks on unit 1, so a draw can show glyphs
  // and one image together. Unit 0 stays the active one, so making or filling a texture binds it
  // there and leaves the mask alone; whoever may have done so since the image was bound calls
  // ForgetImage. Deleting a bound texture empties its unit behind the state's back: the mask
  // must live as long as the state may name it (a renderer's glyph atlas does).
  static constexpr GLuint kImageUnit = 0;
  static constexpr GLuint kMaskUnit = 1;
  void BindImage(GLuint texture);
  void BindMask(GLuint texture);
  void ForgetImage() { image_.reset(); }
  // What the state knows to be bound on each unit; nothing when it does not know.
  std::optional<GLuint> Image() const { return image_; }
  std::optional<GLuint> Mask() const { return mask_; }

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
  std::optional<std::array<GLuint, 2>> uniformBlock_;
  bool unitChosen_ = false;
  std::optional<GLuint> image_;
  std::optional<GLuint> mask_;
};

}  // namespace eng::gl
