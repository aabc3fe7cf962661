/*
 * Checks how an Image turns its authored path into a sprite: it loads when the component comes to
 * life, logs an error when the file is missing, and leaves a sprite set in code alone. A temporary
 * folder serves as the content root, and a small loader names each sprite after its file.
 */
#include "engine/ui/image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/scene/world.h"
#include "tests/scoped_temp_dir.h"

namespace eng {
namespace {

// A content root holding one icon file; the loader stands in for PNG decoding, which the sprite's
// own tests cover.
class UiImageTest : public ::testing::Test {
 protected:
  UiImageTest() {
    std::filesystem::create_directories(root_ / "GunIcons");
    // The temporary stream closes at the end of this statement, so the file is complete before
    // anything loads it.
    std::ofstream(root_ / "GunIcons" / "0_Shotgun.png") << "stand-in";
    world_.Resources().SetRoot(root_);
    world_.Resources().RegisterLoader<Sprite>(".png",
                                              [](const std::filesystem::path& file, std::string&) {
                                                auto sprite = std::make_shared<Sprite>();
                                                sprite->name = file.stem().string();
                                                return sprite;
                                              });
  }

  Image& AddImage(std::string path) {
    GameObject& object = world_.CreateObject("Image_Kills");
    // The object is off while the component is added, so the path is in place before the image
    // comes to life.
    object.SetActive(false);
    auto& image = object.AddComponent<Image>();
    image.spritePath = std::move(path);
    object.SetActive(true);
    return image;
  }

  // root_ is read from this member, so the folder must be declared first; it also outlives the
  // world, which is torn down before it.
  ScopedTempDir folder_;
  const std::filesystem::path root_ = folder_.Path();
  World world_;
};

TEST_F(UiImageTest, LoadsItsAuthoredSpriteWhenItComesToLife) {
  // The path has no extension; the loader registered for ".png" finds the file.
  const Image& image = AddImage("GunIcons/0_Shotgun");
  ASSERT_NE(image.sprite, nullptr);
  EXPECT_EQ(image.sprite->name, "0_Shotgun");
  EXPECT_EQ(world_.GetLog().ErrorCount(), 0);
}

TEST_F(UiImageTest, MissingSpriteLogsOneErrorAndLeavesTheImagePlain) {
  const Image& image = AddImage("GunIcons/9_Missing");
  EXPECT_EQ(image.sprite, nullptr);
  EXPECT_EQ(world_.GetLog().ErrorCount(), 1);
}

TEST_F(UiImageTest, ASpriteSetInCodeIsKept) {
  GameObject& object = world_.CreateObject("Icon");
  object.SetActive(false);
  auto& image = object.AddComponent<Image>();
  auto own = std::make_shared<Sprite>();
  image.sprite = own;
  // This file exists, so a load would succeed and replace the pointer compared below.
  image.spritePath = "GunIcons/0_Shotgun";
  object.SetActive(true);
  EXPECT_EQ(image.sprite, own);
}

}  // namespace
}  // namespace eng
