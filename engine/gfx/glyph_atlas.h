#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/gfx/texture_2d.h"
#include "engine/gfx/uv_rect.h"

namespace eng::gl {

// How one glyph is drawn, in pixels at the atlas's pixel height, relative to the pen on the
// baseline with y up.
struct Glyph {
  float left = 0.0f;
  float bottom = 0.0f;
  float right = 0.0f;
  float top = 0.0f;
  UvRect uv;
  // How far the pen moves after this glyph.
  float advance = 0.0f;
  // The font's own glyph number, for kerning.
  int fontGlyph = 0;
  // Drawn as the replacement mark: the text held a broken byte sequence, a character the font
  // lacks, or one that no longer fits in the atlas.
  bool isReplacement = false;

  bool IsBlank() const { return right <= left || top <= bottom; }
};

// Glyphs of one font rasterised into a 512 x 512 one-channel coverage texture with 2 x 2
// oversampling (crisp at fractional positions and at sizes near the baked one). ASCII 32-126,
// Cyrillic U+0400-045F and the replacement mark U+FFFD are packed when the font loads; any other
// character is packed the first time it is asked for, while room remains. A character the font
// lacks, or one that does not fit, is drawn as the replacement mark ('?' when the font has no
// U+FFFD).
//
// The CPU side needs no GL context; Texture() uploads the atlas, so call it with one current.
class GlyphAtlas {
 public:
  static constexpr int kSize = 512;
  static constexpr int kOversampling = 2;
  // Leaves about 40% of the atlas for glyphs packed on demand; drawn larger, the 2 x 2
  // oversampling keeps edges clean up to about twice this height.
  static constexpr float kDefaultPixelHeight = 24.0f;

  // Reads a TrueType file and packs the preloaded ranges at `pixelHeight` (the distance from
  // the font's highest ascent to its lowest descent, in pixels). Nullopt, with the reason, when
  // the file cannot be read, is not a font, or the preloaded glyphs do not fit.
  static std::optional<GlyphAtlas> Load(const std::filesystem::path& fontFile, float pixelHeight,
                                        std::string& error);
  GlyphAtlas(GlyphAtlas&&) noexcept;
  GlyphAtlas& operator=(GlyphAtlas&&) noexcept;
  ~GlyphAtlas();

  // The glyph that draws `codePoint`; packs it first when it is new to the atlas. The reference
  // stays valid for the atlas's life.
  const Glyph& Find(char32_t codePoint);
  // Extra pen movement between two glyphs, in pixels at the atlas's height (usually negative).
  float Kerning(const Glyph& before, const Glyph& after) const;

  float PixelHeight() const;
  // Above the baseline (positive) and below it (negative), in pixels at the atlas's height.
  float Ascent() const;
  float Descent() const;
  // How many glyphs have been packed, and the coverage bitmap they were packed into
  // (kSize * kSize bytes, rows from the top).
  std::size_t PackedCount() const;
  std::span<const std::uint8_t> Bitmap() const;

  // The atlas as a texture, uploaded again when glyphs were packed since the last call.
  const Texture2D& Texture();

 private:
  struct FontState;
  explicit GlyphAtlas(std::unique_ptr<FontState> state);

  // Heap-held: the packer keeps pointers into the bitmap and the font data.
  std::unique_ptr<FontState> state_;
};

}  // namespace eng::gl
