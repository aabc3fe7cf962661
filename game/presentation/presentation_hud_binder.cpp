/*
 * Connects the scene's health bars with their fighters and builds the UI object for the match
 * manager. A bar finds its fighter by its place in the scene, two levels up, and the link is
 * written both ways, in the manager's list and on the bar.
 */
#include "game/presentation/presentation_hud_binder.h"

#include <vector>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "game/combatants/i_player.h"
#include "game/match/game_manager.h"
#include "game/presentation/hp_viewer.h"
#include "game/presentation/ui.h"

namespace gunrush {

void PresentationHudBinder::BindHealthBars(GameManager& gm) const {
  eng::World& world = gm.GetWorld();
  const std::vector<HpViewer*> bars = world.FindComponents<HpViewer>();
  eng::GameObject* hp = world.FindObject("HP");
  for (HpViewer* bar : bars) {
    eng::Transform& barTransform = bar->GetTransform();
    eng::Transform* middle = barTransform.Parent();
    eng::Transform* root = middle != nullptr ? middle->Parent() : nullptr;
    IPlayer* fighter = root != nullptr ? root->Owner().GetComponent<IPlayer>() : nullptr;
    // A bar whose grandparent carries no fighter is left unbound and stays where it is.
    if (fighter == nullptr) continue;
    gm.hpBarsList[fighter] = bar;
    bar->player = fighter;
    // Comes after the lookup because it replaces the parent the fighter was found through.
    if (hp != nullptr) barTransform.SetParent(hp->GetTransform());
  }
}

// The pointer carries its own deleter, so its holder can destroy the UI without seeing the full
// class.
UIPtr PresentationHudBinder::CreateUI(Player& player, GameManager& gm) const {
  return {std::make_unique<UI>(player, gm).release(),
          [](UI* ui) { std::default_delete<UI>()(ui); }};
}

eng::Text* PresentationHudBinder::NickNameLabel(const HpViewer& bar) const {
  eng::Transform* label = bar.GetTransform().Find("NickName");
  return label != nullptr ? label->Owner().GetComponent<eng::Text>() : nullptr;
}

}  // namespace gunrush
