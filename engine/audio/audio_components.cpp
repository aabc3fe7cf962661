/*
 * Registers the sound emitter with the component registry, tying content keys to the members they
 * fill.
 */
#include "engine/audio/audio.h"
#include "engine/content/component_registry.h"

namespace eng {

void RegisterAudioComponents(ComponentRegistry& registry) {
  // The quoted strings, not the C++ identifiers, are the names the registry receives, so renaming
  // a member leaves them as they are.
  registry.Register<SoundEmitter>("SoundEmitter")
      .Field("sound", &SoundEmitter::sound)
      .EnumField("trigger", &SoundEmitter::trigger,
                 {{"Start", SoundEmitter::Trigger::kStart},
                  {"ParticlePlay", SoundEmitter::Trigger::kParticlePlay},
                  {"Contact", SoundEmitter::Trigger::kContact},
                  {"Click", SoundEmitter::Trigger::kClick}})
      .Field("contactTag", &SoundEmitter::contactTag)
      .Field("maxPlays", &SoundEmitter::maxPlays)
      .Field("priorityBonus", &SoundEmitter::priorityBonus);
}

}  // namespace eng
