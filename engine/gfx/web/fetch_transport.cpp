/*
 * Hands analytics batches to the browser's fetch and returns before any answer arrives.
 */
#include "engine/gfx/web/fetch_transport.h"

#include <emscripten.h>

#include <string>

namespace eng::web {
namespace {

// clang-format off
EM_JS(int, PostText, (const char* url, const char* body, int bodyLength), {
  var target = UTF8ToString(url);
  var warn = function(what) { console.warn('gunrush: analytics collector ' + target + ': ' + what); };
  try {
    fetch(target, {
      method: 'POST',
      body: UTF8ToString(body, bodyLength),
      headers: {'Content-Type': 'text/plain;charset=UTF-8'},
      keepalive: true
    }).then(function(response) {
      // fetch resolves even on an HTTP error status such as 500, so it is looked for here.
      if (!response.ok) warn(response.status);
    }).catch(warn);
    return 1;
  } catch (error) {
    return 0;
  }
});
// clang-format on

}  // namespace

AnalyticsTransport FetchTransport() {
  return [](std::string_view url, std::string_view body) {
    // The copy adds the NUL that UTF8ToString needs for the url; the body goes with its length.
    return PostText(std::string(url).c_str(), body.data(), static_cast<int>(body.size())) != 0;
  };
}

}  // namespace eng::web
