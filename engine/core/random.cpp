/*
 * Advances a 64-bit linear congruential state and scrambles each old state into 32 output bits.
 * The integer and float draws scale one such output each, so the order of calls decides every
 * later result; an empty integer range uses no draw.
 */
#include "engine/core/random.h"

namespace eng {

void Random::Seed(std::uint64_t seed) {
  state_ = 0;
  // The shift drops the seed's top bit, and the increment must be odd for the state to visit all
  // 2^64 values.
  increment_ = (seed << 1u) | 1u;
  NextU32();
  state_ += seed;
  NextU32();
}

std::uint32_t Random::NextU32() {
  const std::uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + increment_;
  const auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rotation = static_cast<std::uint32_t>(old >> 59u);
  // The mask turns a left shift of 32, undefined for 32 bits, into 0 when rotation is 0.
  return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
}

int Random::Range(int a, int b) {
  if (b <= a) return a;
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
  // Multiply-shift maps 32 random bits onto [0, span) with a bias below 2^-32 * span.
  const std::uint64_t offset = (static_cast<std::uint64_t>(NextU32()) * span) >> 32u;
  return static_cast<int>(a + static_cast<std::int64_t>(offset));
}

float Random::Value() {
  constexpr std::uint64_t kSteps = 1u << 24u;  // a float's mantissa holds 24 bits exactly
  const std::uint64_t step = (static_cast<std::uint64_t>(NextU32()) * (kSteps + 1)) >> 32u;
  return static_cast<float>(step) / static_cast<float>(kSteps);
}

float Random::Range(float a, float b) {
  const float t = Value();
  return t >= 1.0f ? b : a + (b - a) * t;
}

}  // namespace eng
