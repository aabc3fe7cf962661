#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/gfx/glyph_atlas.h"
#include "engine/gfx/text_layout.h"
#include "tests/scoped_temp_dir.h"

namespace eng::gl {
namespace {

// No GL here: packing and layout are CPU work.
class TextLayoutTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    auto loaded = GlyphAtlas::Load(GUNRUSH_TEST_FONT, GlyphAtlas::kDefaultPixelHeight, error);
    ASSERT_TRUE(loaded.has_value()) << error;
    atlas_.emplace(std::move(*loaded));
  }

  GlyphAtlas& Atlas() { return *atlas_; }

 private:
  std::optional<GlyphAtlas> atlas_;
};

TEST_F(TextLayoutTest, PreloadsLatinAndCyrillicAndPacksOthersOnDemand) {
  GlyphAtlas& atlas = Atlas();
  for (char32_t c : {U'A', U'~', U'4', U'Ѐ', U'П', U'я', U'џ'}) {
    EXPECT_FALSE(atlas.Find(c).isReplacement) << static_cast<unsigned>(c);
    EXPECT_FALSE(atlas.Find(c).IsBlank()) << static_cast<unsigned>(c);
  }
  const std::size_t preloaded = atlas.PackedCount();
  EXPECT_GE(preloaded, 95u + 96u);

  const Glyph& umlaut = atlas.Find(U'ö');
  EXPECT_FALSE(umlaut.isReplacement);
  EXPECT_EQ(atlas.PackedCount(), preloaded + 1);
  EXPECT_GE(umlaut.uv.left, 0.0f);
  EXPECT_LE(umlaut.uv.right, 1.0f);
  EXPECT_LT(umlaut.uv.top, umlaut.uv.bottom);
  // Asking again finds the packed glyph.
  EXPECT_EQ(&atlas.Find(U'ö'), &umlaut);
  EXPECT_EQ(atlas.PackedCount(), preloaded + 1);
}

TEST_F(TextLayoutTest, CharactersItCannotDrawBecomeTheReplacementMark) {
  GlyphAtlas& atlas = Atlas();
  const std::size_t packed = atlas.PackedCount();
  // Private use (not in the font), a surrogate half, a value past Unicode, a control.
  for (char32_t c :
       {U'\uE000', static_cast<char32_t>(0xD800), static_cast<char32_t>(0x110000), U'\x01'}) {
    const Glyph& glyph = atlas.Find(c);
    EXPECT_TRUE(glyph.isReplacement) << static_cast<unsigned>(c);
    EXPECT_FALSE(glyph.IsBlank()) << "a replacement must be visible";
  }
  EXPECT_EQ(atlas.PackedCount(), packed);
  EXPECT_TRUE(atlas.Find(U'\uFFFD').isReplacement);
}

