/*
 * Collects tinted quads in a lane of a vertex stream and draws them in the order they came with
 * few draw calls. Add, AddSolid and AddOutline end in Push, which appends four vertices and has
 * StartQuad extend or open a run, a stretch of quads needing at most one texture; AddRecorded
 * replays finished vertices through the same bookkeeping. EndPart closes a group of runs, and
 * DrawRuns uploads the stream and joins neighbouring runs while one image and one mask serve them
 * all. Quads and runs pile up until Clear, which also makes the parts handed out before it
 * meaningless.
 */
#include "engine/gfx/quad_batch.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "engine/gfx/unit_byte.h"

namespace eng::gl {
namespace {

// PROJECTION is left open here and must be defined ahead of this text, as Build does for each
// program. The locations 0 to 5 must match PointVertices. Clip and shift can be flat because Push
// writes the same values to all four corners.
constexpr const char* kVertexBody = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;
layout(location = 4) in vec4 aClip;
layout(location = 5) in vec2 aShift;

out vec2 vUv;
out vec4 vColor;
out float vMode;
flat out vec4 vClip;
flat out vec2 vShift;

void main() {
  vUv = aUv;
  vColor = aColor;
  vMode = aMode;
  vClip = aClip;
  vShift = aShift;
  gl_Position = PROJECTION * vec4(aPosition, 1.0);
}
)";

// Vertices from uScreenFrom on are on the screen, the ones before it in space: quads in space
// drawn over everything (name plates) and the screen's then share draws.
constexpr const char* kScreenProjection = R"(
uniform int uScreenFrom;
#define PROJECTION (gl_VertexID >= uScreenFrom ? uScreenProjection : uViewProjection)
)";

// Outline example: with a colour alpha of 0.5 and two of the eight copies fully covering a pixel,
// 0.5 * 0.5 = 0.25 shows through, so the alpha is 0.75.
constexpr const char* kFragmentBody = R"(
in vec2 vUv;
in vec4 vColor;
in float vMode;
flat in vec4 vClip;
flat in vec2 vShift;

// Images on one unit and coverage masks on another, so glyphs and an image share a draw.
uniform sampler2D uImage;
uniform sampler2D uMask;

layout(location = 0) out vec4 fragColor;

const vec2 kOutlineDirections[8] = vec2[8](vec2(1.0, 0.0), vec2(-1.0, 0.0), vec2(0.0, 1.0),
    vec2(0.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, 1.0), vec2(1.0, -1.0), vec2(-1.0, -1.0));

// The eight moved copies of the mask, each blended over the ones before: what shows through all
// of them is the product of what each leaves.
float OutlineAlpha() {
  // A pixel centre on a moved copy's edge is the copy's: the slack covers the rounding of the
  // interpolated uv, a hundredth of a texel.
  vec2 slack = 0.01 / vec2(textureSize(uMask, 0));
  vec4 clip = vec4(vClip.xy - slack, vClip.zw + slack);
  float through = 1.0;
  for (int i = 0; i < 8; ++i) {
    vec2 at = vUv - kOutlineDirections[i] * vShift;
    bool inside = all(greaterThanEqual(at, clip.xy)) && all(lessThanEqual(at, clip.zw));
    float coverage = inside ? texture(uMask, at).r : 0.0;
    through *= 1.0 - vColor.a * coverage;
  }
  return 1.0 - through;
}

void main() {
  if (vMode > 2.5) {
    fragColor = vec4(vColor.rgb, OutlineAlpha());
    if (fragColor.a <= 0.0) discard;
    return;
  }
  // Only the texture a quad shows is read: a browser without a GPU runs this shader on its CPU.
  // No texture has mipmaps, so reading inside a branch finds the same texels.
  vec4 texel = vec4(1.0);
  if (vMode > 1.5) {
    texel = vec4(1.0, 1.0, 1.0, texture(uMask, vUv).r);
  } else if (vMode > 0.5) {
    texel = texture(uImage, vUv);
  }
  fragColor = texel * vColor;
  if (fragColor.a <= 0.0) discard;
}
)";

