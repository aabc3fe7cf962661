#pragma once

#include "engine/audio/sound_clip.h"
#include "engine/audio/sound_patch.h"

namespace eng {

// Renders a patch into a clip of exactly `duration` seconds, whose peak is the patch's gain (so
// a clip never clips, and a mix can budget its voices by their gains). The noise of each layer
// comes from a generator seeded by the sound's name and the layer's place: the same patch
// always renders the same samples, whatever else was rendered before.
SoundClip Synthesize(const SoundPatch& patch, int sampleRate = 48000);
// A silent clip exactly as long as Synthesize renders the patch; it keeps no samples.
SoundClip SilentClip(const SoundPatch& patch, int sampleRate = 48000);

}  // namespace eng
