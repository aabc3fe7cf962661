/*
 * Holds non-owning pointers to animators and steps them in joining order, with a list that may
 * change during the walk.
 */
#include "engine/animation/animation_system.h"

#include <algorithm>

#include "engine/animation/animator.h"

namespace eng {

AnimationSystem::AnimationSystem(World& /*world*/) {}

void AnimationSystem::Add(Animator& animator) { animators_.push_back(&animator); }

void AnimationSystem::Remove(Animator& animator) {
  const auto it = std::find(animators_.begin(), animators_.end(), &animator);
  if (it == animators_.end()) return;
  // Erasing mid-step would shift later entries down and make the loop skip one.
  if (stepping_) {
    *it = nullptr;
  } else {
    animators_.erase(it);
  }
}

std::size_t AnimationSystem::Count() const {
  return static_cast<std::size_t>(
      std::count_if(animators_.begin(), animators_.end(), [](const Animator* a) { return a; }));
}

void AnimationSystem::AnimationStep(float deltaTime) {
  stepping_ = true;
  // Entries are reached by index because a joiner's push_back may reallocate the vector.
  const std::size_t count = animators_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (Animator* animator = animators_[i]) animator->Step(deltaTime);
  }
  stepping_ = false;
  std::erase(animators_, nullptr);
}

}  // namespace eng
