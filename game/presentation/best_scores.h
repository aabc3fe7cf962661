#pragma once

#include <string>

namespace eng {
class PreferenceStore;
}

namespace gunrush {

// The best points reached on each level, kept in the preference store under "best.level<N>"
// with N the level as players see it (1 to 4). A level never played (or a file from before the
// key existed) has a best of 0.
class BestScores {
 public:
  explicit BestScores(eng::PreferenceStore& store) : store_(&store) {}

  // `level` is the zero-based level number, 0 to 3.
  static std::string KeyOf(int level);

  int Best(int level) const;
  // Keeps `points` when it beats the stored best; true when it did. The store saves it with
  // the next save (the app saves at exit and when the page is hidden).
  bool Offer(int level, int points);

 private:
  eng::PreferenceStore* store_;
};

}  // namespace gunrush
