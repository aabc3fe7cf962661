#pragma once

#include <memory>

#include "game/match/hud_binder.h"

namespace gunrush {

// The presentation's side of the match's HUD hook: the UI and the HpViewer bars.
class PresentationHudBinder final : public HudBinder {
 public:
  void BindHealthBars(GameManager& gm) const override;
  UIPtr CreateUI(Player& player, GameManager& gm) const override;
  eng::Text* NickNameLabel(const HpViewer& bar) const override;
};

}  // namespace gunrush
