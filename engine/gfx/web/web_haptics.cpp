/*
 * Holds the newest positive request until Flush, then makes one call into the page for it.
 */
#include "engine/gfx/web/web_haptics.h"

#include <emscripten.h>

namespace eng::web {
namespace {

// clang-format off
EM_JS(void, CallVibrate, (int milliseconds), {
  if (typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function') {
    try { navigator.vibrate(milliseconds); } catch (e) {}
  }
});
// clang-format on

}  // namespace

void WebHaptics::Vibrate(int milliseconds) {
  // A zero or negative length is dropped and leaves an earlier request pending.
  if (milliseconds > 0) pendingMilliseconds_ = milliseconds;
}

void WebHaptics::Flush() {
  if (pendingMilliseconds_ <= 0) return;
  CallVibrate(pendingMilliseconds_);
  pendingMilliseconds_ = 0;
}

}  // namespace eng::web
