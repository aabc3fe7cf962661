#pragma once

#include "engine/core/vec3.h"
#include "engine/scene/life_token.h"

namespace eng {
class Collider;
class Component;
struct Contact;
class GameObject;
class Transform;
}  // namespace eng

namespace gunrush {

class IPlayer;

// Rules that bullets and rockets share.

// Moves a projectile `distance` units along its forward axis. `passing` is a collider whose
// contact the projectile chose to ignore (its owner's body, a fighter a bot's bullet spares): the
// sweep that keeps a fast body from tunnelling would hold the projectile against it for good, so
// while the two still touch the projectile is moved past the sweep. `passing` is cleared once
// they part, and from then on every move is swept again.
void FlyForward(eng::GameObject& projectile, float distance, eng::Ref<eng::Component>& passing);

// True when the projectile is strictly farther than `range` from `startPos`: one exactly at its
// range flies on.
bool IsBeyondRange(const eng::Transform& projectile, const eng::Vec3& startPos, float range);

// The fighter whose body a projectile struck: tagged body colliders sit on a fighter's main
// child, directly under the root that carries the fighter component. Null for anything else.
IPlayer* FighterAbove(const eng::Collider& struck);

// Where a struck fighter is hit: the position of the object of the body the collider belongs to.
eng::Vec3 StruckBodyPosition(const eng::Contact& contact);

}  // namespace gunrush
