#pragma once

#include <string_view>

#include "engine/core/color.h"
#include "engine/core/vec3.h"
#include "engine/scene/component.h"

namespace eng {

class World;

// A perspective view from its object, looking along the object's forward axis (+z), with y up.
class Camera : public ComponentOf<Camera> {
 public:
  inline static constexpr std::string_view kMainCameraTag = "MainCamera";

  // Vertical field of view in degrees, between 0 and 180 exclusive.
  float fieldOfView = 60.0f;
  // Distances in world units from the camera to the near and far clipping planes; 0 < near < far.
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  // What the view shows where nothing is drawn.
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  // Drawing only: world units added to where the view is drawn from (a shake). The camera's
  // object stays where the game put it, so nothing that reads its position sees the shake.
  Vec3 drawOffset;

  // The first active and enabled camera, in hierarchy order, whose object is tagged
  // "MainCamera"; null when there is none. It walks the scene, so callers that need it every
  // frame keep the result.
  static Camera* Main(World& world);
};

}  // namespace eng
