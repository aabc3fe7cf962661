#pragma once

#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/vec2.h"
#include "engine/gfx/glyph_atlas.h"
#include "engine/gfx/quad_batch.h"
#include "engine/gfx/surface_map.h"
#include "engine/ui/ui_rect.h"

namespace eng::gl {

enum class HorizontalAlign { kLeft, kCenter, kRight };
// Which height of the line sits on the anchor: the top of its ascent, the middle of its box, its
// baseline, or the bottom of its descent.
enum class VerticalAlign { kTop, kMiddle, kBaseline, kBottom };

struct TextStyle {
  // The line's height from lowest descent to highest ascent, in pixels; glyphs are scaled from
  // the atlas's baked height.
  float fontSize = GlyphAtlas::kDefaultPixelHeight;
  HorizontalAlign horizontal = HorizontalAlign::kLeft;
  VerticalAlign vertical = VerticalAlign::kBaseline;

  bool operator==(const TextStyle&) const = default;
};

struct TextSize {
  // From the pen's start to its end (advances and kerning), and from descent to ascent.
  float width = 0.0f;
  float height = 0.0f;
  // Units of the text drawn as the replacement mark: each broken byte sequence, and each
  // character the atlas cannot draw.
  int replacementCount = 0;
};

struct GlyphQuad {
  UiRect rect;
  UvRect uv;
};

// One line of text placed on the screen (pixels, origin bottom-left, y up).
struct TextLine {
  // The visible glyphs; blanks (spaces) take room but have no quad.
  std::vector<GlyphQuad> quads;
  // The line box: the pen's run horizontally, descent to ascent vertically.
  UiRect bounds;
  int replacementCount = 0;
};

// The size of `text` (UTF-8; never fails on broken bytes) at `fontSize` pixels. Packs glyphs the
// atlas has not seen yet, so measuring and drawing agree.
TextSize MeasureText(GlyphAtlas& atlas, std::string_view text, float fontSize);

// Places `text` as one line (line breaks are not interpreted) so that `anchor` is where the
// alignments put it: the left end, centre or right end horizontally, and the chosen height
// vertically. The pen starts and the baseline sits on whole pixels, which keeps glyphs sharp.
TextLine LayoutTextLine(GlyphAtlas& atlas, std::string_view text, Vec2 anchor,
                        const TextStyle& style);

// Queues a laid-out line's glyphs, tinted, on the quad batch where `map` puts the line's surface:
// one run of the atlas texture.
void AddTextLine(QuadBatch& batch, GlyphAtlas& atlas, const TextLine& line, const SurfaceMap& map,
                 const Color& color);
// Queues the line's outline, `width` surface units thick: what its glyphs drawn in `color` moved
// by `width` towards each of the eight neighbours on a square would show, one quad per glyph.
void AddTextOutline(QuadBatch& batch, GlyphAtlas& atlas, const TextLine& line,
                    const SurfaceMap& map, const Color& color, float width);

}  // namespace eng::gl
