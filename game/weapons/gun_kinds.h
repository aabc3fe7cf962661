#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/vec3.h"

namespace eng {
class GameObject;
}

namespace gunrush {

class GunBase;
class IPlayer;

// The ways of firing, by name: each gun class registers here once, and a gun table row names
// the class its gun is built with. A new way of firing is one class and one line in gun_kinds.cpp.
std::unique_ptr<GunBase> MakeGunOfKind(std::string_view kind,
                                       std::shared_ptr<const eng::GameObject> bulletObj,
                                       float range, float speed, int damage,
                                       eng::Vec3 rangeIndicatorScale, IPlayer& player,
                                       std::string animationName);
bool IsGunKind(std::string_view kind);

}  // namespace gunrush
