#pragma once

#include <functional>

namespace eng::web {

// When one animation frame began, as the loop read the page's clock for it.
struct FrameTiming {
  // Real seconds since the previous frame, capped at Time::kMaxFrameSeconds so a page coming
  // back from the background does not take one giant step.
  double seconds = 0.0;
  // The page's clock (emscripten_get_now) at the frame's start: a frame that times its own work
  // starts from this instead of reading the clock again, since each reading is a call into the
  // page.
  double startMilliseconds = 0.0;
};

// Hands `frame` to the browser, which runs it at each of its animation frames (the display's
// refresh; none while the page is hidden) for the rest of the page's life.
//
// Returns at once, and the caller (main) may return too: the page's program keeps running. What
// `frame` needs must therefore be owned by it, not borrowed from the caller's stack.
void RunMainLoop(std::function<void(const FrameTiming& timing)> frame);

}  // namespace eng::web
