#pragma once

#include <array>
#include <cstdint>

namespace eng::web {

// The phone's back gesture (or the browser's back button) while the game wants it: Guard puts
// one entry of the page's own on the browser's history, so going back pops that entry instead
// of leaving the page, and the press is counted for the game to take. Once the game stops
// guarding (it calls Guard no more), the next back pops the last entry and the one after leaves
// the page as usual.
//
// The page's handler counts presses straight into this object's memory, so the calls a frame
// makes cross into JavaScript only to put the entry back after a press.
class BackGesture {
 public:
  BackGesture() = default;
  BackGesture(const BackGesture&) = delete;
  BackGesture& operator=(const BackGesture&) = delete;

  // Puts the page's entry on the history unless one is there already.
  void Guard();
  // Back presses since the last call.
  int TakePresses();

 private:
  // Written by the page: presses not yet taken, then 1 while the page's entry is on the history.
  std::array<std::int32_t, 2> shared_{0, 0};
};

}  // namespace eng::web
