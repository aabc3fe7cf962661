#pragma once

#include <memory>
#include <string_view>

#include "engine/scene/component.h"

namespace eng {
class Button;
class GameObject;
class Text;
class Transform;
class World;
}  // namespace eng

namespace gunrush {

// The match's pause: the on-screen pause button (and Escape or P, through Toggle) brings up the
// overlay with Resume, Menu, Sound on/off and Vibration on/off. A pause holds the clock through
// the same path a hidden page takes (eng::Visibility): the social platform hears "not shown" and
// sets the time scale to 0, so the match time, physics and every wait stand still exactly as
// they do while hidden; Resume hands the clock back the same way. There is no pause once an end
// panel is up. Leaving for the menu ends the pause first, so the menu runs on a live clock.
class PauseMenu : public eng::ComponentOf<PauseMenu> {
 public:
  PauseMenu() = default;
  PauseMenu(const PauseMenu& other) : ComponentOf(other) {}

  bool IsPaused() const;
  // True when it paused: not while an end panel shows, nor before the start step.
  bool Pause();
  void Resume();
  // Pauses or resumes the match of `world`; false when there is no match to pause.
  static bool Toggle(eng::World& world);

 protected:
  void OnStart() override;

 private:
  void GoToMenu();
  void FlipSound();
  void FlipVibration();
  void ShowSwitches();
  bool IsMatchOver() const;
  eng::Button* ButtonAt(std::string_view path);

  eng::Transform* canvas_ = nullptr;
  eng::GameObject* panel_ = nullptr;
  eng::GameObject* pauseButton_ = nullptr;
  eng::Text* soundLabel_ = nullptr;
  eng::Text* vibrationLabel_ = nullptr;
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace gunrush
