/*
 * Links a component to its object and that object's world: enable changes and timed sequences are
 * passed on to the world. The calls that can run on a template's component check for a missing
 * owner or world first.
 */
#include "engine/scene/component.h"

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace eng {

Component::~Component() = default;

Transform& Component::GetTransform() const { return owner_->GetTransform(); }

// The component must be attached to an object that lives in a world; a template's component has
// none to return.
World& Component::GetWorld() const { return *owner_->GetWorld(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  // Stored before the world is told, so callbacks read the new state.
  enabled_ = enabled;
  if (owner_ != nullptr && owner_->GetWorld() != nullptr) {
    owner_->GetWorld()->ComponentEnabledChanged(*this, enabled);
  }
}

bool Component::IsActiveAndEnabled() const {
  return IsEnabledAndCreated() && owner_ != nullptr && owner_->ActiveInHierarchy();
}

SequenceHandle Component::StartSequence(Sequence routine) {
  if (owner_ == nullptr || owner_->GetWorld() == nullptr || removed_) return {};
  World& world = *owner_->GetWorld();
  if (!owner_->ActiveInHierarchy()) {
    // The key holds the object's name, so objects that share a name share one warning key.
    world.GetLog().WarningOnce(
        "sequence-on-inactive:" + owner_->Name(),
        "a timed sequence cannot start on the inactive object \"" + owner_->Name() + "\"");
    return {};
  }
  const Time& time = world.GetTime();
  return world.Sequences().Start(*this, std::move(routine), time.Now(), time.FrameCount());
}

void Component::StopAllSequences() {
  if (owner_ != nullptr && owner_->GetWorld() != nullptr) {
    owner_->GetWorld()->Sequences().StopAll(*this);
  }
}

}  // namespace eng
