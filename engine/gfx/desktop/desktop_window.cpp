/*
 * Opens a GLFW window with a GL context and turns GLFW's callbacks into a queue of WindowEvents.
 * Open loads the library, starts GLFW, tries an ES context and then a desktop one, makes it
 * current and only then builds the object and installs the callbacks. Each callback finds its
 * window through the user pointer and pushes events, which PollEvents hands over in batches.
 * Focus, minimising and the held mouse button are kept as flags, because later events depend on
 * them.
 */
#include "engine/gfx/desktop/desktop_window.h"

#include <GLES3/gl3.h>

#include "engine/gfx/desktop/glfw_library.h"

namespace eng::gl {
namespace {

// Everything here runs with the library open: Open opens it before anything else.
const GlfwLibrary& Glfw() { return GlfwLibrary::Opened(); }

// Keys outside this list become kUnknown, which the key callback drops, so a new key needs a case
// here before it can reach the game. Both Enter keys map to the same value.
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
  // Reading the error also clears it. The text belongs to GLFW and lasts only until the next
  // error, so it is copied into a string at once.
  Glfw().glfwGetError(&description);
  return std::string(what) + (description != nullptr ? std::string(": ") + description : "");
}

GLFWwindow* TryOpen(const WindowSettings& settings, bool isEs) {
  // Hints persist between window creations, so they are reset here; otherwise those of a failed ES
  // attempt would leak into the desktop one.
  Glfw().glfwDefaultWindowHints();
  Glfw().glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
  Glfw().glfwWindowHint(GLFW_DEPTH_BITS, 24);
  // An opaque framebuffer: see-through glyph edges must not show what is behind the window.
  Glfw().glfwWindowHint(GLFW_ALPHA_BITS, 0);
  if (isEs) {
    Glfw().glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    Glfw().glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    Glfw().glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  } else {
    Glfw().glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
    Glfw().glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    Glfw().glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    Glfw().glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    // macOS grants a 3.3 core context only when it is also forward compatible.
    Glfw().glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  }
  return Glfw().glfwCreateWindow(settings.width, settings.height, settings.title.c_str(), nullptr,
                                 nullptr);
}

}  // namespace

// Ties glfwTerminate to an object's lifetime. Terminating also destroys any remaining windows, so
// a window handle must be released before this object.
struct DesktopWindow::Library {
  Library() = default;
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  ~Library() { Glfw().glfwTerminate(); }
};

void DesktopWindow::WindowDeleter::operator()(GLFWwindow* window) const {
  Glfw().glfwDestroyWindow(window);
}

std::unique_ptr<DesktopWindow> DesktopWindow::Open(const WindowSettings& settings,
                                                   std::string& error) {
  if (GlfwLibrary::Open(error) == nullptr) return nullptr;
  // A failed start returns before the Library object exists, so glfwTerminate runs only after a
  // successful glfwInit.
  if (Glfw().glfwInit() != GLFW_TRUE) {
    error = LastError("no window system");
    return nullptr;
  }
  // From here on, every early return shuts GLFW down through this object.
  auto library = std::make_unique<Library>();
  // The dialect follows the context that was really created, since ES 3.0 and desktop 3.3 shaders
  // need different version headers.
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
  // The context must be current before the swap interval is set and before the constructor asks GL
  // for its version.
  Glfw().glfwMakeContextCurrent(window.get());
  // The loop paces itself to the game's frame rate; waiting for the display's refresh as well
  // would cap it at that refresh.
  Glfw().glfwSwapInterval(0);
  auto made = std::make_unique<DesktopWindow>(CreationKey{}, std::move(library), std::move(window),
                                              dialect);
  // The callbacks keep a raw pointer to the window object, so they are installed once it sits at
  // its final heap address.
  made->InstallCallbacks();
  return made;
}

