#pragma once

#include <string>
#include <string_view>

namespace eng {
class PreferenceStore;
}

namespace gunrush {

// Which first-match hints the player no longer needs: "hints.<name>" holds 1 once the player has
// done what the hint teaches. A store without the key (a new player, an older file) shows it.
class HintMemory {
 public:
  // Without a store (some tests and tools) nothing is remembered between matches.
  explicit HintMemory(eng::PreferenceStore* store) : store_(store) {}

  static std::string KeyOf(std::string_view hint);

  bool IsDone(std::string_view hint) const;
  void MarkDone(std::string_view hint);

 private:
  eng::PreferenceStore* store_;
};

}  // namespace gunrush