// The shader compares the mode with 0.5, 1.5 and 2.5, halfway between these values, so rounding in
// the interpolated mode cannot pick the wrong branch.
constexpr float kSolid = 0.0f;
constexpr float kTexel = 1.0f;
constexpr float kCoverage = 2.0f;
constexpr float kOutline = 3.0f;

}  // namespace

// The lane and the layout are read through stream_, so stream_ has to stay declared before them in
// the class.
QuadBatch::QuadBatch(ShaderProgram program, ShaderProgram screenProgram, StreamBuffer* stream,
                     ViewUniforms* view)
    : program_(std::move(program)),
      screenProgram_(std::move(screenProgram)),
      view_(view),
      stream_(stream),
      lane_(stream_->AddLane()),
      vertexArray_(VertexArrayObject::Create()),
      pointedLayout_(stream_->Layout()),
      indices_(BufferObject::Create()) {
  constexpr std::uint8_t kWhite[4] = {255, 255, 255, 255};
  // Bound on a unit that would otherwise have no texture; see BindTextures.
  white_ = Texture2D::Create(1, 1, PixelFormat::kRgba8, kWhite, false);
  // The units never change: the samplers are set once.
  for (const ShaderProgram* each : {&program_, &screenProgram_}) {
    glUseProgram(each->Id());
    glUniform1i(each->UniformLocation("uImage"), static_cast<GLint>(GlState::kImageUnit));
    glUniform1i(each->UniformLocation("uMask"), static_cast<GLint>(GlState::kMaskUnit));
    ViewUniforms::Attach(*each);
  }
  screenFrom_ = screenProgram_.UniformLocation("uScreenFrom");
  glUseProgram(screenProgram_.Id());
  // Matches the initial screenFromSet_ of 0, so DrawScreenRuns can skip the uniform until another
  // value is needed.
  glUniform1i(screenFrom_, 0);
  glBindVertexArray(vertexArray_.Id());
  for (GLuint location = 0; location < 6; ++location) glEnableVertexAttribArray(location);
  PointVertices();
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_.Id());
  // Unbound so that later element buffer bindings elsewhere do not land in this vertex array.
  glBindVertexArray(0);
}

// Needs the batch's vertex array bound, since the pointers are stored in it. They start at the
// lane's offset, so vertex 0 is the lane's first vertex, and both the indices and gl_VertexID
// count from there.
void QuadBatch::PointVertices() {
  glBindBuffer(GL_ARRAY_BUFFER, stream_->Id());
  constexpr GLsizei kStride = sizeof(Vertex);
  const std::size_t base = stream_->Offset(lane_);
  const auto at = [base](std::size_t offset) {
    return reinterpret_cast<const void*>(base + offset);
  };
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, at(offsetof(Vertex, x)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kStride, at(offsetof(Vertex, u)));
  // Normalised: a byte of 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride, at(offsetof(Vertex, rgba)));
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, kStride, at(offsetof(Vertex, mode)));
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, kStride, at(offsetof(Vertex, clip)));
  glVertexAttribPointer(5, 2, GL_FLOAT, GL_FALSE, kStride, at(offsetof(Vertex, shift)));
  pointedLayout_ = stream_->Layout();
}

// Needs the vertex array bound. The indices depend only on a quad's position in the lane, so the
// buffer is rewritten just when it is too short, and then from quad 0.
void QuadBatch::IndexQuads(std::size_t quads) {
  if (quads <= indexedQuads_) return;
  // At least doubling keeps rebuilds rare: after 1024 quads, a need for 1500 makes room for 2048,
  // and a need for 5000 makes room for 5000.
  indexedQuads_ = std::max<std::size_t>({quads, 2 * indexedQuads_, 1024});
  std::vector<GLuint> indices;
  indices.reserve(indexedQuads_ * kIndicesPerQuad);
  for (GLuint corner = 0; corner < indexedQuads_ * kVerticesPerQuad; corner += kVerticesPerQuad) {
    // Bottom-left, bottom-right, top-right, then bottom-left, top-right, top-left.
    for (const GLuint step : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(corner + step);
  }
  // The vertex array is bound: the element binding is its own.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_.Id());
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
               indices.data(), GL_STATIC_DRAW);
}

