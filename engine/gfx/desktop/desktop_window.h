#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/vec2.h"
#include "engine/gfx/scene_renderer.h"
#include "engine/gfx/shader_program.h"
#include "engine/platform/window_event.h"

struct GLFWwindow;

namespace eng::gl {

struct WindowSettings {
  std::string title = "Gunrush";
  // Window size in screen units; portrait, as on a phone.
  int width = 540;
  int height = 960;
};

// A resizable desktop window with a GL context current on the creating thread: OpenGL ES 3.0
// when the driver offers it, desktop GL 3.3 core otherwise (the renderer runs on both, with the
// dialect said here). Its events (keys, typed characters, the left mouse button as pointer 0,
// focus, minimising, resizing) are collected between frames as WindowEvents, with positions in
// framebuffer pixels, so a window scaled by the desktop still lines up with the canvas.
//
// One window per process: the windowing library is started by the first and stopped with it.
class DesktopWindow {
 public:
  // Null, with the reason, when there is no display or no usable context.
  static std::unique_ptr<DesktopWindow> Open(const WindowSettings& settings, std::string& error);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Collects what happened since the last call, in order.
  const std::vector<WindowEvent>& PollEvents();
  // The left stick of the first connected gamepad (x right, y up, each -1 to 1); nullopt when
  // none is connected.
  std::optional<Vec2> GamepadStick() const;

  bool ShouldClose() const;
  void SwapBuffers();
  Viewport FramebufferSize() const;
  bool IsMinimised() const;
  // Fills the primary monitor, or goes back to the window's earlier place and size. The new
  // framebuffer size arrives as a kResized event.
  void ToggleFullscreen();

  ShaderDialect Dialect() const { return dialect_; }
  // "OpenGL ES 3.0 ..." or "3.3 ... core", as the driver names its version.
  const std::string& ContextName() const { return contextName_; }

 private:
  struct CreationKey {
    explicit CreationKey() = default;
  };

 public:
  struct Library;
  struct WindowDeleter {
    void operator()(GLFWwindow* window) const;
  };
  using WindowHandle = std::unique_ptr<GLFWwindow, WindowDeleter>;

  DesktopWindow(CreationKey, std::unique_ptr<Library> library, WindowHandle window,
                ShaderDialect dialect);

 private:
  static DesktopWindow& Of(GLFWwindow* window);
  void InstallCallbacks();
  void Push(const WindowEvent& event) { events_.push_back(event); }
  Vec2 ToFramebuffer(double x, double y) const;
  void UpdateVisibility();

  // Declared first, so the library is stopped after the window is gone.
  std::unique_ptr<Library> library_;
  WindowHandle window_;
  ShaderDialect dialect_;
  std::string contextName_;
  std::vector<WindowEvent> events_;
  std::vector<WindowEvent> delivered_;
  bool isFocused_ = true;
  bool isIconified_ = false;
  bool isMouseDown_ = false;
  // x, y, width, height of the window before it went fullscreen.
  int windowedPlace_[4] = {0, 0, 540, 960};
};

}  // namespace eng::gl
