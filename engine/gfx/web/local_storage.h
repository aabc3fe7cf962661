#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace eng::web {

// The game's corner of the browser's local storage: every key gets the prefix ("gunrush:") in
// front, so the game's entries never meet another page's on the same origin.
//
// The storage holds UTF-16 strings, so Get and Set carry well-formed UTF-8 text without NUL
// only; bytes of any kind go through GetBytes and SetBytes, which keep them in base64. Every call
// copes with a browser that refuses storage (disabled by the user, a private window, the quota
// reached): Get then finds nothing and Set says false.
class LocalStorage {
 public:
  explicit LocalStorage(std::string prefix) : prefix_(std::move(prefix)) {}

  std::optional<std::string> Get(std::string_view key) const;
  bool Set(std::string_view key, std::string_view text);
  void Remove(std::string_view key);

  // Nullopt also for an entry that is not base64 (written by something else).
  std::optional<std::string> GetBytes(std::string_view key) const;
  bool SetBytes(std::string_view key, std::string_view bytes);

  const std::string& Prefix() const { return prefix_; }

 private:
  std::string FullKey(std::string_view key) const { return prefix_ + std::string(key); }

  std::string prefix_;
};

}  // namespace eng::web
