/*
 * Wraps dlopen and dlsym, keeping the handle from Open for later lookups by name.
 */
#include "engine/platform/shared_library.h"

#include <dlfcn.h>

namespace eng {

std::optional<SharedLibrary> SharedLibrary::Open(const char* file, std::string& error) {
  // RTLD_NOW makes unresolved symbols fail here rather than at a later call; RTLD_LOCAL keeps the
  // library's symbols from resolving references in libraries loaded afterwards.
  void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    error = std::string(file) + " is not installed";
    return std::nullopt;
  }
  return SharedLibrary(handle, file);
}

void* SharedLibrary::FindAddress(const char* name) const { return dlsym(handle_, name); }

}  // namespace eng
