#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/quat.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace eng::test {

// Keeps every contact and sensor report its object receives, in order.
class ContactRecorder : public ComponentOf<ContactRecorder> {
 public:
  std::vector<Contact> contacts;
  std::vector<Collider*> sensed;
  std::function<void(const Contact&)> onContact;
  std::function<void(Collider&)> onSensor;

  void OnContactEnter(const Contact& contact) override {
    contacts.push_back(contact);
    if (onContact) onContact(contact);
  }
  void OnSensorEnter(Collider& other) override {
    sensed.push_back(&other);
    if (onSensor) onSensor(other);
  }

  int ContactsWith(const Collider& other) const {
    int count = 0;
    for (const Contact& contact : contacts) count += contact.collider == &other ? 1 : 0;
    return count;
  }
};

// A small world and the pieces tests build scenes from.
struct PhysicsScene {
  World world;
  PhysicsWorld& physics = world.Module<PhysicsWorld>();

  explicit PhysicsScene(int framesPerSecond = 100) {
    world.GetTime().SetTargetFrameRate(framesPerSecond);
  }

  GameObject& Object(const std::string& name, const Vec3& position = {},
                     Transform* parent = nullptr, int layer = 0) {
    GameObject& object = world.CreateObject(name, parent);
    object.GetTransform().SetLocalPosition(position);
    object.SetLayer(layer);
    return object;
  }

  GameObject& StaticBox(const std::string& name, const Vec3& center, const Vec3& size,
                        const Vec3& eulerDegrees = {}, int layer = 0) {
    GameObject& object = Object(name, center, nullptr, layer);
    object.GetTransform().SetLocalEulerAngles(eulerDegrees);
    object.AddComponent<BoxCollider>().SetSize(size);
    return object;
  }

  // A 60 x 60 floor whose top is at y = 0.
  GameObject& Floor() { return StaticBox("Floor", {0, -0.5f, 0}, {60, 1, 60}); }

  Rigidbody& Body(GameObject& object, float mass = 1.0f, bool gravity = true) {
    Rigidbody& body = object.AddComponent<Rigidbody>();
    body.SetMass(mass);
    body.SetUseGravity(gravity);
    return body;
  }

  // A fighter as the content builds one: a body whose root capsule's bottom lies 0.2 below the
  // pivot, so that the ground probe starts inside it.
  GameObject& Fighter(const std::string& name, const Vec3& pivot) {
    GameObject& root = Object(name, pivot, nullptr, 11);
    Body(root, 1.0f);
    CapsuleCollider& capsule = root.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.5f);
    capsule.SetHeight(2.0f);
    capsule.SetCenter({0, 0.8f, 0});
    return root;
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) world.HeadlessFrame();
  }
};

}  // namespace eng::test
