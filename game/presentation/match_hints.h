#pragma once

#include <memory>
#include <string_view>

#include "engine/scene/component.h"
#include "game/presentation/hint_memory.h"

namespace eng {
class GameObject;
}

namespace gunrush {

// First-match hints, each shown until the player has done what it teaches once, remembered in
// the preference store (HintMemory):
// - "drag": "Drag here to run" over the joystick's half of the screen, from the start until the
//   fighter is first steered;
// - "fire": "You fire by yourself when a bot is in range", at the first entry into the player's
//   sensor, for kShowSeconds;
// - "nextgun": "2 kills = next gun", at the first kill, for kShowSeconds.
// All of them go when the player is down or the match is won. Presentation only: the hints
// listen to the player's lists and read the stick, and change nothing the match reads.
class MatchHints : public eng::ComponentOf<MatchHints> {
 public:
  static constexpr std::string_view kDrag = "drag";
  static constexpr std::string_view kFire = "fire";
  static constexpr std::string_view kNextGun = "nextgun";
  // Seconds of game time a hint stays up after its moment.
  static constexpr float kShowSeconds = 4.0f;
  // A stick pushed this far counts as steering.
  static constexpr float kSteered = 0.2f;

  MatchHints() = default;
  MatchHints(const MatchHints& other) : ComponentOf(other) {}

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  struct Shown {
    eng::GameObject* object = nullptr;
    // Seconds left; below 0, up until its own condition ends it.
    float left = -1.0f;
  };

  void Show(Shown& hint, std::string_view name, float seconds);
  static void Hide(Shown& hint);

  HintMemory memory_{nullptr};
  Shown drag_;
  Shown fire_;
  Shown nextGun_;
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace gunrush
