/*
 * Renders a small world through SceneRenderer in a GL context and checks the outcome from pixels
 * read back, draw statistics and the frame data the renderer keeps. SceneRendererTest::SetUp
 * builds renderer and world and steps the simulation; a test then changes something, calls
 * Render() and inspects the image or LastFrame(). The pixel helpers see whatever was drawn last,
 * so a Render() has to come before them. Tests that never step the world compare still scenes,
 * where two images differ just by what the test changed. PosedSceneTest adds an animated rig to
 * the same scene to compare drawn poses with stored transforms.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/gfx/scene_renderer.h"
#include "engine/particles/particle_system.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/text.h"
#include "gl_test_fixture.h"

namespace eng::gl {
namespace {

constexpr Color kGround{0.2f, 0.7f, 0.2f, 1.0f};
constexpr Color kHudYellow{1.0f, 1.0f, 0.0f, 1.0f};
// Doubles as the vector from the origin to the camera, so -kEye is the view direction: (0, -10,
// 10), looking down at 45 degrees.
constexpr Vec3 kEye{0.0f, 10.0f, -10.0f};

// The cap on blue keeps white and pale pixels out; kHudYellow arrives as about (255, 255, 0),
// while the ground's low red fails the first test.
bool IsYellow(const Rgba8& p) { return p.r > 200 && p.g > 200 && p.b < 90; }

// A camera above and behind the origin looking at it, a ground, a few shapes, a smoke emitter
// and a screen canvas with a dark panel holding a yellow "0/2" in the top-left corner.
class SceneRendererTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    // A skip raised in the base SetUp ends just that function, so it has to be checked again here
    // before anything needs GL.
    if (IsSkipped()) return;
    SceneRendererOptions options;
    options.fontFile = GUNRUSH_TEST_FONT;
    std::string error;
    renderer_ = SceneRenderer::Create(options, error);
    ASSERT_NE(renderer_, nullptr) << error;

    GameObject& camera = world_.CreateObject("Camera");
    camera.SetTag("MainCamera");
    camera.GetTransform().SetPosition(kEye);
    camera.GetTransform().SetRotation(Quat::LookRotation(-kEye));
    camera.AddComponent<Camera>().backgroundColor = {0.1f, 0.1f, 0.3f, 1.0f};
    // The box is centred half its height below zero, which puts the ground's top face at y = 0 and
    // lets the other shapes stand on it.
    Shape("Ground", PrimitiveMesh::kBox, {0.0f, -0.5f, 0.0f}, {30.0f, 1.0f, 30.0f}, kGround);
    Shape("Box", PrimitiveMesh::kBox, {0.0f, 0.5f, 0.0f}, Vec3::One(), {0.9f, 0.1f, 0.1f, 1.0f});
    Shape("Ball", PrimitiveMesh::kSphere, {2.0f, 0.5f, 0.0f}, Vec3::One(), {0.9f, 0.9f, 0.9f, 1});
    Shape("Pill", PrimitiveMesh::kCapsule, {-2.0f, 1.0f, 0.0f}, Vec3::One(), {0.2f, 0.2f, 0.9f, 1});
    Emitter("Smoke", {0.0f, 1.0f, 2.0f}, 300.0f);

    GameObject& canvas = world_.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    // Anchor and pivot are both (0, 1), the top-left corner with y up, so the panel hangs from
    // that corner of the canvas.
    GameObject& panel = Widget("Panel", canvas, {0, 1}, {0, 1}, {0, 1}, {500, 300});
    panel.AddComponent<Image>().color = {0.0f, 0.0f, 0.0f, 1.0f};
    // Anchors from (0, 0) to (1, 1) with no extra size stretch the label over its whole panel, so
    // resizing the panel also moves the text.
    label_ = &Widget("Label", panel, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}).AddComponent<Text>();
    label_->SetText("0/2");
    label_->fontSize = 160.0f;
    label_->color = kHudYellow;
    label_->horizontalAlign = Text::HorizontalAlign::kCenter;
    label_->verticalAlign = Text::VerticalAlign::kMiddle;

    // Gives the emitter time to fill, so the first Render() of a test already has smoke to draw.
    for (int i = 0; i < 60; ++i) world_.HeadlessFrame();
  }

  // Position and scale are local: with a parent the shape follows it, without one they act as
  // world values.
  GameObject& Shape(std::string name, PrimitiveMesh mesh, Vec3 at, Vec3 scale, Color color,
                    Transform* parent = nullptr) {
    GameObject& object = world_.CreateObject(std::move(name), parent);
    object.GetTransform().SetLocalPosition(at);
    object.GetTransform().SetLocalScale(scale);
    auto& renderer = object.AddComponent<MeshRenderer>();
    renderer.mesh = mesh;
    renderer.GetMaterial().SetBaseColor(color);
    return object;
  }

  // The particle cap leaves headroom: the highest rate used here, 1000, with a lifetime of 3
  // settles near 3000, below 5000, so the cap does not limit the counts that tests compare.
  ParticleSystem& Emitter(std::string name, Vec3 at, float rate) {
    GameObject& object = world_.CreateObject(std::move(name));
    object.GetTransform().SetPosition(at);
    auto& system = object.AddComponent<ParticleSystem>();
    system.simulationSpace = SimulationSpace::kWorld;
    system.startLifetime = FloatRange(3.0f);
    system.startSpeed = FloatRange(0.5f);
    system.startSize = FloatRange(0.3f);
    system.emission.rateOverTime = rate;
    system.maxParticles = 5000;
    return system;
  }

  // Where the two anchors coincide, size is the widget's own size; where they differ, it is added
  // to the span between them, so {0, 0} means exactly that part of the parent.
  GameObject& Widget(std::string name, GameObject& parent, Vec2 anchorMin, Vec2 anchorMax,
                     Vec2 pivot, Vec2 size) {
    GameObject& object = world_.CreateObject(std::move(name), &parent.GetTransform());
    auto& layout = object.AddComponent<RectLayout>();
    layout.anchorMin = anchorMin;
    layout.anchorMax = anchorMax;
    layout.pivot = pivot;
    layout.sizeDelta = size;
    return object;
  }

  DrawStats Render() { return renderer_->Render(world_, {kWidth, kHeight}); }

  // Rebuilds the matrix from the camera of the last rendered frame, so it matches the pixels on
  // the surface, draw offset included. The cast keeps the aspect ratio from being an integer
  // division.
  Mat4 ViewProjection() const {
    const CameraView& camera = renderer_->LastFrame().camera;
    return camera.Projection(static_cast<float>(kWidth) / kHeight) * camera.View();
  }

  // Pixels of a screen widget's rectangle (surface y up, image rows from the top).
  int CountIn(const GameObject& widget, bool (*test)(const Rgba8&)) {
    const UiRect rect = ComputeRect(widget.GetTransform(), {kWidth, kHeight});
    const RgbaImage image = Context().ReadPixels();
    int count = 0;
    // Flips the rectangle into image rows: on a surface 600 high, y from 400 to 500 becomes rows
    // 100 to 199. The clamps keep At() inside the image, and a widget wholly off the surface
    // counts 0.
    for (int y = std::max(0, static_cast<int>(kHeight - rect.max.y));
         y < std::min(kHeight, static_cast<int>(kHeight - rect.min.y)); ++y) {
      for (int x = std::max(0, static_cast<int>(rect.min.x));
           x < std::min(kWidth, static_cast<int>(rect.max.x)); ++x) {
        count += test(image.At(x, y)) ? 1 : 0;
      }
    }
    return count;
  }

  // The world owns the objects and components; label_ is a plain pointer into it. The renderer is
  // declared after the world and is therefore destroyed before it.
  World world_;
  std::unique_ptr<SceneRenderer> renderer_;
  Text* label_ = nullptr;
};

TEST_F(SceneRendererTest, DrawCallsStayTheSameWithFiveHundredMoreBulletsAndParticles) {
  const DrawStats before = Render();
  const std::size_t particlesBefore = renderer_->LastFrame().particleCount;
  EXPECT_GT(particlesBefore, 100u);
  // Four shapes in two kinds of mesh, smoke, and the canvas's panel and text: a handful of calls.
  EXPECT_GE(before.drawCalls, 4);
  EXPECT_LE(before.drawCalls, 8);

  for (int i = 0; i < 500; ++i) {
    GameObject& bullet = world_.CreateObject("bullet");
    // Lays the bullets out in a grid of 25 columns and 20 rows, 0.4 apart: x runs from -5 to 4.6
    // and z from -4 to 3.6. The division i / 25 is an integer one and picks the row.
    bullet.GetTransform().SetPosition({(i % 25) * 0.4f - 5.0f, 0.5f, (i / 25) * 0.4f - 4.0f});
    // Uses the capsule mesh that "Pill" already draws, so the tracers can join an existing
    // instanced call although their colour and scale differ.
    Shape("Tracer", PrimitiveMesh::kCapsule, {}, {0.1f, 0.2f, 0.1f}, {1.0f, 0.85f, 0.3f, 1.0f},
          &bullet.GetTransform());
  }
  Emitter("Sparks", {1.0f, 1.0f, 1.0f}, 1000.0f);
  for (int i = 0; i < 60; ++i) world_.HeadlessFrame();
  const DrawStats after = Render();
  // Equality is the point of the test: neither the 500 tracers nor a second emitter may cost a
  // call of their own.
  EXPECT_EQ(after.drawCalls, before.drawCalls);
  EXPECT_GE(renderer_->LastFrame().particleCount, particlesBefore + 500);
  // 500 tracers plus at least 500 more particles make the 1000.
  EXPECT_GE(after.instances, before.instances + 1000);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SceneRendererTest, DrawsTheArenaUnderTheHudText) {
  Render();
  EXPECT_GT(CountIn(label_->GetGameObject(), IsYellow), 30) << "the HUD label is drawn";
  const RgbaImage image = Context().ReadPixels();
  // The centre of the box's top face: it stands on y = 0 and is one unit high.
  const Pixel box = PixelOf(ViewProjection(), {0.0f, 1.0f, 0.0f});
  const Rgba8 boxPixel = image.At(box.x, box.y);
  // Compares channels with each other instead of with fixed values, so shading that dims them all
  // alike does not matter. The sums are done in int and cannot wrap at 255.
  EXPECT_GT(boxPixel.r, boxPixel.g + boxPixel.b) << "the red box shows where the camera looks";
  // Image rows count from the top, so kHeight - 5 lies just above the bottom edge.
  const Rgba8 ground = image.At(kWidth / 2, kHeight - 5);
  EXPECT_GT(ground.g, ground.r + ground.b / 2) << "the lit ground fills the bottom";
  // Yellow only where the label is.
  int yellowOutside = 0;
  // Scans the lower half of the image, which the panel in the top-left corner is expected not to
  // reach.
  for (int y = kHeight / 2; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) yellowOutside += IsYellow(image.At(x, y)) ? 1 : 0;
  }
  EXPECT_EQ(yellowOutside, 0);
}

// The renderer keeps a label's layout from frame to frame: whatever the label changes shows on
// the very next frame, exactly as a renderer seeing the label for the first time draws it.
TEST_F(SceneRendererTest, ALabelsChangesShowOnTheNextFrameAsAFreshRendererDrawsThem) {
  Transform& panel = *label_->GetGameObject().GetTransform().Parent();
  auto& layout = *panel.Owner().GetComponent<RectLayout>();
  // A name plate over the box, where the map from canvas to world moves with its object.
  GameObject& plate = world_.CreateObject("Plate");
  plate.GetTransform().SetPosition({0.0f, 2.5f, 0.0f});
  // Turns the plate's forward axis back along the view direction, roughly at the camera, so its
  // text can be seen.
  plate.GetTransform().SetRotation(Quat::LookRotation(kEye));
  auto& plateCanvas = plate.AddComponent<Canvas>();
  plateCanvas.renderMode = Canvas::RenderMode::kWorldSpace;
  plateCanvas.worldUnitsPerPixel = 0.01f;
  // At 0.01 world units per pixel the plate is 4 units wide and 1 high.
  plate.AddComponent<RectLayout>().sizeDelta = {400, 100};
  auto& name = Widget("Name", plate, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}).AddComponent<Text>();
  name.SetText("Bot");
  name.fontSize = 80.0f;
  name.color = kHudYellow;
  name.outlineColor = {0.0f, 0.0f, 0.0f, 1.0f};
  name.outlineWidth = 3.0f;
  // The changes pile up: each runs on the world the earlier ones left. Order therefore matters:
  // "13/20" has the same length as the "12/20" before it, "switched on" needs "switched off", and
  // emptying the label comes last because later changes to it would not show. A new entry must
  // visibly alter the picture at its place in the list.
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"new text", [&] { label_->SetText("12/20"); }},
      {"same length, new text", [&] { label_->SetText("13/20"); }},
      {"new size", [&] { label_->fontSize = 90.0f; }},
      {"new alignment", [&] { label_->horizontalAlign = Text::HorizontalAlign::kLeft; }},
      {"new place",
       [&] {
         layout.sizeDelta = {400, 250};
       }},
      {"new colour",
       [&] {
         label_->color = {0.2f, 1.0f, 1.0f, 1.0f};
       }},
      {"outlined",
       [&] {
         label_->outlineColor = {1.0f, 0.0f, 0.0f, 1.0f};
         label_->outlineWidth = 4.0f;
       }},
      {"wider outline", [&] { label_->outlineWidth = 8.0f; }},
      {"new outline colour",
       [&] {
         label_->outlineColor = {0.0f, 0.0f, 1.0f, 1.0f};
       }},
      {"scaled panel",
       [&] {
         panel.SetLocalScale({0.7f, 0.7f, 1.0f});
       }},
      {"canvas scaled as on another screen",
       [&] {
         // The panel's parent is the canvas object; a new reference resolution changes the scale
         // of everything below it without touching the label itself.
         panel.Parent()->Owner().GetComponent<Canvas>()->referenceResolution = {800, 1500};
       }},
      {"switched off", [&] { label_->SetEnabled(false); }},
      {"switched on", [&] { label_->SetEnabled(true); }},
      {"plate moved",
       [&] {
         plate.GetTransform().SetPosition({1.0f, 3.0f, 0.5f});
       }},
      {"plate turned",
       [&] {
         plate.GetTransform().SetRotation(Quat::LookRotation(kEye + Vec3{3.0f, 0.0f, 0.0f}));
       }},
      {"plate renamed", [&] { name.SetText("Bob"); }},
      {"plate outline thinner", [&] { name.outlineWidth = 1.5f; }},
      {"emptied", [&] { label_->SetText(""); }},
  };
  // Gives the first pass of the loop a picture to compare with, and lets the renderer lay out the
  // label before anything changes.
  Render();
  for (const auto& [what, change] : changes) {
    // From the second pass on, this reads what the fresh renderer drew last, which the comparison
    // below has held equal to the kept renderer's picture.
    const RgbaImage before = Context().ReadPixels();
    change();
    Render();
    // Has to be read before the fresh renderer draws, because both draw to the same surface.
    const RgbaImage kept = Context().ReadPixels();
    std::string error;
    SceneRendererOptions options;
    options.fontFile = GUNRUSH_TEST_FONT;
    const std::unique_ptr<SceneRenderer> fresh = SceneRenderer::Create(options, error);
    ASSERT_NE(fresh, nullptr) << error;
    fresh->Render(world_, {kWidth, kHeight});
    // Another renderer drew in the context: the kept one's knowledge of GL is stale.
    renderer_->ForgetGlState();
    // Guards the equality check below: a change that left the picture alone would let a stale
    // layout pass unnoticed.
    EXPECT_NE(kept.pixels, before.pixels) << what << ": the change shows";
    EXPECT_EQ(kept.pixels, Context().ReadPixels().pixels) << what;
  }
}

TEST_F(SceneRendererTest, AWorldCanvasTurnedToTheCameraReadsLeftToRight) {
  // A plate like a health bar: red on its left half, blue on its right. One copy has its
  // forward axis on the camera (the way the game turns its bars), the other looks away.
  const auto plate = [this](const char* name, Vec3 at, Quat rotation) {
    GameObject& root = world_.CreateObject(name);
    root.GetTransform().SetPosition(at);
    root.GetTransform().SetRotation(rotation);
    auto& canvas = root.AddComponent<Canvas>();
    canvas.renderMode = Canvas::RenderMode::kWorldSpace;
    canvas.worldUnitsPerPixel = 0.01f;
    root.AddComponent<RectLayout>().sizeDelta = {300, 100};
    Widget("Left", root, {0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}).AddComponent<Image>().color = {
        1, 0, 0, 1};
    Widget("Right", root, {0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}).AddComponent<Image>().color = {
        0, 0, 1, 1};
  };
  const Vec3 towards{-3.0f, 3.0f, 0.0f};
  const Vec3 away{3.0f, 3.0f, 0.0f};
  // Both rotations lie along the line between eye and plate but point opposite ways: the first to
  // the camera, the second from it.
  plate("Towards", towards, Quat::LookRotation(kEye - towards));
  plate("Away", away, Quat::LookRotation(away - kEye));
  Render();
  const RgbaImage image = Context().ReadPixels();
  // The same rotation SetUp gives the camera, so left and right are meant as seen on the screen,
  // not along the plate's own axes.
  const Vec3 cameraRight = Quat::LookRotation(-kEye) * Vec3::Right();
  for (const Vec3& centre : {towards, away}) {
    // Each half is 1.5 units wide, so a step of 0.8 from the centre lands near the middle of a
    // half.
    const Pixel left = PixelOf(ViewProjection(), centre - cameraRight * 0.8f);
    const Pixel right = PixelOf(ViewProjection(), centre + cameraRight * 0.8f);
    EXPECT_GT(image.At(left.x, left.y).r, 200) << "plate at x " << centre.x;
    EXPECT_GT(image.At(right.x, right.y).b, 200) << "plate at x " << centre.x;
  }
}

TEST_F(SceneRendererTest, TheTouchJoystickShowsOnlyWhileHeld) {
  TouchJoystick& joystick = world_.Module<Input>().Joystick();
  JoystickSettings settings;
  settings.radiusPixels = 40.0f;
  joystick.SetSettings(settings);
  const Vec2 centre{80.0f, 180.0f};  // window pixels, y down
  const auto ringBrightness = [&] {
    const RgbaImage image = Context().ReadPixels();
    // Samples 36 pixels right of the centre, just within the radius of 40, where the ring is drawn
    // and the knob at rest is not expected. Touch coordinates and image rows both run downwards,
    // so y needs no flip.
    const Rgba8 pixel = image.At(static_cast<int>(centre.x + 36.0f), static_cast<int>(centre.y));
    return Brightness(pixel);
  };
  Render();
  const int without = ringBrightness();
  joystick.PointerDown(1, centre);
  const DrawStats held = Render();
  EXPECT_GT(ringBrightness(), without + 100);
  joystick.PointerUp(1);
  const DrawStats released = Render();
  // Exact equality works because the world is not stepped between the renders, so the background
  // stays as it was.
  EXPECT_EQ(ringBrightness(), without);
  // Ring and knob share one image: at most one draw more, none when the last draw had no image.
  EXPECT_LE(held.drawCalls, released.drawCalls + 1) << "one texture for ring and knob";
}

TEST_F(SceneRendererTest, DrawingOnlyTouchesChangePixelsButNothingOfTheWorld) {
  // An outline rims the label's glyphs with dark pixels over the ground as well as its panel.
  GameObject& canvas = *world_.FindObject("Canvas");
  // Has no Image behind it, so its text lies straight over the scene, where dark pixels from an
  // outline can be told from a dark panel.
  GameObject& bare = Widget("Bare", canvas, {0, 0}, {0, 0}, {0, 0}, {500, 200});
  Text& text = bare.AddComponent<Text>();
  text.SetText("HEY");
  text.fontSize = 150.0f;
  text.color = {1, 1, 1, 1};
  const auto dark = [](const Rgba8& p) { return p.r < 40 && p.g < 40 && p.b < 40; };
  Render();
  // Counts dark pixels before the outline exists, so anything dark in the scene itself cancels out
  // of the comparison.
  const int without = CountIn(bare, dark);
  text.outlineColor = {0, 0, 0, 1};
  text.outlineWidth = 6.0f;
  Render();
  EXPECT_GT(CountIn(bare, dark), without + 50) << "the outline is drawn round the glyphs";

  // The mesh flash lifts the drawn colour, the material keeps its own.
  const Pixel box = PixelOf(ViewProjection(), {0.0f, 1.0f, 0.0f});
  const int before = Brightness(Context().ReadPixels().At(box.x, box.y));
  auto& mesh = *world_.FindObject("Box")->GetComponent<MeshRenderer>();
  mesh.flash = 1.0f;
  Render();
  EXPECT_GT(Brightness(Context().ReadPixels().At(box.x, box.y)), before + 60);
  EXPECT_FLOAT_EQ(mesh.GetMaterial().BaseColor().g, 0.1f);
  mesh.flash = 0.0f;

  // The camera's draw offset moves the view, not the camera.
  Camera& camera = *world_.FindObject("Camera")->GetComponent<Camera>();
  camera.drawOffset = {1.0f, 0.0f, 0.0f};
  Render();
  // The extra parentheses keep the macro from splitting its argument at the commas inside the
  // braces.
  EXPECT_EQ(renderer_->LastFrame().camera.position, (kEye + Vec3{1.0f, 0.0f, 0.0f}));
  EXPECT_EQ(camera.GetTransform().Position(), kEye);
  camera.drawOffset = {};

  // The overlay line shows in the top-left corner, over the HUD.
  renderer_->SetOverlayText("60 fps");
  Render();
  const RgbaImage image = Context().ReadPixels();
  int readout = 0;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 90; ++x) {
      const Rgba8 p = image.At(x, y);
      // Looks for a light yellow: the blue range from 100 to 200 shuts out both the pure yellow of
      // the HUD, with blue near 0, and white.
      readout += p.r > 200 && p.g > 200 && p.b > 100 && p.b < 200 ? 1 : 0;
    }
  }
  EXPECT_GT(readout, 20);
  renderer_->SetOverlayText("");
}

TEST_F(SceneRendererTest, ATurnedImageDrawsItsPictureTurned) {
  // A bar twice as wide as high, turned a quarter: it stands upright.
  GameObject& canvas = *world_.FindObject("Canvas");
  GameObject& bar = Widget("Bar", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 40});
  Image& image = bar.AddComponent<Image>();
  image.color = {1, 0, 1, 1};
  // The turn belongs to the image and leaves the RectLayout alone, so ComputeRect below still
  // reports the unturned bar.
  image.rotationDegrees = 90.0f;
  Render();
  const RgbaImage pixels = Context().ReadPixels();
  const auto isMagenta = [&pixels](int x, int y) {
    const Rgba8 p = pixels.At(x, y);
    return p.r > 200 && p.g < 60 && p.b > 200;
  };
  const int cx = kWidth / 2;
  const int cy = kHeight / 2;
  // Half of the bar's long side in surface pixels. Upright, the bar reaches this far up but only a
  // fifth as far sideways (40 against 200), so the two samples, 4 pixels inside that reach, tell
  // the turned bar from the unturned one.
  const int half =
      static_cast<int>(ComputeRect(bar.GetTransform(), {kWidth, kHeight}).Size().x) / 2;
  EXPECT_TRUE(isMagenta(cx, cy - half + 4)) << "reaches up";
  EXPECT_FALSE(isMagenta(cx + half - 4, cy)) << "no longer reaches sideways";
}

// A fighter rig: an animator on the root, "Armature" below it, a leg and a head on top.
class PosedSceneTest : public SceneRendererTest {
 protected:
  void SetUp() override {
    SceneRendererTest::SetUp();
    if (IsSkipped()) return;
    auto controller = std::make_shared<AnimatorController>();
    std::string error;
    ASSERT_TRUE(ParseAnimatorController(R"({
        "parameters": [{"name": "isMove", "type": "bool"}],
        "states": [{"name": "Idle", "loop": true}, {"name": "Die", "length": 1.5}]})",
                                        *controller, error))
        << error;
    fighter_ = &world_.CreateObject("Fighter");
    fighter_->GetTransform().SetPosition({0.0f, 0.0f, -3.0f});
    animator_ = &fighter_->AddComponent<Animator>();
    animator_->SetController(controller);
    // The armature keeps its default transform, so the head's local height of 1.6 is also its
    // height in the world.
    Transform& armature = world_.CreateObject("Armature", &fighter_->GetTransform()).GetTransform();
    GameObject& upLeg = world_.CreateObject("UpLeg_L", &armature);
    upLeg.GetTransform().SetLocalPosition({-0.15f, 0.7f, 0.0f});
    Shape("Mesh_Leg_L", PrimitiveMesh::kCapsule, {0.0f, -0.35f, 0.0f}, {0.2f, 0.35f, 0.2f},
          {0.1f, 0.1f, 0.4f, 1}, &upLeg.GetTransform());
    head_ = &Shape("Mesh_Head", PrimitiveMesh::kSphere, {0.0f, 1.6f, 0.0f}, {0.4f, 0.4f, 0.4f},
                   {0.9f, 0.8f, 0.6f, 1}, &armature);
  }

  // Compares floats exactly, so even a tiny write to a transform counts as a difference.
  struct LocalPose {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
    bool operator==(const LocalPose&) const = default;
  };
  // Walks the tree below the scene root with an explicit stack instead of recursion. The visiting
  // order is fixed by the hierarchy, so two snapshots compare entry by entry as long as no object
  // is added, removed or reordered; an added or removed one shows as a different length.
  std::vector<LocalPose> Snapshot() {
    std::vector<LocalPose> poses;
    std::vector<const Transform*> pending{&world_.SceneRoot().GetTransform()};
    while (!pending.empty()) {
      const Transform* node = pending.back();
      pending.pop_back();
      poses.push_back({node->LocalPosition(), node->LocalRotation(), node->LocalScale()});
      for (int i = 0; i < node->ChildCount(); ++i) pending.push_back(node->Child(i));
    }
    return poses;
  }

  // Where the renderer drew the head: the instance whose colour is the head's.
  Vec3 DrawnHead() const {
    for (const MeshInstance& instance :
         renderer_->LastFrame().meshes[static_cast<std::size_t>(PrimitiveMesh::kSphere)]) {
      // Instances carry no link to their object, so colour identifies the head. It must stay
      // unlike that of "Ball", which is also a sphere.
      if (instance.color == head_->GetComponent<MeshRenderer>()->GetMaterial().BaseColor()) {
        // The mesh's own origin put through the model matrix gives the place where the sphere's
        // centre was drawn.
        return instance.model.TransformPoint(Vec3::Zero());
      }
    }
    // The failure has to be recorded here: the zero vector returned next has y = 0 and would pass
    // a check that the head is near the ground.
    ADD_FAILURE() << "the head was not drawn";
    return {};
  }

  GameObject* fighter_ = nullptr;
  Animator* animator_ = nullptr;
  GameObject* head_ = nullptr;
};

TEST_F(PosedSceneTest, PosesMoveWhatIsDrawnButNeverTheGameTransforms) {
  animator_->SetBool("isMove", true);
  // Taken before the first Render(), so a write made while the rig is first set up would be caught
  // too.
  const std::vector<LocalPose> before = Snapshot();
  Render();
  EXPECT_EQ(renderer_->RigCount(), 1u);
  animator_->Play("Die");
  for (int i = 0; i < 100; ++i) {
    // Stepping and rendering alternate, so the pose is applied again and again; a pose leaking
    // into the transforms would show in the snapshot afterwards.
    world_.HeadlessFrame();
    Render();
  }
  EXPECT_TRUE(Snapshot() == before) << "a render wrote a transform";
  // Fallen over: the head is drawn near the ground, though its transform still stands.
  EXPECT_GT(head_->GetTransform().Position().y, 1.5f);
  EXPECT_LT(DrawnHead().y, 0.6f);
}

}  // namespace
}  // namespace eng::gl
