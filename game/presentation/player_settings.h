#pragma once

#include <string_view>

namespace eng {
class PreferenceStore;
class World;
}  // namespace eng

namespace gunrush {

// The player's switches kept in the preference store. The sound side reads "sound.enabled" (and
// "sound.volume") itself every frame; the pause overlay only flips it.
namespace player_settings {

inline constexpr std::string_view kSoundEnabledKey = "sound.enabled";
inline constexpr std::string_view kVibrationEnabledKey = "vibration.enabled";

// Both default to on: a key that is missing (an older file) or holds another type reads as on.
bool IsSoundEnabled(const eng::PreferenceStore& store);
bool IsVibrationEnabled(const eng::PreferenceStore& store);
void SetSoundEnabled(eng::PreferenceStore& store, bool enabled);
void SetVibrationEnabled(eng::PreferenceStore& store, bool enabled);

// The world's store; null when the app provides none (some tests).
eng::PreferenceStore* StoreOf(eng::World& world);

}  // namespace player_settings
}  // namespace gunrush
