/*
 * Setters compare the request with what was remembered from the last call and return without
 * touching GL when it matches; otherwise they send the change and remember it. An unset optional
 * equals no value, so the first request after construction or Forget is sent, even one that turns
 * a switch off.
 */
#include "engine/gfx/gl_state.h"

namespace eng::gl {

void GlState::Switch(GLenum capability, bool on, std::optional<bool>& known) {
  if (known == on) return;
  if (on) {
    glEnable(capability);
  } else {
    glDisable(capability);
  }
  known = on;
}

void GlState::DepthWrite(bool on) {
  if (depthWrite_ == on) return;
  glDepthMask(on ? GL_TRUE : GL_FALSE);
  depthWrite_ = on;
}

void GlState::AlphaBlending(bool on) {
  Switch(GL_BLEND, on, blend_);
  // The blend function survives switching blending off, so it is sent only with the first switch
  // on.
  if (!on || blendFunctionSet_) return;
  // With source alpha 0.5 over an opaque target, alpha becomes 0.5 * 1 + 1 * 0.5 = 1; a
  // GL_SRC_ALPHA factor there would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  blendFunctionSet_ = true;
}

void GlState::StandardDepthAndFaces() {
  if (depthAndFacesSet_) return;
  glDepthFunc(GL_LESS);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  depthAndFacesSet_ = true;
}

void GlState::UseProgram(GLuint program) {
  if (program_ == program) return;
  glUseProgram(program);
  program_ = program;
}

void GlState::Viewport(GLsizei width, GLsizei height) {
  const std::array<GLsizei, 2> size{width, height};
  if (viewport_ == size) return;
  glViewport(0, 0, width, height);
  viewport_ = size;
}

void GlState::ClearColor(float red, float green, float blue) {
  const std::array<float, 3> color{red, green, blue};
  if (clearColor_ == color) return;
  glClearColor(red, green, blue, 1.0f);
  clearColor_ = color;
}

void GlState::BindUniformBlock(GLuint binding, GLuint buffer) {
  const std::array<GLuint, 2> block{binding, buffer};
  if (uniformBlock_ == block) return;
  glBindBufferBase(GL_UNIFORM_BUFFER, binding, buffer);
  uniformBlock_ = block;
}

void GlState::BindImage(GLuint texture) {
  if (!unitChosen_) glActiveTexture(GL_TEXTURE0 + kImageUnit);
  unitChosen_ = true;
  if (image_ == texture) return;
  glBindTexture(GL_TEXTURE_2D, texture);
  image_ = texture;
}

void GlState::BindMask(GLuint texture) {
  if (mask_ == texture) return;
  // Binding acts on the active unit, so the mask unit is chosen just for this call and the image
  // unit restored; BindImage relies on that once unitChosen_ is set.
  glActiveTexture(GL_TEXTURE0 + kMaskUnit);
  glBindTexture(GL_TEXTURE_2D, texture);
  glActiveTexture(GL_TEXTURE0 + kImageUnit);
  unitChosen_ = true;
  mask_ = texture;
}

}  // namespace eng::gl
