#pragma once

#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/quat.h"
#include "engine/core/vec2.h"
#include "engine/core/vec3.h"

namespace eng {

// Reads one authored field value from JSON into a C++ value of its declared type. Each Read
// returns false and says what was expected when the JSON has the wrong shape; nothing is written
// to `out` then.
template <typename T, typename Enable = void>
struct FieldCodec;

// A JSON number (parsed as double) that a T can hold; converting one that cannot is undefined.
template <typename T>
bool FitsFloat(double value) {
  return value >= -static_cast<double>(std::numeric_limits<T>::max()) &&
         value <= static_cast<double>(std::numeric_limits<T>::max());
}

template <>
struct FieldCodec<bool> {
  static bool Read(const nlohmann::json& in, bool& out, std::string& error) {
    if (!in.is_boolean()) return (error = "expected true or false", false);
    out = in.get<bool>();
    return true;
  }
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static bool Read(const nlohmann::json& in, T& out, std::string& error) {
    if (!in.is_number_integer()) return (error = "expected a whole number", false);
    // Unsigned JSON numbers above the signed range would wrap if read as long long.
    if (in.is_number_unsigned()) {
      const auto value = in.get<unsigned long long>();
      if (value > static_cast<unsigned long long>(std::numeric_limits<T>::max())) {
        return (error = "whole number out of range", false);
      }
      out = static_cast<T>(value);
      return true;
    }
    const auto value = in.get<long long>();
    if (value < static_cast<long long>(std::numeric_limits<T>::lowest()) ||
        (value > 0 && static_cast<unsigned long long>(value) >
                          static_cast<unsigned long long>(std::numeric_limits<T>::max()))) {
      return (error = "whole number out of range", false);
    }
    out = static_cast<T>(value);
    return true;
  }
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static bool Read(const nlohmann::json& in, T& out, std::string& error) {
    if (!in.is_number()) return (error = "expected a number", false);
    if (!FitsFloat<T>(in.get<double>())) return (error = "number out of range", false);
    out = in.get<T>();
    return true;
  }
};

template <>
struct FieldCodec<std::string> {
  static bool Read(const nlohmann::json& in, std::string& out, std::string& error) {
    if (!in.is_string()) return (error = "expected a string", false);
    out = in.get<std::string>();
    return true;
  }
};

// Fixed-length arrays of numbers: [x, y], [x, y, z], [r, g, b] or [r, g, b, a].
inline bool ReadNumbers(const nlohmann::json& in, std::size_t minCount, std::size_t maxCount,
                        float* out, std::string& error) {
  const bool sizeOk = in.is_array() && in.size() >= minCount && in.size() <= maxCount;
  if (sizeOk) {
    for (const auto& item : in) {
      if (!item.is_number()) {
        error = "expected an array of numbers";
        return false;
      }
      if (!FitsFloat<float>(item.get<double>())) {
        error = "number out of range";
        return false;
      }
    }
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = in[i].get<float>();
    return true;
  }
  error = minCount == maxCount ? "expected an array of " + std::to_string(minCount) + " numbers"
                               : "expected an array of " + std::to_string(minCount) + " to " +
                                     std::to_string(maxCount) + " numbers";
  return false;
}

template <>
struct FieldCodec<Vec2> {
  static bool Read(const nlohmann::json& in, Vec2& out, std::string& error) {
    float v[2] = {};
    if (!ReadNumbers(in, 2, 2, v, error)) return false;
    out = {v[0], v[1]};
    return true;
  }
};

template <>
struct FieldCodec<Vec3> {
  static bool Read(const nlohmann::json& in, Vec3& out, std::string& error) {
    float v[3] = {};
    if (!ReadNumbers(in, 3, 3, v, error)) return false;
    out = {v[0], v[1], v[2]};
    return true;
  }
};

// Rotations are authored as Euler angles in degrees.
template <>
struct FieldCodec<Quat> {
  static bool Read(const nlohmann::json& in, Quat& out, std::string& error) {
    Vec3 degrees;
    if (!FieldCodec<Vec3>::Read(in, degrees, error)) return false;
    out = Quat::Euler(degrees);
    return true;
  }
};

template <>
struct FieldCodec<Color> {
  static bool Read(const nlohmann::json& in, Color& out, std::string& error) {
    float v[4] = {1, 1, 1, 1};
    if (!ReadNumbers(in, 3, 4, v, error)) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
  }
};

template <typename T>
struct FieldCodec<std::vector<T>> {
  static bool Read(const nlohmann::json& in, std::vector<T>& out, std::string& error) {
    if (!in.is_array()) return (error = "expected an array", false);
    std::vector<T> values(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
      std::string itemError;
      if (!FieldCodec<T>::Read(in[i], values[i], itemError)) {
        error = "item " + std::to_string(i) + ": " + itemError;
        return false;
      }
    }
    out = std::move(values);
    return true;
  }
};

}  // namespace eng
