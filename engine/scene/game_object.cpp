/*
 * Keeps each object's layer and active state and tells the world when they change. A switch runs
 * down the tree through RefreshActiveInHierarchy, and objects outside a world change their flags
 * without any notification.
 */
#include "engine/scene/game_object.h"

#include <algorithm>

#include "engine/scene/world.h"

namespace eng {

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
  // Clamped before comparing: asking for 40 on layer 31 changes nothing and notifies no one.
  const int clamped = std::clamp(layer, 0, 31);
  if (clamped == layer_) return;
  layer_ = clamped;
  if (World* world = GetWorld()) world->LayerChanged(*this);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  const Transform* parent = transform_.Parent();
  RefreshActiveInHierarchy(parent == nullptr || parent->Owner().ActiveInHierarchy());
}

void GameObject::RefreshActiveInHierarchy(bool parentActive) {
  const bool nowActive = activeSelf_ && parentActive;
  // Children depend on this flag alone, so an unchanged flag ends the walk here.
  if (nowActive == activeInHierarchy_) return;
  activeInHierarchy_ = nowActive;
  if (world_ != nullptr) world_->ObjectActivationChanged(*this, nowActive);
  // A callback above may have switched this object again; children follow what holds now.
  for (int i = 0; i < transform_.ChildCount(); ++i) {
    transform_.Child(i)->Owner().RefreshActiveInHierarchy(activeInHierarchy_);
  }
}

void GameObject::AddComponent(std::unique_ptr<Component> component) {
  Component& added = *component;
  // Owner and list entry are set before the world sees the component, so its creation step can
  // already reach the object and its other components.
  added.owner_ = this;
  components_.push_back(std::move(component));
  if (world_ == nullptr) return;
  world_->Register(added);
  if (activeInHierarchy_) world_->CreateComponent(added);
}

}  // namespace eng
