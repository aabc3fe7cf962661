/*
 * Counts points and kills from events during the match and turns them into the result lines of
 * both end panels. The start step notes the level, subscribes to the fighters and the match
 * manager, and wires the play-again button. The end event only stores the match time; the next
 * frame step finds it, offers the points as a best score, writes the labels and clears it.
 */
#include "game/presentation/match_results.h"

#include <array>
#include <string_view>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/combatants/i_player.h"
#include "game/combatants/player.h"
#include "game/match/game_manager.h"
#include "game/match/level.h"
#include "game/presentation/best_scores.h"
#include "game/presentation/player_settings.h"

namespace gunrush {
namespace {

// Does nothing when the canvas, the node or its text component is missing, so callers need no
// checks of their own.
void SetLabel(eng::Transform* canvas, std::string_view path, const std::string& text) {
  eng::Transform* node = canvas != nullptr ? canvas->Find(path) : nullptr;
  auto* label = node != nullptr ? node->Owner().GetComponent<eng::Text>() : nullptr;
  if (label != nullptr) label->SetText(text);
}

}  // namespace

std::string MatchResults::GunName(int gunLevel) {
  static constexpr std::array<std::string_view, 6> kNames = {
      "Shotgun", "Submachine gun", "Carabine", "Automatic rifle", "Flame thrower", "Rocket gun"};
  // Checked before the cast below, which would turn -1 into a huge index.
  if (gunLevel < 0 || gunLevel >= static_cast<int>(kNames.size())) return {};
  return std::string(kNames[static_cast<std::size_t>(gunLevel)]);
}

// A negative time reads as "0:00". For 125 seconds, 125 / 60 = 2 and 125 % 60 = 5, which is padded
// to give "2:05".
std::string MatchResults::ClockText(std::int32_t seconds) {
  const std::int32_t whole = seconds < 0 ? 0 : seconds;
  const std::int32_t rest = whole % 60;
  return std::to_string(whole / 60) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
}

void MatchResults::OnStart() {
  // Kept from the start, so the score goes to the level that was played even if the level number
  // has changed by the time the results are written.
  level_ = Level::LevelNumber();
  eng::World& world = GetWorld();
  if (eng::GameObject* canvas = world.FindObject("Canvas")) canvas_ = &canvas->GetTransform();
  GameManager* gm = GameManager::instance;
  if (gm == nullptr || gm->player == nullptr) return;
  const std::weak_ptr<const bool> alive = alive_;
  Player* player = gm->player;
  player->EnemyKilledEvent.Subscribe([this, alive] {
    if (!alive.expired()) ++points_;
  });
  for (IPlayer* fighter : gm->PlayerList) {
    if (fighter == nullptr || fighter == player) continue;
    fighter->PlayerDeadEvent().Subscribe([this, alive, player](IPlayer&, IPlayer& killer) {
      // Compares addresses, so only deaths credited to the player count. The player's own roster
      // entry is skipped above, so their own death adds nothing. This count is separate from
      // points_, which follows the player's kill event.
      if (!alive.expired() && &killer == player) ++kills_;
    });
  }
  // The end is reported from inside the last kill's raise, before this component has counted
  // that kill: the figures are written at the next frame step, long before a panel comes up.
  gm->GameOverAnalyticsEvent.Subscribe([this, alive](std::int32_t seconds, bool) {
    if (!alive.expired()) endSeconds_ = seconds;
  });
  eng::Transform* again =
      canvas_ != nullptr ? canvas_->Find("GameOverPanel/Button_PlayAgain") : nullptr;
  if (auto* button = again != nullptr ? again->Owner().GetComponent<eng::Button>() : nullptr) {
    button->onClick.Subscribe([this, alive] {
      if (!alive.expired()) PlayAgain();
    });
  }
}

void MatchResults::OnFrame() {
  // Tests whether a time is present, not its value: an end at 0 seconds is still shown.
  if (!endSeconds_) return;
  ShowResults(*endSeconds_);
  endSeconds_.reset();
}

void MatchResults::ShowResults(std::int32_t seconds) {
  const GameManager* gm = GameManager::instance;
  // Without a manager or player the gun falls back to level 0, which prints as "Shotgun".
  const int gun = gm != nullptr && gm->player != nullptr ? gm->player->gunLevel : 0;
  const std::string line = "Kills " + std::to_string(kills_) + "    Time " + ClockText(seconds) +
                           "    Gun " + GunName(gun);
  std::string best;
  // Levels count from 0 in the code and from 1 on screen, so level_ 0 reads "level 1".
  const std::string level = std::to_string(level_ + 1);
  if (eng::PreferenceStore* store = player_settings::StoreOf(GetWorld())) {
    BestScores scores(*store);
    // The answer picks the wording: true announces this match's points, false reads back the best
    // that stands. Without a store `best` stays empty and the label is cleared.
    best = scores.Offer(level_, points_)
               ? "New best on level " + level + ": " + std::to_string(points_) + " points"
               : "Best on level " + level + ": " + std::to_string(scores.Best(level_)) + " points";
  }
  for (const std::string_view panel : {"GameOverPanel", "WinGamePanel"}) {
    SetLabel(canvas_, std::string(panel) + "/Panel_Results/Text_Results", line);
    SetLabel(canvas_, std::string(panel) + "/Panel_Results/Text_Best", best);
  }
}

void MatchResults::PlayAgain() { GetWorld().LoadScene("Main"); }

}  // namespace gunrush
