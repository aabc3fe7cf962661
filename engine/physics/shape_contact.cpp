#include "engine/physics/shape_contact.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace eng {
namespace {

constexpr float kTiny = 1e-12f;
// Edge-edge axes of two boxes are taken over a face axis only when clearly better, so that
// resting boxes keep one stable normal instead of flickering between nearly equal axes.
constexpr float kEdgeAxisBias = 1e-3f;

// A sphere or a capsule seen as a segment grown by a radius.
struct Core {
  Vec3 a;
  Vec3 b;
  float radius;
};

Core CoreOf(const WorldShape& shape) {
  if (shape.type == ShapeType::kCapsule) {
    return {shape.SegmentStart(), shape.SegmentEnd(), shape.radius};
  }
  return {shape.center, shape.center, shape.radius};
}

Vec3 AnyPerpendicular(const Vec3& v) {
  const Vec3 other = std::fabs(v.y) < 0.9f ? Vec3::Up() : Vec3::Right();
  return Vec3::Cross(v, other).Normalized();
}

// Parameters s and t of the nearest points p1 + s (q1 - p1) and p2 + t (q2 - p2).
void ClosestBetweenSegments(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2,
                            float& s, float& t) {
  const Vec3 d1 = q1 - p1;
  const Vec3 d2 = q2 - p2;
  const Vec3 r = p1 - p2;
  const float a = Vec3::Dot(d1, d1);
  const float e = Vec3::Dot(d2, d2);
  const float f = Vec3::Dot(d2, r);
  if (a <= kTiny && e <= kTiny) {
    s = t = 0.0f;
    return;
  }
  if (a <= kTiny) {
    s = 0.0f;
    t = Clamp01(f / e);
    return;
  }
  const float c = Vec3::Dot(d1, r);
  if (e <= kTiny) {
    t = 0.0f;
    s = Clamp01(-c / a);
    return;
  }
  const float b = Vec3::Dot(d1, d2);
  const float denominator = a * e - b * b;
  // Parallel segments have a whole range of nearest pairs; any start of it will do.
  s = denominator > kTiny * a * e ? Clamp01((b * f - c * e) / denominator) : 0.0f;
  t = (b * s + f) / e;
  if (t < 0.0f) {
    t = 0.0f;
    s = Clamp01(-c / a);
  } else if (t > 1.0f) {
    t = 1.0f;
    s = Clamp01((b - c) / a);
  }
}

// The squared distance from the box to the point of segment a + t d (box-local coordinates).
float SqrDistanceToBox(const Vec3& a, const Vec3& d, float t, const Vec3& half) {
  const Vec3 p = a + d * t;
  return (p - ClampToBox(p, half)).SqrLength();
}

// The point of a segment nearest a box, in the box's local frame. The squared distance along the
// segment is a convex sum of clamped quadratics; between the points where the segment crosses a
// face plane it is one quadratic, whose minimum is found exactly.
float ClosestSegmentParameterToBox(const Vec3& a, const Vec3& b, const Vec3& half) {
  const Vec3 d = b - a;
  std::array<float, 8> breaks{};
  int count = 0;
  breaks[count++] = 0.0f;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) <= kTiny) continue;
    for (const float bound : {-half[i], half[i]}) {
      const float t = (bound - a[i]) / d[i];
      if (t > 0.0f && t < 1.0f) breaks[count++] = t;
    }
  }
  breaks[count++] = 1.0f;
  // At most eight values: an insertion sort beats anything general.
  for (int i = 1; i < count; ++i) {
    const float value = breaks[static_cast<std::size_t>(i)];
    int j = i - 1;
    for (; j >= 0 && breaks[static_cast<std::size_t>(j)] > value; --j) {
      breaks[static_cast<std::size_t>(j) + 1] = breaks[static_cast<std::size_t>(j)];
    }
    breaks[static_cast<std::size_t>(j) + 1] = value;
  }
  float bestT = 0.0f;
  float bestDistance = SqrDistanceToBox(a, d, 0.0f, half);
  // A minimum clamped to the end of one piece is often the start of the next: the same point,
  // whose distance has already had its chance to be the best.
  float lastT = 0.0f;
  for (int k = 0; k + 1 < count; ++k) {
    const float t0 = breaks[k];
    const float t1 = breaks[k + 1];
    if (t1 <= t0) continue;
    const float middle = 0.5f * (t0 + t1);
    float quadratic = 0.0f;
    float linear = 0.0f;
    for (int i = 0; i < 3; ++i) {
      const float x = a[i] + d[i] * middle;
      float bound = 0.0f;
      if (x > half[i]) {
        bound = half[i];
      } else if (x < -half[i]) {
        bound = -half[i];
      } else {
        continue;
      }
      quadratic += d[i] * d[i];
      linear += d[i] * (a[i] - bound);
    }
    const float t = quadratic > kTiny ? std::clamp(-linear / quadratic, t0, t1) : t0;
    if (t == lastT) continue;
    lastT = t;
    const float distance = SqrDistanceToBox(a, d, t, half);
    if (distance < bestDistance) {
      bestDistance = distance;
      bestT = t;
    }
  }
  return bestT;
}

