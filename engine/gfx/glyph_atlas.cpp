/*
 * Loads a TrueType font with stb_truetype, rasterises its glyphs into one CPU bitmap and hands
 * that bitmap out as a texture. Load checks the file, opens a packing session that stays open as
 * long as the state lives, and packs the preloaded ranges. Find answers from the glyph map and, on
 * a miss, packs the new character into the same bitmap. Packing touches no GL object; Texture
 * notices new glyphs by comparing the map's size with the size at the last upload.
 */
#include "engine/gfx/glyph_atlas.h"

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "engine/core/utf8.h"

namespace eng::gl {
namespace {

// Room between glyphs so bilinear sampling of one never picks up its neighbour.
constexpr int kPadding = 1;

// A run of consecutive code points: {32, 95} covers 32 to 126, and {0x400, 0x60} covers 0x400 to
// 0x45F.
struct CodePointRange {
  char32_t first;
  int count;
};
constexpr std::array<CodePointRange, 2> kPreloadedRanges = {{{32, 95}, {0x400, 0x60}}};

// Nullopt means the file did not open or the stream went bad while reading. An empty file gives an
// empty vector, which Load refuses by its size.
std::optional<std::vector<unsigned char>> ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
  if (file.bad()) return std::nullopt;
  return bytes;
}

// Folds the bytes in high byte first, so 0x01 0x02 gives 0x0102. The caller must have checked that
// all `size` bytes from `at` exist; beyond 4 bytes the first ones would be shifted out.
std::uint32_t ReadBigEndian(const std::vector<unsigned char>& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

// The rasteriser trusts a font's table directory; check that it and every table it lists lie
// inside the file before handing the bytes over, so a file that is not a font is refused instead
// of read out of bounds.
bool HasSaneTableDirectory(const std::vector<unsigned char>& bytes, std::size_t offset) {
  constexpr std::size_t kHeaderSize = 12;
  constexpr std::size_t kRecordSize = 16;
  // The offset is compared first, so the subtraction cannot wrap.
  if (offset > bytes.size() || bytes.size() - offset < kHeaderSize) return false;
  const std::size_t tableCount = ReadBigEndian(bytes, offset + 4, 2);
  // Counts how many whole records fit in what is left: 100 bytes from offset 0 hold (100 - 12) /
  // 16 = 5, so a directory claiming 6 tables is refused.
  if (tableCount == 0 || (bytes.size() - offset - kHeaderSize) / kRecordSize < tableCount) {
    return false;
  }
  for (std::size_t i = 0; i < tableCount; ++i) {
    const std::size_t record = offset + kHeaderSize + i * kRecordSize;
    // Kept in 64 bits so the sum below cannot wrap: 0xFFFFFFF0 + 0x20 would come to 0x10 in 32
    // bits and pass.
    const std::uint64_t start = ReadBigEndian(bytes, record + 8, 4);
    const std::uint64_t length = ReadBigEndian(bytes, record + 12, 4);
    if (start + length > bytes.size()) return false;
  }
  return true;
}

}  // namespace

// The font info and the packer hold raw pointers into `fontData` and `bitmap`, so neither vector
// may reallocate after Load has set them up. Moving a GlyphAtlas moves only the pointer to this
// state, which leaves those addresses unchanged.
struct GlyphAtlas::FontState {
  std::vector<unsigned char> fontData;
  stbtt_fontinfo font{};
  stbtt_pack_context packer{};
  // Set once stbtt_PackBegin has succeeded, so that a state dropped by an early return in Load
  // does not end a session that never began.
  bool isPacking = false;
  // Set once a glyph fails to fit: later ones would not either.
  bool isFull = false;
  std::vector<std::uint8_t> bitmap =
      std::vector<std::uint8_t>(static_cast<std::size_t>(kSize) * kSize, 0);
  float pixelHeight = 0.0f;
  // Pixels per font unit at `pixelHeight`.
  float scale = 0.0f;
  float ascent = 0.0f;
  float descent = 0.0f;
  // Holds only packed glyphs, and entries are only added. An unordered_map keeps its elements in
  // place when it rehashes, which is why Find can return references to them.
  std::unordered_map<char32_t, Glyph> glyphs;
  Glyph replacement;
  Texture2D texture;
  // The size of `glyphs` at the last upload.
  std::size_t uploadedCount = 0;

  FontState() = default;
  FontState(const FontState&) = delete;
  FontState& operator=(const FontState&) = delete;
  ~FontState() {
    if (isPacking) stbtt_PackEnd(&packer);
  }

