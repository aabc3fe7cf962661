#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace eng {
class World;
}

namespace gunrush {

// A fingerprint of a match's state, so two runs can be compared: every fighter's position (exact
// float bits), health, level and kills, and every analytics report of the run so far. Two runs
// with the same seed and input give the same digest; any difference in play changes it.
class StateDigest {
 public:
  StateDigest() = default;
  // Goes on from `value`, the digest of what came before, as a run's digest goes on from its
  // first chain's.
  explicit StateDigest(std::uint64_t value) : hash_(value) {}

  void AddWorld(eng::World& world);
  void AddBytes(const void* data, std::size_t size);
  void AddString(const std::string& text);
  void AddInt(std::int64_t value);
  void AddFloat(float value);

  std::uint64_t Value() const { return hash_; }
  // Sixteen hexadecimal digits.
  std::string Hex() const { return Hex(hash_); }
  static std::string Hex(std::uint64_t value);
  // The value of sixteen hexadecimal digits as Hex writes them; nullopt for anything else.
  static std::optional<std::uint64_t> FromHex(std::string_view text);

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ULL;  // FNV-1a offset basis
};

}  // namespace gunrush
