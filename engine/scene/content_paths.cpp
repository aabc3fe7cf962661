/*
 * Checks names from content before they are turned into file names, filling `why` only on refusal.
 * Both checks share one test for forbidden characters; scene names must be a single step, while
 * resource paths are checked step by step.
 */
#include "engine/scene/content_paths.h"

#include <algorithm>

namespace eng {
namespace {

// Characters that would let a name reach another folder or drive, or hide in a message.
bool HasForbiddenCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters;
    // the cast keeps UTF-8 names allowed.
    const auto byte = static_cast<unsigned char>(c);
    return c == '\\' || c == ':' || byte < 0x20 || byte == 0x7f;
  });
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

bool IsPlainSceneName(std::string_view name, std::string& why) {
  // Refuses ".." anywhere, so "a..b" fails here though it passes as a step of a resource path.
  const bool plain = !name.empty() && name.find('/') == std::string_view::npos &&
                     name.find("..") == std::string_view::npos && name != "." &&
                     !HasForbiddenCharacter(name);
  if (!plain) {
    why = "scene name " + Quoted(name) +
          " must be a plain name (no '/', '\\', ':', \"..\" or absolute path)";
  }
  return plain;
}

bool IsSafeResourcePath(std::string_view path, std::string& why) {
  bool safe = !path.empty() && !HasForbiddenCharacter(path);
  // The loop does not stop on an empty rest, so "a/" fails on its empty last step, just as "/a"
  // fails on its empty first one.
  for (std::string_view rest = path; safe;) {
    const std::size_t slash = rest.find('/');
    const std::string_view step = rest.substr(0, slash);
    safe = !step.empty() && step != "." && step != "..";
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  if (!safe) {
    why = "resource path " + Quoted(path) +
          " must be relative to the resources folder, with no empty, \".\" or \"..\" step";
  }
  return safe;
}

}  // namespace eng
