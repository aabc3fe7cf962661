/*
 * Walks a canvas's object tree depth first, placing active nodes inside their parent's placement
 * and queuing images and text lines on a quad batch. Paint sets the map, batch and root that the
 * recursion reads from members, and PaintNode goes over a node's components twice: once to find
 * its layout, tint and caret, once to draw. Text is cached per label in two steps, the laid-out
 * line and the quads built from it, and a new line invalidates the quads. EndFrame belongs after a
 * frame's last Paint, since it discards labels not painted since the call before.
 */
#include "engine/gfx/widget_painter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/same_bits.h"
#include "engine/gfx/text_layout.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace eng::gl {
namespace {

// Below this height, in surface units, a label is not drawn at all.
constexpr float kSmallestFont = 0.5f;
// The caret's width as a share of the font size, and at least this many surface units.
constexpr float kCaretShare = 0.06f;
constexpr float kThinnestCaret = 1.5f;
constexpr float kPressedShade = 0.78f;

// There is no default case: a value without a case of its own leaves the switch and is laid out
// left.
HorizontalAlign ToLayout(Text::HorizontalAlign align) {
  switch (align) {
    case Text::HorizontalAlign::kCenter:
      return HorizontalAlign::kCenter;
    case Text::HorizontalAlign::kRight:
      return HorizontalAlign::kRight;
    case Text::HorizontalAlign::kLeft:
      break;
  }
  return HorizontalAlign::kLeft;
}

VerticalAlign ToLayout(Text::VerticalAlign align) {
  switch (align) {
    case Text::VerticalAlign::kMiddle:
      return VerticalAlign::kMiddle;
    case Text::VerticalAlign::kBottom:
      return VerticalAlign::kBottom;
    case Text::VerticalAlign::kTop:
      break;
  }
  return VerticalAlign::kTop;
}

// The largest rectangle of the sprite's aspect inside `rect`, centred in it.
UiRect Fit(const UiRect& rect, const Sprite& sprite) {
  const Vec2 size = rect.Size();
  // Keeps the divisions below away from zero; a sprite without a size gets the whole rectangle,
  // unfitted.
  if (sprite.width <= 0 || sprite.height <= 0 || size.x <= 0.0f || size.y <= 0.0f) return rect;
  const float aspect = static_cast<float>(sprite.width) / static_cast<float>(sprite.height);
  Vec2 fitted = size;
  // A 300 by 100 rectangle (ratio 3) is wider than a 200 by 100 sprite (ratio 2), so the height
  // stays 100 and the width becomes 100 * 2 = 200, leaving 50 free on each side.
  if (size.x / size.y > aspect) {
    fitted.x = size.y * aspect;
  } else {
    fitted.y = size.x / aspect;
  }
  const Vec2 centre = rect.Center();
  return {centre - fitted * 0.5f, centre + fitted * 0.5f};
}

// The rectangle's corners turned about its centre on the surface, then mapped into space.
QuadBatch::Corners RotatedCorners(const UiRect& rect, float degrees, const SurfaceMap& map) {
  const float radians = degrees * 3.14159265f / 180.0f;
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  const Vec2 centre = rect.Center();
  // Turning comes before the map, in surface units, so the rectangle keeps its shape on the
  // surface whatever the map's axes are. At 90 degrees an offset of (10, 0) becomes (0, 10).
  const auto turned = [&](Vec2 corner) {
    const Vec2 d = corner - centre;
    return map(centre + Vec2{d.x * c - d.y * s, d.x * s + d.y * c});
  };
  return {turned(rect.min), turned({rect.max.x, rect.min.y}), turned(rect.max),
          turned({rect.min.x, rect.max.y})};
}

Color SelectableTint(const Selectable& selectable) {
  // Tested before the pressed state, so a widget that is both looks greyed. Alpha is multiplied
  // too: an image at 0.5 comes out at 0.5 * 0.7 = 0.35.
  if (!selectable.IsInteractable()) return {0.6f, 0.6f, 0.6f, 0.7f};
  if (selectable.IsPressed()) return {kPressedShade, kPressedShade, kPressedShade, 1.0f};
  return {};
}

Color Multiply(const Color& a, const Color& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace

// Comparing bits makes 0.0 and -0.0 differ, which costs only a rebuild, while an unchanged NaN
// still matches and does not force one every frame.
bool WidgetPainter::QuadSource::Matches(const QuadSource& other) const {
  const auto sameColor = [](const Color& a, const Color& b) {
    return SameBits(a.r, b.r) && SameBits(a.g, b.g) && SameBits(a.b, b.b) && SameBits(a.a, b.a);
  };
  return SameBits(map.origin, other.map.origin) && SameBits(map.axisX, other.map.axisX) &&
         SameBits(map.axisY, other.map.axisY) && sameColor(color, other.color) &&
         sameColor(outlineColor, other.outlineColor) &&
         SameBits(outlineWidth, other.outlineWidth) && texture == other.texture;
}

void WidgetPainter::AddLineQuads(const Text& text, LaidOutText& laidOut, float scale) {
  const QuadSource source{*map_, text.color, text.outlineColor, text.outlineWidth * scale,
                          &atlas_->Texture()};
  // hasQuads guards the comparison: LaidOut clears it whenever it lays the line out again, a
  // change that QuadSource does not record.
  if (laidOut.hasQuads && laidOut.quadSource.Matches(source)) {
    batch_->AddRecorded(laidOut.quads);
    return;
  }
  batch_->BeginRecording(laidOut.quads);
  // The outline is queued first so that the glyphs cover its inner part. Both go into the same
  // recording, so a later hit replays them in this order.
  if (source.outlineColor.a > 0.0f && source.outlineWidth > 0.0f) {
    AddTextOutline(*batch_, *atlas_, laidOut.line, *map_, source.outlineColor, source.outlineWidth);
  }
  AddTextLine(*batch_, *atlas_, laidOut.line, *map_, source.color);
  batch_->EndRecording();
  laidOut.quadSource = source;
  laidOut.hasQuads = true;
}

void WidgetPainter::Paint(const Canvas& canvas, Vec2 screenSize, const SurfaceMap& map,
                          QuadBatch& batch, const ScreenInsets& insets) {
  map_ = &map;
  batch_ = &batch;
  // A caret whose label was not painted after its field survives the walk, so it must not carry
  // over into this canvas.
  caret_ = {};
  root_ = {&canvas, screenSize, insets};
  PaintNode(canvas.GetTransform(), nullptr);
  map_ = nullptr;
  batch_ = nullptr;
  root_ = {};
}

void WidgetPainter::EndFrame() {
  // The key may belong to a label already destroyed, so it is not dereferenced here. Clearing the
  // flags afterwards makes the next frame's painting prove each entry is still in use.
  std::erase_if(layouts_, [](const auto& entry) { return !entry.second.isPainted; });
  for (auto& [label, laidOut] : layouts_) laidOut.isPainted = false;
}

WidgetPainter::LaidOutText& WidgetPainter::LaidOut(const Text& text, Vec2 anchor,
                                                   const TextStyle& style) {
  // Keyed by the label, but checked by everything the layout depends on: a label made where a
  // destroyed one was is laid out afresh unless it would come out the same.
  auto [at, isNew] = layouts_.try_emplace(&text);
  LaidOutText& laidOut = at->second;
  laidOut.isPainted = true;
  // The anchor counts as well as the text and style because the line holds placed positions, which
  // the caret reads from its bounds: a label that only moves is laid out again.
  if (isNew || laidOut.text != text.GetText() || laidOut.anchor != anchor ||
      laidOut.style != style) {
    laidOut.text = text.GetText();
    laidOut.anchor = anchor;
    laidOut.style = style;
    laidOut.line = LayoutTextLine(*atlas_, laidOut.text, anchor, style);
    laidOut.hasQuads = false;
  }
  return laidOut;
}

void WidgetPainter::PaintNode(const Transform& node, const WidgetPlacement* parent) {
  const GameObject& object = node.Owner();
  if (!object.ActiveSelf()) return;
  const auto& components = object.Components();
  // One type lookup per component: the roles of the first few are kept for the painting pass.
  constexpr std::size_t kKeptRoles = 8;
  std::array<Role, kKeptRoles> roles;  // only the first components.size() are ever read
  const RectLayout* layout = nullptr;
  Color tint;
  // This pass must finish before anything is drawn: the layout decides the placement, and a button
  // listed after its image still has to tint it. The first RectLayout wins, but the last
  // selectable sets the tint.
  for (std::size_t i = 0; i < components.size(); ++i) {
    const Component& component = *components[i];
    const Traits traits = TraitsOf(component);
    if (i < kKeptRoles) roles[i] = traits.role;
    if (traits.isLayout && layout == nullptr) layout = static_cast<const RectLayout*>(&component);
    if (traits.role != Role::kSelectable && traits.role != Role::kInputField) continue;
    tint = SelectableTint(static_cast<const Selectable&>(component));
    if (traits.role != Role::kInputField) continue;
    const auto& field = static_cast<const InputField&>(component);
    // Only noted here and drawn by PaintText when it reaches the label, so the label has to be on
    // this object or come later in the walk.
    if (field.IsFocused() && field.CaretVisible()) caret_ = {&field, field.TextLabel()};
  }
  const WidgetPlacement placement =
      parent == nullptr ? CanvasPlacement(*root_.canvas, root_.screenSize, root_.insets, layout)
                        : ChildPlacement(*parent, node, layout);
  for (std::size_t i = 0; i < components.size(); ++i) {
    const Component& component = *components[i];
    // Skips this one component; the object's other graphics and its children are still painted.
    if (!component.Enabled()) continue;
    switch (i < kKeptRoles ? roles[i] : TraitsOf(component).role) {
      case Role::kImage:
        PaintImage(static_cast<const Image&>(component), placement, tint);
        break;
      case Role::kText:
        PaintText(static_cast<const Text&>(component), placement);
        break;
      default:
        break;
    }
  }
  // Children come after the object's own graphics, so they land on top. They may point at this
  // local placement because the recursion ends before it goes away.
  for (const auto& child : node.Children()) PaintNode(child->GetTransform(), &placement);
}

WidgetPainter::Traits WidgetPainter::TraitsOf(const Component& component) {
  return traits_.Of(component, [](const Component& c) {
    const bool isLayout = dynamic_cast<const RectLayout*>(&c) != nullptr;
    // Input fields are tested before selectables because they are selectables too; the other way
    // round they would get kSelectable and no caret would be found. The answer depends on the
    // component's type alone, not its state.
    if (dynamic_cast<const InputField*>(&c) != nullptr) return Traits{Role::kInputField, isLayout};
    if (dynamic_cast<const Selectable*>(&c) != nullptr) return Traits{Role::kSelectable, isLayout};
    if (dynamic_cast<const Image*>(&c) != nullptr) return Traits{Role::kImage, isLayout};
    if (dynamic_cast<const Text*>(&c) != nullptr) return Traits{Role::kText, isLayout};
    return Traits{Role::kOther, isLayout};
  });
}

void WidgetPainter::PaintImage(const Image& image, const WidgetPlacement& placement,
                               const Color& tint) {
  const Color color = Multiply(image.color, tint);
  UiRect rect = placement.SurfaceRect();
  if (rect.Size().x <= 0.0f || rect.Size().y <= 0.0f) return;
  const Sprite* sprite = image.sprite.get();
  if (sprite != nullptr && image.preserveAspect) rect = Fit(rect, *sprite);
  const QuadBatch::Corners corners = image.rotationDegrees == 0.0f
                                         ? map_->Corners(rect)
                                         : RotatedCorners(rect, image.rotationDegrees, *map_);
  if (sprite != nullptr) {
    batch_->Add(textures_->Get(*sprite), corners, UvRect{}, color);
  } else {
    batch_->AddSolid(corners, color);
  }
}

void WidgetPainter::PaintText(const Text& text, const WidgetPlacement& placement) {
  // The absolute value keeps a mirrored canvas's font size positive. A 24 unit font at scale 0.01
  // gives 0.24, under the limit, so it returns before LaidOut and EndFrame drops any older layout.
  const float fontSize = text.fontSize * std::abs(placement.scale.y);
  if (fontSize < kSmallestFont) return;
  const UiRect rect = placement.SurfaceRect();
  const TextStyle style{fontSize, ToLayout(text.horizontalAlign), ToLayout(text.verticalAlign)};
  LaidOutText& laidOut = LaidOut(text, rect.PointAt(text.AlignmentFraction()), style);
  AddLineQuads(text, laidOut, std::abs(placement.scale.y));
  const TextLine& line = laidOut.line;
  if (caret_.label != &text || caret_.field == nullptr) return;
  const std::string& typed = caret_.field->GetText();
  const std::string_view before =
      std::string_view(typed).substr(0, std::min(caret_.field->CaretByteOffset(), typed.size()));
  // Measuring from the line's left bound puts the caret right for every alignment, at the same
  // font size the line was laid out with.
  const float x = line.bounds.min.x + MeasureText(*atlas_, before, fontSize).width;
  // At font size 20 the share gives 1.2, so the minimum of 1.5 applies and each half is 0.75; from
  // size 25 up the share takes over.
  const float halfWidth = 0.5f * std::max(kThinnestCaret, kCaretShare * fontSize);
  batch_->AddSolid(
      map_->Corners({{x - halfWidth, line.bounds.min.y}, {x + halfWidth, line.bounds.max.y}}),
      text.color);
  caret_ = {};
}

}  // namespace eng::gl
