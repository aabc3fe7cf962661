/*
 * Shows the hint objects under Canvas/Hints at their moments and takes them down again, with
 * HintMemory consulted first so that a learnt hint stays away. The start step finds the objects
 * and subscribes to the player's sensor and kill events. Show sets a hint's countdown, and the
 * frame step runs it down or ends the drag hint once the stick moves.
 */
#include "game/presentation/match_hints.h"

#include <cmath>

#include "engine/platform/input.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/combatants/enemy_locator.h"
#include "game/combatants/player.h"
#include "game/match/game_manager.h"
#include "game/presentation/player_settings.h"

namespace gunrush {
namespace {

eng::GameObject* HintAt(eng::World& world, std::string_view name) {
  eng::GameObject* hints = world.FindObject("Canvas/Hints");
  const eng::Transform* node = hints != nullptr ? hints->GetTransform().Find(name) : nullptr;
  return node != nullptr ? &node->Owner() : nullptr;
}

}  // namespace

void MatchHints::OnStart() {
  eng::World& world = GetWorld();
  // Replaces the memory built on a null store, so it has to come before the first IsDone below.
  memory_ = HintMemory(player_settings::StoreOf(world));
  drag_.object = HintAt(world, "Hint_Drag");
  fire_.object = HintAt(world, "Hint_Fire");
  nextGun_.object = HintAt(world, "Hint_NextGun");
  if (!memory_.IsDone(kDrag)) Show(drag_, kDrag, -1.0f);
  Player* player = GameManager::instance != nullptr ? GameManager::instance->player : nullptr;
  if (player == nullptr) return;
  const std::weak_ptr<const bool> alive = alive_;
  if (auto* sensor = player->GetGameObject().GetComponentInChildren<EnemyLocator>()) {
    sensor->EnemyDetection.Subscribe([this, alive] {
      // Show marks the hint done at the first detection; this test is what keeps later ones from
      // restarting the countdown.
      if (!alive.expired() && !memory_.IsDone(kFire)) Show(fire_, kFire, kShowSeconds);
    });
  }
  player->EnemyKilledEvent.Subscribe([this, alive] {
    if (!alive.expired() && !memory_.IsDone(kNextGun)) Show(nextGun_, kNextGun, kShowSeconds);
  });
}

// The moment is remembered before the object is checked, so a fire or next-gun hint counts as seen
// even when its object is missing from the canvas.
void MatchHints::Show(Shown& hint, std::string_view name, float seconds) {
  // Seen is learnt: the moment itself is what the hint teaches (the drag is the exception,
  // remembered once the player has steered).
  if (name != kDrag) memory_.MarkDone(name);
  if (hint.object == nullptr) return;
  hint.left = seconds;
  hint.object->SetActive(true);
}

void MatchHints::Hide(Shown& hint) {
  if (hint.object != nullptr && hint.object->ActiveSelf()) hint.object->SetActive(false);
}

void MatchHints::OnFrame() {
  const GameManager* gm = GameManager::instance;
  // A missing manager or player counts as over, so no hint stays up without a match. The order of
  // the tests also guards the pointer reads.
  const bool isOver =
      gm == nullptr || gm->isGameOver || gm->player == nullptr || gm->player->GetIsDie();
  if (drag_.object != nullptr && drag_.object->ActiveSelf()) {
    const eng::Input& input = GetWorld().Module<eng::Input>();
    // Either axis alone is enough, in either direction: -0.25 on one of them ends the hint, while
    // 0.1 on both does not.
    if (std::abs(input.GetAxis(eng::Input::kHorizontal)) > kSteered ||
        std::abs(input.GetAxis(eng::Input::kVertical)) > kSteered) {
      memory_.MarkDone(kDrag);
      Hide(drag_);
    }
  }
  const float step = GetWorld().GetTime().DeltaTime();
  for (Shown* hint : {&drag_, &fire_, &nextGun_}) {
    if (hint->object == nullptr || !hint->object->ActiveSelf()) continue;
    if (isOver) {
      Hide(*hint);
    } else if (hint->left >= 0.0f) {
      // With 0.01 left and a step of 0.016, the rest becomes -0.006 and the hint goes down in this
      // same frame. Its object is then inactive, so the negative rest is not taken for a hint
      // without a countdown.
      hint->left -= step;
      if (hint->left < 0.0f) Hide(*hint);
    }
  }
}

}  // namespace gunrush
