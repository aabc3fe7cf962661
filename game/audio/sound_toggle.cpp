/*
 * Binds a button and its label to the stored sound preference. The preference is the real state: a
 * click writes the opposite value, and ShowState reads it back every frame but touches the label
 * only when the reading differs from the one last shown.
 */
#include "game/audio/sound_toggle.h"

#include "engine/audio/audio_system.h"
#include "engine/platform/preference_store.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace gunrush {

void SoundToggle::OnStart() {
  label_ = GetGameObject().GetComponentInChildren<eng::Text>();
  if (auto* button = GetGameObject().GetComponent<eng::Button>()) {
    // The button is on this object and goes with it.
    button->onClick.Subscribe([this] {
      eng::PreferenceStore* preferences = Preferences();
      if (preferences == nullptr) return;
      preferences->SetInt(eng::AudioSystem::kEnabledKey, IsOn() ? 0 : 1);
      // A phone may end the app without a clean exit.
      preferences->Save();
      ShowState();
    });
  }
  ShowState();
}

void SoundToggle::OnFrame() { ShowState(); }

eng::PreferenceStore* SoundToggle::Preferences() const {
  return GetWorld().Service<eng::PreferenceStore>();
}

// Sound counts as on when there is no store or no stored value, so the first click on a fresh
// store writes 0.
bool SoundToggle::IsOn() const {
  const eng::PreferenceStore* preferences = Preferences();
  return preferences == nullptr || preferences->GetInt(eng::AudioSystem::kEnabledKey, 1) != 0;
}

void SoundToggle::ShowState() {
  const int on = IsOn() ? 1 : 0;
  // shown_ starts at -1, which matches neither 0 nor 1, so the first call with a label always
  // writes the text.
  if (on == shown_ || label_ == nullptr) return;
  shown_ = on;
  label_->SetText(on != 0 ? "Sound: on" : "Sound: off");
}

}  // namespace gunrush
