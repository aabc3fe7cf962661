#pragma once

#include <vector>

#include "engine/scene/world_module.h"

namespace eng {
class World;
}

namespace gunrush {

class Enemy;

// The bots of the world that are active and enabled, in hierarchy order (the order a search of
// the scene lists them in), kept up to date as bots come and go. A bot's start step reads its
// rivals from here: searching the whole scene once per bot costs the square of the bot count.
//
// The order is taken from the hierarchy when the set of bots changes; the game never moves a live
// bot to another place in the hierarchy.
class FighterRegistry : public eng::WorldModule {
 public:
  explicit FighterRegistry(eng::World& /*world*/) {}

  void Add(Enemy& bot);
  void Remove(const Enemy& bot);
  const std::vector<Enemy*>& Bots();

  void SceneUnloaded() override { bots_.clear(); }

 private:
  std::vector<Enemy*> bots_;
  // Added bots go to the end; the list is put in hierarchy order when next read.
  bool sorted_ = true;
};

}  // namespace gunrush
