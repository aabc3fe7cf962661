// Fuzzes the replay reader.
//
// Each input is read twice: as it is, and (when it says it is of a version with a checksum) with
// its checksum made right, so that the fuzzer gets past the checksum to the fields behind it. A
// replay the reader accepts must hold a header the command line would accept too, and must
// serialise to bytes that read back to the same replay.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "app/replay_file.h"
#include "game/match/level.h"

namespace {

[[noreturn]] void Broken(std::string_view promise) {
  std::fprintf(stderr, "replay_fuzz: %.*s\n", static_cast<int>(promise.size()), promise.data());
  std::abort();
}

constexpr std::size_t kVersionAt = 4;
constexpr std::size_t kChecksumBytes = 4;

std::uint32_t LittleEndian(std::string_view bytes) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  }
  return value;
}

std::string WithChecksumMadeRight(std::string bytes) {
  if (bytes.size() < kVersionAt + 4 + kChecksumBytes ||
      LittleEndian(std::string_view(bytes).substr(kVersionAt)) < 2) {
    return bytes;
  }
  const std::size_t body = bytes.size() - kChecksumBytes;
  const std::uint32_t checksum = gunrush::ReplayChecksum(std::string_view(bytes).substr(0, body));
  for (std::size_t i = 0; i < kChecksumBytes; ++i) {
    bytes[body + i] = static_cast<char>(checksum >> (8 * i));
  }
  return bytes;
}

// The same replay, but for an axis of -32768 steps, which writing clamps to -32767.
bool SameReplay(const gunrush::Replay& a, const gunrush::Replay& b) {
  constexpr float kStep = 1.0f / 32767.0f;
  if (a.seed != b.seed || a.levelNumber != b.levelNumber || a.levelCount != b.levelCount ||
      a.levelLoop != b.levelLoop || a.nickname != b.nickname ||
      a.timeLimitSeconds != b.timeLimitSeconds || a.matches.size() != b.matches.size()) {
    return false;
  }
  for (std::size_t m = 0; m < a.matches.size(); ++m) {
    if (a.matches[m].size() != b.matches[m].size()) return false;
    for (std::size_t f = 0; f < a.matches[m].size(); ++f) {
      if (std::fabs(a.matches[m][f].x - b.matches[m][f].x) > kStep ||
          std::fabs(a.matches[m][f].y - b.matches[m][f].y) > kStep) {
        return false;
      }
    }
  }
  return true;
}

void CheckAccepted(const gunrush::Replay& replay) {
  if (replay.levelNumber < 0 || replay.levelNumber > gunrush::Level::kHighestLevel) {
    Broken("a level outside the game's was accepted");
  }
  if (!(replay.timeLimitSeconds > 0.0) || !std::isfinite(replay.timeLimitSeconds)) {
    Broken("a time limit the command line refuses was accepted");
  }
  if (replay.matches.empty()) Broken("a replay without a match was accepted");
  const std::int64_t mostWins =
      std::int64_t{replay.levelCount} + static_cast<std::int64_t>(replay.matches.size());
  if (replay.levelCount < 0 || replay.levelLoop < 0 || replay.levelLoop > replay.levelCount ||
      mostWins > std::numeric_limits<std::int32_t>::max()) {
    Broken("level counters that could overflow or are inconsistent were accepted");
  }
  std::string error;
  const std::string bytes = gunrush::SerializeReplay(replay);
  const auto back = gunrush::ParseReplay(bytes, error);
  if (!back) Broken("a serialised replay does not read back: " + error);
  if (!SameReplay(replay, *back)) Broken("a replay changed in a round trip");
  if (gunrush::SerializeReplay(*back) != bytes) Broken("serialising is not stable");
}

void Read(const std::string& bytes) {
  std::string error;
  if (const auto replay = gunrush::ParseReplay(bytes, error)) {
    CheckAccepted(*replay);
  } else if (error.empty() || error.find('\n') != std::string::npos) {
    Broken("a refusal without a one-line reason");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  Read(file);
  const std::string mended = WithChecksumMadeRight(file);
  if (mended != file) Read(mended);
  return 0;
}
