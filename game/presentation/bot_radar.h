#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/quat.h"
#include "engine/core/vec2.h"
#include "engine/core/vec3.h"

namespace gunrush {

// A perspective view as the screen shows it: from `eye`, turned by `rotation` (looking along its
// +z, x to the right, y up), with a vertical field of view in degrees and width / height.
struct RadarView {
  eng::Vec3 eye;
  eng::Quat rotation;
  float fieldOfView = 60.0f;
  float aspect = 1.0f;
};

struct RadarTarget {
  eng::Vec3 position;
  bool isAlive = false;
};

struct EdgeArrow {
  // Index into the targets handed in.
  std::size_t target = 0;
  // Unit direction on the screen (x right, y up) from the screen's centre towards the target.
  eng::Vec2 direction;
};

// Whether `point` is inside the view's picture (in front of the eye and within its frame).
bool IsInView(const RadarView& view, eng::Vec3 point);

// The arrows to show: for up to `most` living targets outside the view, nearest to `from` first
// (ties keep the targets' order). Dead targets and targets in view get none.
std::vector<EdgeArrow> ChooseEdgeArrows(const RadarView& view, eng::Vec3 from,
                                        const std::vector<RadarTarget>& targets, std::size_t most);

// Where an arrow pointing along `direction` from the screen's centre stands on a screen of
// `screenSize` pixels (origin at the bottom-left): on the border of the screen less `inset` at
// the sides and the bottom and `topInset` at the top, where the HUD's top panel is.
eng::Vec2 EdgePoint(eng::Vec2 direction, eng::Vec2 screenSize, float inset, float topInset);

}  // namespace gunrush
