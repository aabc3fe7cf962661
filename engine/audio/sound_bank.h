#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/sound_clip.h"
#include "engine/audio/sound_patch.h"

namespace eng {

// Reads one sound's content file, named after the sound ("Sounds/Shotgun.json" is "Shotgun").
// On bad input gives nullopt and one line naming the field and the fault.
std::optional<SoundPatch> LoadSoundPatchFile(const std::filesystem::path& file, std::string& error);

// Every sound of the game, rendered once: the patches read from content and their clips. The
// index of a sound is its place in name order and doubles as its kind in the voice pool.
class SoundBank {
 public:
  static constexpr int kDefaultSampleRate = 44100;
  // Rendered clips for an output that plays them; silent clips of the same lengths for one that
  // only keeps time, which spares the synthesis (most of a headless run's start).
  enum class Clips { kRendered, kSilent };

  explicit SoundBank(int sampleRate = kDefaultSampleRate, Clips clips = Clips::kRendered)
      : sampleRate_(sampleRate), clipKind_(clips) {}

  // Reads and renders every "*.json" in `folder`. A broken file is left out, with one line in
  // `errors` that starts with its name as `shownAs` + file name gives it.
  static SoundBank Load(const std::filesystem::path& folder, std::string_view shownAs,
                        std::vector<std::string>& errors, int sampleRate = kDefaultSampleRate,
                        Clips clips = Clips::kRendered);

  // Renders and adds a sound, replacing one of the same name.
  void Add(SoundPatch patch);

  int Find(std::string_view name) const;
  int Count() const { return static_cast<int>(patches_.size()); }
  const SoundPatch& Patch(int index) const { return patches_[static_cast<std::size_t>(index)]; }
  const SoundClip& Clip(int index) const { return clips_[static_cast<std::size_t>(index)]; }
  int SampleRate() const { return sampleRate_; }

 private:
  int sampleRate_;
  Clips clipKind_;
  std::vector<SoundPatch> patches_;
  std::vector<SoundClip> clips_;
};

}  // namespace eng
