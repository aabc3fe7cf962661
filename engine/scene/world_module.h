#pragma once

namespace eng {

class GameObject;
class World;

// A subsystem that lives as long as its world and takes part in the frame: the physics world,
// animators, particle systems. Each hook runs at its place in the frame, modules in the order in
// which they were first asked for.
class WorldModule {
 public:
  virtual ~WorldModule() = default;
  // The simulation step, once per fixed step, after every component's physics step.
  virtual void SimulationStep(float /*fixedDeltaTime*/) {}
  // After the timed sequences: animators first, then particle systems.
  virtual void AnimationStep(float /*deltaTime*/) {}
  virtual void ParticleStep(float /*deltaTime*/) {}
  // Last in the frame's steps, after the particle step and before removals and scene loads:
  // for modules that follow what the frame did (sound).
  virtual void FrameEnded() {}
  // After every object of the old scene has been removed.
  virtual void SceneUnloaded() {}
  // An object of the world moved to another layer.
  virtual void LayerChanged(GameObject& /*object*/) {}
};

}  // namespace eng
