/*
 * Moves, scales and turns a bound health bar at each drawn frame step, using its fighter's root
 * position and a camera transform looked up once at start. Without a camera the bar still follows
 * its fighter, at the smallest scale and with its turn unchanged.
 */
#include "game/presentation/hp_viewer.h"

#include <algorithm>

#include "engine/core/quat.h"
#include "engine/core/vec3.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/combatants/i_player.h"
#include "game/match/game_manager.h"

namespace gunrush {

void HpViewer::OnStart() {
  eng::Camera* camera = GameManager::instance != nullptr ? GameManager::instance->cam : nullptr;
  if (camera == nullptr) camera = eng::Camera::Main(GetWorld());
  cam_ = camera != nullptr ? &camera->GetTransform() : nullptr;
}

void HpViewer::OnFrame() {
  if (player == nullptr || !GetWorld().Drawn()) return;
  eng::Transform& bar = GetTransform();
  const float distance =
      cam_ != nullptr ? eng::Vec3::Distance(cam_->Position(), bar.Position()) : 0.0f;
  bar.SetPosition(player->GetRootTransform().Position() + eng::Vec3(0, kHeightAbove, 0));
  // A distance of 50 units gives 50 * 0.04 = 2; with no camera the distance is 0 and the clamp
  // gives 1.1.
  const float scale = std::clamp(distance * kScalePerUnit, kMinScale, kMaxScale);
  bar.SetLocalScale({scale, scale, scale});
  if (cam_ == nullptr) return;
  const eng::Vec3 toCamera = cam_->Position() - bar.Position();
  // A zero vector has no direction to look along, so the bar then keeps its last turn.
  if (toCamera.SqrLength() > 0.0f) bar.SetRotation(eng::Quat::LookRotation(toCamera));
}

}  // namespace gunrush
