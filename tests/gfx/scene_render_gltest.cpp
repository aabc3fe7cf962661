#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>
#include <utility>

#include "engine/gfx/billboard_batch.h"
#include "engine/gfx/blob_shadow_batch.h"
#include "engine/gfx/glyph_atlas.h"
#include "engine/gfx/instanced_mesh_batch.h"
#include "engine/gfx/lit_shader.h"
#include "engine/gfx/png_writer.h"
#include "engine/gfx/primitive_meshes.h"
#include "engine/gfx/quad_batch.h"
#include "engine/gfx/surface_map.h"
#include "engine/gfx/text_layout.h"
#include "gl_test_fixture.h"
#include "tests/scoped_temp_dir.h"

namespace eng::gl {
namespace {

constexpr Color kBoxColor{0.9f, 0.15f, 0.1f, 1.0f};

// A fixture with the lit pipeline built and a camera above and behind the origin.
class SceneRenderTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    std::string error;
    lit_ = LitShader::Build(ShaderDialect::kEs300, error);
    ASSERT_TRUE(lit_.has_value()) << error;
    meshes_ = PrimitiveMeshes::Upload();
  }

  Mat4 ViewProjection(const Vec3& eye, const Vec3& target) const {
    return Mat4::Perspective(60.0f, static_cast<float>(kWidth) / kHeight, 0.3f, 100.0f) *
           Mat4::LookAt(eye, target);
  }

  std::optional<LitShader> lit_;
  PrimitiveMeshes meshes_;
  DrawStats stats_;
  GlState state_;
};

TEST_F(SceneRenderTest, DrawsAHundredLitBoxesInOneCall) {
  const Mat4 viewProjection = ViewProjection({0.0f, 14.0f, -12.0f}, Vec3::Zero());
  InstancedMeshBatch boxes(meshes_.Get(PrimitiveMesh::kBox));
  std::vector<Vec3> centres;
  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 10; ++column) {
      // The box in row 5, column 5 sits at the origin, where the camera looks.
      centres.push_back({(column - 5.0f) * 1.6f, 0.0f, (row - 5.0f) * 1.6f});
      boxes.Add(Mat4::Trs(centres.back(), Quat::Euler(0.0f, 10.0f * row, 0.0f), Vec3::One()),
                kBoxColor);
    }
  }
  Clear(0.1f, 0.2f, 0.4f);
  lit_->Use(state_, viewProjection, SunLighting{});
  boxes.Draw(stats_);
  EXPECT_EQ(stats_.drawCalls, 1);
  EXPECT_EQ(stats_.instances, 100);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  const RgbaImage image = Context().ReadPixels();
  // Every instance shows at its own place: the middle of its top face is box-coloured.
  for (const Vec3& centre : centres) {
    const Pixel at = PixelOf(viewProjection, centre + Vec3{0.0f, 0.5f, 0.0f});
    const Rgba8 pixel = image.At(at.x, at.y);
    EXPECT_GT(pixel.r, pixel.g + pixel.b) << "box at " << centre.x << ", " << centre.z;
    EXPECT_GT(pixel.r, 100);
  }
  const Rgba8 centre = image.At(kWidth / 2, kHeight / 2);
  EXPECT_GT(centre.r, centre.g + centre.b);
  EXPECT_GT(centre.r, 100);
  // Nothing reaches the corners: the clear colour is untouched.
  EXPECT_EQ(image.At(0, 0), (Rgba8{26, 51, 102, 255}));
  EXPECT_EQ(image.At(kWidth - 1, 0), (Rgba8{26, 51, 102, 255}));
}

