/*
 * Checks the scalar, vector and quaternion maths against hand-worked results and against
 * properties that must hold for whatever input is listed. Most tests walk a table of cases and
 * compare through the helpers at the top, which allow for rounding and explain a mismatch.
 * Rotations are compared by their effect and not by their components, since a quaternion and its
 * negation turn everything alike. Angles are in degrees, except for the turn limit of
 * Vec3::RotateTowards, which is in radians. Degenerate input, such as zero vectors, opposite
 * directions and the Euler poles, sits in the same tables or in tests of its own.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/mathf.h"
#include "engine/core/quat.h"
#include "engine/core/vec2.h"
#include "engine/core/vec3.h"

namespace eng {
namespace {

// An absolute bound, meant for components around one in size. Checks in degrees set wider bounds
// of their own, because neighbouring floats just below 360 are already about 3e-5 apart.
constexpr float kTolerance = 1e-5f;

::testing::AssertionResult Near(const Vec3& actual, const Vec3& expected,
                                float tolerance = kTolerance) {
  // A NaN in either vector makes its comparison false, so it falls through to the failure below
  // instead of passing unnoticed.
  if (std::fabs(actual.x - expected.x) <= tolerance &&
      std::fabs(actual.y - expected.y) <= tolerance &&
      std::fabs(actual.z - expected.z) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "got (" << actual.x << ", " << actual.y << ", " << actual.z << "), want (" << expected.x
         << ", " << expected.y << ", " << expected.z << ")";
}

// Two quaternions are the same rotation when they carry every basis axis to the same place;
// q and -q therefore compare equal. This is sharper than |dot| near 1, whose error grows only
// with the square of the angle between the rotations.
::testing::AssertionResult SameRotation(const Quat& actual, const Quat& expected,
                                        float tolerance = 1e-5f) {
  // Worked out in double so that float rounding in the sum does not use up the 1e-6 allowed below.
  // The absolute value makes q and -q agree.
  const double dot = std::fabs(
      static_cast<double>(actual.x) * expected.x + static_cast<double>(actual.y) * expected.y +
      static_cast<double>(actual.z) * expected.z + static_cast<double>(actual.w) * expected.w);
  for (const Vec3& axis : {Vec3::Right(), Vec3::Up(), Vec3::Forward()}) {
    ::testing::AssertionResult near = Near(actual * axis, expected * axis, tolerance);
    if (!near) return near << " for axis (" << axis.x << ", " << axis.y << ", " << axis.z << ")";
  }
  // Comes after the axes so that a wrong turn is reported by the axis it misplaces. This also
  // rejects a pair whose lengths do not multiply to one, because |dot| reaches 1 for equal
  // rotations only when they are unit quaternions.
  if (std::fabs(dot - 1.0) > 1e-6) return ::testing::AssertionFailure() << "|dot| = " << dot;
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult IsUnit(const Quat& q) {
  const float length = std::sqrt(Quat::Dot(q, q));
  if (std::fabs(length - 1.0f) <= 1e-5f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "length " << length;
}

// The difference between two angles in degrees, taken round the circle.
float AngleGap(float a, float b) {
  // remainder rounds to the nearest multiple of 360, so its result lies between -180 and 180. For
  // 359.5 and 0.5 the difference 359 becomes -1 and the gap is 1, where a plain subtraction would
  // report 359.
  const float gap = std::fabs(std::remainder(a - b, 360.0f));
  return gap;
}

TEST(Mathf, WrapDegreesLandsInHalfOpenCircle) {
  struct Case {
    float in;
    float out;
  };
  // -1e-10 is the hard one: adding 360 to it in float rounds to exactly 360, which the half-open
  // range excludes, so the answer has to be 0. The -719 case needs two full turns added to reach
  // 1.
  const std::vector<Case> cases = {{0, 0},           {360, 0},  {720, 0},     {-30, 330},
                                   {359.5f, 359.5f}, {-360, 0}, {-1e-10f, 0}, {1080.25f, 0.25f},
                                   {-719, 1},        {180, 180}};
  for (const Case& c : cases) {
    const float wrapped = WrapDegrees(c.in);
    EXPECT_GE(wrapped, 0.0f) << c.in;
    EXPECT_LT(wrapped, 360.0f) << c.in;
    EXPECT_NEAR(wrapped, c.out, 1e-4f) << c.in;
  }
}

// A quarter of the way from 2 to 6 is 2 + 4 * 0.25 = 3. Fractions below 0 or above 1 give the
// nearer end, and the vector form must return that end exactly.
TEST(Mathf, LerpClampsItsFraction) {
  EXPECT_FLOAT_EQ(Lerp(2, 6, 0.25f), 3.0f);
  EXPECT_FLOAT_EQ(Lerp(2, 6, -1.0f), 2.0f);
  EXPECT_FLOAT_EQ(Lerp(2, 6, 3.0f), 6.0f);
  EXPECT_EQ(Vec3::Lerp({0, 0, 0}, {2, 4, 6}, 2.0f), Vec3(2, 4, 6));
  EXPECT_EQ(Vec3::Lerp({0, 0, 0}, {2, 4, 6}, -2.0f), Vec3(0, 0, 0));
}

// (3, 4) has length 5, so a limit of 10 leaves it untouched to the bit, while a limit of 1 scales
// it by a fifth to (0.6, 0.8). A zero vector has no direction and must stay zero instead of
// dividing by its length.
TEST(Vec2, NormalizedAndClampedLengthKeepDirection) {
  EXPECT_EQ(Vec2(0, 0).Normalized(), Vec2(0, 0));
  EXPECT_FLOAT_EQ(Vec2(3, 4).Normalized().Length(), 1.0f);
  EXPECT_EQ(Vec2(3, 4).ClampedLength(10), Vec2(3, 4));
  const Vec2 clamped = Vec2(3, 4).ClampedLength(1);
  EXPECT_NEAR(clamped.x, 0.6f, kTolerance);
  EXPECT_NEAR(clamped.y, 0.8f, kTolerance);
  EXPECT_EQ(Vec2(0, 0).ClampedLength(1), Vec2(0, 0));
  EXPECT_FLOAT_EQ(Vec2::Distance({1, 1}, {4, 5}), 5.0f);
}

TEST(Vec3, AngleIsUnsignedDegreesAndZeroWithoutLength) {
  struct Case {
    Vec3 a;
    Vec3 b;
    float degrees;
  };
  // Scaling either vector must not change the angle, and swapping them must not change its sign.
  // For (1, 0, 0) and (-1, 1, 0) the dot product is -1 and the lengths are 1 and the square root
  // of 2, which gives 135 degrees.
  const std::vector<Case> cases = {
      {Vec3::Forward(), Vec3::Right(), 90}, {Vec3::Right(), Vec3::Forward(), 90},
      {Vec3::Forward(), Vec3::Back(), 180}, {Vec3::Forward() * 5, Vec3::Forward() * 0.01f, 0},
      {{1, 0, 0}, {1, 1, 0}, 45},           {{1, 0, 0}, {-1, 1, 0}, 135},
      {Vec3::Zero(), Vec3::Up(), 0},        {Vec3::Up(), Vec3::Zero(), 0},
      {{1e-9f, 0, 0}, {0, 1e-9f, 0}, 0},  // too short to have a direction
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Vec3::Angle(c.a, c.b), c.degrees, 1e-3f)
        << "(" << c.a.x << "," << c.a.y << "," << c.a.z << ") vs (" << c.b.x << "," << c.b.y << ","
        << c.b.z << ")";
  }
}

TEST(Vec3, ClampedLengthShortensOnlyLongVectors) {
  struct Case {
    Vec3 in;
    float maxLength;
    Vec3 out;
  };
  // (3, 0, 4) has length 5: limits of 10 and 5 keep it, a limit of 1 divides it by 5. A limit of 0
  // must give the zero vector, also when the input is zero already and there is no length to
  // divide by.
  const std::vector<Case> cases = {
      {{3, 0, 4}, 10, {3, 0, 4}},  {{3, 0, 4}, 5, {3, 0, 4}}, {{3, 0, 4}, 1, {0.6f, 0, 0.8f}},
      {{0, -8, 0}, 2, {0, -2, 0}}, {{0, 0, 0}, 1, {0, 0, 0}}, {{0, 0, 0}, 0, {0, 0, 0}},
      {{1, 2, 2}, 0, {0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_TRUE(Near(c.in.ClampedLength(c.maxLength), c.out));
  EXPECT_FLOAT_EQ(Vec3::Distance({1, 2, 3}, {1, 5, 7}), 5.0f);
  EXPECT_FLOAT_EQ(Vec3::Distance({1, 2, 3}, {1, 2, 3}), 0.0f);
}

// With 10 left to go, a step of 3 lands at 3; with only 2 left, the same step stops at the target
// instead of passing it. Equal points with a step of 0 have no direction to move in and must come
// back unchanged.
TEST(Vec3, MoveTowardsStopsAtTarget) {
  EXPECT_EQ(Vec3::MoveTowards({0, 0, 0}, {0, 0, 10}, 3), Vec3(0, 0, 3));
  EXPECT_EQ(Vec3::MoveTowards({0, 0, 0}, {0, 0, 2}, 3), Vec3(0, 0, 2));
  EXPECT_EQ(Vec3::MoveTowards({1, 1, 1}, {1, 1, 1}, 0), Vec3(1, 1, 1));
}

TEST(Vec3, RotateTowardsReachesTargetWithinBothLimits) {
  struct Case {
    Vec3 current;
    Vec3 target;
    float maxRadians;
    float maxLengthDelta;
  };
  // Both limits are wide enough in each row, so the result has to be the target itself. From (0,
  // 0, 1) to (3, 0, 0), for example, the turn needs 90 degrees of the 180 allowed and the length
  // needs 2 of the 5 allowed.
  const std::vector<Case> cases = {
      {{0, 0, 1}, {1, 0, 0}, kPi / 2, 0},
      {{0, 0, 1}, {3, 0, 0}, kPi, 5},
      {{0, 0, 2}, {0, 0, 2}, 0, 0},
      {{0, 0, 2}, {0, 0, 5}, 0, 3},     // same direction, only the length changes
      {{0, 0, 1}, {0, 0, -4}, kPi, 3},  // opposite, wide enough to get there
      {{0, 0, 0}, {0, 2, 0}, 0, 2},     // no direction yet: moves straight there
      {{1, 2, 3}, {0, 0, 0}, 0, 10},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(
        Near(Vec3::RotateTowards(c.current, c.target, c.maxRadians, c.maxLengthDelta), c.target));
  }
}

TEST(Vec3, RotateTowardsTurnsByAtMostMaxRadiansInThePlaneOfBoth) {
  struct Case {
    Vec3 current;
    Vec3 target;
    float maxRadians;
    float maxLengthDelta;
    float expectedLength;
  };
  // Here the angle limit is always smaller than the angle between the vectors, so the turn stops
  // short by a known amount. The length has its own limit: going from 2 towards 5 with a delta of
  // 1 gives 3. In the last row the vectors are only about 1.6e-4 radians apart, so a limit of 1e-4
  // still leaves some turn over.
  const std::vector<Case> cases = {
      {{0, 0, 1}, {1, 0, 0}, 0.5f, 0, 1},
      {{0, 0, 2}, {5, 0, 0}, 0.25f, 1, 3},  // grows by the limit
      {{0, 0, 5}, {1, 0, 0}, 0.25f, 1, 4},  // shrinks by the limit
      {{0, 0, 5}, {0, 0.5f, 0.5f}, 0.1f, 100, std::sqrt(0.5f)},
      {{2, 3, -1}, {-1, 4, 2}, 0.3f, 0.5f, std::sqrt(14.0f) + 0.5f},
      {{0, 0, 1}, {0, 0, -1}, 0.5f, 0, 1},  // opposite: any perpendicular arc will do
      {{1, 0, 0}, {-2, 0, 0}, 1.0f, 0.25f, 1.25f},
      {{0, 1, 0}, {0, -1, 0}, 1.0f, 0, 1},
      {{0.3f, -0.7f, 0.2f}, {-0.3f, 0.7f, -0.2001f}, 2.0f, 0, std::sqrt(0.62f)},  // nearly opposite
      {{1, 2, 3}, {1, 2, 3.001f}, 1e-4f, 0, std::sqrt(14.0f)},  // a turn too small for acos
  };
  for (const Case& c : cases) {
    const Vec3 turned = Vec3::RotateTowards(c.current, c.target, c.maxRadians, c.maxLengthDelta);
    // Vec3::Angle answers in degrees while maxRadians is in radians, so the measured angles are
    // converted before they are compared.
    const float startAngle = Vec3::Angle(c.current, c.target) * kDegToRad;
    EXPECT_NEAR(Vec3::Angle(c.current, turned) * kDegToRad, c.maxRadians, 1e-5f);
    // Together with the check above, this pins the plane. The angles from start to result and from
    // result to target add up to the whole angle only if the result lies on the shortest arc
    // between them.
    EXPECT_NEAR(Vec3::Angle(turned, c.target) * kDegToRad, startAngle - c.maxRadians, 1e-5f);
    EXPECT_NEAR(turned.Length(), c.expectedLength, 1e-4f);
  }
}

TEST(Vec3, RotateTowardsToleratesNegativeLengthDelta) {
  // A negative limit moves the length away from the target's, never throws or leaves NaN.
  const Vec3 turned = Vec3::RotateTowards({0, 0, 2}, {3, 0, 0}, 0.1f, -0.5f);
  EXPECT_TRUE(turned.IsFinite());
  // The length starts at 2 and the target's is 3, so a delta of -0.5 steps away from 3 and ends at
  // 1.5.
  EXPECT_NEAR(turned.Length(), 1.5f, 1e-4f);
}

// One expectation: rotation applied to in should give out, and what names the row in a failure
// message.
struct RotateCase {
  Quat rotation;
  Vec3 in;
  Vec3 out;
  const char* what;
};

TEST(Quat, EulerFollowsWorldAxisConventionsAndOrder) {
  // Positive yaw turns forward to the right and positive pitch tips it down. In the pitch and yaw
  // row, a pitch of 30 takes forward to (0, -0.5, 0.866), then a yaw of 90 carries the z part over
  // to x. The two product rows use the same factors in swapped order, so a reversed multiplication
  // order fails both.
  const std::vector<RotateCase> cases = {
      {Quat::Euler(0, 90, 0), Vec3::Forward(), Vec3::Right(), "yaw right"},
      {Quat::Euler(0, -90, 0), Vec3::Forward(), Vec3::Left(), "yaw left"},
      {Quat::Euler(0, 180, 0), Vec3::Forward(), Vec3::Back(), "turn about"},
      {Quat::Euler(0, 90, 0), Vec3::Right(), Vec3::Back(), "yaw carries right to back"},
      {Quat::Euler(90, 0, 0), Vec3::Forward(), Vec3::Down(), "pitch down"},
      {Quat::Euler(-90, 0, 0), Vec3::Forward(), Vec3::Up(), "pitch up"},
      {Quat::Euler(270, 0, 0), Vec3::Forward(), Vec3::Up(), "pitch 270"},
      {Quat::Euler(0, 0, 90), Vec3::Right(), Vec3::Up(), "roll"},
      {Quat::Euler(0, 0, 90), Vec3::Forward(), Vec3::Forward(), "roll keeps forward"},
      // z before x before y, about world axes: pitch first, then yaw carries the tilted nose.
      {Quat::Euler(30, 90, 0), Vec3::Forward(), {std::sqrt(3.0f) / 2, -0.5f, 0}, "pitch, yaw"},
      // Roll turns up to left, then yaw turns left to forward.
      {Quat::Euler(0, 90, 90), Vec3::Up(), Vec3::Forward(), "roll, yaw"},
      // Roll turns up to left, pitch leaves left alone.
      {Quat::Euler(90, 0, 90), Vec3::Up(), Vec3::Left(), "roll, pitch"},
      {Quat::Euler(Vec3(0, 90, 0)), Vec3::Forward(), Vec3::Right(), "vector overload"},
      {Quat::AngleAxis(90, {0, 2, 0}), Vec3::Forward(), Vec3::Right(), "unnormalised axis"},
      {Quat::AngleAxis(90, Vec3::Zero()), Vec3::Forward(), Vec3::Forward(), "no axis"},
      {Quat::Euler(0, 90, 0).Inverse(), Vec3::Right(), Vec3::Forward(), "inverse"},
      {Quat::Euler(0, 90, 0) * Quat::Euler(90, 0, 0), Vec3::Forward(), Vec3::Down(),
       "product applies right factor first"},
      {Quat::Euler(90, 0, 0) * Quat::Euler(0, 90, 0), Vec3::Forward(), Vec3::Right(),
       "product applies right factor first, reversed"},
  };
  for (const RotateCase& c : cases) {
    EXPECT_TRUE(IsUnit(c.rotation)) << c.what;
    EXPECT_TRUE(Near(c.rotation * c.in, c.out)) << c.what;
  }
}

// Angles in degrees for the round trip test: single axes, negative and repeated turns, and values
// at and around the poles. The list is built on the first call and kept, so the returned reference
// stays valid.
const std::vector<Vec3>& EulerInputs() {
  static const std::vector<Vec3> inputs = [] {
    std::vector<Vec3> list = {
        {0, 0, 0},       {90, 0, 0},       {0, 90, 0},     {0, 0, 90},      {180, 0, 0},
        {0, 180, 0},     {0, 0, 180},      {270, 0, 0},    {0, 270, 0},     {0, 0, 270},
        {45, 45, 45},    {-30, 0, 0},      {0, -30, 0},    {0, 0, -30},     {-30, -60, -90},
        {359.5f, 0, 0},  {0, 359.5f, 0},   {0, 0, 359.5f}, {360, 360, 360}, {720, -720, 1080},
        {90, 45, 0},     {90, 0, 45},      {90, 30, 60},   {270, 30, 60},   {-90, 120, -40},
        {89.9f, 10, 20}, {90.1f, 10, 20},  {269.9f, 5, 7}, {180, 90, 0},    {135, 200, 300},
        {10, 20, 30},    {-170, 350, 200}, {1e-4f, 0, 0},  {89.99f, 0, 0},  {0.5f, 0.5f, 0.5f},
    };
    // A sweep across the poles: losing precision near x = +-90 must not lose the rotation.
    for (float x = 88.0f; x <= 92.0f; x += 0.125f) {
      // The step of 0.125 is exact in binary, so x hits 90 itself and the loop includes 92, giving
      // 33 values. Adding 180 repeats the sweep around the other pole, from 268 to 272.
      list.push_back({x, 37, 11});
      list.push_back({x + 180.0f, 37, 11});
    }
    return list;
  }();
  return inputs;
}

// Compares rotations and not angles, because several triples describe one rotation: (180, 0, 0)
// may come back as (0, 180, 180). What the angles themselves must keep is the range from 0 up to
// but not including 360.
TEST(Quat, EulerAnglesRoundTripToTheSameRotation) {
  for (const Vec3& in : EulerInputs()) {
    const Quat q = Quat::Euler(in);
    const Vec3 out = q.EulerAngles();
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_GE(out[axis], 0.0f) << in.x << "," << in.y << "," << in.z;
      EXPECT_LT(out[axis], 360.0f) << in.x << "," << in.y << "," << in.z;
    }
    EXPECT_TRUE(SameRotation(Quat::Euler(out), q))
        << "in (" << in.x << "," << in.y << "," << in.z << ") out (" << out.x << "," << out.y << ","
        << out.z << ")";
  }
}

TEST(Quat, EulerAnglesGiveBackCanonicalInputs) {
  // With x strictly between -90 and 90 the decomposition is unique, so the angles come back.
  struct Case {
    Vec3 in;
    Vec3 out;
  };
  // Negative inputs come back with 360 added, so -30 is read as 330. The last two rows use the
  // identity that (x, y, z) and (180 - x, y + 180, z + 180) are the same rotation: (120, 10, 20)
  // becomes (60, 190, 200).
  const std::vector<Case> cases = {
      {{0, 0, 0}, {0, 0, 0}},
      {{10, 20, 30}, {10, 20, 30}},
      {{-30, 0, 0}, {330, 0, 0}},
      {{0, -30, 0}, {0, 330, 0}},
      {{0, 0, -30}, {0, 0, 330}},
      {{-30, -60, -90}, {330, 300, 270}},
      {{45, 200, 300}, {45, 200, 300}},
      {{359.5f, 359.5f, 359.5f}, {359.5f, 359.5f, 359.5f}},
      {{0, 720, 0}, {0, 0, 0}},
      {{360, 360, 360}, {0, 0, 0}},
      {{89, 90, 180}, {89, 90, 180}},
      {{-89, 271, 1}, {271, 271, 1}},
      {{0, 180, 0}, {0, 180, 0}},
      {{0, 0, 180}, {0, 0, 180}},
      // Outside the canonical band x folds back: these are the same rotations.
      {{180, 0, 0}, {0, 180, 180}},
      {{120, 10, 20}, {60, 190, 200}},
  };
  for (const Case& c : cases) {
    const Vec3 out = Quat::Euler(c.in).EulerAngles();
    for (int axis = 0; axis < 3; ++axis) {
      // Compared round the circle, so an angle expected to be 0 may also come back as just under
      // 360.
      EXPECT_LT(AngleGap(out[axis], c.out[axis]), 2e-3f)
          << "in (" << c.in.x << "," << c.in.y << "," << c.in.z << ") axis " << axis << " got "
          << out[axis];
    }
  }
}

TEST(Quat, EulerAnglesAtThePolesPutTheTurnInY) {
  // Looking straight down or up, y and z turn about the same axis; the whole turn goes to y.
  struct Case {
    Vec3 in;
    Vec3 out;
  };
  // Looking down, only y - z matters: (90, 0, 45) leaves -45, read as 315. Looking up, only y + z
  // matters: (-90, 120, -40) gives 80. Either way z is reported as 0.
  const std::vector<Case> cases = {
      {{90, 0, 0}, {90, 0, 0}},   {{90, 45, 0}, {90, 45, 0}},   {{90, 0, 45}, {90, 315, 0}},
      {{270, 0, 0}, {270, 0, 0}}, {{-90, 0, 45}, {270, 45, 0}}, {{-90, 120, -40}, {270, 80, 0}},
  };
  for (const Case& c : cases) {
    const Vec3 out = Quat::Euler(c.in).EulerAngles();
    for (int axis = 0; axis < 3; ++axis) {
      // The bound is ten times wider than for the canonical inputs, since rounding costs more
      // precision at the poles.
      EXPECT_LT(AngleGap(out[axis], c.out[axis]), 2e-2f)
          << "in (" << c.in.x << "," << c.in.y << "," << c.in.z << ") axis " << axis << " got "
          << out[axis];
    }
  }
}

TEST(Quat, FromToRotationIsTheShortestArc) {
  struct Case {
    Vec3 from;
    Vec3 to;
    const char* what;
  };
  // For opposite directions infinitely many axes give a valid half turn, so the table names no
  // expected quaternion and the loop checks what the rotation does. The nearly opposite and nearly
  // identical rows lie where the cross product of the two directions almost vanishes and says
  // little about the axis.
  const std::vector<Case> cases = {
      {Vec3::Forward(), Vec3::Right(), "right angle"},
      {Vec3::Forward(), Vec3::Forward(), "identical"},
      {{0, 0, 3}, {0, 0, 0.5f}, "same direction, other lengths"},
      {Vec3::Forward(), Vec3::Back(), "opposite along z"},
      {Vec3::Right(), Vec3::Left(), "opposite along x"},
      {Vec3::Up(), Vec3::Down(), "opposite along y"},
      {{1, 2, 3}, {-1, -2, -3}, "opposite, off axis"},
      {{1, 2, 3}, {-1, -2, -3.00001f}, "opposite within rounding"},
      {{0, 0, 1}, {1e-3f, 0, -1}, "a milliradian short of opposite"},
      {{0.3f, -0.7f, 0.2f}, {-0.3f, 0.7f, -0.2001f}, "nearly opposite, off axis"},
      {{1, 2, 3}, {1, 2, 3.0001f}, "nearly identical"},
      {{1, 2, 3}, {-4, 0.5f, 2}, "general"},
      {{0, -5, 0}, {0, 0, 2}, "down to forward"},
  };
  for (const Case& c : cases) {
    const Quat q = Quat::FromToRotation(c.from, c.to);
    EXPECT_TRUE(IsUnit(q)) << c.what;
    // Both directions are normalised first because a rotation cannot change length. Landing on the
    // target is not enough alone, since an extra twist about it would land there too, which is why
    // the angle is checked next.
    EXPECT_TRUE(Near(q * c.from.Normalized(), c.to.Normalized(), 2e-6f)) << c.what;
    // The shortest arc turns by exactly the angle between the two, no more.
    EXPECT_NEAR(Quat::Angle(Quat::Identity(), q), Vec3::Angle(c.from, c.to), 1e-3f) << c.what;
  }
  EXPECT_TRUE(
      SameRotation(Quat::FromToRotation(Vec3::Forward(), Vec3::Right()), Quat::Euler(0, 90, 0)));
  // A zero vector on either side has no direction to turn from or to, so the answer is no turn at
  // all.
  EXPECT_TRUE(SameRotation(Quat::FromToRotation(Vec3::Zero(), Vec3::Up()), Quat::Identity()));
  EXPECT_TRUE(SameRotation(Quat::FromToRotation(Vec3::Up(), Vec3::Zero()), Quat::Identity()));
}

TEST(Quat, FromToRotationOfAgreeingDirectionsIsTheTurnByZeroToTheBit) {
  // Agreeing directions skip the sine and cosine of a zero turn; that is exact only while this
  // target's sin(+0) is +0 and cos(+0) is 1.
  volatile float zero = 0.0f;
  // Reading a volatile keeps the compiler from working out the sine and cosine itself, so the
  // runtime's own answers are tested. The bits are compared because +0 and -0 are equal as floats.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(std::sin(zero)), 0u);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(std::cos(zero)), std::bit_cast<std::uint32_t>(1.0f));
  for (const Vec3& v : {Vec3::Up(), Vec3{0.3f, -0.7f, 0.2f}, Vec3{-1e-3f, 1, 0}, Vec3{0, 0, -2}}) {
    const Quat q = Quat::FromToRotation(v, v * 3.0f);
    // Exact on purpose: scaling by 3 may round the components, yet the result still has to be the
    // identity without any tolerance.
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_TRUE(q.x == 0.0f && q.y == 0.0f && q.z == 0.0f);
  }
}

TEST(Quat, LookRotationPointsForwardWithUpAsCloseAsItCan) {
  struct Case {
    Vec3 forward;
    Vec3 up;
  };
  const std::vector<Case> cases = {
      {Vec3::Forward(), Vec3::Up()},
      {Vec3::Right(), Vec3::Up()},
      {Vec3::Back(), Vec3::Up()},
      {Vec3::Left(), Vec3::Up()},
      {{1, -1, 1}, Vec3::Up()},
      {{0, 0.2f, -1}, Vec3::Up()},
      {Vec3::Forward(), Vec3::Right()},
      {Vec3::Forward(), Vec3::Down()},
      {{3, 4, 5}, {0, 1, 1}},
      {{-2, 0, 0.001f}, {0, 3, 0}},
      {Vec3::Down() * 2, Vec3::Forward()},
  };
  for (const Case& c : cases) {
    const Quat q = Quat::LookRotation(c.forward, c.up);
    const Vec3 f = c.forward.Normalized();
    // The best possible up is the wanted one with its part along forward removed. For forward (1,
    // -1, 1) and up (0, 1, 0) that leaves (1/3, 2/3, 1/3) before normalising.
    const Vec3 wantUp = Vec3::ProjectOnPlane(c.up, f).Normalized();
    EXPECT_TRUE(IsUnit(q));
    EXPECT_TRUE(Near(q * Vec3::Forward(), f))
        << "forward " << c.forward.x << "," << c.forward.y << "," << c.forward.z;
    EXPECT_TRUE(Near(q * Vec3::Up(), wantUp))
        << "up for " << c.forward.x << "," << c.forward.y << "," << c.forward.z;
    // A rotation, not a mirror: right stays up x forward.
    EXPECT_TRUE(Near(q * Vec3::Right(), Vec3::Cross(wantUp, f)));
  }
  // With up left out the result matches world up: looking right is a plain yaw of 90, and looking
  // along (0, -1, 1) is a pitch of 45 down without roll.
  EXPECT_TRUE(SameRotation(Quat::LookRotation(Vec3::Right()), Quat::Euler(0, 90, 0)));
  EXPECT_TRUE(SameRotation(Quat::LookRotation(Vec3::Back()), Quat::Euler(0, 180, 0)));
  EXPECT_TRUE(SameRotation(Quat::LookRotation({0, -1, 1}), Quat::Euler(45, 0, 0)));
}

TEST(Quat, LookRotationHandlesDegenerateInput) {
  // Without a forward direction there is nothing to aim at, so the identity comes back exactly,
  // whatever up was given.
  EXPECT_EQ(Quat::LookRotation(Vec3::Zero()), Quat::Identity());
  EXPECT_EQ(Quat::LookRotation(Vec3::Zero(), Vec3::Right()), Quat::Identity());
  // Forward parallel to up: the forward axis still points where asked.
  for (const Vec3& forward : {Vec3::Up(), Vec3::Down(), Vec3::Up() * 7}) {
    // Up has no part left across forward here, so the roll is open and only the forward axis and
    // the unit length are checked.
    const Quat q = Quat::LookRotation(forward, Vec3::Up());
    EXPECT_TRUE(IsUnit(q));
    EXPECT_TRUE(Near(q * Vec3::Forward(), forward.Normalized()));
  }
  EXPECT_TRUE(SameRotation(Quat::LookRotation(Vec3::Down()), Quat::Euler(90, 0, 0)));
  const Quat zeroUp = Quat::LookRotation(Vec3::Right(), Vec3::Zero());
  EXPECT_TRUE(Near(zeroUp * Vec3::Forward(), Vec3::Right()));
}

TEST(Quat, LerpIsNormalisedClampedAndTakesTheShorterArc) {
  const Quat from = Quat::Euler(0, 0, 0);
  const Quat to = Quat::Euler(0, 90, 0);
  // The same rotation as to with each sign flipped. Mixing it halfway with the identity without
  // flipping it back would turn by -135 degrees instead of 45.
  const Quat negatedTo{-to.x, -to.y, -to.z, -to.w};
  struct Case {
    Quat to;
    float fraction;
    Quat expected;
  };
  // Apart from the clamped ends, only the midpoint is tested, since symmetry makes it exactly half
  // the turn. A normalised blend does not move at constant speed: at a quarter it would have
  // turned by about 21.6 degrees, not 22.5.
  const std::vector<Case> cases = {
      {to, 0, from},
      {to, 1, to},
      {to, -1, from},
      {to, 5, to},
      {to, 0.5f, Quat::Euler(0, 45, 0)},
      {negatedTo, 0.5f, Quat::Euler(0, 45, 0)},
      {negatedTo, 1, to},
      {negatedTo, -3, from},
  };
  for (const Case& c : cases) {
    const Quat mixed = Quat::Lerp(from, c.to, c.fraction);
    EXPECT_TRUE(IsUnit(mixed)) << c.fraction;
    EXPECT_TRUE(SameRotation(mixed, c.expected)) << c.fraction;
  }
}

TEST(Quat, SlerpMovesAtConstantAngularSpeed) {
  struct Case {
    Quat from;
    Quat to;
  };
  const Quat wide = Quat::Euler(30, 170, -20);
  // Covers an arc that must go the short way round, a general one, and two where the ends nearly
  // or fully coincide. In those the sine of the angle, by which the usual slerp formula divides,
  // is close to zero.
  const std::vector<Case> cases = {
      {Quat::Identity(), Quat::Euler(0, 90, 0)},
      {Quat::Identity(), Quat::Euler(0, 270, 0)},  // shorter arc is -90
      {Quat::Euler(10, 20, 30), wide},
      {wide, Quat{-wide.x, -wide.y, -wide.z, -wide.w}},        // the same rotation, negated
      {Quat::Euler(10, 20, 30), Quat::Euler(10.01f, 20, 30)},  // nearly the same
  };
  for (const Case& c : cases) {
    const float total = Quat::Angle(c.from, c.to);
    EXPECT_TRUE(SameRotation(Quat::Slerp(c.from, c.to, -1), c.from));
    EXPECT_TRUE(SameRotation(Quat::Slerp(c.from, c.to, 2), c.to));
    for (const float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) {
      const Quat q = Quat::Slerp(c.from, c.to, t);
      EXPECT_TRUE(IsUnit(q));
      // Constant speed means that a fraction t of the way has covered t of the angle. With the
      // next check the two parts add up to the total, so the path also stays on the shortest arc.
      EXPECT_NEAR(Quat::Angle(c.from, q), total * t, 2e-2f) << t;
      EXPECT_NEAR(Quat::Angle(q, c.to), total * (1 - t), 2e-2f) << t;
    }
  }
  // The short way to a yaw of 270 is -90, so halfway is 45 degrees from the start; the long way
  // would give 135.
  EXPECT_NEAR(
      Quat::Angle(Quat::Identity(), Quat::Slerp(Quat::Identity(), Quat::Euler(0, 270, 0), 0.5f)),
      45.0f, 1e-2f);
}

TEST(Quat, AngleMeasuresTheTurnBetweenRotations) {
  struct Case {
    Quat a;
    Quat b;
    float degrees;
  };
  const Quat q = Quat::Euler(12, 34, 56);
  // The angle is that of the shorter turn, so 270 counts as 90, and yaws of 10 and 350 are 20
  // apart. For the 0.01 degree row the cosine of the half angle is about 1 - 4e-9, which rounds to
  // 1 in float, so an arccosine of it would report no turn. The last two rows multiply on either
  // side, which must not change the angle.
  const std::vector<Case> cases = {
      {Quat::Identity(), Quat::Euler(0, 90, 0), 90},
      {Quat::Identity(), Quat::Euler(0, 270, 0), 90},
      {Quat::Identity(), Quat::Euler(180, 0, 0), 180},
      {Quat::Euler(0, 10, 0), Quat::Euler(0, 350, 0), 20},
      {q, q, 0},
      {q, Quat{-q.x, -q.y, -q.z, -q.w}, 0},
      {q, q * Quat::AngleAxis(0.01f, {1, 1, 0}), 0.01f},  // small turns stay measurable
      {q, Quat::AngleAxis(33, {1, -2, 3}) * q, 33},
  };
  for (const Case& c : cases) EXPECT_NEAR(Quat::Angle(c.a, c.b), c.degrees, 2e-3f);
}

TEST(Quat, RotateTowardsStepsAtMostMaxDegrees) {
  const Quat from = Quat::Euler(0, 0, 0);
  const Quat to = Quat::Euler(0, 100, 0);
  // The limit is in degrees: 30 of the 100 are covered. A limit equal to or above the remaining
  // angle ends on the target without passing it, and a limit of 0 stays put, also when both
  // rotations are equal and there is no arc to divide.
  EXPECT_TRUE(SameRotation(Quat::RotateTowards(from, to, 30), Quat::Euler(0, 30, 0)));
  EXPECT_TRUE(SameRotation(Quat::RotateTowards(from, to, 100), to));
  EXPECT_TRUE(SameRotation(Quat::RotateTowards(from, to, 500), to));
  EXPECT_TRUE(SameRotation(Quat::RotateTowards(from, to, 0), from));
  EXPECT_TRUE(SameRotation(Quat::RotateTowards(to, to, 0), to));
}

}  // namespace
}  // namespace eng
