/*
 * Draws a frame in two phases: the Add methods first fill the batches held in Parts, then
 * DrawWorld and the quad batch issue the draws. All quads go into one batch, and EndPart cuts it
 * into three ranges, world sprites, world canvases and screen widgets, which the draws later name
 * through QuadParts. frame_ is refilled at the start of each Render and carries the gathered scene
 * through the other steps. Without a camera the world steps are skipped and only the screen range
 * is drawn.
 */
#include "engine/gfx/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/gfx/primitive_mesh_builder.h"
#include "engine/gfx/text_layout.h"
#include "engine/gfx/view_frustum.h"
#include "engine/particles/particle_system.h"
#include "engine/platform/input.h"
#include "engine/render/sprite.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

namespace eng::gl {
namespace {

// How much stronger a sprite's charge fill is than the sprite itself.
constexpr float kChargeBoost = 1.8f;

// Whether an instance's mesh may reach the screen. Its sphere's radius scales by the Frobenius
// norm of the model's linear part, which no stretch of any direction exceeds, shear included.
bool MayShow(const ViewFrustum& frustum, const Mat4& model) {
  // A uniform scale of 2 sums to 4 + 4 + 4 = 12, so the radius grows by about 3.46 rather than 2:
  // the sphere may be larger than the mesh needs, but not smaller.
  float stretch = 0.0f;
  for (int column = 0; column < 3; ++column) {
    for (int row = 0; row < 3; ++row) stretch += model.At(row, column) * model.At(row, column);
  }
  // The sphere is centred on the model's translation, so kPrimitiveMeshReach has to be measured
  // from the mesh's own origin.
  const Vec3 origin{model.At(0, 3), model.At(1, 3), model.At(2, 3)};
  return frustum.MayShow(origin, kPrimitiveMeshReach * std::sqrt(stretch));
}

// Corners 0 and 1 are the bottom edge, 2 lies above 1 and 3 above 0. With a charge of 0.25 the
// upper corners sit a quarter of the way up the side edges; moving along those edges keeps the
// fill inside a sprite that is turned or tilted.
QuadBatch::Corners ChargeCorners(const QuadBatch::Corners& c, float charge) {
  // The fill grows from the image's bottom edge towards its top.
  return {c[0], c[1], c[1] + (c[2] - c[1]) * charge, c[0] + (c[3] - c[0]) * charge};
}

}  // namespace

struct SceneRenderer::Parts {
  // First, so they outlive every batch that uses them.
  std::unique_ptr<StreamBuffer> stream;
  std::unique_ptr<ViewUniforms> view;
  LitShader lit;
  PrimitiveMeshes meshes;
  std::vector<InstancedMeshBatch> batches;
  BlobShadowBatch shadows;
  BillboardBatch billboards;
  QuadBatch quads;
  GlyphAtlas atlas;
  SpriteTextures textures;
  // Built from the two members above, so it must stay declared below them: members initialise in
  // declaration order, whatever the constructor's list says.
  WidgetPainter painter{atlas, textures};
  JoystickOverlay joystick;

