#pragma once

#include <optional>
#include <string>

#include "engine/core/color.h"
#include "engine/core/vec3.h"
#include "engine/gfx/gl_state.h"
#include "engine/gfx/mat4.h"
#include "engine/gfx/shader_program.h"
#include "engine/gfx/shared_or_own.h"
#include "engine/gfx/view_uniforms.h"

namespace eng::gl {

// One directional sun and a soft ambient: enough light to read shapes, no shadow maps.
struct SunLighting {
  // The direction the sunlight travels (from the sun towards the ground); need not be unit.
  Vec3 sunDirection{0.35f, -1.0f, 0.45f};
  Color sunColor{0.85f, 0.82f, 0.75f, 1.0f};
  // Ambient from above for normals facing up, from below for normals facing down, blended in
  // between: faces turned away from the sun stay readable.
  Color skyColor{0.42f, 0.46f, 0.55f, 1.0f};
  Color groundColor{0.22f, 0.20f, 0.18f, 1.0f};

  constexpr bool operator==(const SunLighting&) const = default;
};

// The shader for instanced primitive meshes. Diffuse light is half-Lambert (the cosine mapped
// from -1..1 to 0..1 and squared), so the terminator is soft and nothing goes black. Colours are
// written as given, with no conversion to sRGB.
//
// Normals stay correct under any scale and rotation without a per-instance normal matrix: for a
// model matrix M = R * S, the inverse transpose R * S^-1 equals M * S^-2, and the squared scale
// of each axis is the squared length of M's column.
class LitShader {
 public:
  // The view is read from `view` when given (it must outlive the shader).
  static std::optional<LitShader> Build(ShaderDialect dialect, std::string& error,
                                        ViewUniforms* view = nullptr);

  // Makes the program current and sets the camera and lights for the draws that follow, and the
  // state opaque meshes need: depth test and writes on, blending off, back faces culled.
  void Use(GlState& state, const Mat4& viewProjection, const SunLighting& lighting);

 private:
  LitShader(ShaderProgram program, ViewUniforms* view);

  ShaderProgram program_;
  SharedOrOwn<ViewUniforms> view_;
  GLint towardsSun_ = -1;
  GLint sunColor_ = -1;
  GLint skyColor_ = -1;
  GLint groundColor_ = -1;
  // What the program's light uniforms hold: they keep their values from frame to frame, and the
  // lights seldom change.
  std::optional<SunLighting> lightsSet_;
};

}  // namespace eng::gl
