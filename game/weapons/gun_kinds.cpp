/*
 * Turns a gun's class name into a gun object. A constant table pairs each name with one
 * instantiation of a maker template, and both public functions search it through the same lookup,
 * so a name that IsGunKind accepts is one that MakeGunOfKind can build. The constructor arguments
 * pass through unchanged.
 */
#include "game/weapons/gun_kinds.h"

#include <array>
#include <utility>

#include "game/weapons/automatic_rifle.h"
#include "game/weapons/carabine.h"
#include "game/weapons/flame_thrower.h"
#include "game/weapons/rocket_gun.h"
#include "game/weapons/shotgun.h"
#include "game/weapons/submachine_gun.h"

namespace gunrush {
namespace {

using Maker = std::unique_ptr<GunBase> (*)(std::shared_ptr<const eng::GameObject>, float, float,
                                           int, eng::Vec3, IPlayer&, std::string);

// Each instantiation has the signature of Maker, which lets different classes sit in one array. A
// class added to the table must therefore accept these seven constructor arguments in this order.
template <typename Gun>
std::unique_ptr<GunBase> Make(std::shared_ptr<const eng::GameObject> bulletObj, float range,
                              float speed, int damage, eng::Vec3 scale, IPlayer& player,
                              std::string animationName) {
  return std::make_unique<Gun>(std::move(bulletObj), range, speed, damage, scale, player,
                               std::move(animationName));
}

struct Kind {
  std::string_view name;
  Maker make;
};

constexpr std::array<Kind, 6> kKinds{{
    {"Shotgun", &Make<Shotgun>},
    {"SubmachineGun", &Make<SubmachineGun>},
    {"Carabine", &Make<Carabine>},
    {"AutomaticRifle", &Make<AutomaticRifle>},
    {"FlameThrower", &Make<FlameThrower>},
    {"RocketGun", &Make<RocketGun>},
}};

// The match is exact, case included: "Shotgun" is found, "shotgun" gives null. The pointer refers
// into the constant table and so stays valid.
const Kind* FindKind(std::string_view name) {
  for (const Kind& kind : kKinds) {
    if (kind.name == name) return &kind;
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<GunBase> MakeGunOfKind(std::string_view kind,
                                       std::shared_ptr<const eng::GameObject> bulletObj,
                                       float range, float speed, int damage,
                                       eng::Vec3 rangeIndicatorScale, IPlayer& player,
                                       std::string animationName) {
  const Kind* found = FindKind(kind);
  // An unknown name yields null rather than some default gun, so the caller has to check the
  // result.
  if (found == nullptr) return nullptr;
  return found->make(std::move(bulletObj), range, speed, damage, rangeIndicatorScale, player,
                     std::move(animationName));
}

bool IsGunKind(std::string_view kind) { return FindKind(kind) != nullptr; }

}  // namespace gunrush
