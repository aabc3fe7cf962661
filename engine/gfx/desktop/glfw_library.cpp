/*
 * Looks up the windowing library's functions at run time, once per process, and keeps the outcome,
 * success or failure, in one static that both accessors read. Open has to succeed before Opened
 * may be called.
 */
#include "engine/gfx/desktop/glfw_library.h"

#include <optional>

#include "engine/core/expect.h"
#include "engine/platform/shared_library.h"

namespace eng::gl {
namespace {

struct OpenedLibrary {
  GlfwLibrary library;
  std::string error;  // empty when the library opened
};

OpenedLibrary OpenOnce() {
  OpenedLibrary opened;
  const std::optional<SharedLibrary> file = SharedLibrary::Open("libglfw.so.3", opened.error);
  if (!file) return opened;
#define GUNRUSH_GLFW_FIND(name) \
  if (!file->Find(#name, opened.library.name, opened.error)) return opened;
  GUNRUSH_GLFW_ENTRY_POINTS(GUNRUSH_GLFW_FIND)
#undef GUNRUSH_GLFW_FIND
  return opened;
}

const OpenedLibrary& Once() {
  // A failed attempt is kept too, so later calls to Open report the same error without trying
  // again.
  static const OpenedLibrary opened = OpenOnce();
  return opened;
}

}  // namespace

const GlfwLibrary* GlfwLibrary::Open(std::string& error) {
  const OpenedLibrary& opened = Once();
  if (!opened.error.empty()) {
    error = opened.error;
    return nullptr;
  }
  return &opened.library;
}

const GlfwLibrary& GlfwLibrary::Opened() {
  GR_EXPECT(Once().error.empty(), "the windowing library is used only once it has opened");
  return Once().library;
}

}  // namespace eng::gl
