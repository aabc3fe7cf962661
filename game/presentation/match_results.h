#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/scene/component.h"

namespace eng {
class Text;
class Transform;
}  // namespace eng

namespace gunrush {

// The results on both end panels: the player's kills, the match time, the gun reached and the
// best points on this level (BestScores, updated at the match's end), and the loss panel's
// "Play again", which loads the match scene again on the same level: a loss leaves the level as
// it is, and the new match reports its start like any other. The figures are written at the
// frame step after the match manager reports the end, before either panel comes up.
class MatchResults : public eng::ComponentOf<MatchResults> {
 public:
  MatchResults() = default;
  MatchResults(const MatchResults& other) : ComponentOf(other) {}

  // "Shotgun" for gun level 0 up to "Rocket gun" for 5; empty outside.
  static std::string GunName(int gunLevel);
  // "0:42", "12:05": whole seconds as minutes and seconds.
  static std::string ClockText(std::int32_t seconds);

  void PlayAgain();

 protected:
  // Runs after the match manager's start step: the level is the one being played.
  void OnStart() override;
  void OnFrame() override;

 private:
  void ShowResults(std::int32_t seconds);

  // The match time of an end reported since the last frame step.
  std::optional<std::int32_t> endSeconds_;
  int level_ = 0;
  int points_ = 0;
  int kills_ = 0;
  eng::Transform* canvas_ = nullptr;
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace gunrush
