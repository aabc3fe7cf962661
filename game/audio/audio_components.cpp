/*
 * Makes the match sounds and the sound button creatable by content, each under its own class name.
 */
#include "game/audio/audio_components.h"

#include "engine/content/component_registry.h"
#include "game/audio/match_sounds.h"
#include "game/audio/sound_toggle.h"

namespace gunrush {

void RegisterAudioComponents(eng::ComponentRegistry& registry) {
  registry.Register<MatchSounds>("MatchSounds");
  registry.Register<SoundToggle>("SoundToggle");
}

}  // namespace gunrush
