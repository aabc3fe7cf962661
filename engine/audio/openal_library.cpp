/*
 * Fills the table of OpenAL functions, from linked addresses on the page or by name from the
 * shared library on the desktop, and hands out that one table or the reason it failed.
 */
#include "engine/audio/openal_library.h"

#include <optional>

#ifndef __EMSCRIPTEN__
#include "engine/platform/shared_library.h"
#endif

namespace eng {
namespace {

struct OpenedLibrary {
  OpenAlLibrary library;
  std::string error;  // empty when the library opened
};

#ifdef __EMSCRIPTEN__
OpenedLibrary OpenOnce() {
  OpenedLibrary opened;
#define GUNRUSH_OPENAL_LINKED(name) opened.library.name = &::name;
  GUNRUSH_OPENAL_ENTRY_POINTS(GUNRUSH_OPENAL_LINKED)
#undef GUNRUSH_OPENAL_LINKED
  return opened;
}
#else
OpenedLibrary OpenOnce() {
  OpenedLibrary opened;
  const std::optional<SharedLibrary> file = SharedLibrary::Open("libopenal.so.1", opened.error);
  if (!file) return opened;
#define GUNRUSH_OPENAL_FIND(name) \
  if (!file->Find(#name, opened.library.name, opened.error)) return opened;
  GUNRUSH_OPENAL_ENTRY_POINTS(GUNRUSH_OPENAL_FIND)
#undef GUNRUSH_OPENAL_FIND
  return opened;
}
#endif

}  // namespace

const OpenAlLibrary* OpenAlLibrary::Open(std::string& error) {
  // Runs on the first call only, so a failure is kept too: later calls repeat its reason without
  // trying again.
  static const OpenedLibrary opened = OpenOnce();
  if (!opened.error.empty()) {
    error = opened.error;
    return nullptr;
  }
  return &opened.library;
}

}  // namespace eng
