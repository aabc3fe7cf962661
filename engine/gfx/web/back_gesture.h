#pragma once

namespace eng::web {

// The phone's back gesture (or the browser's back button) while the game wants it: Guard puts
// one entry of the page's own on the browser's history, so going back pops that entry instead
// of leaving the page, and the press is counted for the game to take. Once the game stops
// guarding (it calls Guard no more), the next back pops the last entry and the one after leaves
// the page as usual.
class BackGesture {
 public:
  // Puts the page's entry on the history unless one is there already.
  void Guard();
  // Back presses since the last call.
  int TakePresses();
};

}  // namespace eng::web
