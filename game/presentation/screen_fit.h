#pragma once

#include <optional>
#include <vector>

#include "engine/core/vec2.h"
#include "engine/scene/component.h"

namespace eng {
class RectLayout;
class Transform;
}  // namespace eng

namespace gunrush {

// Keeps the centre-anchored widgets of a full-screen panel whole on any screen shape. Their
// block (the union of their authored rectangles) is shrunk about the panel's centre when it does
// not fit inside the panel less a margin, and then moved the least that brings it inside, so a
// title high up on a tall screen comes down on a wide one instead of being cut off. On a screen
// where the authored layout fits, it is left exactly as authored. Widgets anchored elsewhere
// (stretched backgrounds, corner boxes) are not touched.
class PanelFitter {
 public:
  // Canvas units kept free at each edge.
  static constexpr float kMargin = 30.0f;

  // Remembers the authored placement of the panel's children as they stand now.
  explicit PanelFitter(eng::Transform& panel);

  // Places the children for a panel of `panelSize` canvas units, keeping `topReserve` units
  // under the top edge free as well (where a HUD's top panel is).
  void Fit(eng::Vec2 panelSize, float topReserve = 0.0f);

 private:
  struct Authored {
    eng::Transform* node = nullptr;
    eng::RectLayout* layout = nullptr;
    eng::Vec2 position;
  };

  std::vector<Authored> widgets_;
  eng::Vec2 blockMin_;
  eng::Vec2 blockMax_;
};

// The fit of a panel's size in canvas units for the current screen, as the widgets see it.
eng::Vec2 PanelSizeOf(const eng::Transform& panel, eng::Vec2 screenSize);

// Fits the children of its own object (a screen canvas, such as the menu's) whenever the
// screen's size changes.
class ScreenFit : public eng::ComponentOf<ScreenFit> {
 public:
  ScreenFit() = default;
  ScreenFit(const ScreenFit& other) : ComponentOf(other) {}

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  std::optional<PanelFitter> fitter_;
  eng::Vec2 fittedFor_;
};

}  // namespace gunrush
