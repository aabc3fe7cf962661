/*
 * Runs the pause overlay: the start step looks up the panel, buttons and switch labels and
 * subscribes the handlers, and Pause and Resume then change the clock state, the panel and the
 * pause button together. Whether the match is paused is not stored here but asked of
 * eng::Visibility each time. The two switches live in the preference store, so a flip writes there
 * and then rewrites the labels from it.
 */
#include "game/presentation/pause_menu.h"

#include <string>

#include "engine/platform/input.h"
#include "engine/platform/preference_store.h"
#include "engine/platform/visibility.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/presentation/player_settings.h"

namespace gunrush {
namespace {

// Accepts null, so the result of a failed button lookup can be passed straight in.
eng::Text* LabelOf(eng::Button* button) {
  if (button == nullptr) return nullptr;
  const eng::Transform* label = button->GetTransform().Find("Text");
  return label != nullptr ? label->Owner().GetComponent<eng::Text>() : nullptr;
}

// Asks for the state in the hierarchy rather than the node's own flag, so a panel under an
// inactive parent does not count as showing.
bool IsShowing(const eng::Transform* canvas, std::string_view path) {
  const eng::Transform* node = canvas != nullptr ? canvas->Find(path) : nullptr;
  return node != nullptr && node->Owner().ActiveInHierarchy();
}

}  // namespace

void PauseMenu::OnStart() {
  eng::GameObject* canvas = GetWorld().FindObject("Canvas");
  if (canvas == nullptr) return;
  // Has to be set before the lookups below: ButtonAt and IsMatchOver both search from it and find
  // nothing while it is null.
  canvas_ = &canvas->GetTransform();
  eng::Transform* panel = canvas_->Find("PausePanel");
  panel_ = panel != nullptr ? &panel->Owner() : nullptr;
  // The click handlers are not unsubscribed here, so each tests this token, which expires with the
  // component, before it uses `this`.
  const std::weak_ptr<const bool> alive = alive_;
  const auto wire = [this, alive](eng::Button* button, void (PauseMenu::*handler)()) {
    if (button == nullptr) return;
    button->onClick.Subscribe([this, alive, handler] {
      if (!alive.expired()) (this->*handler)();
    });
  };
  eng::Button* pause = ButtonAt("TopPanel/Button_Pause");
  pauseButton_ = pause != nullptr ? &pause->GetGameObject() : nullptr;
  // Wired by hand because Pause returns bool, while `wire` takes handlers that return void.
  if (pause != nullptr) {
    pause->onClick.Subscribe([this, alive] {
      if (!alive.expired()) Pause();
    });
  }
  wire(ButtonAt("PausePanel/Button_Resume"), &PauseMenu::Resume);
  wire(ButtonAt("PausePanel/Button_Menu"), &PauseMenu::GoToMenu);
  eng::Button* sound = ButtonAt("PausePanel/Button_Sound");
  eng::Button* vibration = ButtonAt("PausePanel/Button_Vibration");
  wire(sound, &PauseMenu::FlipSound);
  wire(vibration, &PauseMenu::FlipVibration);
  soundLabel_ = LabelOf(sound);
  vibrationLabel_ = LabelOf(vibration);
  ShowSwitches();
}

eng::Button* PauseMenu::ButtonAt(std::string_view path) {
  eng::Transform* node = canvas_ != nullptr ? canvas_->Find(path) : nullptr;
  return node != nullptr ? node->Owner().GetComponent<eng::Button>() : nullptr;
}

bool PauseMenu::IsPaused() const { return GetWorld().Module<eng::Visibility>().IsPaused(); }

bool PauseMenu::IsMatchOver() const {
  return IsShowing(canvas_, "GameOverPanel") || IsShowing(canvas_, "WinGamePanel");
}

bool PauseMenu::Pause() {
  // The panel is null until the start step has found it, which is how an early call is refused. A
  // scene without the overlay cannot be paused either, as it would have no Resume button to show.
  if (panel_ == nullptr || IsMatchOver()) return false;
  eng::World& world = GetWorld();
  // As when the page is hidden: a held stick or key must not drive the fighter on resume.
  world.Module<eng::Input>().ReleaseAll();
  world.Module<eng::Visibility>().SetPaused(true);
  // Brings the labels in line with the store before the panel is seen, in case a switch was
  // changed elsewhere since the last pause.
  ShowSwitches();
  panel_->SetActive(true);
  if (pauseButton_ != nullptr) pauseButton_->SetActive(false);
  return true;
}

// Sets the running state outright instead of toggling it, so GoToMenu can call it without asking
// whether the match is paused.
void PauseMenu::Resume() {
  if (panel_ != nullptr) panel_->SetActive(false);
  if (pauseButton_ != nullptr) pauseButton_->SetActive(true);
  GetWorld().Module<eng::Visibility>().SetPaused(false);
}

bool PauseMenu::Toggle(eng::World& world) {
  // The body returns on its first pass, so only the first menu found is acted on. When Pause
  // refuses, its false goes back to the caller.
  for (PauseMenu* menu : world.FindComponents<PauseMenu>()) {
    if (menu->IsPaused()) {
      menu->Resume();
      return true;
    }
    return menu->Pause();
  }
  return false;
}

void PauseMenu::GoToMenu() {
  Resume();
  GetWorld().LoadScene("Menu");
}

// Without a store nothing is flipped and the label goes on reading "on"; FlipVibration works the
// same way.
void PauseMenu::FlipSound() {
  if (eng::PreferenceStore* store = player_settings::StoreOf(GetWorld())) {
    player_settings::SetSoundEnabled(*store, !player_settings::IsSoundEnabled(*store));
  }
  ShowSwitches();
}

void PauseMenu::FlipVibration() {
  if (eng::PreferenceStore* store = player_settings::StoreOf(GetWorld())) {
    player_settings::SetVibrationEnabled(*store, !player_settings::IsVibrationEnabled(*store));
  }
  ShowSwitches();
}

void PauseMenu::ShowSwitches() {
  const eng::PreferenceStore* store = player_settings::StoreOf(GetWorld());
  // No store reads as on, the same as a missing key does.
  const bool sound = store == nullptr || player_settings::IsSoundEnabled(*store);
  const bool vibration = store == nullptr || player_settings::IsVibrationEnabled(*store);
  if (soundLabel_ != nullptr) soundLabel_->SetText(sound ? "Sound: on" : "Sound: off");
  if (vibrationLabel_ != nullptr) {
    vibrationLabel_->SetText(vibration ? "Vibration: on" : "Vibration: off");
  }
}

}  // namespace gunrush
