#include <gtest/gtest.h>

#include <filesystem>

#include "engine/gfx/png_writer.h"
#include "engine/render/sprite.h"
#include "tests/scoped_temp_dir.h"

namespace eng::gl {
namespace {

// Three columns, two rows, every pixel different: a flip or a transposition shows.
const std::vector<std::uint8_t> kTopRowFirst = {
    255, 0,  0,  255, 0,  255, 0,  255, 0,   0,   255, 255,  // top: red, green, blue
    10,  20, 30, 40,  50, 60,  70, 128, 200, 210, 220, 0};   // bottom, with partial alpha

// A folder of this run's own for the file's pictures, removed at exit.
std::filesystem::path TempPng(const char* name) {
  static const ScopedTempDir folder("gunrush-png");
  return folder / name;
}

TEST(WritePng, WritesAFileThatDecodesToTheSameImage) {
  const auto path = TempPng("gunrush_png_writer_top.png");
  std::string error;
  ASSERT_TRUE(WritePng(path, 3, 2, kTopRowFirst, RowOrder::kTopFirst, error)) << error;
  const auto sprite = LoadPngSprite(path, error);
  ASSERT_NE(sprite, nullptr) << error;
  EXPECT_EQ(sprite->width, 3);
  EXPECT_EQ(sprite->height, 2);
  EXPECT_EQ(sprite->pixels, kTopRowFirst);
  std::filesystem::remove(path);
}

TEST(WritePng, FlipsRowsGivenBottomFirst) {
  // The same image as glReadPixels would hand it over.
  std::vector<std::uint8_t> bottomFirst(kTopRowFirst.begin() + 12, kTopRowFirst.end());
  bottomFirst.insert(bottomFirst.end(), kTopRowFirst.begin(), kTopRowFirst.begin() + 12);
  const auto path = TempPng("gunrush_png_writer_bottom.png");
  std::string error;
  ASSERT_TRUE(WritePng(path, 3, 2, bottomFirst, RowOrder::kBottomFirst, error)) << error;
  const auto sprite = LoadPngSprite(path, error);
  ASSERT_NE(sprite, nullptr) << error;
  EXPECT_EQ(sprite->pixels, kTopRowFirst);
  std::filesystem::remove(path);
}

TEST(WritePng, RefusesBadInputWithAReason) {
  std::string error;
  EXPECT_FALSE(
      WritePng(TempPng("gunrush_short.png"), 3, 3, kTopRowFirst, RowOrder::kTopFirst, error));
  EXPECT_NE(error.find("does not hold a 3 x 3"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(TempPng("gunrush_short.png")));

  error.clear();
  EXPECT_FALSE(WritePng(TempPng("gunrush_empty.png"), 0, 2, {}, RowOrder::kTopFirst, error));
  EXPECT_FALSE(error.empty());

  error.clear();
  const auto unwritable = TempPng("gunrush_no_such_folder") / "image.png";
  EXPECT_FALSE(WritePng(unwritable, 3, 2, kTopRowFirst, RowOrder::kTopFirst, error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

}  // namespace
}  // namespace eng::gl
