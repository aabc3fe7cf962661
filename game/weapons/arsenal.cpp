/*
 * Turns gun table rows into a fighter's guns. Build fills two lists in step, one owning the guns
 * and one of plain pointers, and the lookups read the latter.
 */
#include "game/weapons/arsenal.h"

#include <cstddef>

#include "game/weapons/gun_base.h"
#include "game/weapons/gun_kinds.h"

namespace gunrush {
namespace {

// kUnused and values outside the enum both end at the unused template.
std::shared_ptr<const eng::GameObject> TemplateFor(const ProjectileTemplates& templates,
                                                   ProjectileTemplate which) {
  switch (which) {
    case ProjectileTemplate::kBullet:
      return templates.bullet;
    case ProjectileTemplate::kRocket:
      return templates.rocket;
    case ProjectileTemplate::kUnused:
      break;
  }
  return templates.unused;
}

}  // namespace

void Arsenal::Build(const GunTable& table, const ProjectileTemplates& templates, ArsenalSide side,
                    IPlayer& owner, std::string* unknownKind) {
  // Rebuilding destroys the old guns, so pointers obtained earlier from At, List or First dangle.
  guns_.clear();
  list_.clear();
  for (const GunRow& row : table) {
    const int damage = side == ArsenalSide::kPlayer ? row.playerDamage : row.botDamage;
    std::unique_ptr<GunBase> gun =
        MakeGunOfKind(row.kind, TemplateFor(templates, row.projectile), row.range, row.speed,
                      damage, row.rangeIndicatorScale, owner, row.animationName);
    if (gun != nullptr) {
      gun->SetPattern(row.pattern);
    } else if (unknownKind != nullptr) {
      *unknownKind = row.kind;
    }
    // The pointer is taken before the move empties `gun`. A null goes into both lists too, so
    // later rows keep index equal to level.
    list_.push_back(gun.get());
    guns_.push_back(std::move(gun));
  }
}

IGuns* Arsenal::At(int level) const {
  if (level < 0 || level >= Size()) return nullptr;
  return list_[static_cast<std::size_t>(level)];
}

}  // namespace gunrush
