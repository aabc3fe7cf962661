/*
 * Builds the game's set of sounds from a folder of JSON files and keeps it as two parallel arrays,
 * patches and clips, sorted by sound name. Load gathers the files, parses them one at a time and
 * passes the good ones to Add, which makes the clip and puts both halves at the same index. Find
 * searches on that order, so an index it gave out goes stale once Add inserts a sound that sorts
 * earlier.
 */
#include "engine/audio/sound_bank.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>

#include "engine/audio/synthesizer.h"
#include "engine/content/plain_json_parser.h"

namespace eng {

std::optional<SoundPatch> LoadSoundPatchFile(const std::filesystem::path& file,
                                             std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return (error = "cannot be read", std::nullopt);
  // Read whole rather than a character at a time: the bank reads every patch at start-up.
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string text = std::move(bytes).str();
  nlohmann::json document;
  // The general parser runs when the plain one declines the text. With exceptions turned off it
  // reports bad syntax as a discarded document, which the next test catches.
  if (!PlainJsonParser::Parse(text, document))
    document = nlohmann::json::parse(text, nullptr, false);
  if (document.is_discarded()) return (error = "is not valid JSON", std::nullopt);
  return ParseSoundPatch(document, file.stem().string(), error);
}

SoundBank SoundBank::Load(const std::filesystem::path& folder, std::string_view shownAs,
                          std::vector<std::string>& errors, int sampleRate, Clips clips) {
  SoundBank bank(sampleRate, clips);
  std::vector<std::filesystem::path> files;
  // With an error code the folder's opening does not throw: a missing folder gives an empty bank
  // and one error line.
  std::error_code failure;
  for (const auto& entry : std::filesystem::directory_iterator(folder, failure)) {
    if (entry.is_regular_file() && entry.path().extension() == ".json") {
      files.push_back(entry.path());
    }
  }
  if (failure) {
    errors.push_back(std::string(shownAs) + ": cannot be read: " + failure.message());
    return bank;
  }
  // Directory order is unspecified; sorting makes the error lines come out in the same order on
  // every run.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::string error;
    std::optional<SoundPatch> patch = LoadSoundPatchFile(file, error);
    if (!patch) {
      errors.push_back(std::string(shownAs) + "/" + file.filename().string() + ": " + error);
      continue;
    }
    bank.Add(std::move(*patch));
  }
  return bank;
}

void SoundBank::Add(SoundPatch patch) {
  SoundClip clip = clipKind_ == Clips::kRendered ? Synthesize(patch, sampleRate_)
                                                 : SilentClip(patch, sampleRate_);
  const auto place = std::lower_bound(
      patches_.begin(), patches_.end(), patch.name,
      [](const SoundPatch& existing, const std::string& name) { return existing.name < name; });
  // Taken as a number before the insertion below, which invalidates `place`; the clip must land at
  // the same index.
  const auto index = place - patches_.begin();
  if (place != patches_.end() && place->name == patch.name) {
    *place = std::move(patch);
    clips_[static_cast<std::size_t>(index)] = std::move(clip);
    return;
  }
  patches_.insert(place, std::move(patch));
  clips_.insert(clips_.begin() + index, std::move(clip));
}

int SoundBank::Find(std::string_view name) const {
  const auto place = std::lower_bound(
      patches_.begin(), patches_.end(), name,
      [](const SoundPatch& existing, std::string_view wanted) { return existing.name < wanted; });
  if (place == patches_.end() || place->name != name) return -1;
  return static_cast<int>(place - patches_.begin());
}

}  // namespace eng
