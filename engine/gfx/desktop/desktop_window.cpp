#include "engine/gfx/desktop/desktop_window.h"

#define GLFW_INCLUDE_NONE
#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>

namespace eng::gl {
namespace {

Key ToKey(int key) {
  switch (key) {
    case GLFW_KEY_UP:
      return Key::kUp;
    case GLFW_KEY_DOWN:
      return Key::kDown;
    case GLFW_KEY_LEFT:
      return Key::kLeft;
    case GLFW_KEY_RIGHT:
      return Key::kRight;
    case GLFW_KEY_W:
      return Key::kW;
    case GLFW_KEY_A:
      return Key::kA;
    case GLFW_KEY_S:
      return Key::kS;
    case GLFW_KEY_D:
      return Key::kD;
    case GLFW_KEY_SPACE:
      return Key::kSpace;
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER:
      return Key::kEnter;
    case GLFW_KEY_ESCAPE:
      return Key::kEscape;
    case GLFW_KEY_BACKSPACE:
      return Key::kBackspace;
    case GLFW_KEY_DELETE:
      return Key::kDelete;
    case GLFW_KEY_TAB:
      return Key::kTab;
    case GLFW_KEY_HOME:
      return Key::kHome;
    case GLFW_KEY_END:
      return Key::kEnd;
    case GLFW_KEY_P:
      return Key::kP;
    case GLFW_KEY_F3:
      return Key::kF3;
    case GLFW_KEY_F11:
      return Key::kF11;
    default:
      return Key::kUnknown;
  }
}

std::string LastError(std::string_view what) {
  const char* description = nullptr;
  glfwGetError(&description);
  return std::string(what) + (description != nullptr ? std::string(": ") + description : "");
}

GLFWwindow* TryOpen(const WindowSettings& settings, bool isEs) {
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
  glfwWindowHint(GLFW_DEPTH_BITS, 24);
  // An opaque framebuffer: see-through glyph edges must not show what is behind the window.
  glfwWindowHint(GLFW_ALPHA_BITS, 0);
  if (isEs) {
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  } else {
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  }
  return glfwCreateWindow(settings.width, settings.height, settings.title.c_str(), nullptr,
                          nullptr);
}

}  // namespace

struct DesktopWindow::Library {
  Library() = default;
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  ~Library() { glfwTerminate(); }
};

void DesktopWindow::WindowDeleter::operator()(GLFWwindow* window) const {
  glfwDestroyWindow(window);
}

std::unique_ptr<DesktopWindow> DesktopWindow::Open(const WindowSettings& settings,
                                                   std::string& error) {
  if (glfwInit() != GLFW_TRUE) {
    error = LastError("no window system");
    return nullptr;
  }
  auto library = std::make_unique<Library>();
  ShaderDialect dialect = ShaderDialect::kEs300;
  WindowHandle window(TryOpen(settings, true));
  if (window == nullptr) {
    dialect = ShaderDialect::kDesktop330;
    window.reset(TryOpen(settings, false));
  }
  if (window == nullptr) {
    error = LastError("no OpenGL ES 3.0 or OpenGL 3.3 window");
    return nullptr;
  }
  glfwMakeContextCurrent(window.get());
  // The loop paces itself to the game's frame rate; waiting for the display's refresh as well
  // would cap it at that refresh.
  glfwSwapInterval(0);
  auto made = std::make_unique<DesktopWindow>(CreationKey{}, std::move(library), std::move(window),
                                              dialect);
  made->InstallCallbacks();
  return made;
}

DesktopWindow::DesktopWindow(CreationKey, std::unique_ptr<Library> library, WindowHandle window,
                             ShaderDialect dialect)
    : library_(std::move(library)), window_(std::move(window)), dialect_(dialect) {
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  contextName_ = version != nullptr ? version : "unknown";
  isFocused_ = glfwGetWindowAttrib(window_.get(), GLFW_FOCUSED) == GLFW_TRUE;
  isIconified_ = glfwGetWindowAttrib(window_.get(), GLFW_ICONIFIED) == GLFW_TRUE;
}

DesktopWindow::~DesktopWindow() = default;

DesktopWindow& DesktopWindow::Of(GLFWwindow* window) {
  return *static_cast<DesktopWindow*>(glfwGetWindowUserPointer(window));
}

void DesktopWindow::InstallCallbacks() {
  GLFWwindow* window = window_.get();
  glfwSetWindowUserPointer(window, this);
  glfwSetKeyCallback(window, [](GLFWwindow* w, int key, int, int action, int) {
    const Key mapped = ToKey(key);
    if (mapped == Key::kUnknown) return;
    DesktopWindow& self = Of(w);
    if (action == GLFW_PRESS) {
      self.Push(WindowEvent::KeyDown(mapped));
    } else if (action == GLFW_REPEAT) {
      self.Push(WindowEvent::KeyRepeat(mapped));
    } else {
      self.Push(WindowEvent::KeyUp(mapped));
    }
  });
  glfwSetCharCallback(window, [](GLFWwindow* w, unsigned int codePoint) {
    Of(w).Push(WindowEvent::Text(static_cast<char32_t>(codePoint)));
  });
  glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int button, int action, int) {
    if (button != GLFW_MOUSE_BUTTON_LEFT) return;
    DesktopWindow& self = Of(w);
    double x = 0.0;
    double y = 0.0;
    glfwGetCursorPos(w, &x, &y);
    self.isMouseDown_ = action == GLFW_PRESS;
    const auto type =
        self.isMouseDown_ ? WindowEvent::Type::kPointerDown : WindowEvent::Type::kPointerUp;
    self.Push(WindowEvent::Pointer(type, 0, self.ToFramebuffer(x, y)));
  });
  glfwSetCursorPosCallback(window, [](GLFWwindow* w, double x, double y) {
    DesktopWindow& self = Of(w);
    // Only a held button drags; hovering means nothing to a touch interface.
    if (!self.isMouseDown_) return;
    self.Push(WindowEvent::Pointer(WindowEvent::Type::kPointerMove, 0, self.ToFramebuffer(x, y)));
  });
  glfwSetWindowFocusCallback(window, [](GLFWwindow* w, int focused) {
    DesktopWindow& self = Of(w);
    self.isFocused_ = focused == GLFW_TRUE;
    self.UpdateVisibility();
  });
  glfwSetWindowIconifyCallback(window, [](GLFWwindow* w, int iconified) {
    DesktopWindow& self = Of(w);
    self.isIconified_ = iconified == GLFW_TRUE;
    self.UpdateVisibility();
  });
  glfwSetFramebufferSizeCallback(window, [](GLFWwindow* w, int width, int height) {
    Of(w).Push(WindowEvent::Resized({static_cast<float>(width), static_cast<float>(height)}));
  });
}

