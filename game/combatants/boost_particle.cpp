/*
 * Defines the marker's destructor, its one member kept out of line.
 */
#include "game/combatants/boost_particle.h"

namespace gunrush {

BoostParticle::~BoostParticle() = default;

}  // namespace gunrush
