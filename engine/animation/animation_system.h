#pragma once

#include <cstddef>
#include <vector>

#include "engine/scene/world_module.h"

namespace eng {

class Animator;
class World;

// Steps every animator that is active and enabled, once per frame in the world's animation step,
// in the order in which they were switched on. Animators join when they become active and
// enabled and leave when they stop being so or are removed; one may join or leave while others
// are being stepped (a joiner waits for the next frame).
class AnimationSystem : public WorldModule {
 public:
  explicit AnimationSystem(World& world);

  void Add(Animator& animator);
  void Remove(Animator& animator);
  std::size_t Count() const;

  void AnimationStep(float deltaTime) override;

 private:
  // Removed entries are nulled while stepping and swept afterwards.
  std::vector<Animator*> animators_;
  bool stepping_ = false;
};

}  // namespace eng
