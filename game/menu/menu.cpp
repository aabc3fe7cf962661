/*
 * Finds the menu's widgets at start, hooks up the play button and the input's clearing event, then
 * fills the input from the preference store. Play writes the name back and loads the match scene.
 * Loading and saving share two strings, the name as stored and as displayed, which let the save
 * tell an untouched name from an edited one. A missing input or store costs only the nickname:
 * play still loads the scene.
 */
#include "game/menu/menu.h"

#include <string>

#include "engine/platform/preference_store.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"

namespace gunrush {
namespace {

template <typename Widget>
Widget* FindWidget(eng::World& world, std::string_view path, std::string_view kind) {
  // A missing object and an object without the widget are reported alike, and both give null.
  eng::GameObject* object = world.FindObject(path);
  auto* widget = object != nullptr ? object->GetComponent<Widget>() : nullptr;
  if (widget == nullptr) {
    world.GetLog().Error("Menu: no " + std::string(kind) + " at \"" + std::string(path) + "\"");
  }
  return widget;
}

}  // namespace

void Menu::OnInputClick() {
  if (textNickname_ != nullptr) textNickname_->SetText("");
}

void Menu::OnStart() {
  eng::World& world = GetWorld();
  textNickname_ = FindWidget<eng::InputField>(world, "Canvas/InputField", "text input");
  textPlaceHolder_ =
      FindWidget<eng::Text>(world, "Canvas/InputField/Text Area/Placeholder", "text label");
  btnPlay_ = FindWidget<eng::Button>(world, "Canvas/Button", "button");
  // The menu lives exactly as long as its scene and its widgets, so the subscriptions may
  // capture it.
  if (btnPlay_ != nullptr) btnPlay_->onClick.Subscribe([this] { StartGame(); });
  // Both calls work on textNickname_, so they come after the lookups.
  ConnectInput();
  LoadNick();
}

void Menu::ConnectInput() {
  if (textNickname_ == nullptr) return;
  auto empty = [this](const std::string& /*text*/) { OnInputClick(); };
  // Read once at start: changing inputClickEvent later does not move the subscription.
  switch (inputClickEvent) {
    case InputClickEvent::kNone:
      break;
    case InputClickEvent::kSelect:
      textNickname_->onSelect.Subscribe(empty);
      break;
    case InputClickEvent::kDeselect:
      textNickname_->onDeselect.Subscribe(empty);
      break;
    case InputClickEvent::kSubmit:
      textNickname_->onSubmit.Subscribe(empty);
      break;
  }
}

void Menu::LoadNick() {
  if (textNickname_ == nullptr) return;
  const eng::PreferenceStore* store = GetWorld().Service<eng::PreferenceStore>();
  // An empty stored name is shown as it is: only a missing key gets the default.
  nicknameStored_ = store != nullptr && store->HasKey(kNicknameKey);
  if (nicknameStored_) {
    storedNickname_ = store->GetString(kNicknameKey);
    textNickname_->SetText(storedNickname_);
    // Read back from the input, since StartGame compares the input's text with this and not with
    // the stored bytes.
    shownNickname_ = textNickname_->GetText();
  } else {
    // nicknameStored_ stays false here, so playing with the default untouched stores "Player" as
    // the name.
    textNickname_->SetText(kDefaultNickname);
  }
}

void Menu::StartGame() {
  eng::World& world = GetWorld();
  eng::PreferenceStore* store = world.Service<eng::PreferenceStore>();
  if (store == nullptr) {
    world.GetLog().Error("Menu: no preference store; the nickname is not kept");
  } else if (textNickname_ != nullptr) {
    const std::string& text = textNickname_->GetText();
    // Only the final texts are compared, so a name that is cleared and retyped as shown also
    // counts as unedited.
    const bool unedited = nicknameStored_ && text == shownNickname_;
    store->SetString(kNicknameKey, unedited ? storedNickname_ : text);
    // Saved now: a phone may end the app without a clean exit.
    store->Save();
  }
  world.LoadScene("Main");
}

}  // namespace gunrush
