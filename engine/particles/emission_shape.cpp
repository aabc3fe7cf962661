#include "engine/particles/emission_shape.h"

#include <algorithm>
#include <cmath>

#include "engine/core/mathf.h"

namespace eng {
namespace {

// A direction uniform over the unit sphere: uniform height, uniform turn about the vertical.
Vec3 RandomDirection(Random& random) {
  const float y = random.Range(-1.0f, 1.0f);
  const float turn = random.Range(0.0f, 2.0f * kPi);
  const float ring = std::sqrt(std::max(0.0f, 1.0f - y * y));
  return {ring * std::cos(turn), y, ring * std::sin(turn)};
}

EmissionShape::Sample DrawCone(float angleDegrees, float radius, Random& random) {
  const float halfAngle = std::clamp(angleDegrees, 0.0f, 90.0f) * kDegToRad;
  // The square root spreads starts evenly over the disc's area rather than bunching them at its
  // centre.
  const float spread = std::sqrt(random.Value());
  const float turn = random.Range(0.0f, 2.0f * kPi);
  const Vec3 outwards{std::cos(turn), std::sin(turn), 0.0f};
  const float tilt = halfAngle * spread;
  const Vec3 direction =
      (Vec3::Forward() * std::cos(tilt) + outwards * std::sin(tilt)).Normalized();
  return {outwards * (std::max(radius, 0.0f) * spread), direction};
}

EmissionShape::Sample DrawSphere(float radius, Random& random) {
  const Vec3 direction = RandomDirection(random);
  // The cube root spreads starts evenly through the ball's volume.
  const float depth = std::cbrt(random.Value());
  return {direction * (std::max(radius, 0.0f) * depth), direction};
}

// The draws of DrawCone and DrawSphere, in their order, and nothing else.
void SkipCone(Random& random) {
  random.Value();
  random.Range(0.0f, 2.0f * kPi);
}

void SkipSphere(Random& random) {
  random.Range(-1.0f, 1.0f);
  random.Range(0.0f, 2.0f * kPi);
  random.Value();
}

}  // namespace

void EmissionShape::Skip(Random& random) const {
  switch (kind) {
    case EmissionShapeKind::kSphere:
      SkipSphere(random);
      return;
    case EmissionShapeKind::kCone:
      break;
  }
  SkipCone(random);
}

EmissionShape::Sample EmissionShape::Draw(Random& random) const {
  switch (kind) {
    case EmissionShapeKind::kSphere:
      return DrawSphere(radius, random);
    case EmissionShapeKind::kCone:
      break;
  }
  return DrawCone(angle, radius, random);
}

}  // namespace eng
