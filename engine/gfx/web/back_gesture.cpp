#include "engine/gfx/web/back_gesture.h"

#include <emscripten.h>

namespace eng::web {
namespace {

// clang-format off
EM_JS(void, GuardHistory, (), {
  if (!window.history || typeof history.pushState !== 'function') return;
  if (!Module.gunrushBack) {
    Module.gunrushBack = { guarded: false, presses: 0 };
    window.addEventListener('popstate', function() {
      if (!Module.gunrushBack.guarded) return;
      Module.gunrushBack.guarded = false;
      Module.gunrushBack.presses += 1;
    });
  }
  if (Module.gunrushBack.guarded) return;
  history.pushState({ gunrush: true }, "");
  Module.gunrushBack.guarded = true;
});

EM_JS(int, TakeBackPresses, (), {
  if (!Module.gunrushBack) return 0;
  var presses = Module.gunrushBack.presses;
  Module.gunrushBack.presses = 0;
  return presses;
});
// clang-format on

}  // namespace

void BackGesture::Guard() { GuardHistory(); }

int BackGesture::TakePresses() { return TakeBackPresses(); }

}  // namespace eng::web
