#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/gfx/render_target.h"
#include "engine/gfx/rgba_image.h"

namespace eng::gl {

// An OpenGL ES 3.0 context with no window and no display server (EGL on Mesa's surfaceless
// platform), drawing into a framebuffer object of a fixed size: screenshots, CI and tests.
//
// The context is current on the creating thread for the object's whole life. GL objects made
// while it lives must be destroyed before it; declare the context first so it goes last.
class OffscreenContext {
 public:
  // Null, with the reason, when EGL, its surfaceless platform, an ES 3 configuration or the
  // framebuffer is unavailable, or when another EGL context is already current on this thread
  // (this one would take over the thread, and the other's draws would land here).
  static std::unique_ptr<OffscreenContext> Create(int width, int height, std::string& error);
  ~OffscreenContext();

  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;

  int Width() const { return target_->Width(); }
  int Height() const { return target_->Height(); }
  // The framebuffer is bound at creation; call this to draw into it again after binding
  // another.
  void Bind() const { target_->Bind(); }
  // Waits for drawing to finish and copies the frame, rows from the top.
  RgbaImage ReadPixels() const { return target_->ReadPixels(); }
  // The driver's name for the renderer ("llvmpipe ..." in software).
  const std::string& RendererName() const { return rendererName_; }

 private:
  struct EglSession;
  // Only Create can name it, so only Create constructs.
  struct CreationKey {
    explicit CreationKey() = default;
  };

 public:
  OffscreenContext(CreationKey, std::unique_ptr<EglSession> session);

 private:
  // Declared before the target so it is torn down after the GL objects.
  std::unique_ptr<EglSession> session_;
  std::optional<RenderTarget> target_;
  std::string rendererName_;
};

}  // namespace eng::gl
