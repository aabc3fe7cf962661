#pragma once

#include <cstdint>

namespace eng {

// A seeded pseudo-random source (PCG32). The same seed gives the same draws on every platform,
// so a whole run is repeatable from its seed.
class Random {
 public:
  explicit Random(std::uint64_t seed = 0x853c49e6748fea9bULL) { Seed(seed); }

  void Seed(std::uint64_t seed);
  std::uint32_t NextU32();

  // A whole number from a up to b - 1; a itself when b <= a.
  int Range(int a, int b);
  // A real number from a to b, both ends included.
  float Range(float a, float b);
  // A real number in [0, 1], both ends included.
  float Value();

 private:
  std::uint64_t state_ = 0;
  std::uint64_t increment_ = 0;
};

}  // namespace eng
