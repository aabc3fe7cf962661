/*
 * Checks render data end to end: material properties, the fields of mesh, camera and sprite
 * components, and PNG files loaded as sprites. The fixture points a world's resources at a
 * temporary folder and fills a component registry, so a test can write images, author fields from
 * JSON values and load sprites back by path. Components are often set up on a detached prototype
 * and reach the world by cloning, which is where sharing mistakes would show. Failures are read
 * from the error string a field writer fills, from the resources' last error, or from the log
 * text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/component_registry.h"
#include "engine/render/render.h"
#include "engine/scene/world.h"
#include "tests/scoped_temp_dir.h"

// The encoder is only needed to make test images.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace eng {
namespace {

namespace fs = std::filesystem;

// A width x height PNG filled with one colour, `channels` 1 (grey) to 4 (RGBA).
void WritePng(const fs::path& file, int width, int height, int channels,
              std::vector<std::uint8_t> pixel) {
  // Rows are packed without padding, which is why the stride passed below is width * channels: a 3
  // x 2 RGBA image takes 6 * 4 = 24 bytes with a stride of 12. `pixel` must hold exactly
  // `channels` bytes.
  std::vector<std::uint8_t> data;
  for (int i = 0; i < width * height; ++i) data.insert(data.end(), pixel.begin(), pixel.end());
  // The encoder returns 0 on failure. A fatal assertion in a helper leaves the helper, not the
  // test that called it.
  ASSERT_NE(
      stbi_write_png(file.string().c_str(), width, height, channels, data.data(), width * channels),
      0);
}

class RenderDataTest : public ::testing::Test {
 protected:
  RenderDataTest() : world_(log_) {
    world_.Resources().SetRoot(folder_.Path());
    RegisterRenderResources(world_.Resources());
    RegisterRenderComponents(registry_);
  }

  // Writes one authored field the way the content loader does; false with `error` on refusal.
  bool Author(Component& component, const std::string& type, const std::string& field,
              const nlohmann::json& value, std::string& error) {
    // The writer is found by type name, then field name, and receives the component as its base
    // class, so `component` must really be of the type that `type` names.
    const ComponentRegistry::TypeInfo* info = registry_.Find(type);
    EXPECT_NE(info, nullptr) << type;
    return info->fields.at(field)(component, value, error);
  }

  // Members are built top to bottom and destroyed in reverse. The log writes into logText_ and the
  // world is built on log_, so that order must stay; the folder outlives the world that reads from
  // it.
  ScopedTempDir folder_;
  std::ostringstream logText_;
  Log log_{logText_};
  World world_;
  ComponentRegistry registry_;
};

// Suites are named after the type each exercises.
using MeshRendererTest = RenderDataTest;
using CameraTest = RenderDataTest;
using SpriteTest = RenderDataTest;

TEST(Material, NamedPropertiesReadBackOrFallBack) {
  Material material("Range");
  EXPECT_FALSE(material.HasFloat("_TextScaller"));
  EXPECT_FLOAT_EQ(material.GetFloat("_TextScaller", 0.75f), 0.75f);
  material.SetFloat("_TextScaller", 0.2f);
  // Writing the same name again replaces the value, so the read gives 0.4 and the list still holds
  // one entry.
  material.SetFloat("_TextScaller", 0.4f);
  EXPECT_FLOAT_EQ(material.GetFloat("_TextScaller", 0.75f), 0.4f);
  EXPECT_EQ(material.Floats().size(), 1u);
  material.SetColor("_Emission", {1, 0, 0, 1});
  EXPECT_EQ(material.GetColor("_Emission"), (Color{1, 0, 0, 1}));
  EXPECT_EQ(material.GetColor("_Tint", {0, 0, 1, 1}), (Color{0, 0, 1, 1}));
}

// Writes to one copy must reach neither the template, nor a sibling, nor a clone of that copy.
TEST_F(MeshRendererTest, MaterialCopiesAreIndependentPerRendererAfterClone) {
  GameObject prototype("Range");  // a template: no world
  auto& mesh = prototype.AddComponent<MeshRenderer>();
  mesh.GetMaterial().SetFloat("_TextScaller", 1.0f);
  auto& sprite = prototype.AddComponent<SpriteRenderer>();
  sprite.GetMaterial().SetFloat("_TextScaller", 1.0f);

  GameObject& first = world_.Clone(prototype);
  GameObject& second = world_.Clone(prototype);
  // Cloned from the first copy while it still holds 1.0, so the writes to the first below must not
  // show up here.
  GameObject& third = world_.Clone(first);
  first.GetComponent<MeshRenderer>()->GetMaterial().SetFloat("_TextScaller", 0.25f);
  first.GetComponent<SpriteRenderer>()->GetMaterial().SetFloat("_TextScaller", 0.5f);
  second.GetComponent<MeshRenderer>()->GetMaterial().SetBaseColor({0, 1, 0, 1});

  for (GameObject* other : {&prototype, &second, &third}) {
    EXPECT_FLOAT_EQ(other->GetComponent<MeshRenderer>()->GetMaterial().GetFloat("_TextScaller"),
                    1.0f)
        << other->Name();
    EXPECT_FLOAT_EQ(other->GetComponent<SpriteRenderer>()->GetMaterial().GetFloat("_TextScaller"),
                    1.0f)
        << other->Name();
  }
  EXPECT_FLOAT_EQ(first.GetComponent<MeshRenderer>()->GetMaterial().GetFloat("_TextScaller"),
                  0.25f);
  // The base colour was changed on the second copy alone, so the first and third still have the
  // default colour.
  EXPECT_EQ(first.GetComponent<MeshRenderer>()->GetMaterial().BaseColor(), Color{});
  EXPECT_EQ(third.GetComponent<MeshRenderer>()->GetMaterial().BaseColor(), Color{});
}

TEST_F(MeshRendererTest, AuthoredRenderFieldsAndTheirRefusals) {
  MeshRenderer renderer;
  // Set before any authoring, to show that writing "floats" adds to the properties already there
  // instead of replacing them.
  renderer.GetMaterial().SetFloat("_Keep", 3.0f);
  std::string error;
  ASSERT_TRUE(Author(renderer, "MeshRenderer", "mesh", "capsule", error)) << error;
  // Three numbers leave alpha at 1; a fourth sets it, as the 0.5 of _Rim does below.
  ASSERT_TRUE(Author(renderer, "MeshRenderer", "color", {0.5, 0.25, 1}, error)) << error;
  ASSERT_TRUE(Author(renderer, "MeshRenderer", "floats", {{"_TextScaller", 0.5}}, error)) << error;
  ASSERT_TRUE(Author(renderer, "MeshRenderer", "colors", {{"_Rim", {1, 1, 0, 0.5}}}, error))
      << error;
  EXPECT_EQ(renderer.mesh, PrimitiveMesh::kCapsule);
  EXPECT_EQ(renderer.GetMaterial().BaseColor(), (Color{0.5f, 0.25f, 1.0f, 1.0f}));
  EXPECT_FLOAT_EQ(renderer.GetMaterial().GetFloat("_TextScaller"), 0.5f);
  EXPECT_FLOAT_EQ(renderer.GetMaterial().GetFloat("_Keep"), 3.0f) << "floats merge";
  EXPECT_EQ(renderer.GetMaterial().GetColor("_Rim"), (Color{1, 1, 0, 0.5f}));

  struct Case {
    const char* type;
    const char* field;
    nlohmann::json value;
    const char* expected;
  };
  // Each row pairs a refused value with a fragment of the message it must produce. The limits
  // themselves are refused: 180 degrees and a near clip of 0. 1e300 is a valid JSON number but
  // lies beyond the range of a float, about 3.4e38. In the row with _A and _B the first entry is
  // good, so it shows whether a half-valid object gets partly written.
  const Case cases[] = {
      {"MeshRenderer", "mesh", "teapot", "expected one of"},
      {"MeshRenderer", "color", {1, 0}, "expected an array of 3 to 4 numbers"},
      {"MeshRenderer", "floats", {1, 2}, "expected an object"},
      {"MeshRenderer", "floats", {{"_A", 1}, {"_B", "x"}}, "property \"_B\": expected a number"},
      {"MeshRenderer", "floats", {{"_A", 1e300}}, "property \"_A\""},
      {"MeshRenderer", "colors", {{"_Rim", 1}}, "property \"_Rim\""},
      {"Camera", "fieldOfView", 180, "degrees between 0 and 180"},
      {"Camera", "nearClip", 0, "a distance above 0"},
      {"SpriteRenderer", "pixelsPerUnit", -1, "above 0"},
  };
  for (const Case& c : cases) {
    // A new component for each row, so nothing left by an earlier row can hide or cause a write.
    auto component = registry_.Find(c.type)->make();
    std::string caseError;
    EXPECT_FALSE(Author(*component, c.type, c.field, c.value, caseError)) << c.field;
    EXPECT_NE(caseError.find(c.expected), std::string::npos) << c.field << ": " << caseError;
    // The cast yields null for the camera and sprite rows, which have no such material to check.
    if (auto* mesh = dynamic_cast<MeshRenderer*>(component.get())) {
      EXPECT_TRUE(mesh->GetMaterial().Floats().empty()) << "a refused field writes nothing";
    }
  }
}

// Takes the conditions one at a time: tag, enabled component, active object, then order. The
// tagged objects stand as Off, Main Camera, Spare, both by creation and by hierarchy, so each
// change below shifts which eligible one comes first.
TEST_F(CameraTest, MainIsTheFirstActiveEnabledOneTaggedMainCamera) {
  EXPECT_EQ(Camera::Main(world_), nullptr);
  GameObject& untagged = world_.CreateObject("Minimap");
  untagged.AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(world_), nullptr);

  GameObject& rig = world_.CreateObject("Rig");
  GameObject& off = world_.CreateObject("Off", &rig.GetTransform());
  off.SetTag("MainCamera");
  Camera& disabled = off.AddComponent<Camera>();
  disabled.SetEnabled(false);
  GameObject& main = world_.CreateObject("Main Camera", &rig.GetTransform());
  main.SetTag("MainCamera");
  Camera& camera = main.AddComponent<Camera>();
  GameObject& spare = world_.CreateObject("Spare");
  spare.SetTag("MainCamera");
  Camera& second = spare.AddComponent<Camera>();

  EXPECT_EQ(Camera::Main(world_), &camera);
  main.SetActive(false);
  EXPECT_EQ(Camera::Main(world_), &second);
  // Off precedes the others, so enabling its camera makes it the main one at once; nothing is
  // remembered from the earlier lookups.
  disabled.SetEnabled(true);
  EXPECT_EQ(Camera::Main(world_), &disabled);
  off.SetTag("Untagged");
  EXPECT_EQ(Camera::Main(world_), &second);
}

TEST_F(SpriteTest, FolderLoadsInNameOrder) {
  const fs::path icons = folder_.Path() / "GunIcons";
  fs::create_directories(icons);
  // Written out of order, with a grey one and a stray file that is not an image.
  WritePng(icons / "2_carabine.png", 3, 2, 4, {0, 0, 255, 128});
  WritePng(icons / "0_shotgun.png", 4, 4, 3, {255, 0, 0});
  WritePng(icons / "1_smg.png", 1, 5, 1, {64});
  std::ofstream(icons / "notes.txt") << "not an image";

  const auto sprites = world_.Resources().LoadAll<Sprite>("GunIcons");
  // Three sprites from four files: the text file is passed over without failing the whole folder.
  ASSERT_EQ(sprites.size(), 3u) << world_.Resources().LastError();
  EXPECT_EQ(sprites[0]->name, "0_shotgun");
  EXPECT_EQ(sprites[1]->name, "1_smg");
  EXPECT_EQ(sprites[2]->name, "2_carabine");
  EXPECT_EQ(sprites[0]->width, 4);
  EXPECT_EQ(sprites[1]->height, 5);
  for (const auto& sprite : sprites) {
    // Pixels are held as four bytes each whatever the file had, so the 1 x 5 grey image takes 20
    // bytes rather than 5.
    EXPECT_EQ(sprite->pixels.size(), static_cast<std::size_t>(sprite->width * sprite->height * 4));
  }
  // The last column and row of the 4 x 4 image; a source without alpha reads as opaque.
  EXPECT_EQ(sprites[0]->PixelAt(3, 3), (Color{1, 0, 0, 1}));
  const Color grey = sprites[1]->PixelAt(0, 4);
  // A grey byte of 64 spreads to the colour channels as 64 / 255, about 0.251.
  EXPECT_FLOAT_EQ(grey.r, 64.0f / 255.0f);
  EXPECT_FLOAT_EQ(grey.b, grey.r);
  EXPECT_FLOAT_EQ(grey.a, 1.0f);
  EXPECT_FLOAT_EQ(sprites[2]->PixelAt(2, 1).a, 128.0f / 255.0f);
  EXPECT_EQ(world_.Resources().Load<Sprite>("GunIcons/1_smg"), sprites[1]) << "shared, not reread";
}

TEST_F(SpriteTest, FileThatIsNotAPngIsRefusedWithItsName) {
  // Starts with the PNG signature, so looking at the first bytes is not enough to refuse it. The
  // temporary stream closes at the end of the statement, so the file is complete before it is
  // loaded.
  std::ofstream(folder_.Path() / "Broken.png") << "\x89PNG\r\n\x1a\n garbage";
  std::ofstream(folder_.Path() / "Empty.png");
  EXPECT_EQ(world_.Resources().Load<Sprite>("Broken"), nullptr);
  // The error gives the file name with its extension, although the request had none.
  EXPECT_NE(world_.Resources().LastError().find("Broken.png"), std::string::npos);
  EXPECT_NE(world_.Resources().LastError().find("PNG"), std::string::npos)
      << world_.Resources().LastError();
  EXPECT_EQ(world_.Resources().Load<Sprite>("Empty"), nullptr);
  EXPECT_NE(world_.Resources().LastError().find("empty"), std::string::npos);
}

TEST_F(SpriteTest, RendererLoadsItsAuthoredSpriteOrNamesTheMissingOne) {
  WritePng(folder_.Path() / "RangeArc.png", 2, 2, 4, {255, 255, 255, 255});
  SpriteRenderer prototype;
  std::string error;
  ASSERT_TRUE(Author(prototype, "SpriteRenderer", "sprite", "RangeArc", error)) << error;
  GameObject& found = world_.CreateObject("Range");
  found.AddComponent(prototype.Clone());
  const Sprite* sprite = found.GetComponent<SpriteRenderer>()->GetSprite();
  ASSERT_NE(sprite, nullptr) << logText_.str();
  EXPECT_EQ(sprite->name, "RangeArc");

  SpriteRenderer missing;
  // Authoring accepts a path that leads nowhere; the failure shows later, when the sprite is asked
  // for.
  ASSERT_TRUE(Author(missing, "SpriteRenderer", "sprite", "UI/Nowhere", error)) << error;
  GameObject& lost = world_.CreateObject("Lost");
  lost.AddComponent(missing.Clone());
  EXPECT_EQ(lost.GetComponent<SpriteRenderer>()->GetSprite(), nullptr);
  // Exactly one error in the whole test, so the sprite that was found logged none.
  EXPECT_EQ(log_.ErrorCount(), 1);
  EXPECT_NE(logText_.str().find("UI/Nowhere"), std::string::npos) << logText_.str();
}

}  // namespace
}  // namespace eng
