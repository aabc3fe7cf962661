#pragma once

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <string>

namespace eng::gl {

// Every entry point of the windowing library the desktop window calls, by its library name.
#define GUNRUSH_GLFW_ENTRY_POINTS(X) \
  X(glfwCreateWindow)                \
  X(glfwDefaultWindowHints)          \
  X(glfwDestroyWindow)               \
  X(glfwGetCursorPos)                \
  X(glfwGetError)                    \
  X(glfwGetFramebufferSize)          \
  X(glfwGetGamepadState)             \
  X(glfwGetPrimaryMonitor)           \
  X(glfwGetVideoMode)                \
  X(glfwGetWindowAttrib)             \
  X(glfwGetWindowMonitor)            \
  X(glfwGetWindowPos)                \
  X(glfwGetWindowSize)               \
  X(glfwGetWindowUserPointer)        \
  X(glfwInit)                        \
  X(glfwJoystickIsGamepad)           \
  X(glfwMakeContextCurrent)          \
  X(glfwPollEvents)                  \
  X(glfwSetCharCallback)             \
  X(glfwSetCursorPosCallback)        \
  X(glfwSetFramebufferSizeCallback)  \
  X(glfwSetKeyCallback)              \
  X(glfwSetMouseButtonCallback)      \
  X(glfwSetWindowFocusCallback)      \
  X(glfwSetWindowIconifyCallback)    \
  X(glfwSetWindowMonitor)            \
  X(glfwSetWindowUserPointer)        \
  X(glfwSwapBuffers)                 \
  X(glfwSwapInterval)                \
  X(glfwTerminate)                   \
  X(glfwWindowHint)                  \
  X(glfwWindowShouldClose)

// The windowing library's functions, reached through this table. The library (with the display
// libraries it brings) is opened the first time a window is asked for rather than linked: the
// same program plays headless runs, which never open a window, and a linked library costs every
// process its loading and symbol binding before main.
struct GlfwLibrary {
  // NOLINTNEXTLINE(bugprone-macro-parentheses): `name` is a declared name, not an expression.
#define GUNRUSH_GLFW_DECLARE(name) decltype(&::name) name = nullptr;
  GUNRUSH_GLFW_ENTRY_POINTS(GUNRUSH_GLFW_DECLARE)
#undef GUNRUSH_GLFW_DECLARE

  // The library, opened once per process and kept open; null, with the reason in `error`, when
  // it is not installed or lacks an entry point.
  static const GlfwLibrary* Open(std::string& error);
  // The library once Open has succeeded, for code that only runs with a window open.
  static const GlfwLibrary& Opened();
};

}  // namespace eng::gl
