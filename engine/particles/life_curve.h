#pragma once

#include <cstddef>
#include <type_traits>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/mathf.h"

namespace eng {

// A multiplier over a particle's life, from 0 at birth to 1 at death: straight lines between a
// few keys in ascending time. Before the first key its value holds, after the last key the last
// value. Without keys the multiplier is one (1, or white for colours), so an unset curve leaves
// the start value alone.
template <typename T>
struct LifeKeys {
  static constexpr std::size_t kMaxKeys = 4;

  struct Key {
    float time = 0.0f;
    T value{};
    constexpr bool operator==(const Key&) const = default;
  };

  std::vector<Key> keys;

  T Evaluate(float normalizedAge) const {
    if (keys.empty()) return Unchanged();
    if (normalizedAge <= keys.front().time) return keys.front().value;
    for (std::size_t i = 1; i < keys.size(); ++i) {
      const Key& to = keys[i];
      if (normalizedAge > to.time) continue;
      const Key& from = keys[i - 1];
      const float span = to.time - from.time;
      const float fraction = span > 0.0f ? (normalizedAge - from.time) / span : 1.0f;
      return Mix(from.value, to.value, fraction);
    }
    return keys.back().value;
  }

  static constexpr T Unchanged() {
    if constexpr (std::is_same_v<T, Color>) {
      return Color{1.0f, 1.0f, 1.0f, 1.0f};
    } else {
      return T{1};
    }
  }

  bool operator==(const LifeKeys&) const = default;

 private:
  static T Mix(const T& from, const T& to, float fraction) {
    if constexpr (std::is_same_v<T, Color>) {
      return Color::Lerp(from, to, fraction);
    } else {
      return Lerp(from, to, fraction);
    }
  }
};

using LifeCurve = LifeKeys<float>;
using LifeGradient = LifeKeys<Color>;

constexpr Color MultiplyColors(const Color& a, const Color& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace eng