// Both programs must build; the first failure returns nothing. The view block comes first in the
// source because PROJECTION uses its matrices.
std::optional<QuadBatch> QuadBatch::Build(ShaderDialect dialect, std::string& error,
                                          StreamBuffer* stream, ViewUniforms* view) {
  const std::string block = kViewBlockSource;
  auto program =
      ShaderProgram::Build("quads", block + "#define PROJECTION uViewProjection\n" + kVertexBody,
                           kFragmentBody, dialect, error);
  if (!program) return std::nullopt;
  auto screenProgram = ShaderProgram::Build("screen quads", block + kScreenProjection + kVertexBody,
                                            kFragmentBody, dialect, error);
  if (!screenProgram) return std::nullopt;
  return QuadBatch(std::move(*program), std::move(*screenProgram), stream, view);
}

// Run numbers start from 0 again, and Holds checks only their range, so a part taken before this
// must not be drawn after it.
void QuadBatch::Clear() {
  stream_->ClearLane(lane_);
  runs_.clear();
  partFirstRun_ = 0;
}

// Moving partFirstRun_ to the end makes StartQuad open a new run for the next quad, even with the
// same texture. With nothing added since the last call the part is empty and draws nothing.
QuadBatch::Part QuadBatch::EndPart() {
  const Part part{partFirstRun_, runs_.size()};
  partFirstRun_ = runs_.size();
  return part;
}

void QuadBatch::Add(const Texture2D& texture, const Corners& corners, const UvRect& uv,
                    const Color& color) {
  Push(&texture, corners, uv, color, texture.Format() == PixelFormat::kR8 ? kCoverage : kTexel,
       OutlineSpan{});
}

void QuadBatch::AddSolid(const Corners& corners, const Color& color) {
  Push(nullptr, corners, UvRect{}, color, kSolid, OutlineSpan{});
}

void QuadBatch::AddOutline(const Texture2D& mask, const Corners& corners, const UvRect& uv,
                           const UvRect& clip, Vec2 shift, const Color& color) {
  // The shader tests for lowest <= uv <= highest, so a flipped rectangle is put in order: bottom
  // 0.75 and top 0.25 become 0.25 and 0.75. Unsorted, no point would pass and the outline would
  // vanish.
  const OutlineSpan outline{{std::min(clip.left, clip.right), std::min(clip.bottom, clip.top),
                             std::max(clip.left, clip.right), std::max(clip.bottom, clip.top)},
                            shift};
  Push(&mask, corners, uv, color, kOutline, outline);
}

// Must run before the quad's vertices are appended, because a new run takes QuadCount() as its
// first quad. A flat quad joins whatever run is open: image A, flat, A is one run, while A, B, A
// is three.
void QuadBatch::StartQuad(const Texture2D* texture) {
  if (runs_.size() == partFirstRun_) {
    runs_.push_back({texture, QuadCount(), 0});
  } else if (texture != nullptr && runs_.back().texture != texture) {
    if (runs_.back().texture == nullptr) {
      // The run so far holds only flat quads: it can take this texture.
      runs_.back().texture = texture;
    } else {
      runs_.push_back({texture, QuadCount(), 0});
    }
  }
}

// The batch keeps a pointer to the recording, so it must stay in place until EndRecording.
void QuadBatch::BeginRecording(Recording& recording) {
  recording.pieces_.clear();
  recording.vertices_.clear();
  recording_ = &recording;
}

void QuadBatch::EndRecording() { recording_ = nullptr; }

// The recording holds plain texture pointers, so its textures must still be alive and in place now
// and until the draw. Modes, clips and colours come along in the vertices.
void QuadBatch::AddRecorded(const Recording& recording) {
  const Vertex* vertices = recording.vertices_.data();
  for (const Recording::Piece& piece : recording.pieces_) {
    // Within a piece every quad after the first finds its texture's run already open, so the
    // first one's bookkeeping stands for all of them.
    StartQuad(piece.texture);
    // Quad by quad, as Push appends them: in the browser build a copy of 512 bytes or more leaves
    // the module for the page's script, which costs more than the quads' small copies together.
    for (std::size_t quad = 0; quad < piece.quadCount; ++quad) {
      stream_->Append(lane_, vertices, kVerticesPerQuad * sizeof(Vertex));
      vertices += kVerticesPerQuad;
    }
    runs_.back().quadCount += piece.quadCount;
  }
}