  Parts(std::unique_ptr<StreamBuffer> streamBuffer, std::unique_ptr<ViewUniforms> viewUniforms,
        LitShader litShader, BlobShadowBatch shadowBatch, BillboardBatch billboardBatch,
        QuadBatch quadBatch, GlyphAtlas glyphs)
      : stream(std::move(streamBuffer)),
        view(std::move(viewUniforms)),
        lit(std::move(litShader)),
        meshes(PrimitiveMeshes::Upload()),
        shadows(std::move(shadowBatch)),
        billboards(std::move(billboardBatch)),
        quads(std::move(quadBatch)),
        atlas(std::move(glyphs)) {
    batches.reserve(kPrimitiveCount);
    // The index doubles as the PrimitiveMesh value and as the index into frame_.meshes in
    // AddWorldItems, so batch i must draw shape i.
    for (std::size_t i = 0; i < kPrimitiveCount; ++i) {
      batches.emplace_back(meshes.Get(static_cast<PrimitiveMesh>(i)), stream.get());
    }
  }
};

std::unique_ptr<SceneRenderer> SceneRenderer::Create(const SceneRendererOptions& options,
                                                     std::string& error) {
  // Both live on the heap because the batches built below are given their raw addresses. Moving
  // the unique_ptrs into Parts leaves the objects where they are, so those addresses stay good.
  auto stream = std::make_unique<StreamBuffer>();
  auto view = std::make_unique<ViewUniforms>();
  std::optional<LitShader> lit = LitShader::Build(options.dialect, error, view.get());
  if (!lit) return nullptr;
  std::optional<BlobShadowBatch> shadows =
      BlobShadowBatch::Build(options.dialect, error, stream.get(), view.get());
  if (!shadows) return nullptr;
  std::optional<BillboardBatch> billboards =
      BillboardBatch::Build(options.dialect, error, stream.get(), view.get());
  if (!billboards) return nullptr;
  std::optional<QuadBatch> quads =
      QuadBatch::Build(options.dialect, error, stream.get(), view.get());
  if (!quads) return nullptr;
  std::optional<GlyphAtlas> atlas =
      GlyphAtlas::Load(options.fontFile, GlyphAtlas::kDefaultPixelHeight, error);
  if (!atlas) return nullptr;
  auto parts = std::make_unique<Parts>(std::move(stream), std::move(view), std::move(*lit),
                                       std::move(*shadows), std::move(*billboards),
                                       std::move(*quads), std::move(*atlas));
  return std::make_unique<SceneRenderer>(CreationKey{}, options, std::move(parts));
}

SceneRenderer::SceneRenderer(CreationKey, SceneRendererOptions options,
                             std::unique_ptr<Parts> parts)
    : options_(std::move(options)), parts_(std::move(parts)) {
  collector_.SetShadowGroundMask(options_.shadowGroundMask);
}

// Defined here, where Parts is a complete type; a unique_ptr to a type that is only declared
// cannot delete it.
SceneRenderer::~SceneRenderer() = default;

DrawStats SceneRenderer::Render(World& world, Viewport viewport) {
  DrawStats stats;
  // At least one pixel each way, so that neither the aspect ratio size.x / size.y nor the
  // orthographic projection divides by zero.
  const int width = std::max(viewport.width, 1);
  const int height = std::max(viewport.height, 1);
  collector_.Collect(world, frame_);

  state_.Viewport(width, height);
  const Color background =
      frame_.camera.found ? frame_.camera.background : Color{0.0f, 0.0f, 0.0f, 1.0f};
  state_.ClearColor(background.r, background.g, background.b);
  // glClear obeys the depth mask: with depth writes off it would leave the last frame's depth in
  // place.
  state_.DepthWrite(true);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const Vec2 size{static_cast<float>(width), static_cast<float>(height)};
  QuadParts quads;
  if (frame_.camera.found) {
    AddWorldItems(size);
    AddWorldQuads(quads);
  }
  // Runs with or without a camera, and after the world's quads, since EndPart closes the ranges in
  // the order they were added.
  AddScreenQuads(world, size, quads);
  const Mat4 screenProjection = Mat4::Orthographic(0.0f, size.x, 0.0f, size.y, -1.0f, 1.0f);
  // Set before the first draw, so it goes out with the world's view in the frame's one upload.
  parts_->view->SetScreenProjection(screenProjection);
  if (frame_.camera.found) {
    // Must be the same product that AddWorldItems culls with; if the two differed, meshes could
    // vanish while still in view.
    const Mat4 viewProjection = frame_.camera.Projection(size.x / size.y) * frame_.camera.View();
    DrawWorld(viewProjection, quads, stats);
    parts_->quads.DrawOverScene(state_, quads.worldCanvases, quads.screen, viewProjection,
                                screenProjection, stats);
  } else {
    parts_->quads.DrawScreenPart(state_, quads.screen, screenProjection, stats);
  }
  // The ranges in quads refer to what the batch holds, so it is emptied only after the last draw.
  parts_->quads.Clear();
  // Whoever draws or clears next finds depth writes on, as a fresh context has them.
  state_.DepthWrite(true);
  // After the draws, because the texture references that Get returned for this frame's quads are
  // only good until EndFrame.
  parts_->textures.EndFrame();
  parts_->painter.EndFrame();
  return stats;
}

void SceneRenderer::AddWorldQuads(QuadParts& quads) {
  Parts& parts = *parts_;
  for (const WorldSprite& sprite : frame_.sprites) {
    const Texture2D& texture = parts.textures.Get(*sprite.sprite);
    parts.quads.Add(texture, sprite.corners, UvRect{}, sprite.tint);
    // Added straight after its own sprite, so the fill lies over that sprite while nearer sprites
    // still cover both.
    if (sprite.charge > 0.0f) {
      Color fill = sprite.tint;
      // A tint alpha of 0.5 becomes 0.9, while 0.6 would become 1.08 and is held at 1.
      fill.a = std::min(1.0f, fill.a * kChargeBoost);
      // The texture range shrinks along with the corners: a charge of 0.25 takes v from 0.75 to 1,
      // the bottom quarter of the image, so the fill lines up with the picture beneath instead of
      // squeezing all of it in.
      parts.quads.Add(texture, ChargeCorners(sprite.corners, sprite.charge),
                      {0.0f, 1.0f - sprite.charge, 1.0f, 1.0f}, fill);
    }
  }
  quads.worldSprites = parts.quads.EndPart();
  for (const CanvasSurface& surface : frame_.worldCanvases) {
    parts.painter.Paint(*surface.canvas, {}, {surface.origin, surface.axisX, surface.axisY},
                        parts.quads);
  }
  quads.worldCanvases = parts.quads.EndPart();
}

void SceneRenderer::AddScreenQuads(World& world, Vec2 size, QuadParts& quads) {
  Parts& parts = *parts_;
  const UiSystem* ui = world.FindModule<UiSystem>();
  // A world without a UiSystem is laid out with default insets.
  const ScreenInsets insets = ui != nullptr ? ui->SafeInsets() : ScreenInsets{};
  for (const Canvas* canvas : frame_.screenCanvases) {
    parts.painter.Paint(*canvas, size, SurfaceMap{}, parts.quads, insets);
  }
  // Between the canvases and the overlay line, because later quads cover earlier ones.
  if (options_.drawJoystick) {
    if (const Input* input = world.FindModule<Input>()) {
      parts.joystick.Add(input->Joystick(), size.y, parts.quads);
    }
  }
  if (!overlayText_.empty()) AddOverlayText(size);
  // Closed only now, so that the canvases, the joystick and the overlay line all belong to the
  // screen range.
  quads.screen = parts.quads.EndPart();
}

void SceneRenderer::AddWorldItems(Vec2 screenSize) {
  Parts& parts = *parts_;
  const Mat4 view = frame_.camera.View();
  // Only the meshes are tested against this frustum; shadows and particles are added untested.
  const ViewFrustum frustum(frame_.camera.Projection(screenSize.x / screenSize.y) * view);
  for (std::size_t i = 0; i < kPrimitiveCount; ++i) {
    InstancedMeshBatch& batch = parts.batches[i];
    // Instances stay in a batch until they are cleared here. A frame without a camera skips both
    // this method and DrawWorld, so old ones may wait in the batch but are not drawn.
    batch.Clear();
    for (const MeshInstance& instance : frame_.meshes[i]) {
      if (MayShow(frustum, instance.model)) batch.Add(instance.model, instance.color);
    }
  }
  parts.shadows.Clear();
  for (const ShadowDisc& disc : frame_.shadows) {
    parts.shadows.Add(disc.ground, disc.radius, disc.opacity);
  }
  parts.billboards.Clear();
  for (const EmitterView& emitter : frame_.emitters) {
    const bool isLocal = emitter.system->simulationSpace == SimulationSpace::kLocal;
    for (const Particle& particle : emitter.system->Particles()) {
      // A local particle turns and moves with its emitter: at (0, 1, 0) under an unrotated emitter
      // at (5, 0, 0) it is drawn at (5, 1, 0). Other particles already hold world positions, so
      // they stay behind when the emitter moves on.
      const Vec3 at =
          isLocal ? emitter.position + emitter.rotation * particle.position : particle.position;
      parts.billboards.Add(at, emitter.system->SizeOf(particle), emitter.system->ColorOf(particle));
    }
  }
}

void SceneRenderer::DrawWorld(const Mat4& viewProjection, const QuadParts& quads,
                              DrawStats& stats) {
  Parts& parts = *parts_;
  // The first two rows of a view matrix without scale are the camera's right and up directions in
  // world space, which is what a camera-facing disc is spread along.
  const Mat4 view = frame_.camera.View();
  // Set before the first draw, so the particles' axes go out with the camera's matrix.
  parts.view->SetCameraAxes(view.RowVector(0), view.RowVector(1));
  parts.lit.Use(state_, viewProjection, options_.lighting);
  // The opaque meshes come first, so that their depth is in place when the sprites are tested
  // against it.
  for (InstancedMeshBatch& batch : parts.batches) batch.Draw(stats);
  parts.shadows.Draw(state_, viewProjection, stats);
  parts.quads.DrawPart(state_, quads.worldSprites, viewProjection, QuadDepth::kTest, stats);
  parts.billboards.Draw(state_, viewProjection, view.RowVector(0), view.RowVector(1),
                        BillboardShape::kSoftDisc, stats);
}

void SceneRenderer::AddOverlayText(Vec2 screenSize) {
  Parts& parts = *parts_;
  // Readable on a phone-sized window and not huge on a large one.
  const float fontSize = std::clamp(screenSize.y / 40.0f, 14.0f, 28.0f);
  const float margin = fontSize * 0.4f;
  const TextStyle style{fontSize, HorizontalAlign::kLeft, VerticalAlign::kTop};
  const TextLine line =
      LayoutTextLine(parts.atlas, overlayText_, {margin, screenSize.y - margin}, style);
  // A dark box behind it: the readout sits over whatever the HUD shows in that corner.
  const UiRect box{line.bounds.min - Vec2{margin, margin * 0.5f},
                   line.bounds.max + Vec2{margin, margin * 0.5f}};
  // The box goes in before the text, or it would darken the letters.
  parts.quads.AddSolid(SurfaceMap{}.Corners(box), {0.0f, 0.0f, 0.0f, 0.7f});
  AddTextLine(parts.quads, parts.atlas, line, SurfaceMap{}, {1.0f, 1.0f, 0.6f, 1.0f});
}

}  // namespace eng::gl
