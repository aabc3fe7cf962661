#include "engine/gfx/web/main_loop.h"

#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/core/time.h"

namespace eng::web {
namespace {

struct LoopState {
  std::function<void(const FrameTiming&)> frame;
  double lastMilliseconds = 0.0;
  bool started = false;
};

void RunOneFrame(void* state) {
  auto& loop = *static_cast<LoopState*>(state);
  const double now = emscripten_get_now();
  // The first frame counts as one at the usual pace rather than as the whole load.
  const double seconds = loop.started ? (now - loop.lastMilliseconds) / 1000.0 : 1.0 / 60.0;
  loop.started = true;
  loop.lastMilliseconds = now;
  loop.frame({std::clamp(seconds, 0.0, Time::kMaxFrameSeconds), now});
}

}  // namespace

void RunMainLoop(std::function<void(const FrameTiming& timing)> frame) {
  auto state = std::make_unique<LoopState>();
  state->frame = std::move(frame);
  // The browser's loop owns the state from here on: it runs until the page goes away, and
  // nothing is left to clean up after that. The caller's stack is unwound normally (a
  // simulated endless loop would leave objects there that exception cleanup may overwrite).
  emscripten_set_main_loop_arg(&RunOneFrame, state.release(), 0, EM_FALSE);
}

}  // namespace eng::web