ShapeContact CoreCoreContact(const Core& a, const Core& b) {
  float s = 0.0f;
  float t = 0.0f;
  ClosestBetweenSegments(a.a, a.b, b.a, b.b, s, t);
  const Vec3 pa = a.a + (a.b - a.a) * s;
  const Vec3 pb = b.a + (b.b - b.a) * t;
  const Vec3 delta = pa - pb;
  const float length = delta.Length();
  Vec3 normal;
  if (length > 1e-6f) {
    normal = delta / length;
  } else {
    // Cores that cross: part them across the first segment, or upwards for two points.
    const Vec3 along = (a.b - a.a).SqrLength() > kTiny ? (a.b - a.a) : (b.b - b.a);
    normal = along.SqrLength() > kTiny ? AnyPerpendicular(along.Normalized()) : Vec3::Up();
  }
  ShapeContact contact;
  contact.separation = length - a.radius - b.radius;
  contact.normal = normal;
  contact.point = ((pa - normal * a.radius) + (pb + normal * b.radius)) * 0.5f;
  return contact;
}

// A sphere or capsule `a` against a box `b`.
ShapeContact CoreBoxContact(const Core& core, const WorldShape& box) {
  // A sphere's core is one point: the nearest point of its "segment" needs no search.
  const bool point = core.a == core.b;
  const Vec3 la = box.ToBoxLocal(core.a);
  const Vec3 lb = point ? la : box.ToBoxLocal(core.b);
  const Vec3& half = box.halfExtents;
  const float t = point ? 0.0f : ClosestSegmentParameterToBox(la, lb, half);
  const Vec3 onSegment = la + (lb - la) * t;
  const Vec3 onBox = ClampToBox(onSegment, half);
  const Vec3 gap = onSegment - onBox;
  const float length = gap.Length();
  ShapeContact contact;
  if (length > 1e-6f) {
    const Vec3 localNormal = gap / length;
    contact.normal = box.BoxDirectionToWorld(localNormal);
    contact.separation = length - core.radius;
    const Vec3 surfaceA = onSegment - localNormal * core.radius;
    contact.point = box.FromBoxLocal((surfaceA + onBox) * 0.5f);
    return contact;
  }
  // The core reaches into the box: push out through the face that needs the shortest move.
  float best = -std::numeric_limits<float>::max();
  int bestAxis = 1;
  float bestSide = 1.0f;
  for (int i = 0; i < 3; ++i) {
    const float low = std::min(la[i], lb[i]);
    const float high = std::max(la[i], lb[i]);
    const float outPositive = low - half[i] - core.radius;
    const float outNegative = -half[i] - high - core.radius;
    if (outPositive > best) {
      best = outPositive;
      bestAxis = i;
      bestSide = 1.0f;
    }
    if (outNegative > best) {
      best = outNegative;
      bestAxis = i;
      bestSide = -1.0f;
    }
  }
  Vec3 onFace = onSegment;
  onFace[bestAxis] = bestSide * half[bestAxis];
  contact.separation = best;
  contact.normal = box.axes[bestAxis] * bestSide;
  contact.point = box.FromBoxLocal(onFace);
  return contact;
}

float ProjectedRadius(const WorldShape& box, const Vec3& axis) {
  return box.halfExtents.x * std::fabs(Vec3::Dot(box.axes[0], axis)) +
         box.halfExtents.y * std::fabs(Vec3::Dot(box.axes[1], axis)) +
         box.halfExtents.z * std::fabs(Vec3::Dot(box.axes[2], axis));
}

Vec3 ClosestPointOnBox(const WorldShape& box, const Vec3& point) {
  return box.FromBoxLocal(ClampToBox(box.ToBoxLocal(point), box.halfExtents));
}