  Glyph GlyphFrom(const stbtt_packedchar& packed, char32_t codePoint) const {
    float x = 0.0f;
    float y = 0.0f;
    stbtt_aligned_quad quad{};
    // With the pen at 0, 0 the quad comes out as offsets from the pen. The final 0 turns off
    // snapping to whole pixels, so fractional offsets are kept.
    stbtt_GetPackedQuad(&packed, kSize, kSize, 0, &x, &y, &quad, 0);
    Glyph glyph;
    // The packer works with y down from the baseline.
    glyph.left = quad.x0;
    glyph.right = quad.x1;
    glyph.top = -quad.y0;
    glyph.bottom = -quad.y1;
    glyph.uv = {quad.s0, quad.t0, quad.s1, quad.t1};
    glyph.advance = packed.xadvance;
    glyph.fontGlyph = stbtt_FindGlyphIndex(&font, static_cast<int>(codePoint));
    // Oversampling's filter pads even an empty outline (a space) with a cell of nothing.
    if (stbtt_IsGlyphEmpty(&font, glyph.fontGlyph) != 0) {
      // Zero extents make IsBlank() true, while the advance set above still moves the pen.
      glyph.left = glyph.right = glyph.top = glyph.bottom = 0.0f;
    }
    return glyph;
  }

  bool PackRanges(std::span<stbtt_pack_range> ranges) {
    return stbtt_PackFontRanges(&packer, fontData.data(), 0, ranges.data(),
                                static_cast<int>(ranges.size())) != 0;
  }

  // Enters one packed range into the map, where packed[i] belongs to first + i. Code points the
  // font lacks are left out, so Find misses them and PackOnDemand answers with the replacement.
  void Remember(char32_t first, std::span<const stbtt_packedchar> packed) {
    for (std::size_t i = 0; i < packed.size(); ++i) {
      const auto codePoint = static_cast<char32_t>(first + i);
      if (stbtt_FindGlyphIndex(&font, static_cast<int>(codePoint)) == 0) continue;
      glyphs.emplace(codePoint, GlyphFrom(packed[i], codePoint));
    }
  }

  bool PackPreloaded(std::string& error) {
    const bool hasReplacementMark = stbtt_FindGlyphIndex(&font, utf8::kReplacement) != 0;
    std::vector<std::vector<stbtt_packedchar>> packed;
    std::vector<stbtt_pack_range> ranges;
    for (const CodePointRange& range : kPreloadedRanges) {
      packed.emplace_back(static_cast<std::size_t>(range.count));
      // The pointer stays valid while `packed` grows: moving an inner vector keeps its heap
      // buffer.
      ranges.push_back({pixelHeight, static_cast<int>(range.first), nullptr, range.count,
                        packed.back().data(), 0, 0});
    }
    if (hasReplacementMark) {
      packed.emplace_back(1);
      ranges.push_back({pixelHeight, static_cast<int>(utf8::kReplacement), nullptr, 1,
                        packed.back().data(), 0, 0});
    }
    if (!PackRanges(ranges)) {
      char size[32];
      std::snprintf(size, sizeof size, "%.1f", static_cast<double>(pixelHeight));
      error = "glyphs at " + std::string(size) + " px do not fit a " + std::to_string(kSize) +
              " x " + std::to_string(kSize) + " atlas";
      return false;
    }
    // `ranges` and `packed` were filled in step, so one index serves both.
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      Remember(static_cast<char32_t>(ranges[i].first_unicode_codepoint_in_range), packed[i]);
    }
    const auto mark = glyphs.find(hasReplacementMark ? utf8::kReplacement : U'?');
    if (mark == glyphs.end()) {
      error = "font has neither a replacement mark nor '?'";
      return false;
    }
    // Flagged in the map before the copy is taken, so Find reports the mark as a replacement when
    // it is looked up directly too.
    mark->second.isReplacement = true;
    replacement = mark->second;
    return true;
  }

  // Runs when the map has no entry. A character answered with the replacement is not remembered,
  // so each later Find for it comes back here; once `isFull` is set, that costs no further packing
  // attempt.
  const Glyph& PackOnDemand(char32_t codePoint) {
    const bool isDrawable = utf8::IsScalarValue(codePoint) &&
                            stbtt_FindGlyphIndex(&font, static_cast<int>(codePoint)) != 0;
    if (!isDrawable || isFull) return replacement;
    stbtt_packedchar packed{};
    stbtt_pack_range range{pixelHeight, static_cast<int>(codePoint), nullptr, 1, &packed, 0, 0};
    if (!PackRanges({&range, 1})) {
      isFull = true;
      return replacement;
    }
    return glyphs.emplace(codePoint, GlyphFrom(packed, codePoint)).first->second;
  }
};