TEST_F(TextLayoutTest, CountsReplacementMarksForBrokenBytes) {
  struct Case {
    const char* text;
    int replacements;
  };
  const Case cases[] = {
      {"\xff\xfe ok", 2},   // two bytes that never start a character
      {"ok\xe2\x82", 1},    // a three-byte character cut short
      {"\xc0\xaf", 2},      // an overlong form: each byte on its own
      {"\xed\xa0\x80", 3},  // an encoded surrogate half
      {"\xef\xbf\xbd", 1},  // U+FFFD itself is the mark
      {"Mr.Пер4ик killed LoL", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    const TextSize size = MeasureText(Atlas(), c.text, 32.0f);
    EXPECT_EQ(size.replacementCount, c.replacements) << c.text;
    const TextLine line = LayoutTextLine(Atlas(), c.text, {0, 0}, {});
    EXPECT_EQ(line.replacementCount, c.replacements) << c.text;
  }
}

TEST_F(TextLayoutTest, MeasuresInProportionToFontSize) {
  const char* text = "Mr.Пер4ик killed LoL";
  const TextSize small = MeasureText(Atlas(), text, 16.0f);
  const TextSize large = MeasureText(Atlas(), text, 48.0f);
  EXPECT_GT(small.width, 16.0f * 5);
  EXPECT_NEAR(large.width, small.width * 3.0f, 1e-3f);
  EXPECT_NEAR(large.height, 48.0f, 1.0f);
  EXPECT_EQ(MeasureText(Atlas(), "", 32.0f).width, 0.0f);
  // A space takes room and draws nothing.
  EXPECT_GT(MeasureText(Atlas(), "a b", 32.0f).width, MeasureText(Atlas(), "ab", 32.0f).width);
  EXPECT_EQ(LayoutTextLine(Atlas(), "a b", {0, 0}, {}).quads.size(), 2u);
}

TEST_F(TextLayoutTest, AlignsTheLineBoxOnTheAnchor) {
  const Vec2 anchor{200.0f, 100.0f};
  const char* text = "Пер4ик";
  const float width = MeasureText(Atlas(), text, 32.0f).width;
  struct Case {
    HorizontalAlign horizontal;
    VerticalAlign vertical;
    // Where the anchor lies in the box, as fractions of its size from the bottom-left.
    Vec2 anchorInBox;
  };
  const Case cases[] = {
      {HorizontalAlign::kLeft, VerticalAlign::kBottom, {0.0f, 0.0f}},
      {HorizontalAlign::kCenter, VerticalAlign::kMiddle, {0.5f, 0.5f}},
      {HorizontalAlign::kRight, VerticalAlign::kTop, {1.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    const TextLine line = LayoutTextLine(Atlas(), text, anchor, {32.0f, c.horizontal, c.vertical});
    EXPECT_NEAR(line.bounds.Size().x, width, 1e-3f);
    const Vec2 at = line.bounds.PointAt(c.anchorInBox);
    // Pen and baseline snap to whole pixels.
    EXPECT_NEAR(at.x, anchor.x, 0.5f) << static_cast<int>(c.horizontal);
    EXPECT_NEAR(at.y, anchor.y, 0.5f) << static_cast<int>(c.vertical);
    ASSERT_EQ(line.quads.size(), 6u);
    for (const GlyphQuad& quad : line.quads) {
      EXPECT_GE(quad.rect.min.x, line.bounds.min.x - 2.0f);
      EXPECT_LE(quad.rect.max.x, line.bounds.max.x + 2.0f);
      EXPECT_GE(quad.rect.min.y, line.bounds.min.y - 1.0f);
      EXPECT_LE(quad.rect.max.y, line.bounds.max.y + 1.0f);
    }
  }
  // On the baseline, letters without descenders stand on the anchor's height.
  const TextLine onBaseline = LayoutTextLine(Atlas(), "H", anchor, {});
  ASSERT_EQ(onBaseline.quads.size(), 1u);
  EXPECT_NEAR(onBaseline.quads[0].rect.min.y, anchor.y, 1.0f);
  EXPECT_GT(onBaseline.quads[0].rect.max.y, anchor.y + 15.0f);
}

TEST(GlyphAtlas, RefusesFilesThatAreNotFonts) {
  std::string error;
  EXPECT_FALSE(GlyphAtlas::Load("/no/such/font.ttf", 32.0f, error).has_value());
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;

  const ScopedTempDir folder;
  const auto junk = folder / "not_a_font.ttf";
  for (const std::string& bytes :
       {std::string("hello"), std::string("\x00\x01\x00\x00\xff\xff", 6) + std::string(40, 'x')}) {
    std::ofstream(junk, std::ios::binary) << bytes;
    error.clear();
    EXPECT_FALSE(GlyphAtlas::Load(junk, 32.0f, error).has_value());
    EXPECT_NE(error.find("not a TrueType font"), std::string::npos) << error;
  }

  error.clear();
  EXPECT_FALSE(GlyphAtlas::Load(GUNRUSH_TEST_FONT, 0.0f, error).has_value());
  EXPECT_FALSE(error.empty());
  // Far too big for the atlas: refused, not clipped.
  error.clear();
  EXPECT_FALSE(GlyphAtlas::Load(GUNRUSH_TEST_FONT, 200.0f, error).has_value());
  EXPECT_NE(error.find("do not fit"), std::string::npos) << error;
}

}  // namespace
}  // namespace eng::gl