// Two batches share one stream; the first outgrows its lane after both have drawn, which moves
// the second's lane: both must still draw their own instances where they are.
TEST_F(SceneRenderTest, BatchesSharingAStreamDrawRightAfterALaneGrows) {
  const Mat4 viewProjection = ViewProjection({0.0f, 14.0f, -12.0f}, Vec3::Zero());
  constexpr Color kOther{0.1f, 0.2f, 0.9f, 1.0f};
  StreamBuffer stream;
  InstancedMeshBatch red(meshes_.Get(PrimitiveMesh::kBox), &stream);
  InstancedMeshBatch blue(meshes_.Get(PrimitiveMesh::kBox), &stream);
  const Vec3 redAt{-3.0f, 0.0f, 0.0f};
  const Vec3 blueAt{3.0f, 0.0f, 0.0f};
  const auto drawBoth = [&] {
    Clear(0.0f, 0.0f, 0.0f);
    lit_->Use(state_, viewProjection, SunLighting{});
    red.Draw(stats_);
    blue.Draw(stats_);
    return Context().ReadPixels();
  };
  red.Add(Mat4::Translation(redAt), kBoxColor);
  blue.Add(Mat4::Translation(blueAt), kOther);
  drawBoth();
  const unsigned layout = stream.Layout();
  // Far more than a lane's first room: copies under the first one, out of sight below the floor.
  for (int i = 0; i < 300; ++i) red.Add(Mat4::Translation({0.0f, -50.0f, 0.0f}), kBoxColor);
  const RgbaImage image = drawBoth();
  EXPECT_NE(stream.Layout(), layout) << "the red lane grew";
  EXPECT_EQ(red.Size(), 301u);
  const Pixel redPixel = PixelOf(viewProjection, redAt + Vec3{0.0f, 0.5f, 0.0f});
  const Pixel bluePixel = PixelOf(viewProjection, blueAt + Vec3{0.0f, 0.5f, 0.0f});
  const Rgba8 redSeen = image.At(redPixel.x, redPixel.y);
  const Rgba8 blueSeen = image.At(bluePixel.x, bluePixel.y);
  EXPECT_GT(redSeen.r, redSeen.g + redSeen.b);
  EXPECT_GT(blueSeen.b, blueSeen.r + blueSeen.g);
  // The grown (red, first) lane goes last: its spare room is not sent, only the blue room before
  // it.
  GLint sent = 0;
  glBindBuffer(GL_ARRAY_BUFFER, stream.Id());
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &sent);
  EXPECT_GT(stream.Offset(0), stream.Offset(1));
  EXPECT_EQ(static_cast<std::size_t>(sent), stream.Offset(0) + 301 * sizeof(MeshInstance));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SceneRenderTest, LightsFacesTurnedToTheSunMore) {
  // A flattened box seen from above and in front: its top and its front (-z) face are visible.
  const Mat4 viewProjection = ViewProjection({0.0f, 4.0f, -5.0f}, Vec3::Zero());
  InstancedMeshBatch box(meshes_.Get(PrimitiveMesh::kBox));
  box.Add(Mat4::Trs(Vec3::Zero(), Quat::Identity(), {3.0f, 1.0f, 2.0f}), {0.8f, 0.8f, 0.8f, 1});
  const Pixel top = PixelOf(viewProjection, {0.0f, 0.5f, 0.0f});
  const Pixel front = PixelOf(viewProjection, {0.0f, 0.0f, -1.0f});
  struct Case {
    Vec3 sunDirection;
    bool isTopBrighter;
  };
  for (const Case& c : {Case{Vec3::Down(), true}, Case{Vec3::Forward(), false}}) {
    SunLighting lighting;
    lighting.sunDirection = c.sunDirection;
    Clear(0.0f, 0.0f, 0.0f);
    lit_->Use(state_, viewProjection, lighting);
    box.Draw(stats_);
    const RgbaImage image = Context().ReadPixels();
    const int topLight = Brightness(image.At(top.x, top.y));
    const int frontLight = Brightness(image.At(front.x, front.y));
    EXPECT_GT(std::min(topLight, frontLight), 60) << "ambient keeps faces readable";
    EXPECT_EQ(topLight > frontLight + 60, c.isTopBrighter) << topLight << " vs " << frontLight;
    EXPECT_EQ(frontLight > topLight + 60, !c.isTopBrighter) << topLight << " vs " << frontLight;
  }
}

TEST_F(SceneRenderTest, BlobShadowsDarkenTheGroundUnderAPointOnly) {
  std::string error;
  auto shadows = BlobShadowBatch::Build(ShaderDialect::kEs300, error);
  ASSERT_TRUE(shadows.has_value()) << error;
  const Mat4 viewProjection = ViewProjection({0.0f, 6.0f, -6.0f}, Vec3::Zero());
  InstancedMeshBatch ground(meshes_.Get(PrimitiveMesh::kBox));
  // Its top face is the ground at y = 0.
  ground.Add(Mat4::Trs({0.0f, -0.5f, 0.0f}, Quat::Identity(), {20.0f, 1.0f, 20.0f}),
             {0.7f, 0.7f, 0.7f, 1.0f});
  Clear(0.0f, 0.0f, 0.0f);
  lit_->Use(state_, viewProjection, SunLighting{});
  ground.Draw(stats_);
  shadows->Add({-1.5f, 0.0f, 0.0f}, 0.8f, 0.6f);
  shadows->Add({1.5f, 0.0f, 0.0f}, 0.8f, 0.6f);
  shadows->Draw(state_, viewProjection, stats_);
  EXPECT_EQ(stats_.drawCalls, 2);
  const RgbaImage image = Context().ReadPixels();
  const Pixel under = PixelOf(viewProjection, {1.5f, 0.0f, 0.0f});
  const Pixel between = PixelOf(viewProjection, {0.0f, 0.0f, 0.0f});
  EXPECT_LT(Brightness(image.At(under.x, under.y)),
            Brightness(image.At(between.x, between.y)) * 2 / 3);
}

