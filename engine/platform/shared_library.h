#pragma once

#include <optional>
#include <string>
#include <utility>

namespace eng {

// A shared library opened while the program runs instead of linked, for libraries only some
// runs need. It stays open to the end of the process, as a linked library would.
class SharedLibrary {
 public:
  // Null, with the reason in `error`, when `file` cannot be opened.
  static std::optional<SharedLibrary> Open(const char* file, std::string& error);

  // Points `function` at the library's `name`; false, with the reason in `error`, when the
  // library has none.
  template <typename Function>
  bool Find(const char* name, Function*& function, std::string& error) const {
    function = reinterpret_cast<Function*>(FindAddress(name));
    if (function == nullptr) error = file_ + " has no " + name;
    return function != nullptr;
  }

 private:
  SharedLibrary(void* handle, std::string file) : handle_(handle), file_(std::move(file)) {}
  void* FindAddress(const char* name) const;

  void* handle_;
  std::string file_;
};

}  // namespace eng
