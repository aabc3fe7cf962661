/*
 * Keeps a CPU copy of the view block and sends it to the shared uniform buffer whole, when a
 * setter has really altered it. Setters only compare and mark; the two helpers at the end run set,
 * bind and send in that order, which Send relies on.
 */
#include "engine/gfx/view_uniforms.h"

#include <algorithm>

namespace eng::gl {

ViewUniforms::ViewUniforms() : buffer_(BufferObject::Create()) {
  glBindBuffer(GL_UNIFORM_BUFFER, buffer_.Id());
  glBufferData(GL_UNIFORM_BUFFER, sizeof(Block), &values_, GL_DYNAMIC_DRAW);
}

void ViewUniforms::Attach(const ShaderProgram& program) {
  const GLuint block = glGetUniformBlockIndex(program.Id(), "View");
  // A program whose shaders leave the block out has no index for it and is skipped.
  if (block != GL_INVALID_INDEX) glUniformBlockBinding(program.Id(), block, kViewBlockBinding);
}

void ViewUniforms::SetMatrix(const Mat4& matrix, std::array<float, 16>& held, bool& isChanged) {
  std::array<float, 16> next{};
  std::copy_n(matrix.Data(), next.size(), next.begin());
  // Exact comparison: the same matrix set again costs no upload.
  if (next == held) return;
  held = next;
  isChanged = true;
}

void ViewUniforms::SetViewProjection(const Mat4& viewProjection) {
  SetMatrix(viewProjection, values_.viewProjection, isChanged_);
}

void ViewUniforms::SetScreenProjection(const Mat4& screenProjection) {
  SetMatrix(screenProjection, values_.screenProjection, isChanged_);
}

void ViewUniforms::SetCameraAxes(const Vec3& right, const Vec3& up) {
  const std::array<float, 4> nextRight{right.x, right.y, right.z, 0.0f};
  const std::array<float, 4> nextUp{up.x, up.y, up.z, 0.0f};
  if (nextRight == values_.cameraRight && nextUp == values_.cameraUp) return;
  values_.cameraRight = nextRight;
  values_.cameraUp = nextUp;
  isChanged_ = true;
}

void ViewUniforms::Bind(GlState& state) const {
  state.BindUniformBlock(kViewBlockBinding, buffer_.Id());
}

void ViewUniforms::Send() {
  if (!isChanged_) return;
  // Writes to whichever buffer is bound to GL_UNIFORM_BUFFER, so Bind must come first.
  glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(Block), &values_);
  isChanged_ = false;
}

void SendView(GlState& state, ViewUniforms& view, const Mat4& viewProjection) {
  view.SetViewProjection(viewProjection);
  view.Bind(state);
  view.Send();
}

void SendScreenView(GlState& state, ViewUniforms& view, const Mat4& screenProjection) {
  view.SetScreenProjection(screenProjection);
  view.Bind(state);
  view.Send();
}

}  // namespace eng::gl