// Every quad not replayed from a recording is built here, and goes to the recording as well if one
// is open.
void QuadBatch::Push(const Texture2D* texture, const Corners& corners, const UvRect& uv,
                     const Color& color, float mode, const OutlineSpan& outline) {
  // An invisible quad leaves no trace: no vertices, no run and nothing in the recording.
  if (color.a <= 0.0f) return;
  StartQuad(texture);
  // The cache starts as a zero colour with zero bytes, which agree, so it needs no flag for being
  // empty.
  if (!(color == lastColor_)) {
    lastColor_ = color;
    lastBytes_ = {UnitToByte(color.r), UnitToByte(color.g), UnitToByte(color.b),
                  UnitToByte(color.a)};
  }
  const std::array<std::uint8_t, 4> rgba = lastBytes_;
  const auto vertex = [&](const Vec3& at, float u, float v) {
    return Vertex{at.x,
                  at.y,
                  at.z,
                  u,
                  v,
                  {rgba[0], rgba[1], rgba[2], rgba[3]},
                  mode,
                  {outline.clip[0], outline.clip[1], outline.clip[2], outline.clip[3]},
                  {outline.shift.x, outline.shift.y}};
  };
  // The corner order must match the one IndexQuads assumes: bottom-left, bottom-right, top-right,
  // top-left.
  const Vertex quad[kVerticesPerQuad] = {
      vertex(corners[0], uv.left, uv.bottom), vertex(corners[1], uv.right, uv.bottom),
      vertex(corners[2], uv.right, uv.top), vertex(corners[3], uv.left, uv.top)};
  stream_->Append(lane_, quad, sizeof quad);
  ++runs_.back().quadCount;
  if (recording_ != nullptr) {
    auto& pieces = recording_->pieces_;
    // Pieces split more finely than runs, with flat quads in pieces of their own: image A, flat, A
    // is one run but three pieces. On replay StartQuad can then join them to whatever run is open
    // at that time.
    if (pieces.empty() || pieces.back().texture != texture) pieces.push_back({texture, 0});
    ++pieces.back().quadCount;
    recording_->vertices_.insert(recording_->vertices_.end(), std::begin(quad), std::end(quad));
  }
}

void QuadBatch::Draw(GlState& state, const Mat4& viewProjection, QuadDepth depth,
                     DrawStats& stats) {
  DrawPart(state, EndPart(), viewProjection, depth, stats);
  Clear();
}

void QuadBatch::DrawPart(GlState& state, const Part& part, const Mat4& viewProjection,
                         QuadDepth depth, DrawStats& stats) {
  // An empty part returns before any view is sent or GL state changed.
  if (!Holds(part)) return;
  SendView(state, *view_, viewProjection);
  DrawRuns(state, part, program_, depth, stats);
}

void QuadBatch::DrawScreenPart(GlState& state, const Part& part, const Mat4& screenProjection,
                               DrawStats& stats) {
  if (!Holds(part)) return;
  SendScreenView(state, *view_, screenProjection);
  DrawScreenRuns(state, part, 0, stats);
}

// Sharing draws works because the screen program chooses the matrix per vertex, by comparing its
// number with the first one on the screen.
void QuadBatch::DrawOverScene(GlState& state, const Part& inSpace, const Part& onScreen,
                              const Mat4& viewProjection, const Mat4& screenProjection,
                              DrawStats& stats) {
  // Joined, the parts must be one unbroken stretch of runs; otherwise each is drawn by itself, in
  // the same order.
  if (!Holds(inSpace) || inSpace.endRun != onScreen.firstRun) {
    DrawPart(state, inSpace, viewProjection, QuadDepth::kIgnore, stats);
    DrawScreenPart(state, onScreen, screenProjection, stats);
    return;
  }
  view_->SetViewProjection(viewProjection);
  SendScreenView(state, *view_, screenProjection);
  if (!Holds(onScreen)) {
    // No vertex number reaches the count of all vertices, so every quad here is mapped with the
    // view's matrix.
    DrawScreenRuns(state, inSpace, VertexCount(), stats);
    return;
  }
  // The limit counts from the start of the lane, not of the part: if the screen's first quad is
  // number 10, vertices 0 to 39 are in space and 40 onwards on the screen.
  DrawScreenRuns(state, {inSpace.firstRun, onScreen.endRun},
                 runs_[onScreen.firstRun].firstQuad * kVerticesPerQuad, stats);
}

