#include "engine/audio/openal_library.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace eng {
namespace {

struct Opened {
  OpenAlLibrary library;
  std::string error;  // empty when the library opened
};

#ifdef __EMSCRIPTEN__
Opened OpenOnce() {
  Opened opened;
#define GUNRUSH_OPENAL_LINKED(name) opened.library.name = &::name;
  GUNRUSH_OPENAL_ENTRY_POINTS(GUNRUSH_OPENAL_LINKED)
#undef GUNRUSH_OPENAL_LINKED
  return opened;
}
#else
constexpr const char* kLibraryFile = "libopenal.so.1";

Opened OpenOnce() {
  Opened opened;
  // Kept open for the rest of the process, as a linked library would be.
  void* handle = dlopen(kLibraryFile, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    opened.error = std::string("the sound library ") + kLibraryFile + " is not installed";
    return opened;
  }
#define GUNRUSH_OPENAL_FIND(name)                                                       \
  opened.library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));      \
  if (opened.library.name == nullptr) {                                                 \
    opened.error = std::string("the sound library ") + kLibraryFile + " has no " #name; \
    return opened;                                                                      \
  }
  GUNRUSH_OPENAL_ENTRY_POINTS(GUNRUSH_OPENAL_FIND)
#undef GUNRUSH_OPENAL_FIND
  return opened;
}
#endif

}  // namespace

const OpenAlLibrary* OpenAlLibrary::Open(std::string& error) {
  static const Opened opened = OpenOnce();
  if (!opened.error.empty()) {
    error = opened.error;
    return nullptr;
  }
  return &opened.library;
}

}  // namespace eng
