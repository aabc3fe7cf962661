#pragma once

#include <string>

#include "engine/core/vec3.h"

namespace eng {
class ParticleSystem;
}

namespace gunrush {

// One gun of a fighter's arsenal. The owner equips it (setting its muzzle flash and reading its
// range-indicator scale) and calls Shoot once per shot sequence.
class IGuns {
 public:
  virtual ~IGuns() = default;

  virtual eng::Vec3 GetRangeIndicatorScale() const = 0;
  virtual void SetRangeIndicatorScale(const eng::Vec3& scale) = 0;
  virtual eng::ParticleSystem* GetShootFireParticle() const = 0;
  virtual void SetShootFireParticle(eng::ParticleSystem* particle) = 0;
  virtual float GetRange() const = 0;
  virtual void SetRange(float range) = 0;
  virtual const std::string& GetAnimationName() const = 0;
  virtual void SetAnimationName(std::string name) = 0;
  // Fires the gun's pattern once; the first shot falls within the call.
  virtual void Shoot() = 0;
};

}  // namespace gunrush
