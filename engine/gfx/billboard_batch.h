#pragma once

#include <optional>
#include <string>

#include "engine/core/color.h"
#include "engine/gfx/draw_stats.h"
#include "engine/gfx/gl_state.h"
#include "engine/gfx/mat4.h"
#include "engine/gfx/quad_instance_buffer.h"
#include "engine/gfx/shader_program.h"
#include "engine/gfx/shared_or_own.h"
#include "engine/gfx/view_uniforms.h"

namespace eng::gl {

// How a billboard is filled: a hard square, or a disc whose alpha fades towards its rim
// (smoke, sparks, flames).
enum class BillboardShape { kSquare, kSoftDisc };

// Camera-facing quads for particles, each with its own colour and size, all in one draw call.
// Items are drawn in the order they were added; sorting see-through items by depth is the
// caller's choice.
class BillboardBatch {
 public:
  // The items go into a lane of `stream`, and the view is read from `view`, when given (both
  // must outlive the batch).
  static std::optional<BillboardBatch> Build(ShaderDialect dialect, std::string& error,
                                             StreamBuffer* stream = nullptr,
                                             ViewUniforms* view = nullptr);

  void Clear() { quads_.Clear(); }
  // A quad centred on `position`, `size` world units across.
  void Add(const Vec3& position, float size, const Color& color);
  std::size_t Size() const { return quads_.Size(); }

  // The quads span the camera's right and up axes (the rows 0 and 1 of its view matrix), so they
  // face it wherever they are. Draw after the opaque meshes: blends, tests depth without writing.
  void Draw(GlState& state, const Mat4& viewProjection, const Vec3& cameraRight,
            const Vec3& cameraUp, BillboardShape shape, DrawStats& stats);

 private:
  BillboardBatch(ShaderProgram program, StreamBuffer* stream, ViewUniforms* view);

  ShaderProgram program_;
  SharedOrOwn<ViewUniforms> view_;
  GLint isSoftDisc_ = -1;
  // The shape the program's uniform holds: uniforms keep their values from frame to frame.
  std::optional<BillboardShape> shapeSet_;
  QuadInstanceBuffer quads_;
};

}  // namespace eng::gl
