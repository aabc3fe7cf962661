/*
 * Turns a recorded run into bytes and back. SerializeReplay writes the fields through a Writer in
 * one fixed order and ends with the checksum; ParseReplay takes them through a Reader in that same
 * order, so a change to one needs the same change in the other. Parsing goes from magic bytes to
 * version to checksum, then to the header and the matches, and each stage relies on the checks
 * before it. Sizes and counts from the file are compared with a limit or with the bytes left
 * before memory is set aside for them.
 */
#include "app/replay_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "game/match/level.h"

namespace gunrush {
namespace {

constexpr char kMagic[4] = {'G', 'R', 'R', 'P'};
// Steps from the centre to full deflection. Both directions get the same number, so -32768 is
// never written.
constexpr float kAxisSteps = 32767.0f;
// A longer nickname than this is not a nickname but a damaged file.
constexpr std::uint32_t kMaxNicknameBytes = 4096;
constexpr std::size_t kChecksumBytes = 4;

// Entry n is what eight single-bit steps make of the byte n, so ReplayChecksum can take a whole
// byte with one lookup. The polynomial is in its bit-reversed form, hence the shifts to the right.
// For n = 128, seven shifts bring the bit down to 1 and the eighth step gives 0xEDB88320.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < table.size(); ++n) {
    std::uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

class Writer {
 public:
  void Bytes(const void* data, std::size_t size) {
    out_.append(static_cast<const char*>(data), size);
  }
  template <typename T>
  void Value(T value) {  // little-endian, whatever the machine
    unsigned char bytes[sizeof(T)];
    std::uint64_t bits = 0;
    // The value passes through one 64-bit word, so T must be trivially copyable and at most eight
    // bytes wide; a double goes out as its bit pattern.
    std::memcpy(&bits, &value, sizeof(T));
    for (std::size_t i = 0; i < sizeof(T); ++i)
      bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    Bytes(bytes, sizeof(T));
  }
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

// Reads fields one after another from bytes it does not own, which must outlive it. A read that
// does not fit returns false, moves nothing and leaves the output as it was, so reads can be
// chained with || and stop at the first failure.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  // Cannot wrap below zero: Bytes moves the offset only within the view, and DropTail cuts no more
  // than is left.
  std::size_t Remaining() const { return bytes_.size() - offset_; }
  // Leaves the last `size` bytes unread, as if the input ended before them.
  void DropTail(std::size_t size) { bytes_.remove_suffix(std::min(size, Remaining())); }
  bool Bytes(void* out, std::size_t size) {
    if (Remaining() < size) return false;
    std::memcpy(out, bytes_.data() + offset_, size);
    offset_ += size;
    return true;
  }
  template <typename T>
  bool Value(T& value) {
    unsigned char bytes[sizeof(T)];
    if (!Bytes(bytes, sizeof(T))) return false;
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
      bits |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    std::memcpy(&value, &bits, sizeof(T));
    return true;
  }

 private:
  std::string_view bytes_;
  std::size_t offset_ = 0;
};

std::int16_t ToAxis(float value) {
  return static_cast<std::int16_t>(
      std::lround(std::fmax(-1.0f, std::fmin(1.0f, value)) * kAxisSteps));
}

// Why the command line would refuse to play this header, or nullopt; `matchCount` comes from the
// file too.
std::optional<std::string> HeaderFault(const Replay& replay, std::uint32_t matchCount) {
  // 64 bits wide, so that taking off any 32-bit match count cannot overflow. With 10 matches the
  // highest level count let through is 2147483637.
  constexpr std::int64_t kMostWins = std::numeric_limits<std::int32_t>::max();
  if (replay.levelNumber < 0 || replay.levelNumber > Level::kHighestLevel) {
    return "the replay starts on level " + std::to_string(std::int64_t{replay.levelNumber} + 1) +
           "; levels run from 1 to " + std::to_string(Level::kHighestLevel + 1);
  }
  // Put as "not above 0" so that a NaN, for which every comparison is false, is refused as well.
  if (!(replay.timeLimitSeconds > 0.0) || !std::isfinite(replay.timeLimitSeconds)) {
    std::ostringstream seconds;
    seconds << replay.timeLimitSeconds;
    return "the replay's time limit is " + seconds.str() + " s; it must be above 0";
  }
  if (matchCount < 1) return std::string("the replay holds no match");
  // Every win adds to the level count: the run's matches must not carry it past what it holds.
  if (replay.levelCount < 0 || replay.levelLoop < 0 || replay.levelLoop > replay.levelCount ||
      replay.levelCount > kMostWins - std::int64_t{matchCount}) {
    return "the replay's level counters (" + std::to_string(replay.levelCount) + " wins, " +
           std::to_string(replay.levelLoop) + " rounds of the levels) are damaged or would " +
           "overflow over its " + std::to_string(matchCount) + " matches";
  }
  return std::nullopt;
}

}  // namespace

std::string SerializeReplay(const Replay& replay) {
  Writer out;
  out.Bytes(kMagic, sizeof kMagic);
  out.Value(Replay::kVersion);
  out.Value(replay.seed);
  out.Value(replay.levelNumber);
  out.Value(replay.levelCount);
  out.Value(replay.levelLoop);
  out.Value(static_cast<std::uint32_t>(replay.nickname.size()));
  out.Bytes(replay.nickname.data(), replay.nickname.size());
  out.Value(replay.timeLimitSeconds);
  out.Value(static_cast<std::uint32_t>(replay.matches.size()));
  for (const auto& frames : replay.matches) {
    out.Value(static_cast<std::uint32_t>(frames.size()));
    for (const eng::Vec2& stick : frames) {
      out.Value(ToAxis(stick.x));
      out.Value(ToAxis(stick.y));
    }
  }
  std::string bytes = out.Take();
  // Made only once the other bytes are complete: it covers all of them, magic and version
  // included.
  Writer checksum;
  checksum.Value(ReplayChecksum(bytes));
  return bytes + checksum.Take();
}

std::uint32_t ReplayChecksum(std::string_view bytes) {
  // Starting from all ones and inverting at the end are part of this CRC; empty input gives 0.
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char byte : bytes) {
    crc = kCrcTable[(crc ^ static_cast<unsigned char>(byte)) & 0xFFu] ^ (crc >> 8);
  }
  return crc ^ 0xFFFFFFFFu;
}

