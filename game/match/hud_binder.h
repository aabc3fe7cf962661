#pragma once

#include <memory>

namespace eng {
class Text;
}  // namespace eng

namespace gunrush {

class GameManager;
class HpViewer;
class Player;
class UI;

// The heads-up display GameManager owns, freed by the presentation that built it: the match never
// sees the HUD's definition.
using UIPtr = std::unique_ptr<UI, void (*)(UI*)>;

// What the match needs of the presentation, in the steps where the match must do it: the health
// bars bound at the creation step, the HUD built (and subscribed to the manager's events) at the
// start step. The presentation implements it; the game's wiring registers it with GameManager.
class HudBinder {
 public:
  HudBinder() = default;
  HudBinder(const HudBinder&) = delete;
  HudBinder& operator=(const HudBinder&) = delete;
  virtual ~HudBinder() = default;

  // Fills `gm.hpBarsList` from the scene's health bars and moves the bars under "HP".
  virtual void BindHealthBars(GameManager& gm) const = 0;
  virtual UIPtr CreateUI(Player& player, GameManager& gm) const = 0;
  // The "NickName" label of `bar`, or null.
  virtual eng::Text* NickNameLabel(const HpViewer& bar) const = 0;
};

}  // namespace gunrush
