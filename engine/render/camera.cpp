/*
 * Finds the main camera by scanning the world's cameras and stopping at the first usable one with
 * the tag.
 */
#include "engine/render/camera.h"

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace eng {

Camera* Camera::Main(World& world) {
  for (Camera* camera : world.FindComponents<Camera>()) {
    if (camera->IsActiveAndEnabled() && camera->GetGameObject().CompareTag(kMainCameraTag)) {
      return camera;
    }
  }
  return nullptr;
}

}  // namespace eng
