#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/core/vec2.h"
#include "engine/core/vec3.h"
#include "engine/gfx/glyph_atlas.h"
#include "engine/gfx/quad_batch.h"
#include "engine/gfx/sprite_textures.h"
#include "engine/gfx/surface_map.h"
#include "engine/gfx/text_layout.h"
#include "engine/gfx/type_kinds.h"
#include "engine/ui/rect_layout.h"

namespace eng {
class Canvas;
class Component;
class Image;
class InputField;
class RectLayout;
class Text;
class Transform;
}  // namespace eng

namespace eng::gl {

// Lays out a canvas's widget tree and queues its graphics on a quad batch, in the order the
// pointer dispatch assumes they are stacked: a parent under its children, earlier siblings under
// later ones. Inactive objects and disabled graphics are skipped with everything below them.
//
// - Image: its sprite over the widget's rectangle (fitted at its own aspect when asked), tinted
//   by its colour; without a sprite, a flat rectangle. A button or input field on the same object
//   darkens it while pressed and greys it while not interactable.
// - Text: one line, sized by the font size times the canvas scale, placed by its alignment, over
//   its outline when it has one.
// - A focused input field's caret: a bar after the code point at the caret, while it is lit.
class WidgetPainter {
 public:
  WidgetPainter(GlyphAtlas& atlas, SpriteTextures& textures)
      : atlas_(&atlas), textures_(&textures) {}

  // `screenSize` is the window's size in pixels: screen canvases lay out in its safe area, inside
  // `insets`, and scale to that area's size.
  void Paint(const Canvas& canvas, Vec2 screenSize, const SurfaceMap& map, QuadBatch& batch,
             const ScreenInsets& insets = {});
  // Forgets the layout of every label not painted since the last call.
  void EndFrame();

 private:
  // A label's line as last laid out: most labels keep their text, size and place for many
  // frames, and laying out walks every glyph.
  // What a label's quads are made from besides its line: where the surface lies, the colours,
  // the outline's width in surface units, and the atlas texture the glyphs sample.
  struct QuadSource {
    SurfaceMap map;
    Color color;
    Color outlineColor;
    float outlineWidth = 0.0f;
    const Texture2D* texture = nullptr;

    // Bit for bit: any change at all builds the quads again.
    bool Matches(const QuadSource& other) const;
  };
  struct LaidOutText {
    std::string text;
    Vec2 anchor;
    TextStyle style;
    TextLine line;
    // The line's quads (outline and glyphs) as last added, while hasQuads, and what from: a
    // label that stands still with the same text adds them again without building them.
    QuadBatch::Recording quads;
    QuadSource quadSource;
    bool hasQuads = false;
    bool isPainted = true;
  };

  struct Caret {
    const InputField* field = nullptr;
    const Text* label = nullptr;
  };
  // What a component is to the painter (an input field is a selectable too), and whether it
  // places its object.
  enum class Role : std::uint8_t { kOther, kSelectable, kInputField, kImage, kText };
  struct Traits {
    Role role = Role::kOther;
    bool isLayout = false;
  };

  // The canvas being painted and what its own placement is made from.
  struct Root {
    const Canvas* canvas = nullptr;
    Vec2 screenSize;
    ScreenInsets insets;
  };

  Traits TraitsOf(const Component& component);

  // Places the node in its parent's placement (null: the node is the canvas) by its first
  // RectLayout, found with the other components' roles, and paints it and its subtree.
  void PaintNode(const Transform& node, const WidgetPlacement* parent);
  void PaintImage(const Image& image, const WidgetPlacement& placement, const Color& tint);
  void PaintText(const Text& text, const WidgetPlacement& placement);
  // The label's quads: its outline (its glyphs in the outline colour, shifted all round), then
  // its glyphs.
  void AddLineQuads(const Text& text, LaidOutText& laidOut, float scale);
  LaidOutText& LaidOut(const Text& text, Vec2 anchor, const TextStyle& style);

  GlyphAtlas* atlas_;
  SpriteTextures* textures_;
  // Valid during Paint.
  const SurfaceMap* map_ = nullptr;
  QuadBatch* batch_ = nullptr;
  Root root_;
  Caret caret_;
  TypeKinds<Traits> traits_;
  std::unordered_map<const Text*, LaidOutText> layouts_;
};

}  // namespace eng::gl
