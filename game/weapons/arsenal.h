#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/weapons/gun_table.h"
#include "game/weapons/i_guns.h"

namespace eng {
class GameObject;
}

namespace gunrush {

class IPlayer;

// The templates a fighter's guns clone, by the row's ProjectileTemplate.
struct ProjectileTemplates {
  std::shared_ptr<const eng::GameObject> bullet;
  std::shared_ptr<const eng::GameObject> rocket;
  // Handed to the guns that clone nothing.
  std::shared_ptr<const eng::GameObject> unused;
};

// Whose damage column a fighter's guns take.
enum class ArsenalSide { kPlayer, kBot };

// A fighter's guns, built once from a gun table and owned here; index = level.
class Arsenal {
 public:
  // Builds one gun per row, in row order, each with its kind's class. A row whose kind is not
  // registered gets no gun (its level fires nothing); `unknownKind` names it.
  void Build(const GunTable& table, const ProjectileTemplates& templates, ArsenalSide side,
             IPlayer& owner, std::string* unknownKind = nullptr);

  // The gun of `level`, or null outside the arsenal.
  IGuns* At(int level) const;
  int Size() const { return static_cast<int>(guns_.size()); }
  // Index = level; null where a row's kind was unknown.
  const std::vector<IGuns*>& List() const { return list_; }

  // The gun of the given class at its first level, or null: the typed fields of a fighter.
  template <typename Gun>
  Gun* First() const {
    for (IGuns* gun : list_) {
      if (auto* typed = dynamic_cast<Gun*>(gun)) return typed;
    }
    return nullptr;
  }

 private:
  std::vector<std::unique_ptr<IGuns>> guns_;
  std::vector<IGuns*> list_;
};

}  // namespace gunrush
