#pragma once

#include "engine/scene/component.h"

namespace eng {
class Transform;
}

namespace gunrush {

class IPlayer;

// A fighter's floating health bar: once the match manager has bound it and gathered it under
// "HP", it follows its fighter 4.5 units above the fighter's origin, grows with the distance to
// the camera and turns to face it. The fill and the hiding at death belong to the HUD.
class HpViewer : public eng::ComponentOf<HpViewer> {
 public:
  // World units above the fighter's origin.
  static constexpr float kHeightAbove = 4.5f;
  // Scale per world unit of camera distance, and its bounds: 1.1 up to 27.5 units, 3 from 75.
  static constexpr float kScalePerUnit = 0.04f;
  static constexpr float kMinScale = 1.1f;
  static constexpr float kMaxScale = 3.0f;

  HpViewer() = default;
  // A copy is bound to nobody: the binding belongs to the bar that was found in the scene.
  HpViewer(const HpViewer& other) : ComponentOf(other) {}

  // The fighter this bar belongs to, written by the match manager's binding. Fighters live as
  // long as the match scene, as do their bars.
  IPlayer* player = nullptr;

 protected:
  // Start step: takes the match manager's camera, or the scene's main camera when no manager
  // has one.
  void OnStart() override;
  // Frame step: measures the camera distance where the last frame left the bar, then moves,
  // scales and turns it. An unbound bar stays where it is.
  void OnFrame() override;

 private:
  eng::Transform* cam_ = nullptr;
};

}  // namespace gunrush
