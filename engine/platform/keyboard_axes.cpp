/*
 * Keeps one bit per key and works out the axes from those bits on each call, so a key event only
 * sets or clears a bit.
 */
#include "engine/platform/keyboard_axes.h"

namespace eng {
namespace {

std::size_t IndexOf(Key key) { return static_cast<std::size_t>(key); }

}  // namespace

bool KeyboardAxes::IsDown(Key key) const {
  // The range check comes first because bitset::test throws for an index past the end.
  return IndexOf(key) < kKeyCount && held_.test(IndexOf(key));
}

Vec2 KeyboardAxes::Axes() const {
  // Two keys for the same direction count once: Right and D together give 1, not 2.
  const auto either = [this](Key a, Key b) { return IsDown(a) || IsDown(b) ? 1.0f : 0.0f; };
  return {either(Key::kRight, Key::kD) - either(Key::kLeft, Key::kA),
          either(Key::kUp, Key::kW) - either(Key::kDown, Key::kS)};
}

void KeyboardAxes::SetHeld(Key key, bool held) {
  if (key == Key::kUnknown || IndexOf(key) >= kKeyCount) return;
  held_.set(IndexOf(key), held);
}

}  // namespace eng
