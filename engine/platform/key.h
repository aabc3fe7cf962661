#pragma once

#include <cstddef>
#include <cstdint>

namespace eng {

// The engine's own key codes. Backends translate their native codes into these, so nothing above
// the platform layer depends on a windowing library. Keys a backend cannot name map to kUnknown.
enum class Key : std::uint8_t {
  kUnknown,
  kUp,
  kDown,
  kLeft,
  kRight,
  kW,
  kA,
  kS,
  kD,
  kSpace,
  kEnter,
  kEscape,
  kBackspace,
  kDelete,
  kTab,
  kHome,
  kEnd,
  kP,
  kF3,
  kF11,
};

inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::kF11) + 1;

}  // namespace eng