std::optional<Replay> ParseReplay(const std::string& bytes, std::string& error) {
  Reader in(bytes);
  char magic[4] = {};
  std::uint32_t version = 0;
  Replay replay;
  if (!in.Bytes(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0) {
    error = "not a gunrush replay (bad magic bytes)";
    return std::nullopt;
  }
  // Read ahead of the checksum because the version decides whether there is one.
  if (!in.Value(version) || version < Replay::kOldestVersion || version > Replay::kVersion) {
    error = "unsupported replay version " + std::to_string(version);
    return std::nullopt;
  }
  // The checksum is checked before anything else, so that no field of a damaged file is believed.
  if (version >= 2) {
    // A second reader looks at the last four bytes while `in` stays just behind the version. The
    // test of what remains comes first: it keeps the checksum from overlapping the magic and
    // version, and the subtraction below from wrapping.
    Reader tail(
        std::string_view(bytes).substr(bytes.size() - std::min(bytes.size(), kChecksumBytes)));
    std::uint32_t stored = 0;
    if (in.Remaining() < kChecksumBytes || !tail.Value(stored) ||
        stored !=
            ReplayChecksum(std::string_view(bytes).substr(0, bytes.size() - kChecksumBytes))) {
      error = "the replay is damaged or cut short (its checksum does not match)";
      return std::nullopt;
    }
    // The match data now ends where the checksum began, so the test for stray bytes holds for both
    // versions.
    in.DropTail(kChecksumBytes);
  }
  std::uint32_t nicknameSize = 0;
  // The order is that of SerializeReplay. The nickname's size is held against both the limit and
  // the bytes left before the string is resized to it.
  if (!in.Value(replay.seed) || !in.Value(replay.levelNumber) || !in.Value(replay.levelCount) ||
      !in.Value(replay.levelLoop) || !in.Value(nicknameSize) || nicknameSize > kMaxNicknameBytes ||
      in.Remaining() < nicknameSize) {
    error = "the replay's header is cut short or damaged";
    return std::nullopt;
  }
  replay.nickname.resize(nicknameSize);
  std::uint32_t matchCount = 0;
  if (!in.Bytes(replay.nickname.data(), nicknameSize) || !in.Value(replay.timeLimitSeconds) ||
      !in.Value(matchCount)) {
    error = "the replay's header is cut short or damaged";
    return std::nullopt;
  }
  if (const auto fault = HeaderFault(replay, matchCount)) {
    error = *fault;
    return std::nullopt;
  }
  // The count sets no memory aside: every round needs four bytes for its own frame count, so one
  // that is too high ends at the first match that is not there.
  for (std::uint32_t m = 0; m < matchCount; ++m) {
    std::uint32_t frameCount = 0;
    // Each frame takes four bytes: a forged count cannot ask for more than the file holds.
    if (!in.Value(frameCount) || in.Remaining() / 4 < frameCount) {
      error = "match " + std::to_string(m + 1) + " of the replay is cut short";
      return std::nullopt;
    }
    std::vector<eng::Vec2> frames(frameCount);
    for (eng::Vec2& stick : frames) {
      std::int16_t x = 0;
      std::int16_t y = 0;
      // These reads cannot fail, since the frame count was checked against the bytes left.
      in.Value(x);
      in.Value(y);
      stick = {static_cast<float>(x) / kAxisSteps, static_cast<float>(y) / kAxisSteps};
    }
    replay.matches.push_back(std::move(frames));
  }
  if (in.Remaining() != 0) {
    error = "the replay has " + std::to_string(in.Remaining()) + " stray bytes at its end";
    return std::nullopt;
  }
  return replay;
}

std::optional<Replay> ReadReplayFile(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot open " + file.string();
    return std::nullopt;
  }
  std::ostringstream bytes;
  // An empty file gives an empty string, which ParseReplay refuses for its magic bytes.
  bytes << in.rdbuf();
  std::optional<Replay> replay = ParseReplay(bytes.str(), error);
  if (!replay) error = file.string() + ": " + error;
  return replay;
}

}  // namespace gunrush
