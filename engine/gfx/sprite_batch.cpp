/*
 * Gathers screen quads in memory and draws them with one upload and one draw call per run of equal
 * textures. Begin sets the pixel size and empties the lists, Add and AddSolid append vertices and
 * extend or open a run, and End uploads, draws and empties the lists again. The runs cover
 * vertices_ in order and without gaps, so the two lists must change together.
 */
#include "engine/gfx/sprite_batch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/gfx/blend_state.h"
#include "engine/gfx/mat4.h"

namespace eng::gl {
namespace {

constexpr const char* kVertexBody = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;

uniform mat4 uProjection;

out vec2 vUv;
out vec4 vColor;

void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

constexpr const char* kFragmentBody = R"(
in vec2 vUv;
in vec4 vColor;

uniform sampler2D uTexture;
uniform bool uIsCoverage;

layout(location = 0) out vec4 fragColor;

void main() {
  vec4 texel = texture(uTexture, vUv);
  if (uIsCoverage) texel = vec4(1.0, 1.0, 1.0, texel.r);
  fragColor = texel * vColor;
}
)";

// Clamped first, since a value outside 0 to 255 would not survive the cast. 0.5 gives 127.5, which
// rounds to 128.
std::uint8_t ToByte(float channel) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

SpriteBatch::SpriteBatch(ShaderProgram program)
    : program_(std::move(program)),
      projection_(program_.UniformLocation("uProjection")),
      texture_(program_.UniformLocation("uTexture")),
      isCoverage_(program_.UniformLocation("uIsCoverage")),
      vertexArray_(VertexArrayObject::Create()),
      vertexBuffer_(BufferObject::Create()) {
  constexpr std::uint8_t kWhite[4] = {255, 255, 255, 255};
  // White times the quad's colour is that colour, so solid quads need no shader of their own. The
  // RGBA format keeps the texel from being read as coverage.
  white_ = Texture2D::Create(1, 1, PixelFormat::kRgba8, kWhite, false);
  // The vertex array records each attribute's layout and the buffer bound when it is set, so End
  // only has to bind the array to get all of this back.
  glBindVertexArray(vertexArray_.Id());
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_.Id());
  constexpr GLsizei kStride = sizeof(Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, kStride,
                        reinterpret_cast<const void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kStride,
                        reinterpret_cast<const void*>(offsetof(Vertex, u)));
  glEnableVertexAttribArray(2);
  // GL_TRUE maps bytes 0 to 255 onto 0.0 to 1.0, the range the shader multiplies with.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                        reinterpret_cast<const void*>(offsetof(Vertex, rgba)));
  glBindVertexArray(0);
}

std::optional<SpriteBatch> SpriteBatch::Build(ShaderDialect dialect, std::string& error) {
  auto program = ShaderProgram::Build("sprite", kVertexBody, kFragmentBody, dialect, error);
  if (!program) return std::nullopt;
  return SpriteBatch(std::move(*program));
}

void SpriteBatch::Begin(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  vertices_.clear();
  runs_.clear();
}

void SpriteBatch::Add(const Texture2D& texture, const UiRect& rect, const UvRect& uv,
                      const Color& color) {
  const std::uint8_t r = ToByte(color.r), g = ToByte(color.g), b = ToByte(color.b),
                     a = ToByte(color.a);
  const Vertex bottomLeft{rect.min.x, rect.min.y, uv.left, uv.bottom, {r, g, b, a}};
  const Vertex bottomRight{rect.max.x, rect.min.y, uv.right, uv.bottom, {r, g, b, a}};
  const Vertex topLeft{rect.min.x, rect.max.y, uv.left, uv.top, {r, g, b, a}};
  const Vertex topRight{rect.max.x, rect.max.y, uv.right, uv.top, {r, g, b, a}};
  // Only the latest run may grow, which keeps the drawing order: textures A, B, A make three runs,
  // not two. Textures are told apart by address.
  if (runs_.empty() || runs_.back().texture != &texture) {
    // The run starts where the new vertices are about to go. After two quads with one texture
    // (first 0, count 12), the next texture's run starts at 12.
    runs_.push_back({&texture, static_cast<GLint>(vertices_.size()), 0});
  }
  // Two triangles that share the diagonal from bottom left to top right.
  vertices_.insert(vertices_.end(),
                   {bottomLeft, bottomRight, topRight, bottomLeft, topRight, topLeft});
  runs_.back().count += static_cast<GLsizei>(kVerticesPerQuad);
}

void SpriteBatch::AddSolid(const UiRect& rect, const Color& color) {
  // The run keeps the address of white_, so the batch must not be moved between this call and End.
  Add(white_, rect, UvRect{}, color);
}

void SpriteBatch::End(DrawStats& stats) {
  // With nothing added, End leaves the GL state alone.
  if (!vertices_.empty()) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    EnableAlphaBlending();
    program_.Use();
    const Mat4 projection = Mat4::Orthographic(0.0f, static_cast<float>(width_), 0.0f,
                                               static_cast<float>(height_), -1.0f, 1.0f);
    glUniformMatrix4fv(projection_, 1, GL_FALSE, projection.Data());
    glUniform1i(texture_, 0);
    glBindVertexArray(vertexArray_.Id());
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_.Id());
    // Replacing the whole store each time lets the driver hand out fresh memory instead of waiting
    // for draws that still read the old one.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    for (const Run& run : runs_) {
      run.texture->Bind(0);
      // Set for every run, because the uniform keeps its value from the run before.
      glUniform1i(isCoverage_, run.texture->Format() == PixelFormat::kR8 ? 1 : 0);
      glDrawArrays(GL_TRIANGLES, run.first, run.count);
      stats.Count(run.count / static_cast<GLsizei>(kVerticesPerQuad));
    }
  }
  vertices_.clear();
  runs_.clear();
}

}  // namespace eng::gl
