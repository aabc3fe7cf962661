#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/vec2.h"
#include "engine/core/vec3.h"
#include "engine/gfx/draw_stats.h"
#include "engine/gfx/gl_handle.h"
#include "engine/gfx/gl_state.h"
#include "engine/gfx/mat4.h"
#include "engine/gfx/shader_program.h"
#include "engine/gfx/shared_or_own.h"
#include "engine/gfx/stream_buffer.h"
#include "engine/gfx/texture_2d.h"
#include "engine/gfx/uv_rect.h"
#include "engine/gfx/view_uniforms.h"

namespace eng::gl {

// How a quad batch treats depth.
enum class QuadDepth {
  // Drawn over whatever is there: screen widgets, name plates.
  kIgnore,
  // Hidden behind nearer opaque surfaces, writing no depth of its own: sprites lying in the world.
  kTest,
};

// Tinted quads with their four corners anywhere in space: widgets of screen and world canvases,
// glyphs, sprites in the world. Quads draw in the order they were added; a new draw call starts
// only where a quad needs a different image, or a different mask, than the quads before it in
// the draw. Flat-coloured quads need none, so they never break a draw: a canvas of panels, labels
// and images is one call per image it shows, its text riding along.
//
// Red-only (kR8) textures are coverage masks: tinted by the quad's colour with alpha from the red
// channel, so glyphs of every colour share one atlas. RGBA textures are images, multiplied by the
// colour. Masks and images are read from texture units of their own (see GlState).
//
// An outline quad (AddOutline) draws a coverage mask's outline as its eight copies moved to the
// neighbours on a square would, each blended over the one before, in one quad: the shader adds
// the copies' coverage up as the blending would. A label's outline is then one quad per glyph
// instead of eight, which is most of a frame's quads.
class QuadBatch {
 public:
  // Counter-clockwise from the corner at the texture's bottom-left (uv.left, uv.bottom).
  using Corners = std::array<Vec3, 4>;

  // The vertices go into a lane of `stream`, and the view is read from `view`, when given (both
  // must outlive the batch).
  static std::optional<QuadBatch> Build(ShaderDialect dialect, std::string& error,
                                        StreamBuffer* stream = nullptr,
                                        ViewUniforms* view = nullptr);

  void Clear();
  // The texture must stay alive and in place until Draw.
  void Add(const Texture2D& texture, const Corners& corners, const UvRect& uv, const Color& color);
  void AddSolid(const Corners& corners, const Color& color);
  // The outline of the part of a coverage mask (kR8) inside `clip` (its uv rectangle), as its
  // copies moved by `shift` (in uv units along u and v) towards each of the eight neighbours on a
  // square would draw it: `corners` and `uv` span the clip's rectangle grown by the shift on every
  // side.
  void AddOutline(const Texture2D& mask, const Corners& corners, const UvRect& uv,
                  const UvRect& clip, Vec2 shift, const Color& color);
  std::size_t QuadCount() const { return VertexCount() / kVerticesPerQuad; }

  class Recording;
  // The quads added from now until EndRecording are kept in `recording` (emptied first) as they
  // go into the batch, to be added again by AddRecorded while what they show stays the same.
  void BeginRecording(Recording& recording);
  void EndRecording();
  // Adds a recording's quads exactly as adding them one by one did: the same vertices and runs.
  void AddRecorded(const Recording& recording);
  std::size_t RunCount() const { return runs_.size(); }

  // The quads of one draw among several in a frame; all of them reach GL in one upload.
  struct Part {
    std::size_t firstRun = 0;
    std::size_t endRun = 0;
  };
  // The quads added since the last part (or Clear) as a part of their own: the next quad starts a
  // new one.
  Part EndPart();
  // Draws a part's quads, blended, both faces; the first draw after adding uploads the stream.
  // The matrix maps the corners to clip space (an orthographic one for screen pixels). Leaves
  // depth writes off.
  void DrawPart(GlState& state, const Part& part, const Mat4& viewProjection, QuadDepth depth,
                DrawStats& stats);
  // The same for quads on the screen, over everything: the matrix goes to the view's own place
  // for the screen's, so a frame that draws the world as well sends the view only once.
  void DrawScreenPart(GlState& state, const Part& part, const Mat4& screenProjection,
                      DrawStats& stats);
  // A part in space drawn over everything (depth ignored), then the screen's part right after it:
  // when the screen's part follows it in the batch, the two share draws wherever their textures
  // allow, as if they were one part.
  void DrawOverScene(GlState& state, const Part& inSpace, const Part& onScreen,
                     const Mat4& viewProjection, const Mat4& screenProjection, DrawStats& stats);
  // Draws every quad added since the last Clear as one part, then clears.
  void Draw(GlState& state, const Mat4& viewProjection, QuadDepth depth, DrawStats& stats);

