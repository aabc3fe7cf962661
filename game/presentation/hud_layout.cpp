/*
 * Switches a few canvas widgets between their authored placement and a wide-screen one, and refits
 * the overlay panels, when the screen size differs from the last one handled. The start step only
 * records both placements of each widget; the first frame step finds no handled size yet and so
 * applies one. Widgets and panels that the canvas lacks are left out.
 */
#include "game/presentation/hud_layout.h"

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/ui_system.h"

namespace gunrush {

void HudLayout::OnStart() {
  eng::GameObject* canvas = GetWorld().FindObject("Canvas");
  if (canvas == nullptr) return;
  canvas_ = &canvas->GetTransform();
  // Canvas units from the top corners, below the 170-unit boxes of kills and points.
  Move(*canvas_, "TopPanel/KillPanel", {{0.0f, 1.0f}, {0.0f, 1.0f}, {30.0f, -190.0f}});
  Move(*canvas_, "TopPanel/Text_BotsLeft", {{1.0f, 1.0f}, {1.0f, 1.0f}, {-30.0f, -190.0f}});
  Move(*canvas_, "Hints/Hint_NextGun", {{0.0f, 1.0f}, {0.0f, 1.0f}, {30.0f, -400.0f}});
  // Still over the lower half, where a drag starts the joystick.
  Move(*canvas_, "Hints/Hint_Drag", {{0.5f, 0.0f}, {0.5f, 0.5f}, {0.0f, 300.0f}});
  for (const std::string_view panel : {"GameOverPanel", "WinGamePanel", "PausePanel"}) {
    if (eng::Transform* node = canvas_->Find(panel)) panels_.emplace_back(*node);
  }
}

// Records the widget without moving it. The upright placement is read from the layout here, so
// this must run before Apply first overwrites those fields. Only anchorMin is saved and Apply
// writes it to both anchors, so a listed widget needs a single anchor point, not a stretched pair.
void HudLayout::Move(eng::Transform& canvas, std::string_view path, const Placement& wide) {
  eng::Transform* node = canvas.Find(path);
  auto* layout = node != nullptr ? node->Owner().GetComponent<eng::RectLayout>() : nullptr;
  if (layout == nullptr) return;
  moved_.push_back({layout, {layout->anchorMin, layout->pivot, layout->anchoredPosition}, wide});
}

void HudLayout::OnFrame() {
  const eng::Vec2 screen = GetWorld().Module<eng::UiSystem>().ScreenSize();
  if (laidOutFor_ == screen) return;
  Apply(screen);
}

void HudLayout::Apply(eng::Vec2 screen) {
  laidOutFor_ = screen;
  // 1920 x 1080 is wide; 1080 x 1920 and a square 1000 x 1000 take the upright placement.
  const bool isWide = screen.x > screen.y;
  for (const Moved& widget : moved_) {
    const Placement& placement = isWide ? widget.wide : widget.upright;
    widget.layout->anchorMin = placement.anchor;
    widget.layout->anchorMax = placement.anchor;
    widget.layout->pivot = placement.pivot;
    widget.layout->anchoredPosition = placement.position;
  }
  if (canvas_ == nullptr) return;
  const eng::Vec2 canvasSize = PanelSizeOf(*canvas_, screen);
  for (PanelFitter& panel : panels_) panel.Fit(canvasSize, kTopPanelReserve);
}

}  // namespace gunrush