void QuadBatch::DrawScreenRuns(GlState& state, const Part& part, std::size_t screenFrom,
                               DrawStats& stats) {
  // The uniform is the program's own: it is set with the program in use.
  state.UseProgram(screenProgram_.Id());
  if (screenFromSet_ != screenFrom) {
    glUniform1i(screenFrom_, static_cast<GLint>(screenFrom));
    screenFromSet_ = screenFrom;
  }
  DrawRuns(state, part, screenProgram_, QuadDepth::kIgnore, stats);
}

// Relies on the runs of a part following each other without gaps, as StartQuad makes them, so that
// several runs are one range of indices.
void QuadBatch::DrawRuns(GlState& state, const Part& part, const ShaderProgram& program,
                         QuadDepth depth, DrawStats& stats) {
  state.DepthTest(depth == QuadDepth::kTest);
  state.DepthWrite(false);
  state.CullBackFaces(false);
  state.AlphaBlending(true);
  state.UseProgram(program.Id());

  stream_->Upload();
  // Bound before the two calls below, which both write into the bound vertex array.
  glBindVertexArray(vertexArray_.Id());
  // Compared after the upload, so the pointers match the layout the draws read from.
  if (pointedLayout_ != stream_->Layout()) PointVertices();
  // Sized for the whole batch rather than this part, since a part's indices reach as far as its
  // last quad's place in the lane.
  IndexQuads(QuadCount());
  // Textures made or filled since the last draw were bound on the image unit as they were.
  state.ForgetImage();
  // Example: image A with quads 0 to 2, mask M with 3 to 7 and image B with 8 and 9. A and M share
  // a draw of 8 quads, 48 indices; B clashes with A and starts a second draw at byte 8 * 6 * 4 =
  // 192.
  for (std::size_t first = part.firstRun; first < part.endRun;) {
    Textures textures;
    // A fresh Textures accepts any first run, so end moves past first and the loop ends.
    std::size_t end = first;
    while (end < part.endRun && textures.Take(runs_[end].texture)) ++end;
    BindTextures(state, textures);
    const std::size_t firstQuad = runs_[first].firstQuad;
    const std::size_t quadCount = runs_[end - 1].firstQuad + runs_[end - 1].quadCount - firstQuad;
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quadCount * kIndicesPerQuad), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(firstQuad * kIndicesPerQuad * sizeof(GLuint)));
    stats.Count(static_cast<int>(quadCount));
    first = end;
  }
}

// A flat run needs no unit and fits any draw. Others claim the mask unit for kR8 and the image
// unit for all other formats.
bool QuadBatch::Textures::Take(const Texture2D* texture) {
  if (texture == nullptr) return true;
  const Texture2D*& unit = texture->Format() == PixelFormat::kR8 ? mask : image;
  if (unit != nullptr && unit != texture) return false;
  unit = texture;
  return true;
}

// A unit this draw does not use keeps the texture the state already has there, which saves a bind;
// white fills it only when there is none.
void QuadBatch::BindTextures(GlState& state, const Textures& textures) const {
  // A unit no quad of the draw reads still needs a texture the state knows to be alive.
  if (textures.image != nullptr) {
    state.BindImage(textures.image->Id());
  } else if (!state.Image()) {
    state.BindImage(white_.Id());
  }
  if (textures.mask != nullptr) {
    state.BindMask(textures.mask->Id());
  } else if (!state.Mask()) {
    state.BindMask(white_.Id());
  }
}

}  // namespace eng::gl
