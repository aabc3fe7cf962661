/*
 * Stores a material's named floats and colours: setters overwrite or add, and getters return the
 * fallback without adding an entry.
 */
#include "engine/render/material.h"

namespace eng {

void Material::SetFloat(std::string_view name, float value) {
  // The map's std::less<> lets a string_view be looked up directly; a string is built only for a
  // new name.
  if (auto it = floats_.find(name); it != floats_.end()) {
    it->second = value;
  } else {
    floats_.emplace(std::string(name), value);
  }
}

float Material::GetFloat(std::string_view name, float fallback) const {
  const auto it = floats_.find(name);
  return it == floats_.end() ? fallback : it->second;
}

void Material::SetColor(std::string_view name, const Color& value) {
  if (auto it = colors_.find(name); it != colors_.end()) {
    it->second = value;
  } else {
    colors_.emplace(std::string(name), value);
  }
}

Color Material::GetColor(std::string_view name, const Color& fallback) const {
  const auto it = colors_.find(name);
  return it == colors_.end() ? fallback : it->second;
}

}  // namespace eng
