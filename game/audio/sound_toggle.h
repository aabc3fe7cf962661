#pragma once

#include "engine/scene/component.h"

namespace eng {
class PreferenceStore;
class Text;
}  // namespace eng

namespace gunrush {

// A button that turns the game's sound on and off: each click flips the preference
// "sound.enabled" (kept at once), and the label below the button reads "Sound: on" or
// "Sound: off", following the preference wherever it was changed.
class SoundToggle : public eng::ComponentOf<SoundToggle> {
 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  eng::PreferenceStore* Preferences() const;
  bool IsOn() const;
  void ShowState();

  eng::Text* label_ = nullptr;
  int shown_ = -1;
};

}  // namespace gunrush
