/*
 * Asks the store on each call and caches nothing.
 */
#include "game/presentation/best_scores.h"

#include "engine/platform/preference_store.h"

namespace gunrush {

std::string BestScores::KeyOf(int level) { return "best.level" + std::to_string(level + 1); }

int BestScores::Best(int level) const { return store_->GetInt(KeyOf(level), 0); }

bool BestScores::Offer(int level, int points) {
  // A tie, or 0 points on an unplayed level, writes nothing.
  if (points <= Best(level)) return false;
  store_->SetInt(KeyOf(level), points);
  return true;
}

}  // namespace gunrush