 private:
  // Four corners each, drawn as two triangles through a shared index buffer.
  static constexpr std::size_t kVerticesPerQuad = 4;
  static constexpr std::size_t kIndicesPerQuad = 6;

  struct Vertex {
    float x;
    float y;
    float z;
    float u;
    float v;
    std::uint8_t rgba[4];
    // 0: flat colour, 1: RGBA texel times colour, 2: coverage mask, 3: a mask's outline.
    float mode;
    // An outline's: the mask's uv rectangle (lowest u and v, then highest) and the copies' shift.
    float clip[4];
    float shift[2];
  };
  struct Run {
    const Texture2D* texture;
    std::size_t firstQuad;
    std::size_t quadCount;
  };

  QuadBatch(ShaderProgram program, ShaderProgram screenProgram, StreamBuffer* stream,
            ViewUniforms* view);
  bool Holds(const Part& part) const {
    return part.firstRun < part.endRun && part.endRun <= runs_.size();
  }
  // The textures one draw reads: an image and a coverage mask, each on a unit of its own.
  struct Textures {
    const Texture2D* image = nullptr;
    const Texture2D* mask = nullptr;
    // Adds what a run needs; false, changing nothing, when its unit holds another texture.
    bool Take(const Texture2D* texture);
  };
  void BindTextures(GlState& state, const Textures& textures) const;
  // The view's matrix is sent; the part holds runs. Consecutive runs share a draw while they
  // need at most one image and one mask between them.
  void DrawRuns(GlState& state, const Part& part, const ShaderProgram& program, QuadDepth depth,
                DrawStats& stats);
  // With the screen's program: the vertices from `screenFrom` on are on the screen.
  void DrawScreenRuns(GlState& state, const Part& part, std::size_t screenFrom, DrawStats& stats);
  std::size_t VertexCount() const { return stream_->Size(lane_) / sizeof(Vertex); }
  void PointVertices();
  // Makes the index buffer long enough for `quads` quads.
  void IndexQuads(std::size_t quads);
  // An outline's clip rectangle and shift; none for the other quads.
  struct OutlineSpan {
    std::array<float, 4> clip{};
    Vec2 shift;
  };
  void Push(const Texture2D* texture, const Corners& corners, const UvRect& uv, const Color& color,
            float mode, const OutlineSpan& outline);
  // The run bookkeeping for one more quad of `texture` (null for a flat one).
  void StartQuad(const Texture2D* texture);

  // The same shaders, one mapping the corners with the view's matrix, one with the screen's.
  ShaderProgram program_;
  ShaderProgram screenProgram_;
  GLint screenFrom_ = -1;
  std::size_t screenFromSet_ = 0;
  SharedOrOwn<ViewUniforms> view_;

  Texture2D white_;
  SharedOrOwn<StreamBuffer> stream_;
  StreamBuffer::Lane lane_;
  VertexArrayObject vertexArray_;
  // The stream layout the vertex attributes point into.
  unsigned pointedLayout_;
  BufferObject indices_;
  std::size_t indexedQuads_ = 0;
  std::vector<Run> runs_;
  // Valid between BeginRecording and EndRecording.
  Recording* recording_ = nullptr;
  // The last colour added, as the bytes its vertices carry: labels add many quads of one colour.
  Color lastColor_{0.0f, 0.0f, 0.0f, 0.0f};
  std::array<std::uint8_t, 4> lastBytes_{};
  // Where the part being added starts.
  std::size_t partFirstRun_ = 0;
};

// Quads as a batch built them, kept by whoever added them: building a quad (its corners, colour
// bytes and vertices) is most of what adding one costs, and most of a frame's quads, a label's
// glyphs, come out the same as the frame before.
class QuadBatch::Recording {
 public:
  std::size_t QuadCount() const { return vertices_.size() / kVerticesPerQuad; }

 private:
  friend class QuadBatch;
  // Quads in a row that use one texture (null: flat ones).
  struct Piece {
    const Texture2D* texture;
    std::size_t quadCount;
  };
  std::vector<Piece> pieces_;
  std::vector<Vertex> vertices_;
};

}  // namespace eng::gl