DesktopWindow::DesktopWindow(CreationKey, std::unique_ptr<Library> library, WindowHandle window,
                             ShaderDialect dialect)
    : library_(std::move(library)), window_(std::move(window)), dialect_(dialect) {
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  contextName_ = version != nullptr ? version : "unknown";
  // The callbacks report only changes, so the starting focus and minimised states are read
  // directly.
  isFocused_ = Glfw().glfwGetWindowAttrib(window_.get(), GLFW_FOCUSED) == GLFW_TRUE;
  isIconified_ = Glfw().glfwGetWindowAttrib(window_.get(), GLFW_ICONIFIED) == GLFW_TRUE;
}

// Defined here because deleting a Library needs its full definition, which this source file holds.
DesktopWindow::~DesktopWindow() = default;

// Valid only after InstallCallbacks has set the user pointer.
DesktopWindow& DesktopWindow::Of(GLFWwindow* window) {
  return *static_cast<DesktopWindow*>(Glfw().glfwGetWindowUserPointer(window));
}

void DesktopWindow::InstallCallbacks() {
  GLFWwindow* window = window_.get();
  Glfw().glfwSetWindowUserPointer(window, this);
  Glfw().glfwSetKeyCallback(window, [](GLFWwindow* w, int key, int, int action, int) {
    const Key mapped = ToKey(key);
    if (mapped == Key::kUnknown) return;
    DesktopWindow& self = Of(w);
    if (action == GLFW_PRESS) {
      self.Push(WindowEvent::KeyDown(mapped));
    } else if (action == GLFW_REPEAT) {
      self.Push(WindowEvent::KeyRepeat(mapped));
    } else {
      // GLFW has three key actions, so what remains here is the release.
      self.Push(WindowEvent::KeyUp(mapped));
    }
  });
  // Typed text arrives separately from key presses, after the keyboard layout has been applied,
  // and already as a code point.
  Glfw().glfwSetCharCallback(window, [](GLFWwindow* w, unsigned int codePoint) {
    Of(w).Push(WindowEvent::Text(static_cast<char32_t>(codePoint)));
  });
  Glfw().glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int button, int action, int) {
    if (button != GLFW_MOUSE_BUTTON_LEFT) return;
    DesktopWindow& self = Of(w);
    double x = 0.0;
    double y = 0.0;
    // The button callback carries no position, so the cursor is asked for it.
    Glfw().glfwGetCursorPos(w, &x, &y);
    self.isMouseDown_ = action == GLFW_PRESS;
    const auto type =
        self.isMouseDown_ ? WindowEvent::Type::kPointerDown : WindowEvent::Type::kPointerUp;
    self.Push(WindowEvent::Pointer(type, 0, self.ToFramebuffer(x, y)));
  });
  Glfw().glfwSetCursorPosCallback(window, [](GLFWwindow* w, double x, double y) {
    DesktopWindow& self = Of(w);
    // Only a held button drags; hovering means nothing to a touch interface.
    if (!self.isMouseDown_) return;
    self.Push(WindowEvent::Pointer(WindowEvent::Type::kPointerMove, 0, self.ToFramebuffer(x, y)));
  });
  Glfw().glfwSetWindowFocusCallback(window, [](GLFWwindow* w, int focused) {
    DesktopWindow& self = Of(w);
    self.isFocused_ = focused == GLFW_TRUE;
    self.UpdateVisibility();
  });
  Glfw().glfwSetWindowIconifyCallback(window, [](GLFWwindow* w, int iconified) {
    DesktopWindow& self = Of(w);
    self.isIconified_ = iconified == GLFW_TRUE;
    self.UpdateVisibility();
  });
  Glfw().glfwSetFramebufferSizeCallback(window, [](GLFWwindow* w, int width, int height) {
    Of(w).Push(WindowEvent::Resized({static_cast<float>(width), static_cast<float>(height)}));
  });
}

void DesktopWindow::UpdateVisibility() {
  const bool shown = isFocused_ && !isIconified_;
  // A button held when the window lost focus will never report its release here.
  if (!shown) isMouseDown_ = false;
  // Sent on each focus or minimise change, even if the result is the same: minimising a focused
  // window can report hidden twice.
  Push(WindowEvent::Visibility(shown));
}

