/*
 * Collects particles as quad instances and draws them turned towards the camera. Build compiles
 * the program, Add packs each item into a position-and-size vector plus a colour, and Draw sets
 * the GL state, sends the camera axes and matrix, then issues the quads. The vertex shader does
 * the turning, so the items stay independent of the camera.
 */
#include "engine/gfx/billboard_batch.h"

namespace eng::gl {
namespace {

// The view uniforms used here are not declared in this body; Build puts kViewBlockSource in front
// of it. With size 2, corner (1, 1) moves one unit along each camera axis.
constexpr const char* kVertexBody = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentreSize;
layout(location = 2) in vec4 aColor;




out vec2 vCorner;
out vec4 vColor;

void main() {
  vCorner = aCorner;
  vColor = aColor;
  float halfSize = aCentreSize.w * 0.5;
    vec3 world =
      aCentreSize.xyz + (uCameraRight.xyz * aCorner.x + uCameraUp.xyz * aCorner.y) * halfSize;
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// A disc is solid up to 0.5 from the centre and fades to nothing at 1: at 0.75 the coverage is
// 0.5.
constexpr const char* kFragmentBody = R"(
in vec2 vCorner;
in vec4 vColor;

uniform bool uIsSoftDisc;

layout(location = 0) out vec4 fragColor;

void main() {
  float coverage = 1.0;
  if (uIsSoftDisc) {
    coverage = 1.0 - smoothstep(0.5, 1.0, length(vCorner));
    if (coverage <= 0.0) discard;
  }
  fragColor = vec4(vColor.rgb, vColor.a * coverage);
}
)";

}  // namespace

BillboardBatch::BillboardBatch(ShaderProgram program, StreamBuffer* stream, ViewUniforms* view)
    : program_(std::move(program)),
      view_(view),
      isSoftDisc_(program_.UniformLocation("uIsSoftDisc")),
      quads_(stream) {
  ViewUniforms::Attach(program_);
}

std::optional<BillboardBatch> BillboardBatch::Build(ShaderDialect dialect, std::string& error,
                                                    StreamBuffer* stream, ViewUniforms* view) {
  auto program = ShaderProgram::Build("billboard", std::string(kViewBlockSource) + kVertexBody,
                                      kFragmentBody, dialect, error);
  if (!program) return std::nullopt;
  return BillboardBatch(std::move(*program), stream, view);
}

void BillboardBatch::Add(const Vec3& position, float size, const Color& color) {
  quads_.Add({{position.x, position.y, position.z, size}, color});
}

void BillboardBatch::Draw(GlState& state, const Mat4& viewProjection, const Vec3& cameraRight,
                          const Vec3& cameraUp, BillboardShape shape, DrawStats& stats) {
  if (quads_.Size() == 0) return;
  state.DepthTest(true);
  // Without depth writes, a see-through quad cannot hide the ones drawn behind it later.
  state.DepthWrite(false);
  state.CullBackFaces(false);
  state.AlphaBlending(true);
  state.UseProgram(program_.Id());
  view_->SetCameraAxes(cameraRight, cameraUp);
  SendView(state, *view_, viewProjection);

  // shapeSet_ starts empty, so the first draw sends the uniform. glUniform1i acts on the program
  // in use, hence after UseProgram.
  if (shapeSet_ != shape) {
    glUniform1i(isSoftDisc_, shape == BillboardShape::kSoftDisc ? 1 : 0);
    shapeSet_ = shape;
  }
  quads_.Draw(stats);
}

}  // namespace eng::gl
