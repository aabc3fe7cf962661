#pragma once

#include "engine/scene/component.h"

namespace gunrush {

// Marks a scene object under the player's character whose particle system belongs to the ramp
// boost effect. The character gathers the marked objects at its start step and plays and stops
// the first two while it is boosted; the marker itself does nothing.
class BoostParticle : public eng::ComponentOf<BoostParticle> {
 public:
  BoostParticle() = default;
  BoostParticle(const BoostParticle& other) = default;
  // Out of line, so the type's virtual table lives in one translation unit.
  ~BoostParticle() override;
};

}  // namespace gunrush
