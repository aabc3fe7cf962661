#include "game/combatants/fighter_registry.h"

#include <algorithm>
#include <utility>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "game/combatants/enemy.h"

namespace gunrush {
namespace {

// The sibling indices from the scene root down to the node: comparing two of them
// lexicographically gives the order of a depth-first walk, a parent before its children.
std::vector<int> HierarchyPath(const eng::Transform& node) {
  std::vector<int> path;
  for (const eng::Transform* at = &node; at->Parent() != nullptr; at = at->Parent()) {
    path.push_back(at->SiblingIndex());
  }
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace

void FighterRegistry::Add(Enemy& bot) {
  if (std::find(bots_.begin(), bots_.end(), &bot) != bots_.end()) return;
  bots_.push_back(&bot);
  sorted_ = false;
}

void FighterRegistry::Remove(const Enemy& bot) {
  const auto found = std::find(bots_.begin(), bots_.end(), &bot);
  if (found != bots_.end()) bots_.erase(found);
}

const std::vector<Enemy*>& FighterRegistry::Bots() {
  if (sorted_) return bots_;
  std::vector<std::pair<std::vector<int>, Enemy*>> keyed;
  keyed.reserve(bots_.size());
  for (Enemy* bot : bots_) keyed.emplace_back(HierarchyPath(bot->GetTransform()), bot);
  std::sort(keyed.begin(), keyed.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < keyed.size(); ++i) bots_[i] = keyed[i].second;
  sorted_ = true;
  return bots_;
}

}  // namespace gunrush
