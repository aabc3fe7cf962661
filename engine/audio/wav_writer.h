#pragma once

#include <filesystem>
#include <string>

#include "engine/audio/sound_clip.h"

namespace eng {

// The clip as a 16-bit mono PCM WAV file's bytes.
std::string EncodeWav(const SoundClip& clip);
// Writes the file; false, with the reason, when it cannot.
bool WriteWav(const std::filesystem::path& file, const SoundClip& clip, std::string& error);

}  // namespace eng
