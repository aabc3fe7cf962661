#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/gfx/view_frustum.h"

namespace eng::gl {
namespace {

// A match's camera: above and behind the player, looking down at it, on a tall phone screen.
Mat4 PhoneView() {
  return Mat4::Perspective(60.0f, 390.0f / 844.0f, 0.3f, 1000.0f) *
         Mat4::LookAt({0.0f, 12.0f, -10.0f}, {0.0f, 0.0f, 0.0f});
}

bool InClipVolume(const Mat4& viewProjection, const Vec3& p) {
  float clip[4];
  for (int row = 0; row < 4; ++row) {
    clip[row] = viewProjection.At(row, 0) * p.x + viewProjection.At(row, 1) * p.y +
                viewProjection.At(row, 2) * p.z + viewProjection.At(row, 3);
  }
  return std::fabs(clip[0]) <= clip[3] && std::fabs(clip[1]) <= clip[3] &&
         std::fabs(clip[2]) <= clip[3];
}

TEST(ViewFrustum, KeepsWhatReachesTheScreenAndDropsWhatCannot) {
  const Mat4 viewProjection = PhoneView();
  const ViewFrustum frustum(viewProjection);
  struct Case {
    const char* name;
    Vec3 centre;
    float radius;
    bool shows;
  };
  const Case cases[] = {
      {"at the look point", {0.0f, 0.0f, 0.0f}, 0.5f, true},
      {"behind the camera", {0.0f, 14.0f, -14.0f}, 1.0f, false},
      {"far off to the side", {40.0f, 0.0f, 0.0f}, 1.0f, false},
      {"off to the side but big enough to poke in", {40.0f, 0.0f, 0.0f}, 40.0f, true},
      {"past the far plane", {0.0f, -600.0f, 900.0f}, 1.0f, false},
      {"round the camera, short of the near plane", {0.0f, 12.0f, -10.0f}, 0.2f, false},
      {"round the camera, across the near plane", {0.0f, 12.0f, -10.0f}, 1.0f, true},
  };
  for (const Case& c : cases) EXPECT_EQ(frustum.MayShow(c.centre, c.radius), c.shows) << c.name;
}

// What the frustum drops must never reach the screen: random spheres, each dropped one's
// surface tried at random points, none inside the clip volume.
TEST(ViewFrustum, NeverDropsASphereWithAPointOnScreen) {
  const Mat4 viewProjection = PhoneView();
  const ViewFrustum frustum(viewProjection);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> position(-40.0f, 40.0f);
  std::uniform_real_distribution<float> size(0.1f, 6.0f);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  int dropped = 0;
  for (int i = 0; i < 2000; ++i) {
    const Vec3 centre{position(random), position(random) * 0.5f, position(random)};
    const float radius = size(random);
    if (frustum.MayShow(centre, radius)) continue;
    ++dropped;
    for (int j = 0; j < 200; ++j) {
      const Vec3 offset{unit(random), unit(random), unit(random)};
      if (offset.SqrLength() < 1e-6f) continue;
      ASSERT_FALSE(InClipVolume(viewProjection, centre + offset.Normalized() * radius)) << i;
    }
  }
  // Only worth something when many spheres were dropped.
  EXPECT_GT(dropped, 100);
}

}  // namespace
}  // namespace eng::gl
