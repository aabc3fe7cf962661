#pragma once

#include <array>

#include "engine/core/vec3.h"
#include "engine/gfx/gl_handle.h"
#include "engine/gfx/gl_state.h"
#include "engine/gfx/mat4.h"
#include "engine/gfx/shader_program.h"

namespace eng::gl {

// The uniform block binding every program that draws in space reads its view from.
inline constexpr GLuint kViewBlockBinding = 0;

// The block as shaders declare it (std140 layout: a matrix, two vectors padded to four, then the
// screen's matrix).
inline constexpr const char* kViewBlockSource = R"(
layout(std140) uniform View {
  mat4 uViewProjection;
  vec4 uCameraRight;
  vec4 uCameraUp;
  mat4 uScreenProjection;
};
)";

// What the batches' shaders read of the view (the matrix mapping their positions to clip space,
// the camera's right and up axes for camera-facing quads, and the matrix mapping screen pixels
// to clip space), in one uniform buffer that all their programs share: a frame sends it once
// instead of a matrix per program and draw, each a costly call in a browser. The screen's matrix
// has a place of its own, so a frame drawing both the world and the screen need not send the
// block between them. Batches Set what their draw needs, then Send before drawing; only a change
// is sent.
class ViewUniforms {
 public:
  ViewUniforms();

  // Ties the program's View block to the shared binding; once, after linking.
  static void Attach(const ShaderProgram& program);

  void SetViewProjection(const Mat4& viewProjection);
  void SetCameraAxes(const Vec3& right, const Vec3& up);
  void SetScreenProjection(const Mat4& screenProjection);
  // Makes this buffer the one the binding holds, unless the state knows it does.
  void Bind(GlState& state) const;
  // Sends the values when they changed since they were last sent. The buffer must be bound.
  void Send();

 private:
  struct Block {
    std::array<float, 16> viewProjection{};
    std::array<float, 4> cameraRight{};
    std::array<float, 4> cameraUp{};
    std::array<float, 16> screenProjection{};
    bool operator==(const Block&) const = default;
  };
  static_assert(sizeof(Block) == 40 * sizeof(float), "the block is read with std140 layout");
  static void SetMatrix(const Mat4& matrix, std::array<float, 16>& held, bool& isChanged);

  BufferObject buffer_;
  Block values_;
  bool isChanged_ = true;
};

// What a batch does before a draw: sets the matrix its draw needs, binds the buffer and sends
// what changed.
void SendView(GlState& state, ViewUniforms& view, const Mat4& viewProjection);
void SendScreenView(GlState& state, ViewUniforms& view, const Mat4& screenProjection);

}  // namespace eng::gl
