#pragma once

#include <string>
#include <string_view>

namespace eng {

// Names that arrive from outside the code (a scene name from a button, a template path written in
// a content file) become file names under the content folder; these checks keep them inside it.
// Each returns false with the reason in `why`.

// A scene name is one plain file name: not empty, no '/', '\', ':', "..", or control characters.
bool IsPlainSceneName(std::string_view name, std::string& why);

// A resource path is relative, '/'-separated, with no empty, "." or ".." step and no '\', ':' or
// control characters, so each resource has exactly one spelling.
bool IsSafeResourcePath(std::string_view path, std::string& why);

}  // namespace eng
