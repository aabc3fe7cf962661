/*
 * Builds the shader program for lit instanced meshes and makes it ready for drawing. The vertex
 * stage rebuilds each instance's model matrix from four attributes; the fragment stage adds a
 * wrapped sun term to an ambient blended by the normal's height. Use must run before the draws,
 * and it sends the light uniforms only when they differ from the last ones sent.
 */
#include "engine/gfx/lit_shader.h"

namespace eng::gl {
namespace {

// The locations must match the constants in gpu_mesh.h and instanced_mesh_batch.h.
// `uViewProjection` is not declared here; Build puts the view block's source in front.
constexpr const char* kVertexBody = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;

out vec3 vNormal;
out vec4 vColor;

void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  // A zero scale would divide by zero; such an instance is invisible anyway.
  vec3 scaleSquared = max(vec3(dot(aModel0.xyz, aModel0.xyz), dot(aModel1.xyz, aModel1.xyz),
                               dot(aModel2.xyz, aModel2.xyz)), vec3(1e-12));
  vNormal = mat3(model) * (aNormal / scaleSquared);
  vColor = aColor;
  gl_Position = uViewProjection * (model * vec4(aPosition, 1.0));
}
)";

// The squared wrap gives the sun's share: 1 for a normal facing the sun, 0.25 for one side-on to
// it, and 0 for one facing away, where only the ambient is left.
constexpr const char* kFragmentBody = R"(
in vec3 vNormal;
in vec4 vColor;

uniform vec3 uTowardsSun;
uniform vec3 uSunColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;

layout(location = 0) out vec4 fragColor;

void main() {
  vec3 normal = normalize(vNormal);
  float wrapped = dot(normal, uTowardsSun) * 0.5 + 0.5;
  vec3 ambient = mix(uGroundColor, uSkyColor, normal.y * 0.5 + 0.5);
  vec3 light = ambient + uSunColor * (wrapped * wrapped);
  fragColor = vec4(vColor.rgb * light, vColor.a);
}
)";

void SetColor(GLint location, const Color& color) {
  glUniform3f(location, color.r, color.g, color.b);
}

}  // namespace

// `program_` is declared first in the class and so is initialised first; the uniform lookups after
// it depend on that.
LitShader::LitShader(ShaderProgram program, ViewUniforms* view)
    : program_(std::move(program)),
      view_(view),
      towardsSun_(program_.UniformLocation("uTowardsSun")),
      sunColor_(program_.UniformLocation("uSunColor")),
      skyColor_(program_.UniformLocation("uSkyColor")),
      groundColor_(program_.UniformLocation("uGroundColor")) {
  ViewUniforms::Attach(program_);
}

std::optional<LitShader> LitShader::Build(ShaderDialect dialect, std::string& error,
                                          ViewUniforms* view) {
  auto program = ShaderProgram::Build("lit", std::string(kViewBlockSource) + kVertexBody,
                                      kFragmentBody, dialect, error);
  if (!program) return std::nullopt;
  return LitShader(std::move(*program), view);
}

void LitShader::Use(GlState& state, const Mat4& viewProjection, const SunLighting& lighting) {
  state.StandardDepthAndFaces();
  state.DepthTest(true);
  state.DepthWrite(true);
  state.AlphaBlending(false);
  state.CullBackFaces(true);
  state.UseProgram(program_.Id());
  SendView(state, *view_, viewProjection);
  // `lightsSet_` starts empty and an empty optional equals no lighting, so the first call always
  // sends. The uniforms go to the current program, which is why UseProgram comes earlier.
  if (lightsSet_ == lighting) return;
  lightsSet_ = lighting;
  const Vec3 towardsSun = (-lighting.sunDirection).Normalized();
  glUniform3f(towardsSun_, towardsSun.x, towardsSun.y, towardsSun.z);
  SetColor(sunColor_, lighting.sunColor);
  SetColor(skyColor_, lighting.skyColor);
  SetColor(groundColor_, lighting.groundColor);
}

}  // namespace eng::gl