void DesktopWindow::UpdateVisibility() {
  const bool shown = isFocused_ && !isIconified_;
  // A button held when the window lost focus will never report its release here.
  if (!shown) isMouseDown_ = false;
  Push(WindowEvent::Visibility(shown));
}

Vec2 DesktopWindow::ToFramebuffer(double x, double y) const {
  int windowWidth = 1;
  int windowHeight = 1;
  glfwGetWindowSize(window_.get(), &windowWidth, &windowHeight);
  const Viewport framebuffer = FramebufferSize();
  const double scaleX = windowWidth > 0 ? static_cast<double>(framebuffer.width) / windowWidth : 1;
  const double scaleY =
      windowHeight > 0 ? static_cast<double>(framebuffer.height) / windowHeight : 1;
  return {static_cast<float>(x * scaleX), static_cast<float>(y * scaleY)};
}

const std::vector<WindowEvent>& DesktopWindow::PollEvents() {
  glfwPollEvents();
  delivered_.swap(events_);
  events_.clear();
  return delivered_;
}

std::optional<Vec2> DesktopWindow::GamepadStick() const {
  for (int joystick = GLFW_JOYSTICK_1; joystick <= GLFW_JOYSTICK_LAST; ++joystick) {
    GLFWgamepadstate state;
    if (glfwJoystickIsGamepad(joystick) != GLFW_TRUE ||
        glfwGetGamepadState(joystick, &state) != GLFW_TRUE) {
      continue;
    }
    // Gamepads report the stick's y growing downwards.
    return Vec2{state.axes[GLFW_GAMEPAD_AXIS_LEFT_X], -state.axes[GLFW_GAMEPAD_AXIS_LEFT_Y]};
  }
  return std::nullopt;
}

bool DesktopWindow::ShouldClose() const {
  return glfwWindowShouldClose(window_.get()) == GLFW_TRUE;
}

void DesktopWindow::SwapBuffers() { glfwSwapBuffers(window_.get()); }

Viewport DesktopWindow::FramebufferSize() const {
  Viewport size;
  glfwGetFramebufferSize(window_.get(), &size.width, &size.height);
  return size;
}

bool DesktopWindow::IsMinimised() const { return isIconified_; }

void DesktopWindow::ToggleFullscreen() {
  GLFWwindow* window = window_.get();
  if (glfwGetWindowMonitor(window) != nullptr) {
    glfwSetWindowMonitor(window, nullptr, windowedPlace_[0], windowedPlace_[1], windowedPlace_[2],
                         windowedPlace_[3], GLFW_DONT_CARE);
    return;
  }
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
  if (mode == nullptr) return;
  glfwGetWindowPos(window, &windowedPlace_[0], &windowedPlace_[1]);
  glfwGetWindowSize(window, &windowedPlace_[2], &windowedPlace_[3]);
  glfwSetWindowMonitor(window, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
}

}  // namespace eng::gl
