/*
 * Draws soft black discs lying flat in the world's xz plane. Add stores a centre, radius and
 * opacity per disc, and Draw sets the blending state, sends the view and issues the quads. The
 * vertex shader spreads and lifts each quad, and the fragment shader shapes the round fade.
 */
#include "engine/gfx/blob_shadow_batch.h"

namespace eng::gl {
namespace {

// Corners move along world x and z by the full radius, not by half a size, so the quad stays level
// whatever the camera does.
constexpr const char* kVertexBody = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentreRadius;
layout(location = 2) in vec4 aColor;

uniform float uLift;

out vec2 vCorner;
out float vOpacity;

void main() {
  vCorner = aCorner;
  vOpacity = aColor.a;
  vec3 world = aCentreRadius.xyz + vec3(aCorner.x, 0.0, aCorner.y) * aCentreRadius.w;
  world.y += uLift;
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Squaring the fade darkens the middle and softens the rim: at distance 0.6 the fade is 0.5 and
// the alpha a quarter of the opacity. Quad corners lie past 1 and get alpha 0.
constexpr const char* kFragmentBody = R"(
in vec2 vCorner;
in float vOpacity;

layout(location = 0) out vec4 fragColor;

void main() {
  float distanceFromCentre = length(vCorner);
  float fade = 1.0 - smoothstep(0.2, 1.0, distanceFromCentre);
  fragColor = vec4(0.0, 0.0, 0.0, vOpacity * fade * fade);
}
)";

}  // namespace

BlobShadowBatch::BlobShadowBatch(ShaderProgram program, StreamBuffer* stream, ViewUniforms* view)
    : program_(std::move(program)),
      view_(view),
      lift_(program_.UniformLocation("uLift")),
      quads_(stream) {
  ViewUniforms::Attach(program_);
  // The lift is constant, so it is sent once here; glUniform1f writes to the program in use, which
  // must therefore be bound first.
  glUseProgram(program_.Id());
  glUniform1f(lift_, kLift);
}

std::optional<BlobShadowBatch> BlobShadowBatch::Build(ShaderDialect dialect, std::string& error,
                                                      StreamBuffer* stream, ViewUniforms* view) {
  auto program = ShaderProgram::Build("blob shadow", std::string(kViewBlockSource) + kVertexBody,
                                      kFragmentBody, dialect, error);
  if (!program) return std::nullopt;
  return BlobShadowBatch(std::move(*program), stream, view);
}

void BlobShadowBatch::Add(const Vec3& groundPoint, float radius, float opacity) {
  // The shader reads only the colour's alpha; black is written in its output.
  quads_.Add({{groundPoint.x, groundPoint.y, groundPoint.z, radius}, {0.0f, 0.0f, 0.0f, opacity}});
}

void BlobShadowBatch::Draw(GlState& state, const Mat4& viewProjection, DrawStats& stats) {
  if (quads_.Size() == 0) return;
  state.DepthTest(true);
  state.DepthWrite(false);
  state.CullBackFaces(false);
  state.AlphaBlending(true);
  state.UseProgram(program_.Id());
  SendView(state, *view_, viewProjection);
  quads_.Draw(stats);
}

}  // namespace eng::gl
