#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/vec3.h"
#include "engine/scene/component.h"

namespace eng {
class MeshRenderer;
}

namespace gunrush {

class IPlayer;

// What a hit feels like: a short white flash on the struck fighter, a small shake of the view
// when the player is hit or a rocket blasts nearby, and a buzz on phones that can (when hurt,
// knocked out, and at a kill; off with "vibration.enabled" 0). All of it is drawing and device
// output: the flash is the mesh renderers' drawing-only flash, the shake the camera's drawing-only
// offset, so the camera node stays where the rules put it and nothing the match reads changes.
class HitFeedback : public eng::ComponentOf<HitFeedback> {
 public:
  static constexpr float kFlashSeconds = 0.12f;
  static constexpr float kShakeSeconds = 0.25f;
  // World units at the shake's start, fading to none.
  static constexpr float kShakeAmplitude = 0.18f;
  // A blast this near the player (world units) shakes the view too.
  static constexpr float kBlastReach = 12.0f;
  static constexpr int kHurtBuzzMs = 40;
  static constexpr int kKillBuzzMs = 70;
  static constexpr int kKnockedOutBuzzMs = 250;

  HitFeedback() = default;
  HitFeedback(const HitFeedback& other) : ComponentOf(other) {}

 protected:
  // Runs after the match manager's start step, so the roster is complete.
  void OnStart() override;
  void OnFrame() override;
  void OnRemoved() override;

 private:
  struct Flash {
    std::vector<eng::MeshRenderer*> renderers;
    float left = 0.0f;
  };

  void Struck(IPlayer& target);
  void Died(IPlayer& target, IPlayer& killer);
  void Buzz(int milliseconds);
  void Shake();
  void SetFlash(Flash& flash, float amount) const;

  std::unordered_map<const IPlayer*, Flash> flashes_;
  const IPlayer* player_ = nullptr;
  // The longest flash still fading, so a frame without any walks no fighter.
  float anyFlashLeft_ = 0.0f;
  float shakeLeft_ = 0.0f;
  float shakeClock_ = 0.0f;
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace gunrush