TEST_F(SceneRenderTest, BillboardsFaceTheCameraInOneCall) {
  std::string error;
  auto particles = BillboardBatch::Build(ShaderDialect::kEs300, error);
  ASSERT_TRUE(particles.has_value()) << error;
  const Vec3 eye{2.0f, 3.0f, -6.0f};
  const Mat4 view = Mat4::LookAt(eye, Vec3::Zero());
  const Mat4 viewProjection = ViewProjection(eye, Vec3::Zero());
  std::vector<Vec3> positions;
  for (int i = 0; i < 50; ++i) {
    positions.push_back(
        {static_cast<float>(i % 10) * 0.6f - 2.7f, static_cast<float>(i / 10) - 2.0f, 0.0f});
    particles->Add(positions.back(), 0.3f, {1.0f, 0.9f, 0.1f, 1.0f});
  }
  Clear(0.0f, 0.0f, 0.0f);
  particles->Draw(state_, viewProjection, view.RowVector(0), view.RowVector(1),
                  BillboardShape::kSoftDisc, stats_);
  EXPECT_EQ(stats_.drawCalls, 1);
  EXPECT_EQ(stats_.instances, 50);
  const RgbaImage image = Context().ReadPixels();
  for (const Vec3& position : positions) {
    const Pixel at = PixelOf(viewProjection, position);
    const Rgba8 pixel = image.At(at.x, at.y);
    EXPECT_GT(pixel.r, 200);
    EXPECT_LT(pixel.b, 60);
  }
  // Between particles, nothing.
  const Pixel gap = PixelOf(viewProjection, {-2.4f, -1.5f, 0.0f});
  EXPECT_EQ(Brightness(image.At(gap.x, gap.y)), 0);
}

// Text and screen quads, drawn with the quad batch over a black screen.
class ScreenTextTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    std::string error;
    quads_ = QuadBatch::Build(ShaderDialect::kEs300, error);
    ASSERT_TRUE(quads_.has_value()) << error;
    atlas_ = GlyphAtlas::Load(GUNRUSH_TEST_FONT, GlyphAtlas::kDefaultPixelHeight, error);
    ASSERT_TRUE(atlas_.has_value()) << error;
  }

  TextLine DrawText(std::string_view text, const TextStyle& style) {
    const TextLine line = LayoutTextLine(*atlas_, text, {kWidth * 0.5f, kHeight * 0.5f}, style);
    Clear(0.0f, 0.0f, 0.0f);
    AddTextLine(*quads_, *atlas_, line, screen_, {1.0f, 1.0f, 1.0f, 1.0f});
    quads_->Draw(state_, ScreenPixels(), QuadDepth::kIgnore, stats_);
    return line;
  }

  // Lit pixels inside the screen rectangle (y up) and outside it.
  struct Coverage {
    int inside = 0;
    // Lit pixels inside that are close to white.
    int solid = 0;
    int outside = 0;
    int leftmost = kWidth;
    int rightmost = -1;
  };
  static Coverage CoverageOf(const RgbaImage& image, const UiRect& rect) {
    Coverage coverage;
    for (int row = 0; row < image.height; ++row) {
      for (int column = 0; column < image.width; ++column) {
        const Rgba8 pixel = image.At(column, row);
        if (Brightness(pixel) < 64) continue;
        const Vec2 centre{column + 0.5f, image.height - row - 0.5f};
        if (rect.Contains(centre)) {
          ++coverage.inside;
          if (std::min({pixel.r, pixel.g, pixel.b}) > 200) ++coverage.solid;
          coverage.leftmost = std::min(coverage.leftmost, column);
          coverage.rightmost = std::max(coverage.rightmost, column);
        } else {
          ++coverage.outside;
        }
      }
    }
    return coverage;
  }

  std::optional<QuadBatch> quads_;
  std::optional<GlyphAtlas> atlas_;
  const SurfaceMap screen_;
  DrawStats stats_;
  GlState state_;
};

