#pragma once

#include <string>
#include <string_view>

#include "engine/scene/component.h"

namespace eng {
class Button;
class InputField;
class Text;
}  // namespace eng

namespace gunrush {

// The front menu: shows the nickname kept from an earlier run (or "Player" the first time) in
// its text input, and on play stores whatever the input holds, unjudged, and loads the match.
class Menu : public eng::ComponentOf<Menu> {
 public:
  // Preference store key shared with the player's fighter.
  static constexpr std::string_view kNicknameKey = "Nickname";
  static constexpr std::string_view kDefaultNickname = "Player";

  // Which event of the input field empties it through OnInputClick: authored, since wiring the
  // input to the menu is the content's choice. kNone leaves the call to whoever else makes it.
  enum class InputClickEvent { kNone, kSelect, kDeselect, kSubmit };
  InputClickEvent inputClickEvent = InputClickEvent::kSelect;

  Menu() = default;
  // A copy has found no widgets yet: its own start step looks them up.
  Menu(const Menu& other) : ComponentOf(other), inputClickEvent(other.inputClickEvent) {}

  // Empties the input.
  void OnInputClick();

 protected:
  // Start step: finds the input, its placeholder and the play button below "Canvas", wires the
  // button (and the input's chosen event) and shows the stored nickname.
  void OnStart() override;

 private:
  void ConnectInput();
  void StartGame();
  void LoadNick();

  eng::InputField* textNickname_ = nullptr;
  // The stored name as read, byte for byte, and as the input showed it: a name the player leaves
  // as shown is stored back exactly as it was read, also where the input could show some bytes
  // only as a replacement mark.
  std::string storedNickname_;
  std::string shownNickname_;
  bool nicknameStored_ = false;
  // Found for the content's sake; the menu never changes it.
  eng::Text* textPlaceHolder_ = nullptr;
  eng::Button* btnPlay_ = nullptr;
};

}  // namespace gunrush
