#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/gfx/draw_stats.h"
#include "engine/gfx/gl_handle.h"
#include "engine/gfx/shader_program.h"
#include "engine/gfx/texture_2d.h"
#include "engine/gfx/uv_rect.h"
#include "engine/ui/ui_rect.h"

namespace eng::gl {

// Textured, tinted quads on the screen: images, solid panels and text. Positions are pixels with
// the origin at the bottom-left and y up, as UI rectangles are. Quads draw in the order they were
// added; each stretch of consecutive quads that share a texture is one draw call, so a canvas
// costs one call per texture when its quads are added texture by texture.
//
// Red-only (kR8) textures are coverage masks: they tint with the quad's colour and take their
// alpha from the red channel, so glyphs in any colour share one atlas.
class SpriteBatch {
 public:
  static std::optional<SpriteBatch> Build(ShaderDialect dialect, std::string& error);

  // Starts a frame for a framebuffer of width x height pixels and forgets any quads not drawn.
  void Begin(int width, int height);
  // The texture must stay alive and in place until End.
  void Add(const Texture2D& texture, const UiRect& rect, const UvRect& uv, const Color& color);
  // A flat rectangle in one colour (it samples a white texture, so it batches with its kind).
  void AddSolid(const UiRect& rect, const Color& color);
  // Draws everything added since Begin, over what is there: no depth test, blended.
  void End(DrawStats& stats);

  std::size_t QuadCount() const { return vertices_.size() / kVerticesPerQuad; }

 private:
  static constexpr std::size_t kVerticesPerQuad = 6;

  struct Vertex {
    float x;
    float y;
    float u;
    float v;
    std::uint8_t rgba[4];
  };
  struct Run {
    const Texture2D* texture;
    GLint first;
    GLsizei count;
  };

  explicit SpriteBatch(ShaderProgram program);

  ShaderProgram program_;
  GLint projection_ = -1;
  GLint texture_ = -1;
  GLint isCoverage_ = -1;
  Texture2D white_;
  VertexArrayObject vertexArray_;
  BufferObject vertexBuffer_;
  std::vector<Vertex> vertices_;
  std::vector<Run> runs_;
  int width_ = 1;
  int height_ = 1;
};

}  // namespace eng::gl
