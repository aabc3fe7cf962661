#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/life_token.h"
#include "engine/scene/transform.h"

namespace eng {

class World;
class Scene;

// A node of a scene or a template: a name, a tag, a collision layer, an active flag, a transform
// and an ordered list of components.
//
// An object is active in the hierarchy when it and all its ancestors are switched on. Objects
// that belong to no scene (templates loaded from content) never run any callback.
class GameObject {
 public:
  inline static constexpr std::string_view kUntagged = "Untagged";

  explicit GameObject(std::string name = "GameObject");
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  // Collision layer, 0 to 31; values outside are clamped.
  int Layer() const { return layer_; }
  void SetLayer(int layer);

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  // Switching an object on runs, inside this call, the creation step of every component below it
  // that has not had one yet; switching it off ends the timed sequences its components host.
  void SetActive(bool active);

  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }
  // The world this object lives in; null for a template that belongs to no scene.
  World* GetWorld() const { return world_; }
  bool IsLive() const { return world_ != nullptr; }
  bool IsBeingRemoved() const { return removalPending_; }
  Ref<GameObject> GetRef() {
    // Made for the first reference: a scene builds thousands of objects that never get one.
    if (!token_) token_ = std::make_shared<LifeToken>();
    return {this, token_};
  }

  template <typename T, typename... Args>
  T& AddComponent(Args&&... args);
  void AddComponent(std::unique_ptr<Component> component);
  // Room for `count` components in all, for a builder that knows how many it will add.
  void ReserveComponents(std::size_t count) { components_.reserve(count); }

  // The first component that is, or derives from, T (interfaces included).
  template <typename T>
  T* GetComponent() const;
  // The first T on this object or below it, depth first in child order, active objects only.
  template <typename T>
  T* GetComponentInChildren() const;
  // Every T on this object and below it, in hierarchy order.
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

 private:
  friend class Transform;
  friend class World;

  template <typename T>
  void CollectComponents(std::vector<T*>& found, bool includeInactive) const;
  void RefreshActiveInHierarchy(bool parentActive);

  std::string name_;
  std::string tag_{kUntagged};
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool removalPending_ = false;
  // Set once the removal steps of this object and everything below it have run.
  bool removalRan_ = false;
  World* world_ = nullptr;
  Transform transform_{*this};
  std::vector<std::unique_ptr<Component>> components_;
  std::shared_ptr<LifeToken> token_;  // null until GetRef
};

template <typename T, typename... Args>
T& GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from eng::Component");
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  T& added = *component;
  AddComponent(std::unique_ptr<Component>(std::move(component)));
  return added;
}

namespace detail {
// dynamic_cast<T*>, with a shortcut for a component that is exactly a T: the search of the type
// tree is the bulk of a lookup that succeeds. The type records are compared by address, which a
// type shared across libraries may not have in common; such a component takes the search.
template <typename T>
T* CastComponent(Component* component) {
  if constexpr (std::is_base_of_v<Component, T> && !std::is_abstract_v<T>) {
    if (&typeid(*component) == &typeid(T)) return static_cast<T*>(component);
  }
  return dynamic_cast<T*>(component);
}
}  // namespace detail

template <typename T>
T* GameObject::GetComponent() const {
  for (const auto& component : components_) {
    if (auto* match = detail::CastComponent<T>(component.get())) return match;
  }
  return nullptr;
}

template <typename T>
T* GameObject::GetComponentInChildren() const {
  if (!activeInHierarchy_) return nullptr;
  if (T* own = GetComponent<T>()) return own;
  for (int i = 0; i < transform_.ChildCount(); ++i) {
    if (T* found = transform_.Child(i)->Owner().GetComponentInChildren<T>()) return found;
  }
  return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> found;
  CollectComponents(found, includeInactive);
  return found;
}

template <typename T>
void GameObject::CollectComponents(std::vector<T*>& found, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (const auto& component : components_) {
    if (auto* match = detail::CastComponent<T>(component.get())) found.push_back(match);
  }
  for (int i = 0; i < transform_.ChildCount(); ++i) {
    transform_.Child(i)->Owner().CollectComponents(found, includeInactive);
  }
}

}  // namespace eng
