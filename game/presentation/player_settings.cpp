/*
 * Keeps the sound and vibration switches as integers in the preference store, which callers fetch
 * through StoreOf and must check for null before passing it on.
 */
#include "game/presentation/player_settings.h"

#include "engine/platform/preference_store.h"
#include "engine/scene/world.h"

namespace gunrush::player_settings {

// Only 0 means off: a stored 2 reads as on, although the setters write just 1 or 0.
bool IsSoundEnabled(const eng::PreferenceStore& store) {
  return store.GetInt(kSoundEnabledKey, 1) != 0;
}

bool IsVibrationEnabled(const eng::PreferenceStore& store) {
  return store.GetInt(kVibrationEnabledKey, 1) != 0;
}

void SetSoundEnabled(eng::PreferenceStore& store, bool enabled) {
  store.SetInt(kSoundEnabledKey, enabled ? 1 : 0);
}

void SetVibrationEnabled(eng::PreferenceStore& store, bool enabled) {
  store.SetInt(kVibrationEnabledKey, enabled ? 1 : 0);
}

eng::PreferenceStore* StoreOf(eng::World& world) { return world.Service<eng::PreferenceStore>(); }

}  // namespace gunrush::player_settings
