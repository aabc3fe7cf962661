#pragma once

namespace eng {
class ComponentRegistry;
}

namespace gunrush {

// Registers the projectile and flame component types under their class names ("Bullet",
// "RocketBullet", "ParticleTrigger"). None has authored fields: the gun that fires a projectile
// writes its range, speed, damage and owner, and the flame finds its particle system at start.
void RegisterWeaponsComponents(eng::ComponentRegistry& registry);

}  // namespace gunrush
