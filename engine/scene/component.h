#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/scene/life_token.h"

namespace eng {

class GameObject;
class Transform;
class World;
class Collider;
struct Contact;
class Sequence;
class SequenceHandle;

// A behaviour attached to a scene object, called back by the world at fixed moments.
//
// Derive through ComponentOf<YourType> so the world can clone it. The callbacks below run only
// for components of live objects (never for templates), on the main thread, and each says when.
class Component {
 public:
  Component() = default;
  // A copy is a fresh component with the same authored state: not yet created or started,
  // attached to nothing.
  Component(const Component& other) : enabled_(other.enabled_) {}
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  virtual std::unique_ptr<Component> Clone() const = 0;

  GameObject& GetGameObject() const { return *owner_; }
  Transform& GetTransform() const;
  World& GetWorld() const;
  Ref<Component> GetRef();

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an object active in the hierarchy, and created.
  bool IsActiveAndEnabled() const;
  // Enabled, created and not removed, whether or not its object is active now.
  bool IsEnabledAndCreated() const { return enabled_ && created_ && !removed_; }
  bool HasStarted() const { return started_; }

  // Runs the routine's first step inside this call; later steps run after the frame steps of
  // later frames. The sequence ends when it returns, when StopAllSequences is called, or when this
  // component's object is switched off or removed.
  SequenceHandle StartSequence(Sequence routine);
  void StopAllSequences();

 protected:
  // Creation step: runs once, when the component first comes to life on an active object: after
  // the whole scene is built at scene load, inside SetActive(true) for an object switched on
  // later, inside the clone call for a clone. May clone objects and switch them on.
  virtual void OnCreate() {}
  // Runs after OnCreate and every time the component becomes active and enabled again.
  virtual void OnEnabled() {}
  // Runs when the component stops being active and enabled (switched off, or being removed).
  virtual void OnDisabled() {}
  // Start step: runs once, before the first frame or physics step, in the order components came
  // into being; only while active and enabled.
  virtual void OnStart() {}
  // Frame step: once a frame, after physics, in the order components came into being.
  virtual void OnFrame() { wantsFrameStep_ = false; }
  // For a frame step that has nothing left to do, ever: the world stops calling it.
  void StopFrameSteps() { wantsFrameStep_ = false; }
  // Physics step: once per fixed step, before the simulation step.
  virtual void OnPhysicsStep() { wantsPhysicsStep_ = false; }
  // Runs at the end of the frame in which the object is removed, or when its scene is unloaded;
  // the object is freed right after.
  virtual void OnRemoved() {}

 public:
  // Notifications from the physics and particle layers, sent during their steps.
  // Two solid colliders started touching; the record describes the other side.
  virtual void OnContactEnter(const Contact& /*contact*/) {}
  // A solid collider entered a trigger on this object.
  virtual void OnSensorEnter(Collider& /*other*/) {}
  // Particles of a system on this object struck a collider of `struck`.
  virtual void OnParticleStrike(GameObject& /*struck*/) {}

 private:
  friend class GameObject;
  friend class World;

  GameObject* owner_ = nullptr;
  // Made by the first GetRef: most components are never referred to weakly, and a clone would
  // otherwise pay an allocation for each of them.
  std::shared_ptr<LifeToken> token_;
  std::uint64_t serial_ = 0;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;
  bool removed_ = false;
  // Cleared the first time the default (empty) step runs, so the world stops calling it.
  bool wantsFrameStep_ = true;
  bool wantsPhysicsStep_ = true;
};

inline Ref<Component> Component::GetRef() {
  if (token_ == nullptr) token_ = std::make_shared<LifeToken>();
  return {this, token_};
}

// Gives a component type its clone. Use as `class Gun : public eng::ComponentOf<Gun> {...}`, or
// `ComponentOf<Derived, Base>` to derive from another component type.
template <typename Derived, typename Base = Component>
class ComponentOf : public Base {
 public:
  using Base::Base;
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

}  // namespace eng
