#include "engine/gfx/web/back_gesture.h"

#include <emscripten.h>

namespace eng::web {
namespace {

// clang-format off
// `shared` is BackGesture::shared_: the presses, then whether the page's entry is up. The
// handler reads the memory view at each event, as it may be replaced when the memory grows.
EM_JS(void, GuardHistory, (std::int32_t* shared), {
  if (!window.history || typeof history.pushState !== 'function') return;
  var at = shared >> 2;
  if (!Module.gunrushBack) {
    Module.gunrushBack = true;
    window.addEventListener('popstate', function() {
      if (!HEAP32[at + 1]) return;
      HEAP32[at + 1] = 0;
      HEAP32[at] += 1;
    });
  }
  if (HEAP32[at + 1]) return;
  history.pushState({ gunrush: true }, "");
  HEAP32[at + 1] = 1;
});
// clang-format on

}  // namespace

void BackGesture::Guard() {
  if (shared_[1] == 0) GuardHistory(shared_.data());
}

int BackGesture::TakePresses() {
  const int presses = shared_[0];
  shared_[0] = 0;
  return presses;
}

}  // namespace eng::web