TEST_F(ScreenTextTest, DrawsMixedScriptTextInsideItsLineBox) {
  const TextLine line =
      DrawText("Mr.Пер4ик killed LoL", {24.0f, HorizontalAlign::kCenter, VerticalAlign::kMiddle});
  EXPECT_EQ(line.replacementCount, 0);
  EXPECT_EQ(stats_.drawCalls, 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  const RgbaImage image = Context().ReadPixels();
  UiRect box = line.bounds;
  box.min -= Vec2{2.0f, 2.0f};
  box.max += Vec2{2.0f, 2.0f};
  const Coverage coverage = CoverageOf(image, box);
  EXPECT_GT(coverage.inside, 300);
  EXPECT_EQ(coverage.outside, 0);
  // Ink, not boxes: glyph cells blend in by coverage (about half of a cell is lit), and the tint
  // keeps its colour.
  float cellArea = 0.0f;
  for (const GlyphQuad& quad : line.quads) cellArea += quad.rect.Size().x * quad.rect.Size().y;
  EXPECT_LT(coverage.inside, static_cast<int>(cellArea * 0.8f));
  EXPECT_GT(coverage.solid, 100);
  // Ink runs the whole width of the line, from 'M' to the final 'L'.
  EXPECT_LT(coverage.leftmost, line.bounds.min.x + 6.0f);
  EXPECT_GT(coverage.rightmost, line.bounds.max.x - 8.0f);
}

TEST_F(ScreenTextTest, DrawsBrokenBytesAsReplacementMarks) {
  const TextLine line =
      DrawText("\xff\xfe ok", {24.0f, HorizontalAlign::kLeft, VerticalAlign::kMiddle});
  EXPECT_EQ(line.replacementCount, 2);
  EXPECT_EQ(line.quads.size(), 4u);
  const RgbaImage image = Context().ReadPixels();
  // The two marks come first: there is ink in the first half of the line box.
  UiRect marks = line.bounds;
  marks.max.x = line.quads[1].rect.max.x;
  EXPECT_GT(CoverageOf(image, marks).inside, 40);
}

// An outline drawn as one quad per glyph against the same glyphs moved towards the eight
// neighbours on a square and blended one over another: the picture must be the same but for the
// rounding of the blends, at widths of a fraction of a pixel to several, on a world-like
// surface turned and stretched as well as on the screen, with a see-through outline colour.
TEST_F(ScreenTextTest, OutlineQuadsDrawWhatEightMovedCopiesWould) {
  constexpr Vec2 kDirections[] = {{1.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, 1.0f},  {0.0f, -1.0f},
                                  {1.0f, 1.0f}, {-1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}};
  struct Case {
    float fontSize;
    float width;
    Color outline;
    SurfaceMap map;
  };
  const SurfaceMap turned{{40.0f, 30.0f, 0.0f}, {0.9f, 0.35f, 0.0f}, {-0.3f, 1.1f, 0.0f}};
  const Case cases[] = {
      {24.0f, 2.0f, {0.0f, 0.0f, 0.0f, 1.0f}, screen_},
      {30.0f, 0.6f, {0.1f, 0.2f, 0.9f, 1.0f}, screen_},
      {18.0f, 4.5f, {0.9f, 0.1f, 0.1f, 0.55f}, screen_},
      {24.0f, 2.5f, {0.0f, 0.0f, 0.0f, 0.8f}, turned},
  };
  for (const Case& c : cases) {
    const TextLine line =
        LayoutTextLine(*atlas_, "Wavy Ld_Lane 1/2", {kWidth * 0.35f, kHeight * 0.4f},
                       {c.fontSize, HorizontalAlign::kCenter, VerticalAlign::kMiddle});
    const Color text{1.0f, 1.0f, 0.8f, 1.0f};
    Clear(0.3f, 0.6f, 0.3f);
    TextLine moved = line;
    for (const Vec2 direction : kDirections) {
      for (std::size_t i = 0; i < line.quads.size(); ++i) {
        const Vec2 offset = direction * c.width;
        moved.quads[i].rect = {line.quads[i].rect.min + offset, line.quads[i].rect.max + offset};
      }
      AddTextLine(*quads_, *atlas_, moved, c.map, c.outline);
    }
    AddTextLine(*quads_, *atlas_, line, c.map, text);
    quads_->Draw(state_, ScreenPixels(), QuadDepth::kIgnore, stats_);
    const RgbaImage copies = Context().ReadPixels();

    Clear(0.3f, 0.6f, 0.3f);
    AddTextOutline(*quads_, *atlas_, line, c.map, c.outline, c.width);
    EXPECT_EQ(quads_->QuadCount(), line.quads.size());
    AddTextLine(*quads_, *atlas_, line, c.map, text);
    quads_->Draw(state_, ScreenPixels(), QuadDepth::kIgnore, stats_);
    const RgbaImage outlined = Context().ReadPixels();

    int changed = 0;
    int worst = 0;
    int off = 0;
    for (int row = 0; row < kHeight; ++row) {
      for (int column = 0; column < kWidth; ++column) {
        const Rgba8 a = copies.At(column, row);
        const Rgba8 b = outlined.At(column, row);
        if (!(a == Rgba8{77, 153, 77, 255})) ++changed;
        const int difference =
            std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        worst = std::max(worst, difference);
        if (difference > 6) ++off;
      }
    }
    EXPECT_GT(changed, 400) << "the text and its outline show";
    // A pixel centre right on a moved glyph's edge may fall either way.
    EXPECT_LE(off, 3) << "font " << c.fontSize << ", width " << c.width << ", worst " << worst;
  }
}

TEST_F(ScreenTextTest, QuadsDrawInOrderAndFlatOnesNeverBreakARun) {
  Clear(0.0f, 0.0f, 0.0f);
  // Two solids and a line of text: flat quads need no texture, so all of it is one run.
  quads_->AddSolid(screen_.Corners({{10.0f, 20.0f}, {60.0f, 50.0f}}), {1.0f, 0.0f, 0.0f, 1.0f});
  quads_->AddSolid(screen_.Corners({{40.0f, 20.0f}, {90.0f, 50.0f}}), {0.0f, 0.0f, 1.0f, 1.0f});
  const TextLine line = LayoutTextLine(*atlas_, "Ok", {200.0f, 200.0f}, {});
  AddTextLine(*quads_, *atlas_, line, screen_, {0.0f, 1.0f, 0.0f, 1.0f});
  EXPECT_EQ(quads_->QuadCount(), 4u);
  EXPECT_EQ(quads_->RunCount(), 1u);
  quads_->Draw(state_, ScreenPixels(), QuadDepth::kIgnore, stats_);
  EXPECT_EQ(stats_.drawCalls, 1);
  const RgbaImage image = Context().ReadPixels();
  // y is up: the rectangle from y = 20 to 50 covers rows kHeight-50 .. kHeight-21 from the top.
  EXPECT_EQ(image.At(20, kHeight - 30), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(image.At(50, kHeight - 30), (Rgba8{0, 0, 255, 255})) << "the later quad is on top";
  EXPECT_EQ(image.At(20, kHeight - 19), (Rgba8{0, 0, 0, 255}));
  EXPECT_EQ(image.At(20, kHeight - 51), (Rgba8{0, 0, 0, 255}));
  const Coverage text = CoverageOf(image, line.bounds);
  EXPECT_GT(text.inside, 30);
}

// Recorded quads added again come out as building them did: the same runs, draws and pixels,
// after whatever run the batch had open (here one of another texture, which the recording's
// first flat quads join).
TEST_F(ScreenTextTest, RecordedQuadsAddAsBuildingThemDid) {
  constexpr std::uint8_t kGreen[4] = {0, 255, 0, 255};
  const Texture2D green = Texture2D::Create(1, 1, PixelFormat::kRgba8, kGreen, false);
  const TextLine line = LayoutTextLine(*atlas_, "Ok!", {150.0f, 200.0f}, {});
  const auto lead = [&] {
    quads_->Add(green, screen_.Corners({{5.0f, 5.0f}, {30.0f, 30.0f}}), UvRect{}, {1, 1, 1, 1});
  };
  const auto build = [&] {
    quads_->AddSolid(screen_.Corners({{10.0f, 20.0f}, {60.0f, 50.0f}}), {1.0f, 0.0f, 0.0f, 1.0f});
    AddTextOutline(*quads_, *atlas_, line, screen_, {0.0f, 0.0f, 1.0f, 1.0f}, 2.0f);
    AddTextLine(*quads_, *atlas_, line, screen_, {1.0f, 1.0f, 0.0f, 1.0f});
    quads_->AddSolid(screen_.Corners({{70.0f, 20.0f}, {90.0f, 50.0f}}), {0.0f, 0.0f, 0.0f, 0.0f});
    quads_->Add(green, screen_.Corners({{100.0f, 20.0f}, {120.0f, 50.0f}}), UvRect{},
                {1.0f, 0.5f, 1.0f, 1.0f});
    AddTextLine(*quads_, *atlas_, line, screen_, {1.0f, 1.0f, 1.0f, 0.5f});
  };
  const auto draw = [&] {
    Clear(0.0f, 0.0f, 0.0f);
    stats_ = {};
    const std::size_t quads = quads_->QuadCount();
    const std::size_t runs = quads_->RunCount();
    quads_->Draw(state_, ScreenPixels(), QuadDepth::kIgnore, stats_);
    return std::tuple{quads, runs, stats_.drawCalls, Context().ReadPixels().pixels};
  };
  QuadBatch::Recording recording;
  lead();
  quads_->BeginRecording(recording);
  build();
  quads_->EndRecording();
  const auto built = draw();
  EXPECT_EQ(std::get<1>(built), 4u);
  for (int round = 0; round < 2; ++round) {
    lead();
    quads_->AddRecorded(recording);
    EXPECT_EQ(draw(), built) << "round " << round;
  }
  EXPECT_EQ(recording.QuadCount() + 1, std::get<0>(built)) << "the clear quad is not kept";
}

// A frame's quad draws share one upload: each part draws only its own quads, with its own matrix,
// even where a run could have gone on; quads added after an upload are drawn too.
TEST_F(ScreenTextTest, PartsOfOneUploadDrawOnlyTheirOwnQuads) {
  Clear(0.0f, 0.0f, 0.0f);
  quads_->AddSolid(screen_.Corners({{10.0f, 20.0f}, {60.0f, 50.0f}}), {1.0f, 0.0f, 0.0f, 1.0f});
  const QuadBatch::Part first = quads_->EndPart();
  quads_->AddSolid(screen_.Corners({{10.0f, 20.0f}, {60.0f, 50.0f}}), {0.0f, 0.0f, 1.0f, 1.0f});
  const QuadBatch::Part second = quads_->EndPart();
  EXPECT_EQ(quads_->RunCount(), 2u);
  // The second part moved right by 100 pixels, then the first where it was.
  quads_->DrawPart(state_, second, ScreenPixels() * Mat4::Translation({100.0f, 0.0f, 0.0f}),
                   QuadDepth::kIgnore, stats_);
  quads_->DrawPart(state_, first, ScreenPixels(), QuadDepth::kIgnore, stats_);
  quads_->AddSolid(screen_.Corners({{200.0f, 20.0f}, {250.0f, 50.0f}}), {0.0f, 1.0f, 0.0f, 1.0f});
  quads_->DrawPart(state_, quads_->EndPart(), ScreenPixels(), QuadDepth::kIgnore, stats_);
  quads_->Clear();
  EXPECT_EQ(stats_.drawCalls, 3);
  const RgbaImage image = Context().ReadPixels();
  EXPECT_EQ(image.At(20, kHeight - 30), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(image.At(120, kHeight - 30), (Rgba8{0, 0, 255, 255}));
  EXPECT_EQ(image.At(220, kHeight - 30), (Rgba8{0, 255, 0, 255}));
}

// The screen's matrix and the world's sit side by side in the view: parts drawn in space and on
// the screen in turn each keep their own, frame after frame, whichever of them changed.
TEST_F(ScreenTextTest, ScreenAndWorldPartsKeepTheirOwnMatrices) {
  struct Frame {
    float worldShift;
    float screenShift;
  };
  for (const Frame frame :
       {Frame{100.0f, 0.0f}, Frame{150.0f, 0.0f}, Frame{150.0f, 20.0f}, Frame{100.0f, 40.0f}}) {
    Clear(0.0f, 0.0f, 0.0f);
    const UiRect rect{{10.0f, 20.0f}, {30.0f, 50.0f}};
    quads_->AddSolid(screen_.Corners(rect), {1.0f, 0.0f, 0.0f, 1.0f});
    const QuadBatch::Part inSpace = quads_->EndPart();
    quads_->AddSolid(screen_.Corners(rect), {0.0f, 0.0f, 1.0f, 1.0f});
    const QuadBatch::Part onScreen = quads_->EndPart();
    quads_->AddSolid(screen_.Corners({{10.0f, 100.0f}, {30.0f, 130.0f}}), {0.0f, 1.0f, 0.0f, 1.0f});
    const QuadBatch::Part inSpaceAgain = quads_->EndPart();
    const Mat4 world = ScreenPixels() * Mat4::Translation({frame.worldShift, 0.0f, 0.0f});
    quads_->DrawPart(state_, inSpace, world, QuadDepth::kIgnore, stats_);
    quads_->DrawScreenPart(state_, onScreen,
                           ScreenPixels() * Mat4::Translation({frame.screenShift, 0.0f, 0.0f}),
                           stats_);
    quads_->DrawPart(state_, inSpaceAgain, world, QuadDepth::kIgnore, stats_);
    quads_->Clear();
    const RgbaImage image = Context().ReadPixels();
    const int worldX = 20 + static_cast<int>(frame.worldShift);
    const int screenX = 20 + static_cast<int>(frame.screenShift);
    EXPECT_EQ(image.At(worldX, kHeight - 30), (Rgba8{255, 0, 0, 255})) << frame.worldShift;
    EXPECT_EQ(image.At(screenX, kHeight - 30), (Rgba8{0, 0, 255, 255})) << frame.screenShift;
    EXPECT_EQ(image.At(worldX, kHeight - 110), (Rgba8{0, 255, 0, 255})) << frame.worldShift;
  }
}

// Name plates drawn over the scene and the screen's widgets after them share draws, each quad
// still mapped by its own part's matrix: the picture is the one the two parts draw apart, frame
// after frame as the boundary between them moves.
TEST_F(ScreenTextTest, APartOverTheSceneAndTheScreensShareDrawsAndLookAsDrawnApart) {
  constexpr std::uint8_t kRed[] = {255, 0, 0, 255};
  const Texture2D red = Texture2D::Create(1, 1, PixelFormat::kRgba8, kRed, false);
  const Mat4 world = ScreenPixels() * Mat4::Translation({30.0f, 12.0f, 0.0f});
  const Mat4 screen = ScreenPixels() * Mat4::Translation({-8.0f, 0.0f, 0.0f});
  for (const char* plate : {"Bot 1", "A longer name", ""}) {
    const auto add = [&] {
      AddTextLine(*quads_, *atlas_, LayoutTextLine(*atlas_, plate, {100.0f, 100.0f}, {}), screen_,
                  {1.0f, 1.0f, 0.0f, 1.0f});
      const QuadBatch::Part inSpace = quads_->EndPart();
      quads_->Add(red, screen_.Corners({{90.0f, 90.0f}, {160.0f, 110.0f}}), UvRect{},
                  {1.0f, 1.0f, 1.0f, 0.5f});
      AddTextLine(*quads_, *atlas_, LayoutTextLine(*atlas_, "12/20", {110.0f, 100.0f}, {}), screen_,
                  {1.0f, 1.0f, 1.0f, 1.0f});
      return std::pair{inSpace, quads_->EndPart()};
    };
    Clear(0.0f, 0.0f, 0.0f);
    stats_ = {};
    const auto [inSpace, onScreen] = add();
    quads_->DrawPart(state_, inSpace, world, QuadDepth::kIgnore, stats_);
    quads_->DrawScreenPart(state_, onScreen, screen, stats_);
    quads_->Clear();
    const int apartCalls = stats_.drawCalls;
    const RgbaImage apart = Context().ReadPixels();

    Clear(0.0f, 0.0f, 0.0f);
    stats_ = {};
    const auto [plateAgain, screenAgain] = add();
    quads_->DrawOverScene(state_, plateAgain, screenAgain, world, screen, stats_);
    quads_->Clear();
    EXPECT_EQ(stats_.drawCalls, 1) << plate;
    EXPECT_EQ(apartCalls, *plate != 0 ? 2 : 1) << plate;
    EXPECT_EQ(Context().ReadPixels().pixels, apart.pixels) << plate;
  }
}

TEST_F(ScreenTextTest, ImagesShowUprightWhateverTheYUpScreen) {
  // Rows from the top, as image files and sprites hold them: red above blue.
  const std::uint8_t pixels[] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
  const Texture2D image = Texture2D::Create(2, 2, PixelFormat::kRgba8, pixels, false);
  EXPECT_FALSE(image.Upload({pixels, 8})) << "half an image is refused";
  Clear(0.0f, 0.0f, 0.0f);
  quads_->Add(image, screen_.Corners({{100.0f, 100.0f}, {140.0f, 140.0f}}), UvRect{},
              {1.0f, 1.0f, 1.0f, 1.0f});
  quads_->Draw(state_, ScreenPixels(), QuadDepth::kIgnore, stats_);
  const RgbaImage frame = Context().ReadPixels();
  // The quad's upper half (y 120..140, rows from the top kHeight-140..kHeight-121) is red.
  EXPECT_EQ(frame.At(120, kHeight - 130), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(frame.At(120, kHeight - 110), (Rgba8{0, 0, 255, 255}));
}

// Glyphs are read from a unit of their own, so text shares a draw with one image, and only a
// second image starts the next; the picture is the one the quads draw one run at a time.
TEST_F(ScreenTextTest, TextSharesADrawWithOneImageAndLooksAsDrawnRunByRun) {
  constexpr std::uint8_t kRed[] = {255, 0, 0, 255};
  constexpr std::uint8_t kBlue[] = {0, 0, 255, 255};
  const Texture2D red = Texture2D::Create(1, 1, PixelFormat::kRgba8, kRed, false);
  const Texture2D blue = Texture2D::Create(1, 1, PixelFormat::kRgba8, kBlue, false);
  const TextLine line = LayoutTextLine(*atlas_, "Ok ok", {120.0f, 150.0f}, {});
  const UiRect& box = line.bounds;
  const float middle = 0.5f * (box.min.x + box.max.x);
  // Each step half covers the one before, so the order shows.
  const std::function<void()> steps[] = {
      [&] {
        AddTextLine(*quads_, *atlas_, line, screen_, {1.0f, 1.0f, 1.0f, 1.0f});
      },
      [&] {
        quads_->Add(red, screen_.Corners({box.min, {middle, box.max.y}}), UvRect{},
                    {1.0f, 1.0f, 1.0f, 0.6f});
      },
      [&] {
        AddTextLine(*quads_, *atlas_, line, screen_, {0.0f, 1.0f, 0.0f, 0.8f});
      },
      [&] {
        quads_->Add(blue, screen_.Corners({{middle, box.min.y}, box.max}), UvRect{},
                    {1.0f, 1.0f, 1.0f, 0.6f});
      },
      [&] {
        AddTextLine(*quads_, *atlas_, line, screen_, {1.0f, 0.0f, 1.0f, 0.5f});
      },
  };
  Clear(0.0f, 0.0f, 0.0f);
  for (const auto& step : steps) {
    step();
    quads_->Draw(state_, ScreenPixels(), QuadDepth::kIgnore, stats_);
  }
  EXPECT_EQ(stats_.drawCalls, 5);
  const RgbaImage runByRun = Context().ReadPixels();

  stats_ = {};
  Clear(0.0f, 0.0f, 0.0f);
  for (const auto& step : steps) step();
  quads_->Draw(state_, ScreenPixels(), QuadDepth::kIgnore, stats_);
  EXPECT_EQ(stats_.drawCalls, 2);
  const RgbaImage together = Context().ReadPixels();
  EXPECT_EQ(together.pixels, runByRun.pixels);
  EXPECT_GT(CoverageOf(together, box).inside, 100);
}

// Everything at once, saved for a person to look at.
TEST_F(SceneRenderTest, RendersASampleFrame) {
  std::string error;
  auto shadows = BlobShadowBatch::Build(ShaderDialect::kEs300, error);
  auto particles = BillboardBatch::Build(ShaderDialect::kEs300, error);
  auto quads = QuadBatch::Build(ShaderDialect::kEs300, error);
  auto atlas = GlyphAtlas::Load(GUNRUSH_TEST_FONT, GlyphAtlas::kDefaultPixelHeight, error);
  ASSERT_TRUE(shadows && particles && quads && atlas) << error;

  const Vec3 eye{0.0f, 7.0f, -10.0f};
  const Mat4 view = Mat4::LookAt(eye, {0.0f, 0.5f, 0.0f});
  const Mat4 viewProjection =
      Mat4::Perspective(55.0f, static_cast<float>(kWidth) / kHeight, 0.3f, 100.0f) * view;
  Clear(0.19f, 0.30f, 0.47f);
  lit_->Use(state_, viewProjection, SunLighting{});
  InstancedMeshBatch ground(meshes_.Get(PrimitiveMesh::kBox));
  ground.Add(Mat4::Trs({0.0f, -0.5f, 0.0f}, Quat::Identity(), {16.0f, 1.0f, 16.0f}),
             {0.45f, 0.55f, 0.35f, 1.0f});
  ground.Draw(stats_);
  const PrimitiveMesh shapes[] = {PrimitiveMesh::kBox,     PrimitiveMesh::kSphere,
                                  PrimitiveMesh::kCapsule, PrimitiveMesh::kCylinder,
                                  PrimitiveMesh::kCone,    PrimitiveMesh::kQuad};
  const Color colors[] = {{0.9f, 0.2f, 0.15f, 1}, {0.2f, 0.5f, 0.9f, 1}, {0.95f, 0.8f, 0.2f, 1},
                          {0.6f, 0.3f, 0.8f, 1},  {0.2f, 0.8f, 0.5f, 1}, {0.9f, 0.9f, 0.9f, 1}};
  for (int i = 0; i < 6; ++i) {
    InstancedMeshBatch batch(meshes_.Get(shapes[i]));
    for (int copy = 0; copy < 3; ++copy) {
      const Vec3 position{
          (i - 2.5f) * 2.0f,
          shapes[i] == PrimitiveMesh::kCapsule || shapes[i] == PrimitiveMesh::kCylinder ? 1.0f
                                                                                        : 0.5f,
          copy * 2.5f - 2.5f};
      batch.Add(Mat4::Trs(position, Quat::Euler(0.0f, 30.0f * copy, 0.0f), Vec3::One()), colors[i]);
      shadows->Add({position.x, 0.0f, position.z}, 0.8f, 0.5f);
    }
    batch.Draw(stats_);
  }
  shadows->Draw(state_, viewProjection, stats_);
  for (int i = 0; i < 40; ++i) {
    const float t = static_cast<float>(i) * 0.37f;
    particles->Add({std::sin(t) * 1.5f, 2.5f + (i % 7) * 0.25f, std::cos(t) * 1.5f},
                   0.25f + (i % 3) * 0.1f, {1.0f, 0.55f + (i % 4) * 0.1f, 0.1f, 0.8f});
  }
  particles->Draw(state_, viewProjection, view.RowVector(0), view.RowVector(1),
                  BillboardShape::kSoftDisc, stats_);
  const SurfaceMap screen;
  quads->AddSolid(screen.Corners({{8.0f, kHeight - 40.0f}, {kWidth - 8.0f, kHeight - 8.0f}}),
                  {0.0f, 0.0f, 0.0f, 0.5f});
  const TextLine line =
      LayoutTextLine(*atlas, "Mr.Пер4ик killed LoL", {kWidth * 0.5f, kHeight - 24.0f},
                     {20.0f, HorizontalAlign::kCenter, VerticalAlign::kMiddle});
  AddTextLine(*quads, *atlas, line, screen, {1.0f, 1.0f, 1.0f, 1.0f});
  quads->Draw(state_, ScreenPixels(), QuadDepth::kIgnore, stats_);
  // Ground, six meshes, shadows, particles, and the panel with its text in one run.
  EXPECT_EQ(stats_.drawCalls, 1 + 6 + 1 + 1 + 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  const RgbaImage image = Context().ReadPixels();
  const ScopedTempDir folder;
  const auto path = folder / "gfx_sample.png";
  ASSERT_TRUE(WritePng(path, image, error)) << error;
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

}  // namespace
}  // namespace eng::gl
