#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/color.h"

namespace eng {

// How a surface is drawn: a base colour and named float and colour properties that the renderer
// reads by name ("_TextScaller" on a range indicator, 0 to 1). Any name may be written; a name
// never written reads as the fallback given. A plain value: copying a material gives an
// independent one, which is how every renderer owns its own.
class Material {
 public:
  using FloatMap = std::map<std::string, float, std::less<>>;
  using ColorMap = std::map<std::string, Color, std::less<>>;

  Material() = default;
  explicit Material(std::string name) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  const Color& BaseColor() const { return baseColor_; }
  void SetBaseColor(const Color& color) { baseColor_ = color; }

  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name, float fallback = 0.0f) const;
  bool HasFloat(std::string_view name) const { return floats_.find(name) != floats_.end(); }
  const FloatMap& Floats() const { return floats_; }

  void SetColor(std::string_view name, const Color& value);
  Color GetColor(std::string_view name, const Color& fallback = {}) const;
  bool HasColor(std::string_view name) const { return colors_.find(name) != colors_.end(); }
  const ColorMap& Colors() const { return colors_; }

 private:
  std::string name_;
  Color baseColor_;
  FloatMap floats_;
  ColorMap colors_;
};

}  // namespace eng
