#pragma once

#include <optional>
#include <string>

#include "engine/gfx/draw_stats.h"
#include "engine/gfx/gl_state.h"
#include "engine/gfx/mat4.h"
#include "engine/gfx/quad_instance_buffer.h"
#include "engine/gfx/shader_program.h"
#include "engine/gfx/shared_or_own.h"
#include "engine/gfx/view_uniforms.h"

namespace eng::gl {

// Soft dark discs on the ground under fighters and pickups: a cheap cue of where a thing stands
// when there are no real shadows. All discs are one draw call.
class BlobShadowBatch {
 public:
  // How far above the ground a disc is drawn, in world units, so it never fights the ground for
  // depth.
  static constexpr float kLift = 0.01f;

  // The items go into a lane of `stream`, and the view is read from `view`, when given (both
  // must outlive the batch).
  static std::optional<BlobShadowBatch> Build(ShaderDialect dialect, std::string& error,
                                              StreamBuffer* stream = nullptr,
                                              ViewUniforms* view = nullptr);

  void Clear() { quads_.Clear(); }
  // A disc lying on horizontal ground: `groundPoint` is on the ground (its y is the ground's
  // height), `radius` in world units, `opacity` 0..1 at the centre, fading to 0 at the rim.
  void Add(const Vec3& groundPoint, float radius, float opacity);
  std::size_t Size() const { return quads_.Size(); }

  // Draw after the opaque meshes: blends over them, tests depth without writing it.
  void Draw(GlState& state, const Mat4& viewProjection, DrawStats& stats);

 private:
  BlobShadowBatch(ShaderProgram program, StreamBuffer* stream, ViewUniforms* view);

  ShaderProgram program_;
  SharedOrOwn<ViewUniforms> view_;
  GLint lift_ = -1;
  QuadInstanceBuffer quads_;
};

}  // namespace eng::gl
