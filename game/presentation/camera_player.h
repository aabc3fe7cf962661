#pragma once

#include <cstdint>

#include "engine/core/connection.h"
#include "engine/core/vec3.h"
#include "engine/scene/component.h"
#include "engine/scene/life_token.h"
#include "engine/sequence/sequence.h"

namespace eng {
class GameObject;
}

namespace gunrush {

class Player;

// The match camera: keeps its authored orientation and slides along with the player's
// character at the offset it had at the start, drawing back when the player's gun gets better
// and coming closer when a respawn takes a gun away.
class CameraPlayer : public eng::ComponentOf<CameraPlayer> {
 public:
  // World units a zoom moves the camera along its view direction (it stops a little short).
  static constexpr float kZoomVolume = 3.5f;
  // Zoom fraction gained per second: a zoom lasts about a third of a second.
  static constexpr float kZoomRate = 3.0f;

  CameraPlayer() = default;
  // A copy follows nobody until its own start step finds the character.
  CameraPlayer(const CameraPlayer& other) : ComponentOf(other) {}

  // The player's character; the start step finds it by name, replacing any authored value.
  eng::Ref<eng::GameObject> player;

  // Moves the camera back, away from the character: at every level-up of its gun.
  void ZoomIn();
  // Moves the camera closer: when a respawn lowers the level.
  void ZoomOut();

 protected:
  // Start step: finds "Player" and takes the follow offset from the authored placement.
  void OnStart() override;
  // Frame step: stands at the character's position minus the offset; never turns.
  void OnFrame() override;

 private:
  // Listens to the character's gun level: a rise zooms in, a fall zooms out.
  void FollowGunLevel(Player* fighter);
  void SmoothMove(float zoomVolume);
  // Overlapping zooms are not queued: each writes the offset every frame from its own ends, and
  // the last to run in a frame wins.
  eng::Sequence ZoomSequence(float zoomVolume);

  // Character position minus camera position.
  eng::Vec3 offset_;
  std::int32_t seenGunLevel_ = 0;
  eng::Connection gunLevelConnection_;
};

}  // namespace gunrush
