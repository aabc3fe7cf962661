#pragma once

#include <functional>

namespace eng::web {

// Hands `frame` to the browser, which runs it at each of its animation frames (the display's
// refresh; none while the page is hidden) for the rest of the page's life, with the real
// seconds since the previous one, capped at Time::kMaxFrameSeconds so a page coming back from
// the background does not take one giant step.
//
// Returns at once, and the caller (main) may return too: the page's program keeps running. What
// `frame` needs must therefore be owned by it, not borrowed from the caller's stack.
void RunMainLoop(std::function<void(double seconds)> frame);

}  // namespace eng::web
