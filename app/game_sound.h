#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

#include "engine/audio/sound_bank.h"

namespace eng {
class Log;
class World;
}  // namespace eng

namespace gunrush {

// Where a front end's sound goes.
enum class SoundOutput {
  kNone,    // no sound module at all: the world runs exactly as before sound existed
  kSilent,  // every sound is played, on a device that keeps time but makes no noise
  kDevice,  // the system's output; silent, with one warning, when there is none
};

// The folder of the sounds' content files below the content root.
std::filesystem::path SoundFolder(const std::filesystem::path& contentRoot);

// Reads and renders every sound (or only their lengths, for a silent output); a broken file is
// left out with one warning naming it.
std::shared_ptr<const eng::SoundBank> LoadGameSounds(
    const std::filesystem::path& contentRoot, eng::Log& log,
    eng::SoundBank::Clips clips = eng::SoundBank::Clips::kRendered);

// Gives the world its sound, from `output`. Safe to call once per world.
void StartGameSound(eng::World& world, SoundOutput output,
                    const std::filesystem::path& contentRoot);

// `gunrush --sound list` and `gunrush --sound NAME --out FILE.wav`; returns the exit status.
int RunSoundTool(const std::filesystem::path& contentRoot, const std::string& sound,
                 const std::filesystem::path& outFile, std::ostream& out, std::ostream& err);

}  // namespace gunrush
