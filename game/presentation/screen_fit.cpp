/*
 * Keeps a panel's centre-anchored children on screen by treating them as one block. The
 * PanelFitter constructor records each child's authored position and the block's bounds; Fit later
 * derives one scale and one shift from those records and applies them to every recorded child.
 * ScreenFit builds its fitter in the start step and calls Fit from the frame step when the screen
 * size differs from the last one fitted.
 */
#include "game/presentation/screen_fit.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/ui_system.h"

namespace gunrush {
namespace {

bool IsCentreAnchored(const eng::RectLayout& layout) {
  const eng::Vec2 centre{0.5f, 0.5f};
  return layout.anchorMin == centre && layout.anchorMax == centre;
}

// The least shift that brings [low, high] inside [lowLimit, highLimit]; centred between them
// when it cannot fit.
float ShiftInside(float low, float high, float lowLimit, float highLimit) {
  // A block of -50 to 150 between limits -60 and 60 shifts by -50, so it overhangs equally on both
  // sides.
  if (high - low > highLimit - lowLimit) return (lowLimit + highLimit - low - high) * 0.5f;
  if (high > highLimit) return highLimit - high;
  if (low < lowLimit) return lowLimit - low;
  return 0.0f;
}

}  // namespace

PanelFitter::PanelFitter(eng::Transform& panel) {
  bool isFirst = true;
  for (int i = 0; i < panel.ChildCount(); ++i) {
    eng::Transform& child = *panel.Child(i);
    auto* layout = child.Owner().GetComponent<eng::RectLayout>();
    if (layout == nullptr || !IsCentreAnchored(*layout)) continue;
    widgets_.push_back({&child, layout, layout->anchoredPosition});
    // Bounds are relative to the panel's centre: a 200x100 child at (0, 300) with pivot (0.5, 0.5)
    // spans (-100, 250) to (100, 350).
    const eng::Vec2 low =
        layout->anchoredPosition -
        eng::Vec2{layout->pivot.x * layout->sizeDelta.x, layout->pivot.y * layout->sizeDelta.y};
    const eng::Vec2 high = low + layout->sizeDelta;
    blockMin_ =
        isFirst ? low : eng::Vec2{std::min(blockMin_.x, low.x), std::min(blockMin_.y, low.y)};
    blockMax_ =
        isFirst ? high : eng::Vec2{std::max(blockMax_.x, high.x), std::max(blockMax_.y, high.y)};
    isFirst = false;
  }
}

void PanelFitter::Fit(eng::Vec2 panelSize, float topReserve) {
  if (widgets_.empty()) return;
  // The floor of 1 keeps the scale above zero on tiny panels.
  const eng::Vec2 room{std::max(1.0f, panelSize.x - 2.0f * kMargin),
                       std::max(1.0f, panelSize.y - 2.0f * kMargin - topReserve)};
  const eng::Vec2 block = blockMax_ - blockMin_;
  float scale = 1.0f;
  if (block.x > room.x) scale = std::min(scale, room.x / block.x);
  if (block.y > room.y) scale = std::min(scale, room.y / block.y);
  // With height 1000 and a reserve of 100, room is 840 high, top is 370 and the lower limit -470,
  // which is the margin above the bottom edge.
  const float top = panelSize.y * 0.5f - kMargin - topReserve;
  const eng::Vec2 shift{
      ShiftInside(blockMin_.x * scale, blockMax_.x * scale, -room.x * 0.5f, room.x * 0.5f),
      ShiftInside(blockMin_.y * scale, blockMax_.y * scale, top - room.y, top)};
  for (const Authored& widget : widgets_) {
    // Starting from the authored position, not the current one, keeps repeated fits from adding
    // up.
    widget.layout->anchoredPosition = widget.position * scale + shift;
    widget.node->SetLocalScale({scale, scale, 1.0f});
  }
}

eng::Vec2 PanelSizeOf(const eng::Transform& panel, eng::Vec2 screenSize) {
  return eng::ComputePlacement(panel, screenSize).local.Size();
}

// A copied component starts without a fitter, so it measures its own children here instead of
// pointing at the original's.
void ScreenFit::OnStart() { fitter_.emplace(GetTransform()); }

void ScreenFit::OnFrame() {
  const eng::Vec2 screen = GetWorld().Module<eng::UiSystem>().ScreenSize();
  if (screen == fittedFor_ || !fitter_) return;
  fittedFor_ = screen;
  fitter_->Fit(PanelSizeOf(GetTransform(), screen));
}

}  // namespace gunrush
