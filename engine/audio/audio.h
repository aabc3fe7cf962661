#pragma once

// The sound module: effects made by a small synthesizer from parameters kept in content (one
// file per sound), played through OpenAL (the desktop's output, Web Audio on the page, or a
// loopback device that tests mix on demand) or a silent device, with a voice pool, groups,
// distance fading and pause with the game clock. The world's AudioSystem module plays them:
//
//   auto bank = std::make_shared<SoundBank>(SoundBank::Load(folder, "Sounds", errors));
//   world.Module<AudioSystem>().Start(std::make_unique<SilentDevice>(), bank);
//   world.Module<AudioSystem>().Play("Shotgun", {.position = muzzle});
//
// Content places SoundEmitter components on objects and templates.

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/openal_device.h"
#include "engine/audio/silent_device.h"
#include "engine/audio/sound_bank.h"
#include "engine/audio/sound_clip.h"
#include "engine/audio/sound_emitter.h"
#include "engine/audio/sound_patch.h"
#include "engine/audio/synthesizer.h"
#include "engine/audio/voice_pool.h"
#include "engine/audio/wav_writer.h"

namespace eng {

class ComponentRegistry;

void RegisterAudioComponents(ComponentRegistry& registry);

}  // namespace eng
