#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/gfx/scene_renderer.h"
#include "engine/ui/screen_insets.h"

namespace eng::web {

// What the page says about the canvas's place, in CSS pixels, and the device's pixel ratio.
struct PageLayout {
  float cssWidth = 0.0f;
  float cssHeight = 0.0f;
  // Top, right, bottom, left.
  std::array<float, 4> insets{};
  float deviceRatio = 1.0f;
};

// The page's canvas and its WebGL 2 context, which the renderer sees as OpenGL ES 3.0 (the same
// shaders as on the desktop). The page lays the canvas out over the whole window in CSS pixels;
// its drawing buffer is that size times the device pixel ratio, so a phone shows every one of
// its pixels and pointer positions scaled by PixelRatio() land on the buffer's pixels.
//
// The context is opaque (no alpha: the page must not show through glyph edges), with a depth
// buffer and no multisampling, and is current for the object's whole life.
class WebCanvas {
 public:
  // Null, with the reason, when the browser offers no WebGL 2 for the canvas.
  static std::unique_ptr<WebCanvas> Create(std::string selector, std::string& error);
  ~WebCanvas();
  WebCanvas(const WebCanvas&) = delete;
  WebCanvas& operator=(const WebCanvas&) = delete;

  // Matches the drawing buffer to the canvas's size on the page times the pixel ratio, which
  // change when the phone turns, the window is resized or the page is zoomed, and takes the
  // safe-area insets the page found (Module.gunrushSafeArea). True when the buffer's size or the
  // insets changed. The layout may be given when the caller has just read it (each reading is a
  // call into the page).
  bool FitToPage() { return FitToPage(ReadLayout()); }
  bool FitToPage(const PageLayout& layout);
  // The canvas's size and insets on the page and the device pixel ratio (at least 0.25), in one
  // call into the page.
  PageLayout ReadLayout() const;
  // The buffer's pixel ratio is the device's, or this limit when that is lower (fewer pixels
  // to fill on a phone that cannot keep up); the next FitToPage applies it.
  void LimitPixelRatio(float limit) { ratioLimit_ = limit; }

  gl::Viewport Size() const { return size_; }
  // Buffer pixels per CSS pixel.
  float PixelRatio() const { return pixelRatio_; }
  // What a notch or rounded corners hide, in buffer pixels from each edge.
  const ScreenInsets& SafeInsets() const { return safeInsets_; }
  const std::string& Selector() const { return selector_; }

 private:
  struct CreationKey {
    explicit CreationKey() = default;
  };

 public:
  WebCanvas(CreationKey, std::string selector, int context);

 private:
  std::string selector_;
  int context_;
  gl::Viewport size_;
  float pixelRatio_ = 1.0f;
  float ratioLimit_ = 1000.0f;
  ScreenInsets safeInsets_;
};

}  // namespace eng::web
