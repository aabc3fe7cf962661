/*
 * Turns a line of UTF-8 text into positioned glyph quads and queues them, or their outline, on a
 * quad batch. Measuring and layout share one walk over the glyphs, so both get the same widths.
 * Layout first records quads from a pen at zero, then moves them by the aligned origin, since
 * centre and right alignment need the finished width. Drawing works from those stored quads,
 * without walking the text again.
 */
#include "engine/gfx/text_layout.h"

#include <cmath>

#include "engine/core/utf8.h"

namespace eng::gl {
namespace {

// Walks the glyphs of `text` with the pen at x = 0 on the baseline, in pixels at `fontSize`,
// calling visit(glyph, penX, scale) for each; returns the pen's end and the replacement count.
template <typename Visit>
TextSize WalkGlyphs(GlyphAtlas& atlas, std::string_view text, float fontSize, Visit&& visit) {
  const float scale = fontSize / atlas.PixelHeight();
  TextSize size;
  size.height = (atlas.Ascent() - atlas.Descent()) * scale;
  float pen = 0.0f;
  // Held across the next Find, so the atlas must keep a returned glyph in place while it looks up
  // another.
  const Glyph* previous = nullptr;
  for (std::size_t at = 0; at < text.size();) {
    const utf8::Decoded unit = utf8::Decode(text, at);
    at += unit.length;
    const Glyph& glyph = atlas.Find(unit.codePoint);
    // Kerning goes in before the visit, so a glyph's own position and the final width both include
    // it; the first glyph has no pair.
    if (previous != nullptr) pen += atlas.Kerning(*previous, glyph) * scale;
    if (glyph.isReplacement) ++size.replacementCount;
    visit(glyph, pen, scale);
    pen += glyph.advance * scale;
    previous = &glyph;
  }
  size.width = pen;
  return size;
}

float BaselineOffset(const GlyphAtlas& atlas, VerticalAlign align, float scale) {
  switch (align) {
    case VerticalAlign::kTop:
      return -atlas.Ascent() * scale;
    case VerticalAlign::kMiddle:
      // With ascent 30, descent -10 and scale 0.5 this gives -5: the box then runs from -10 to 10
      // around the anchor.
      return -(atlas.Ascent() + atlas.Descent()) * 0.5f * scale;
    case VerticalAlign::kBottom:
      return -atlas.Descent() * scale;
    case VerticalAlign::kBaseline:
      break;
  }
  return 0.0f;
}

float StartOffset(HorizontalAlign align, float width) {
  switch (align) {
    case HorizontalAlign::kCenter:
      return -width * 0.5f;
    case HorizontalAlign::kRight:
      return -width;
    case HorizontalAlign::kLeft:
      break;
  }
  return 0.0f;
}

}  // namespace

TextSize MeasureText(GlyphAtlas& atlas, std::string_view text, float fontSize) {
  return WalkGlyphs(atlas, text, fontSize, [](const Glyph&, float, float) {});
}

TextLine LayoutTextLine(GlyphAtlas& atlas, std::string_view text, Vec2 anchor,
                        const TextStyle& style) {
  TextLine line;
  const TextSize size =
      WalkGlyphs(atlas, text, style.fontSize, [&line](const Glyph& glyph, float pen, float scale) {
        if (glyph.IsBlank()) return;
        line.quads.push_back({{{pen + glyph.left * scale, glyph.bottom * scale},
                               {pen + glyph.right * scale, glyph.top * scale}},
                              glyph.uv});
      });
  const float scale = style.fontSize / atlas.PixelHeight();
  // Rounding comes after alignment: a width of 25 centred on x = 100 starts at 87.5, hence at 88.
  const Vec2 origin{std::round(anchor.x + StartOffset(style.horizontal, size.width)),
                    std::round(anchor.y + BaselineOffset(atlas, style.vertical, scale))};
  for (GlyphQuad& quad : line.quads) {
    quad.rect.min += origin;
    quad.rect.max += origin;
  }
  line.bounds = {{origin.x, origin.y + atlas.Descent() * scale},
                 {origin.x + size.width, origin.y + atlas.Ascent() * scale}};
  line.replacementCount = size.replacementCount;
  return line;
}

void AddTextLine(QuadBatch& batch, GlyphAtlas& atlas, const TextLine& line, const SurfaceMap& map,
                 const Color& color) {
  if (line.quads.empty()) return;
  const Texture2D& texture = atlas.Texture();
  for (const GlyphQuad& quad : line.quads)
    batch.Add(texture, map.Corners(quad.rect), quad.uv, color);
}

void AddTextOutline(QuadBatch& batch, GlyphAtlas& atlas, const TextLine& line,
                    const SurfaceMap& map, const Color& color, float width) {
  if (line.quads.empty() || width <= 0.0f) return;
  const Texture2D& texture = atlas.Texture();
  for (const GlyphQuad& quad : line.quads) {
    const Vec2 size = quad.rect.Size();
    // The shift below divides by both sides.
    if (size.x <= 0.0f || size.y <= 0.0f) continue;
    // The glyph's uv per surface unit, along each side: the copies' shift in uv, and how far the
    // grown quad's uv reaches past the glyph's.
    const Vec2 shift{width * (quad.uv.right - quad.uv.left) / size.x,
                     width * (quad.uv.top - quad.uv.bottom) / size.y};
    const UiRect grown{quad.rect.min - Vec2{width, width}, quad.rect.max + Vec2{width, width}};
    // v grows downwards while y grows upwards, so shift.y is negative: with v from 0.20 to 0.30
    // over a height of 20 and an outline width of 2 it is -0.01, and the grown quad reads 0.19 to
    // 0.31.
    const UvRect uv{quad.uv.left - shift.x, quad.uv.top + shift.y, quad.uv.right + shift.x,
                    quad.uv.bottom - shift.y};
    batch.AddOutline(texture, map.Corners(grown), uv, quad.uv, shift, color);
  }
}

}  // namespace eng::gl
