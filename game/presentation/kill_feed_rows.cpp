/*
 * Collects the kill panel's rows once at start, then switches each row's image on or off by
 * whether its text is empty. The death of a fighter on the roster triggers the same pass over the
 * rows, which reads the labels and leaves their text alone.
 */
#include "game/presentation/kill_feed_rows.h"

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/combatants/i_player.h"
#include "game/match/game_manager.h"

namespace gunrush {

void KillFeedRows::OnStart() {
  eng::GameObject* panel = GetWorld().FindObject("Canvas/TopPanel/KillPanel");
  if (panel == nullptr) return;
  const eng::Transform& rows = panel->GetTransform();
  for (int i = 0; i < rows.ChildCount(); ++i) {
    const eng::Transform& row = *rows.Child(i);
    const eng::Transform* holder = row.Child(0);
    // A row without a child keeps a null label, and Refresh then turns its box off.
    rows_.push_back({row.Owner().GetComponent<eng::Image>(),
                     holder != nullptr ? holder->Owner().GetComponent<eng::Text>() : nullptr});
  }
  Refresh();
  if (GameManager::instance == nullptr) return;
  // The handlers are not unsubscribed here, so each tests this token, which expires with the
  // component, before it touches `this`.
  const std::weak_ptr<const bool> alive = alive_;
  for (IPlayer* fighter : GameManager::instance->PlayerList) {
    if (fighter == nullptr) continue;
    fighter->PlayerDeadEvent().Subscribe([this, alive](IPlayer&, IPlayer&) {
      if (!alive.expired()) Refresh();
    });
  }
}

void KillFeedRows::Refresh() const {
  for (const Row& row : rows_) {
    if (row.box == nullptr) continue;
    row.box->SetEnabled(row.label != nullptr && !row.label->GetText().empty());
  }
}

}  // namespace gunrush
