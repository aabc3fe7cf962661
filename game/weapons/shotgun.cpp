#include "game/weapons/shotgun.h"

#include <array>

namespace gunrush {
namespace {

struct Offset {
  float pitch;
  float yaw;
};

// In firing order: the level fan, then the fan tilted down.
constexpr std::array<Offset, 10> kVolley{{{0, 15},
                                          {0, 7.5f},
                                          {0, 0},
                                          {0, -15},
                                          {0, -7.5f},
                                          {10, 10},
                                          {10, 5},
                                          {10, 0},
                                          {10, -5},
                                          {10, -10}}};

}  // namespace

void Shotgun::Shoot() {
  PlayShootFire();
  for (const Offset& offset : kVolley) CreateBullet(offset.pitch, offset.yaw, 0.0f);
}

// The volley's single flash has already played in Shoot.
void Shotgun::CreateBullet(float x, float y, float z) { SpawnBullet(x, y, z); }

}  // namespace gunrush
