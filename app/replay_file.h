#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/vec2.h"

namespace gunrush {

// A recorded headless run: what it started from and the stick of every frame of every match.
// Stored compactly: a header, then per match its frame count and two 16-bit axes per frame, then
// (from version 2) a CRC-32 of everything before it, so that a damaged file is refused rather
// than played to another end. Version 1 files, without the checksum, still play.
struct Replay {
  static constexpr std::uint32_t kVersion = 2;
  static constexpr std::uint32_t kOldestVersion = 1;

  std::uint64_t seed = 1;
  std::int32_t levelNumber = 0;
  std::int32_t levelCount = 0;
  std::int32_t levelLoop = 0;
  std::string nickname;
  double timeLimitSeconds = 300.0;
  // matches[m][f]: the stick of frame f of match m, as QuantizeStick leaves it.
  std::vector<std::vector<eng::Vec2>> matches;
};

// The current version's bytes.
std::string SerializeReplay(const Replay& replay);
// Nullopt, with a one-line reason, for anything that is not a whole, undamaged replay of a version
// this program reads, or whose header the command line would refuse: a level outside 1 to 4, a
// time limit not above 0, no match, or level counters that are negative, inconsistent or would
// overflow over the run's matches.
std::optional<Replay> ParseReplay(const std::string& bytes, std::string& error);

// The CRC-32 (the polynomial of zip and PNG) of `bytes`.
std::uint32_t ReplayChecksum(std::string_view bytes);

// ParseReplay of the file's bytes, its path put before the reason. (Recordings are written as
// SerializeReplay's bytes through a PendingFile, which checks the path before the run.)
std::optional<Replay> ReadReplayFile(const std::filesystem::path& file, std::string& error);

}  // namespace gunrush
