#pragma once

// Animators: named bool, int and float parameters and states played by name, driven by a
// controller's state machine read from content and stepped once a frame after the timed
// sequences. A renderer poses rigs from an animator's current state, its time and normalised
// time in that state, and its parameters.
// - AnimatorController and ParseAnimatorController: states, parameters and transitions.
// - Animator: the component the game writes and a renderer reads.
// - AnimationSystem: the world module that steps every active animator.

#include "engine/animation/animation_system.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"

namespace eng {

class ComponentRegistry;
class ResourceStore;

// Lets content name "Animator", with the field "controller" (a controller's resource path).
void RegisterAnimationComponents(ComponentRegistry& registry);

// Lets the store load AnimatorController resources from ".json" files ("Animators/Fighter" is
// resources/Animators/Fighter.json).
void RegisterAnimationResources(ResourceStore& resources);

}  // namespace eng