// Cursor positions come in window units, which differ from pixels on high-density displays. With
// an 800-wide window and a 1600-wide framebuffer, x 100 becomes 200.
Vec2 DesktopWindow::ToFramebuffer(double x, double y) const {
  int windowWidth = 1;
  int windowHeight = 1;
  Glfw().glfwGetWindowSize(window_.get(), &windowWidth, &windowHeight);
  const Viewport framebuffer = FramebufferSize();
  // A zero window size would divide by zero, so the scale falls back to 1.
  const double scaleX = windowWidth > 0 ? static_cast<double>(framebuffer.width) / windowWidth : 1;
  const double scaleY =
      windowHeight > 0 ? static_cast<double>(framebuffer.height) / windowHeight : 1;
  return {static_cast<float>(x * scaleX), static_cast<float>(y * scaleY)};
}

const std::vector<WindowEvent>& DesktopWindow::PollEvents() {
  Glfw().glfwPollEvents();
  // The callbacks fill events_ during the poll, and the swap moves that batch out while reusing
  // both buffers. The returned reference holds this batch only until the next call, which
  // overwrites it.
  delivered_.swap(events_);
  events_.clear();
  return delivered_;
}

std::optional<Vec2> DesktopWindow::GamepadStick() const {
  // Takes the first slot that GLFW has a gamepad mapping for and can read; other joysticks are
  // skipped, and nullopt means none was found.
  for (int joystick = GLFW_JOYSTICK_1; joystick <= GLFW_JOYSTICK_LAST; ++joystick) {
    GLFWgamepadstate state;
    if (Glfw().glfwJoystickIsGamepad(joystick) != GLFW_TRUE ||
        Glfw().glfwGetGamepadState(joystick, &state) != GLFW_TRUE) {
      continue;
    }
    // Gamepads report the stick's y growing downwards.
    return Vec2{state.axes[GLFW_GAMEPAD_AXIS_LEFT_X], -state.axes[GLFW_GAMEPAD_AXIS_LEFT_Y]};
  }
  return std::nullopt;
}

bool DesktopWindow::ShouldClose() const {
  return Glfw().glfwWindowShouldClose(window_.get()) == GLFW_TRUE;
}

void DesktopWindow::SwapBuffers() { Glfw().glfwSwapBuffers(window_.get()); }

Viewport DesktopWindow::FramebufferSize() const {
  Viewport size;
  Glfw().glfwGetFramebufferSize(window_.get(), &size.width, &size.height);
  return size;
}

bool DesktopWindow::IsMinimised() const { return isIconified_; }

void DesktopWindow::ToggleFullscreen() {
  GLFWwindow* window = window_.get();
  // A window has a monitor only while fullscreen, so this branch goes back to the stored position
  // and size.
  if (Glfw().glfwGetWindowMonitor(window) != nullptr) {
    Glfw().glfwSetWindowMonitor(window, nullptr, windowedPlace_[0], windowedPlace_[1],
                                windowedPlace_[2], windowedPlace_[3], GLFW_DONT_CARE);
    return;
  }
  GLFWmonitor* monitor = Glfw().glfwGetPrimaryMonitor();
  const GLFWvidmode* mode = monitor != nullptr ? Glfw().glfwGetVideoMode(monitor) : nullptr;
  // Without a monitor or a video mode the window stays as it is, and the stored place is
  // untouched.
  if (mode == nullptr) return;
  // The place must be saved before the switch, since afterwards these calls would report the
  // fullscreen geometry.
  Glfw().glfwGetWindowPos(window, &windowedPlace_[0], &windowedPlace_[1]);
  Glfw().glfwGetWindowSize(window, &windowedPlace_[2], &windowedPlace_[3]);
  // Using the monitor's current mode keeps the desktop's resolution and refresh rate unchanged.
  Glfw().glfwSetWindowMonitor(window, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
}

}  // namespace eng::gl
