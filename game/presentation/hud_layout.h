#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/vec2.h"
#include "engine/scene/component.h"
#include "game/presentation/screen_fit.h"

namespace eng {
class RectLayout;
class Transform;
}  // namespace eng

namespace gunrush {

// Lays the match's screen canvas out for the screen's shape, whenever its size changes. Upright
// (and square) the content's own layout stands. On a wide screen the player's fighter and its
// name plate sit close below the top panel, so the kill feed moves to the left edge under the
// kill counter and the bots-left count to the right edge under the points, leaving the middle
// free. The end panels and the pause overlay are kept whole, centred and below the top panel
// on every shape (PanelFitter), shown or not, so each is right the moment it comes up.
class HudLayout : public eng::ComponentOf<HudLayout> {
 public:
  // Canvas units under the top edge the end panels and the pause overlay keep clear where they
  // can, so their titles never lie over the top panel's boxes and feed.
  static constexpr float kTopPanelReserve = 200.0f;

  HudLayout() = default;
  HudLayout(const HudLayout& other) : ComponentOf(other) {}

  // Lays out for `screen` pixels now (the frame step does so when the size changes).
  void Apply(eng::Vec2 screen);

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  struct Placement {
    eng::Vec2 anchor;
    eng::Vec2 pivot;
    eng::Vec2 position;
  };
  struct Moved {
    eng::RectLayout* layout = nullptr;
    Placement upright;
    Placement wide;
  };

  void Move(eng::Transform& canvas, std::string_view path, const Placement& wide);

  std::vector<Moved> moved_;
  std::vector<PanelFitter> panels_;
  eng::Transform* canvas_ = nullptr;
  std::optional<eng::Vec2> laidOutFor_;
};

}  // namespace gunrush