GlyphAtlas::GlyphAtlas(std::unique_ptr<FontState> state) : state_(std::move(state)) {}
GlyphAtlas::GlyphAtlas(GlyphAtlas&&) noexcept = default;
GlyphAtlas& GlyphAtlas::operator=(GlyphAtlas&&) noexcept = default;
GlyphAtlas::~GlyphAtlas() = default;

std::optional<GlyphAtlas> GlyphAtlas::Load(const std::filesystem::path& fontFile, float pixelHeight,
                                           std::string& error) {
  const std::string where = "font " + fontFile.string() + ": ";
  // The negated comparison also refuses NaN, for which every ordering test is false.
  if (!(pixelHeight > 0.0f)) {
    error = where + "pixel height must be positive";
    return std::nullopt;
  }
  auto bytes = ReadFile(fontFile);
  if (!bytes) {
    error = where + "cannot read the file";
    return std::nullopt;
  }
  auto state = std::make_unique<FontState>();
  state->fontData = std::move(*bytes);
  state->pixelHeight = pixelHeight;
  // Locating the first font reads up to 16 bytes (a collection's header and first offset).
  constexpr std::size_t kSmallestHeader = 16;
  const int offset = state->fontData.size() < kSmallestHeader
                         ? -1
                         : stbtt_GetFontOffsetForIndex(state->fontData.data(), 0);
  // The order matters: a negative offset must be caught before the cast to an unsigned type, and
  // the directory must be checked before stbtt_InitFont follows it.
  if (offset < 0 || !HasSaneTableDirectory(state->fontData, static_cast<std::size_t>(offset)) ||
      stbtt_InitFont(&state->font, state->fontData.data(), offset) == 0) {
    error = where + "not a TrueType font";
    return std::nullopt;
  }
  if (stbtt_PackBegin(&state->packer, state->bitmap.data(), kSize, kSize, 0, kPadding, nullptr) ==
      0) {
    error = where + "cannot start packing glyphs";
    return std::nullopt;
  }
  state->isPacking = true;
  // Set before the first glyph is packed, because it applies to the glyphs packed after it.
  stbtt_PackSetOversampling(&state->packer, kOversampling, kOversampling);
  stbtt_PackSetSkipMissingCodepoints(&state->packer, 1);
  state->scale = stbtt_ScaleForPixelHeight(&state->font, pixelHeight);
  int ascent = 0;
  int descent = 0;
  int lineGap = 0;
  stbtt_GetFontVMetrics(&state->font, &ascent, &descent, &lineGap);
  state->ascent = static_cast<float>(ascent) * state->scale;
  state->descent = static_cast<float>(descent) * state->scale;
  if (!state->PackPreloaded(error)) {
    error = where + error;
    return std::nullopt;
  }
  return GlyphAtlas(std::move(state));
}

const Glyph& GlyphAtlas::Find(char32_t codePoint) {
  const auto found = state_->glyphs.find(codePoint);
  if (found != state_->glyphs.end()) return found->second;
  return state_->PackOnDemand(codePoint);
}

// Glyph number 0 is the font's missing glyph and also a default Glyph's value, so such a pair gets
// no kerning. Otherwise font units are scaled to pixels: -50 units at a scale of 0.02 move the pen
// by -1 pixel.
float GlyphAtlas::Kerning(const Glyph& before, const Glyph& after) const {
  if (before.fontGlyph == 0 || after.fontGlyph == 0) return 0.0f;
  return static_cast<float>(
             stbtt_GetGlyphKernAdvance(&state_->font, before.fontGlyph, after.fontGlyph)) *
         state_->scale;
}

float GlyphAtlas::PixelHeight() const { return state_->pixelHeight; }
float GlyphAtlas::Ascent() const { return state_->ascent; }
float GlyphAtlas::Descent() const { return state_->descent; }
std::size_t GlyphAtlas::PackedCount() const { return state_->glyphs.size(); }
std::span<const std::uint8_t> GlyphAtlas::Bitmap() const { return state_->bitmap; }

// The first call creates the texture from the current bitmap. Later calls send the whole bitmap
// again if the map has grown, once however many glyphs were added in between.
const Texture2D& GlyphAtlas::Texture() {
  FontState& state = *state_;
  if (!state.texture) {
    state.texture = Texture2D::Create(kSize, kSize, PixelFormat::kR8, state.bitmap);
  } else if (state.uploadedCount != state.glyphs.size()) {
    state.texture.Upload(state.bitmap);
  }
  state.uploadedCount = state.glyphs.size();
  return state.texture;
}

}  // namespace eng::gl
