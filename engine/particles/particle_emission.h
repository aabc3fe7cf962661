#pragma once

#include <vector>

namespace eng {

// A number of particles emitted at once, `time` seconds into each cycle of the system.
struct ParticleBurst {
  float time = 0.0f;
  int count = 0;
  bool operator==(const ParticleBurst&) const = default;
};

// How many particles a playing system makes: a steady rate plus bursts at fixed moments.
struct ParticleEmission {
  // Particles per second while the system plays.
  float rateOverTime = 10.0f;
  std::vector<ParticleBurst> bursts;
};

}  // namespace eng
