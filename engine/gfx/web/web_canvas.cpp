#include "engine/gfx/web/web_canvas.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

namespace eng::web {
namespace {

// clang-format off
// The canvas's size on the page and the safe-area insets, in CSS pixels, and the device pixel
// ratio: width, height, the insets' top, right, bottom and left, then the ratio (1 where the
// browser has none). web/page_app.js keeps the size and the insets up to date as the page
// changes (a resize observer, resize events), so a frame reads numbers instead of asking the
// browser for the layout; without them the layout is asked for. One call brings all of it, since
// each call into the page costs more than what it reads.
EM_JS(void, ReadPageLayout, (const char* selector, float* sides), {
  var size = Module.gunrushCanvasSize;
  if (!size) {
    var canvas = document.querySelector(UTF8ToString(selector));
    var rect = canvas ? canvas.getBoundingClientRect() : { width: 0, height: 0 };
    size = [rect.width, rect.height];
  }
  var insets = Module.gunrushSafeArea || [0, 0, 0, 0];
  var out = sides >> 2;
  HEAPF32[out] = +size[0] || 0;
  HEAPF32[out + 1] = +size[1] || 0;
  for (var i = 0; i < 4; ++i) HEAPF32[out + 2 + i] = +insets[i] || 0;
  HEAPF32[out + 6] = window.devicePixelRatio || 1.0;
});
// clang-format on

}  // namespace

std::unique_ptr<WebCanvas> WebCanvas::Create(std::string selector, std::string& error) {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_TRUE;
  attributes.stencil = EM_FALSE;
  attributes.antialias = EM_FALSE;
  attributes.premultipliedAlpha = EM_TRUE;
  attributes.preserveDrawingBuffer = EM_FALSE;
  attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  attributes.enableExtensionsByDefault = EM_TRUE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
      emscripten_webgl_create_context(selector.c_str(), &attributes);
  if (context <= 0) {
    error = "this browser offers no WebGL 2 for " + selector;
    return nullptr;
  }
  if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
    emscripten_webgl_destroy_context(context);
    error = "the WebGL 2 context of " + selector + " could not be made current";
    return nullptr;
  }
  auto canvas =
      std::make_unique<WebCanvas>(CreationKey{}, std::move(selector), static_cast<int>(context));
  canvas->FitToPage();
  return canvas;
}

WebCanvas::WebCanvas(CreationKey, std::string selector, int context)
    : selector_(std::move(selector)), context_(context) {}

WebCanvas::~WebCanvas() { emscripten_webgl_destroy_context(context_); }

PageLayout WebCanvas::ReadLayout() const {
  float sides[7] = {};
  ReadPageLayout(selector_.c_str(), sides);
  PageLayout layout;
  layout.cssWidth = sides[0];
  layout.cssHeight = sides[1];
  std::copy_n(sides + 2, layout.insets.size(), layout.insets.begin());
  layout.deviceRatio = std::max(sides[6], 0.25f);
  return layout;
}

bool WebCanvas::FitToPage(const PageLayout& layout) {
  const double cssWidth = layout.cssWidth;
  const double cssHeight = layout.cssHeight;
  const double ratio = std::min<double>(layout.deviceRatio, std::max(ratioLimit_, 0.25f));
  const int width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
  const int height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
  // The ratio the rounded buffer really has, so pointer positions land on its pixels.
  pixelRatio_ = static_cast<float>(cssWidth > 0.0 ? width / cssWidth : ratio);
  const ScreenInsets insets{layout.insets[3] * pixelRatio_, layout.insets[0] * pixelRatio_,
                            layout.insets[1] * pixelRatio_, layout.insets[2] * pixelRatio_};
  const bool insetsChanged = !(insets == safeInsets_);
  safeInsets_ = insets;
  if (width == size_.width && height == size_.height) return insetsChanged;
  emscripten_set_canvas_element_size(selector_.c_str(), width, height);
  size_ = {width, height};
  return true;
}

}  // namespace eng::web
