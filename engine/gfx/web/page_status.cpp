/*
 * Passes news to hooks that the page may have put on Module: a missing hook makes the call do
 * nothing, except that a message then goes to the console as an error.
 */
#include "engine/gfx/web/page_status.h"

#include <emscripten.h>

#include <string>

namespace eng::web {
namespace {

// clang-format off
EM_JS(void, CallPageReady, (), {
  if (typeof Module.gunrushReady === 'function') Module.gunrushReady();
});

EM_JS(void, CallPageMessage, (const char* message), {
  var text = UTF8ToString(message);
  if (typeof Module.gunrushShowMessage === 'function') {
    Module.gunrushShowMessage(text);
  } else {
    console.error(text);
  }
});
EM_JS(void, CallMatchState, (int running), {
  if (typeof Module.gunrushMatchState === 'function') Module.gunrushMatchState(running !== 0);
});
// clang-format on

}  // namespace

void MarkPageReady() { CallPageReady(); }

// Copied first, because a string_view need not end in NUL and UTF8ToString reads up to one.
void ShowPageMessage(std::string_view message) { CallPageMessage(std::string(message).c_str()); }

void SetMatchRunning(bool running) { CallMatchState(running ? 1 : 0); }

}  // namespace eng::web