// Separating axes: the six face normals and the nine edge-edge crossings.
ShapeContact BoxBoxContact(const WorldShape& a, const WorldShape& b) {
  const Vec3 between = a.center - b.center;
  float best = -std::numeric_limits<float>::max();
  Vec3 bestAxis = Vec3::Up();
  const auto consider = [&](Vec3 axis, float bias) {
    const float lengthSq = axis.SqrLength();
    if (lengthSq < 1e-8f) return;
    axis = axis / std::sqrt(lengthSq);
    const float distance = Vec3::Dot(between, axis);
    const float gap = std::fabs(distance) - ProjectedRadius(a, axis) - ProjectedRadius(b, axis);
    if (gap > best + bias) {
      best = gap;
      bestAxis = distance >= 0.0f ? axis : -axis;
    }
  };
  for (const Vec3& axis : a.axes) consider(axis, 0.0f);
  for (const Vec3& axis : b.axes) consider(axis, 0.0f);
  for (const Vec3& edgeA : a.axes) {
    for (const Vec3& edgeB : b.axes) consider(Vec3::Cross(edgeA, edgeB), kEdgeAxisBias);
  }
  ShapeContact contact;
  contact.separation = best;
  contact.normal = bestAxis;
  const Vec3 onA = ClosestPointOnBox(a, b.center);
  const Vec3 onB = ClosestPointOnBox(b, onA);
  contact.point = (onA + onB) * 0.5f;
  return contact;
}

ShapeContact Flipped(ShapeContact contact) {
  contact.normal = -contact.normal;
  return contact;
}

}  // namespace

float ClosestOnSegment(const Vec3& point, const Vec3& a, const Vec3& b) {
  const Vec3 d = b - a;
  const float lengthSq = d.SqrLength();
  if (lengthSq <= kTiny) return 0.0f;
  return Clamp01(Vec3::Dot(point - a, d) / lengthSq);
}

namespace {

// Where a point lies from a sphere's or capsule's core: the nearest core point, the offset from it
// and that offset's length. DistanceToPoint and RoundDistanceToPoint share it, so their distances
// agree to the bit.
struct CoreOffset {
  Vec3 onCore;
  Vec3 delta;
  float length;
};

CoreOffset OffsetFromCore(const Core& core, const Vec3& point) {
  CoreOffset offset;
  offset.onCore = core.a + (core.b - core.a) * ClosestOnSegment(point, core.a, core.b);
  offset.delta = point - offset.onCore;
  offset.length = offset.delta.Length();
  return offset;
}

}  // namespace

float RoundDistanceToPoint(const WorldShape& shape, const Vec3& point) {
  const Core core = CoreOf(shape);
  return OffsetFromCore(core, point).length - core.radius;
}

PointDistance DistanceToPoint(const WorldShape& shape, const Vec3& point) {
  PointDistance result;
  if (shape.type != ShapeType::kBox) {
    const Core core = CoreOf(shape);
    const CoreOffset offset = OffsetFromCore(core, point);
    result.normal = offset.length > 1e-6f ? offset.delta / offset.length : Vec3::Up();
    result.distance = offset.length - core.radius;
    result.closest = offset.onCore + result.normal * core.radius;
    return result;
  }
  const Vec3 local = shape.ToBoxLocal(point);
  const Vec3& half = shape.halfExtents;
  const Vec3 clamped = ClampToBox(local, half);
  const Vec3 gap = local - clamped;
  const float lengthSq = gap.SqrLength();
  if (lengthSq > 0.0f) {
    const float length = std::sqrt(lengthSq);
    result.distance = length;
    result.normal = shape.BoxDirectionToWorld(gap / length);
    result.closest = shape.FromBoxLocal(clamped);
    return result;
  }
  // Inside: the nearest face decides.
  int axis = 0;
  float depth = std::numeric_limits<float>::max();
  for (int i = 0; i < 3; ++i) {
    const float toFace = half[i] - std::fabs(local[i]);
    if (toFace < depth) {
      depth = toFace;
      axis = i;
    }
  }
  const float side = local[axis] >= 0.0f ? 1.0f : -1.0f;
  Vec3 onFace = local;
  onFace[axis] = side * half[axis];
  result.distance = -depth;
  result.normal = shape.axes[axis] * side;
  result.closest = shape.FromBoxLocal(onFace);
  return result;
}

ShapeContact ComputeContact(const WorldShape& a, const WorldShape& b) {
  const bool aBox = a.type == ShapeType::kBox;
  const bool bBox = b.type == ShapeType::kBox;
  if (!aBox && !bBox) return CoreCoreContact(CoreOf(a), CoreOf(b));
  if (!aBox) return CoreBoxContact(CoreOf(a), b);
  if (!bBox) return Flipped(CoreBoxContact(CoreOf(b), a));
  return BoxBoxContact(a, b);
}

}  // namespace eng
