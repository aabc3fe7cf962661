#include "game/presentation/camera_player.h"

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/combatants/player.h"

namespace gunrush {

void CameraPlayer::ZoomIn() { SmoothMove(kZoomVolume); }

void CameraPlayer::ZoomOut() { SmoothMove(-kZoomVolume); }

void CameraPlayer::OnStart() {
  eng::GameObject* found = GetWorld().FindObject("Player");
  if (found == nullptr) {
    GetWorld().GetLog().Error("CameraPlayer: no scene object \"Player\" to follow");
    player = {};
    return;
  }
  player = found->GetRef();
  offset_ = found->GetTransform().Position() - GetTransform().Position();
  FollowGunLevel(found->GetComponent<Player>());
}

void CameraPlayer::FollowGunLevel(Player* fighter) {
  if (fighter == nullptr) return;
  seenGunLevel_ = fighter->gunLevel;
  // The character may outlive the camera; the subscription ends with the camera.
  gunLevelConnection_ = fighter->LevelChangeEvent.Connect([this, fighter] {
    const std::int32_t level = fighter->gunLevel;
    if (level > seenGunLevel_) ZoomIn();
    if (level < seenGunLevel_) ZoomOut();
    seenGunLevel_ = level;
  });
}

void CameraPlayer::OnFrame() {
  const eng::GameObject* followed = player.Get();
  if (followed == nullptr) return;
  GetTransform().SetPosition(followed->GetTransform().Position() - offset_);
}

void CameraPlayer::SmoothMove(float zoomVolume) { StartSequence(ZoomSequence(zoomVolume)); }

eng::Sequence CameraPlayer::ZoomSequence(float zoomVolume) {
  // The camera stands at character minus offset, so growing the offset along the view
  // direction moves the camera backwards.
  const eng::Vec3 start = offset_;
  const eng::Vec3 end = offset_ + GetTransform().Forward() * zoomVolume;
  float fraction = 0.0f;
  offset_ = start;
  co_await eng::NextFrame();
  while (true) {
    fraction += GetWorld().GetTime().DeltaTime() * kZoomRate;
    // Ends at the last fraction below 1, so a zoom covers slightly less than its volume.
    if (fraction >= 1.0f) co_return;
    offset_ = start + (end - start) * fraction;
    co_await eng::NextFrame();
  }
}

}  // namespace gunrush
