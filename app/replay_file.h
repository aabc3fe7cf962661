#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/vec2.h"

namespace gunrush {

// A recorded headless run: what it started from and the stick of every frame of every match.
// Stored compactly: a header, then per match its frame count and two 16-bit axes per frame.
struct Replay {
  static constexpr std::uint32_t kVersion = 1;

  std::uint64_t seed = 1;
  std::int32_t levelNumber = 0;
  std::int32_t levelCount = 0;
  std::int32_t levelLoop = 0;
  std::string nickname;
  double timeLimitSeconds = 300.0;
  // matches[m][f]: the stick of frame f of match m, as QuantizeStick leaves it.
  std::vector<std::vector<eng::Vec2>> matches;
};

std::string SerializeReplay(const Replay& replay);
// Nullopt, with the reason, for anything that is not a whole replay of this version.
std::optional<Replay> ParseReplay(const std::string& bytes, std::string& error);

bool WriteReplayFile(const std::filesystem::path& file, const Replay& replay, std::string& error);
std::optional<Replay> ReadReplayFile(const std::filesystem::path& file, std::string& error);

}  // namespace gunrush
