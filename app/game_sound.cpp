/*
 * Loads the game's sounds and either connects them to the world's audio system or serves the
 * command-line sound tool. Both ways go through LoadGameSounds, which turns load errors into
 * warnings in the log. A missing audio device does not stop the game: it goes on with a silent
 * device.
 */
#include "app/game_sound.h"

#include <iomanip>
#include <ostream>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"

namespace gunrush {

std::filesystem::path SoundFolder(const std::filesystem::path& contentRoot) {
  return contentRoot / "resources" / "Sounds";
}

// Returns a bank even when some sounds failed to load, so callers need no null test, but they have
// to look at the log's warnings to learn of failures.
std::shared_ptr<const eng::SoundBank> LoadGameSounds(const std::filesystem::path& contentRoot,
                                                     eng::Log& log, eng::SoundBank::Clips clips) {
  std::vector<std::string> errors;
  auto bank = std::make_shared<eng::SoundBank>(
      eng::SoundBank::Load(SoundFolder(contentRoot), "resources/Sounds", errors,
                           eng::SoundBank::kDefaultSampleRate, clips));
  for (const std::string& error : errors) log.Warning(error);
  return bank;
}

void StartGameSound(eng::World& world, SoundOutput output,
                    const std::filesystem::path& contentRoot) {
  // Without sound output the audio system is not started and no clips are loaded.
  if (output == SoundOutput::kNone) return;
  std::unique_ptr<eng::AudioDevice> device;
  if (output == SoundOutput::kDevice) {
    std::string error;
    device = eng::OpenAlDevice::OpenDefault(error);
    if (device == nullptr) world.GetLog().Warning("sound: " + error + "; playing silent");
  }
  // A silent output only times its voices: the clips' lengths are all it reads.
  const eng::SoundBank::Clips clips =
      device == nullptr ? eng::SoundBank::Clips::kSilent : eng::SoundBank::Clips::kRendered;
  // Has to follow the choice of clips, which takes a null device as the sign for silence. Filled
  // in sooner, it would have all clips rendered for nobody.
  if (device == nullptr) device = std::make_unique<eng::SilentDevice>();
  world.Module<eng::AudioSystem>().Start(std::move(device),
                                         LoadGameSounds(contentRoot, world.GetLog(), clips));
}

// Returns 0 on success, 1 when loading or writing goes wrong, and 2 when the request itself is
// wrong. "list" is taken before any lookup by name.
int RunSoundTool(const std::filesystem::path& contentRoot, const std::string& sound,
                 const std::filesystem::path& outFile, std::ostream& out, std::ostream& err) {
  eng::Log log(err);
  const std::shared_ptr<const eng::SoundBank> bank = LoadGameSounds(contentRoot, log);
  if (sound == "list") {
    for (int i = 0; i < bank->Count(); ++i) {
      const eng::SoundPatch& patch = bank->Patch(i);
      out << std::left << std::setw(16) << patch.name << std::right << std::fixed
          << std::setprecision(2) << std::setw(6) << patch.duration << " s  " << std::setw(9)
          << eng::SoundGroupName(patch.group)
          << (patch.positional ? "  in the world" : "  heard as-is") << "  limit " << patch.limit
          << "  priority " << patch.priority << "\n";
    }
    // A sound that failed to load leaves a warning, so listing doubles as a check of the sound
    // folder.
    return log.WarningCount() == 0 ? 0 : 1;
  }
  const int index = bank->Find(sound);
  if (index < 0) {
    err << "gunrush: no sound named \"" << sound << "\" (see gunrush --sound list)\n";
    return 2;
  }
  if (outFile.empty()) {
    err << "gunrush: --sound " << sound << " needs --out FILE.wav\n";
    return 2;
  }
  std::string error;
  if (!eng::WriteWav(outFile, bank->Clip(index), error)) {
    err << "gunrush: " << error << "\n";
    return 1;
  }
  out << "wrote " << outFile.string() << " (" << bank->Clip(index).Seconds() << " s)\n";
  return 0;
}

}  // namespace gunrush
