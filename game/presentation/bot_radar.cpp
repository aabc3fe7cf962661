#include "game/presentation/bot_radar.h"

#include <algorithm>
#include <cmath>

namespace gunrush {
namespace {

constexpr float kDegreesToRadians = 3.14159265f / 180.0f;
// Nearer than this along the view, a point counts as beside the eye rather than in front of it.
constexpr float kNearest = 0.05f;

// The point in the view's own axes: x right, y up, z along the view.
eng::Vec3 InViewAxes(const RadarView& view, eng::Vec3 point) {
  return view.rotation.Inverse() * (point - view.eye);
}

// Screen-space direction from the picture's centre towards the point, in units where the
// picture is 2 high; unnormalised.
eng::Vec2 ScreenDirection(const RadarView& view, eng::Vec3 point) {
  const eng::Vec3 local = InViewAxes(view, point);
  const float focal = 1.0f / std::tan(view.fieldOfView * kDegreesToRadians * 0.5f);
  // Behind the eye the projection turns the picture over; the point's side is still right.
  if (local.z <= kNearest) return {local.x, local.y};
  return {focal * local.x / local.z, focal * local.y / local.z};
}

}  // namespace

bool IsInView(const RadarView& view, eng::Vec3 point) {
  const eng::Vec3 local = InViewAxes(view, point);
  if (local.z <= kNearest) return false;
  const float focal = 1.0f / std::tan(view.fieldOfView * kDegreesToRadians * 0.5f);
  const float x = focal / std::max(view.aspect, 1e-3f) * local.x / local.z;
  const float y = focal * local.y / local.z;
  return std::abs(x) <= 1.0f && std::abs(y) <= 1.0f;
}

std::vector<EdgeArrow> ChooseEdgeArrows(const RadarView& view, eng::Vec3 from,
                                        const std::vector<RadarTarget>& targets, std::size_t most) {
  struct Candidate {
    std::size_t index;
    float distance;
  };
  std::vector<Candidate> outside;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (!targets[i].isAlive || IsInView(view, targets[i].position)) continue;
    outside.push_back({i, (targets[i].position - from).Length()});
  }
  std::stable_sort(outside.begin(), outside.end(),
                   [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
  std::vector<EdgeArrow> arrows;
  for (std::size_t i = 0; i < outside.size() && arrows.size() < most; ++i) {
    eng::Vec2 direction = ScreenDirection(view, targets[outside[i].index].position);
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    direction = length > 1e-6f ? direction * (1.0f / length) : eng::Vec2{0.0f, 1.0f};
    arrows.push_back({outside[i].index, direction});
  }
  return arrows;
}

eng::Vec2 EdgePoint(eng::Vec2 direction, eng::Vec2 screenSize, float inset, float topInset) {
  const eng::Vec2 centre = screenSize * 0.5f;
  const eng::Vec2 low{inset, inset};
  const eng::Vec2 high{screenSize.x - inset, screenSize.y - topInset};
  // How far along the direction each border is; the nearest one ahead is where it stands.
  const auto reach = [](float from, float along, float lowEdge, float highEdge) {
    if (along > 1e-6f) return std::max(0.0f, (highEdge - from) / along);
    if (along < -1e-6f) return std::max(0.0f, (lowEdge - from) / along);
    return 1e9f;
  };
  const float t = std::min(reach(centre.x, direction.x, low.x, high.x),
                           reach(centre.y, direction.y, low.y, high.y));
  return centre + direction * t;
}

}  // namespace gunrush
