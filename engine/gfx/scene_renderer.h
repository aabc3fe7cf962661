#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/gfx/billboard_batch.h"
#include "engine/gfx/blob_shadow_batch.h"
#include "engine/gfx/draw_stats.h"
#include "engine/gfx/frame_scene.h"
#include "engine/gfx/gl_state.h"
#include "engine/gfx/glyph_atlas.h"
#include "engine/gfx/instanced_mesh_batch.h"
#include "engine/gfx/joystick_overlay.h"
#include "engine/gfx/lit_shader.h"
#include "engine/gfx/primitive_meshes.h"
#include "engine/gfx/quad_batch.h"
#include "engine/gfx/scene_collector.h"
#include "engine/gfx/sprite_textures.h"
#include "engine/gfx/stream_buffer.h"
#include "engine/gfx/view_uniforms.h"
#include "engine/gfx/widget_painter.h"
#include "engine/physics/physics_settings.h"

namespace eng {
class World;
}

namespace eng::gl {

// The pixels a frame fills, from the lower-left corner of the bound framebuffer.
struct Viewport {
  int width = 0;
  int height = 0;
};

struct SceneRendererOptions {
  ShaderDialect dialect = ShaderDialect::kEs300;
  // The TrueType font every label is drawn with.
  std::filesystem::path fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  SunLighting lighting;
  // Draw the touch joystick of the world's input where it is held.
  bool drawJoystick = true;
  // The collision layers fighters' shadows may fall on (see SceneCollector).
  std::uint32_t shadowGroundMask = kDefaultQueryMask;
};

// Draws a world as the game shows it, into the framebuffer that is bound, in this order:
// 1. the main camera's background colour (black without a camera: then only screen canvases);
// 2. opaque meshes, one instanced call per primitive shape however many objects share it, lit by
//    the sun and ambient (rigs posed, see SceneCollector);
// 3. blob shadows under the fighters, one call;
// 4. sprite renderers lying in the world, far to near, tested against depth;
// 5. particles of every system as soft camera-facing discs, systems far to near, one call;
// 6. world canvases (name plates, health bars) far to near, over the scene;
// 7. screen canvases in their drawing order, then the touch joystick where it is held, then the
//    overlay line (sharing draws with the world canvases where their textures allow).
// Bullets and particles only add instances, never calls: a frame costs a fixed number of draw
// calls plus one per change of image among the widgets (text shares every draw).
//
// Reads the world and never changes it. Needs its GL context current for its whole life. The
// switches it sets (depth test and writes, culling, blending, the viewport, the clear colour) and
// the objects it binds (programs, the view's buffer, the glyph atlas) are remembered from one
// Render to the next, and each Render ends with depth writes on: whatever else draws in the
// context in between (another renderer, a test) calls ForgetGlState before the next Render.
class SceneRenderer {
 public:
  // Null, with the reason, when a shader does not build or the font cannot be read.
  static std::unique_ptr<SceneRenderer> Create(const SceneRendererOptions& options,
                                               std::string& error);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  DrawStats Render(World& world, Viewport viewport);

  // One line drawn over everything at the top-left corner (a frame-rate readout) by every Render
  // from now on; empty for none.
  void SetOverlayText(std::string text) { overlayText_ = std::move(text); }
  void ForgetGlState() { state_.Forget(); }

  // What the latest Render gathered: for tests and statistics.
  const FrameScene& LastFrame() const { return frame_; }
  std::size_t RigCount() const { return collector_.RigCount(); }

 private:
  struct Parts;
  // Only Create can name it, so only Create constructs.
  struct CreationKey {
    explicit CreationKey() = default;
  };

 public:
  SceneRenderer(CreationKey, SceneRendererOptions options, std::unique_ptr<Parts> parts);

 private:
  // The quads of the frame's three quad draws, added before anything is drawn so they reach GL
  // in one upload: sprites in the world, world canvases, the screen's widgets.
  struct QuadParts {
    QuadBatch::Part worldSprites;
    QuadBatch::Part worldCanvases;
    QuadBatch::Part screen;
  };
  // The meshes, shadows and particles of the world, into their batches; like the quads, before
  // anything is drawn, so all of them reach GL in one upload. Meshes that cannot reach a screen
  // of this size are left out.
  void AddWorldItems(Vec2 screenSize);
  void AddWorldQuads(QuadParts& parts);
  void AddScreenQuads(World& world, Vec2 size, QuadParts& parts);
  // Everything up to the world canvases.
  void DrawWorld(const Mat4& viewProjection, const QuadParts& quads, DrawStats& stats);
  void AddOverlayText(Vec2 screenSize);

  SceneRendererOptions options_;
  std::unique_ptr<Parts> parts_;
  SceneCollector collector_;
  FrameScene frame_;
  GlState state_;
  std::string overlayText_;
};

}  // namespace eng::gl
