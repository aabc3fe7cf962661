#include <gtest/gtest.h>

#include "engine/gfx/mat4.h"

namespace eng::gl {
namespace {

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Mat4, TrsAppliesScaleThenRotationThenTranslation) {
  const Vec3 position{1.0f, -2.0f, 3.5f};
  const Quat rotation = Quat::Euler(30.0f, 45.0f, -60.0f);
  const Vec3 scale{2.0f, 0.5f, 3.0f};
  const Mat4 trs = Mat4::Trs(position, rotation, scale);
  for (const Vec3& point : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0.3f, -0.7f, 2.0f}}) {
    ExpectNear(trs.TransformPoint(point), position + rotation * Vec3::Scale(scale, point));
  }
  // The same as composing the three matrices.
  const Mat4 composed = Mat4::Translation(position) * Mat4::Rotation(rotation) * Mat4::Scale(scale);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(trs.m[i], composed.m[i], 1e-5f) << i;
}

TEST(Mat4, ViewPutsTheCameraAtTheOriginLookingDownPlusZ) {
  const Vec3 eye{3.0f, 4.0f, -5.0f};
  const Vec3 target{-1.0f, 0.5f, 2.0f};
  const Mat4 view = Mat4::LookAt(eye, target);
  ExpectNear(view.TransformPoint(eye), Vec3::Zero());
  ExpectNear(view.TransformPoint(target), {0.0f, 0.0f, Vec3::Distance(eye, target)});
  // Up stays up: a point above the target is above the view axis.
  EXPECT_GT(view.TransformPoint(target + Vec3::Up()).y, 0.0f);
  // The view is the inverse of the camera's pose.
  const Quat rotation = Quat::Euler(20.0f, 130.0f, 10.0f);
  const Mat4 identity = Mat4::View(eye, rotation) * Mat4::Trs(eye, rotation, Vec3::One());
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(identity.m[i], Mat4::Identity().m[i], 1e-5f) << i;
  ExpectNear(Mat4::View(eye, rotation).RowVector(2), rotation * Vec3::Forward());
}

TEST(Mat4, PerspectiveMapsTheFrustumToClipSpace) {
  const float nearClip = 0.3f;
  const float farClip = 100.0f;
  const Mat4 projection = Mat4::Perspective(60.0f, 2.0f, nearClip, farClip);
  ExpectNear(projection.TransformPoint({0, 0, nearClip}), {0, 0, -1});
  ExpectNear(projection.TransformPoint({0, 0, farClip}), {0, 0, 1}, 1e-3f);
  // The top edge of the field of view at depth d is d * tan(30 degrees); the right edge twice
  // that for a 2:1 aspect.
  const float depth = 10.0f;
  const float top = depth * std::tan(30.0f * kDegToRad);
  EXPECT_NEAR(projection.TransformPoint({2.0f * top, top, depth}).x, 1.0f, 1e-4f);
  EXPECT_NEAR(projection.TransformPoint({2.0f * top, top, depth}).y, 1.0f, 1e-4f);
}

TEST(Mat4, OrthographicMapsTheBoxToClipSpace) {
  const Mat4 screen = Mat4::Orthographic(0.0f, 800.0f, 0.0f, 600.0f, -1.0f, 1.0f);
  ExpectNear(screen.TransformPoint({0, 0, 0}), {-1, -1, 0});
  ExpectNear(screen.TransformPoint({800, 600, 0}), {1, 1, 0});
  ExpectNear(screen.TransformPoint({400, 150, 0}), {0, -0.5f, 0});
}

}  // namespace
}  // namespace eng::gl
