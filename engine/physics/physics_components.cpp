/*
 * Binds field names in content files to component setters: a JSON value is decoded, checked and
 * then applied through a setter. Through builds such a reader for a single value, while
 * ReadMaterial and ReadDirection read fields that take forms of their own. ColliderFields gives
 * each collider type the shared fields before its own dimensions are added. A reader that refuses
 * its input returns false before it has called a setter, so the component keeps its old value.
 */
#include "engine/physics/physics_components.h"

#include <functional>
#include <string>

#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace eng {
namespace {

using nlohmann::json;

// A NaN fails these checks, since every ordered comparison with it is false. They run ahead of the
// setters because some of those clamp silently: a bounciness of 1.5 is reported as an error here,
// where SetBounciness would turn it into 1.
bool Positive(const float& value) { return value > 0.0f; }
bool NotNegative(const float& value) { return value >= 0.0f; }
bool Fraction(const float& value) { return value >= 0.0f && value <= 1.0f; }
bool NotNegativeVector(const Vec3& value) {
  return value.x >= 0.0f && value.y >= 0.0f && value.z >= 0.0f;
}

// A field read as a `Value`, checked, and handed to a setter (so a live collider's shape follows).
template <typename Value, typename T, typename Setter>
std::function<bool(T&, const json&, std::string&)> Through(Setter set,
                                                           bool (*valid)(const Value&) = nullptr,
                                                           const char* expected = "") {
  // The lambda copies the pointer `expected`, not its text, so the message has to outlive the
  // reader; the callers here pass string literals.
  return [set, valid, expected](T& component, const json& in, std::string& error) {
    Value value{};
    if (!FieldCodec<Value>::Read(in, value, error)) return false;
    if (valid != nullptr && !valid(value)) {
      error = expected;
      return false;
    }
    (component.*set)(value);
    return true;
  };
}

// Both values are applied only after the whole object has been read, so {"friction": 0.2,
// "bounciness": 2} changes neither.
template <typename T>
bool ReadMaterial(T& collider, const json& in, std::string& error) {
  if (!in.is_object()) {
    error = "expected an object with \"friction\" and \"bounciness\"";
    return false;
  }
  // Starting from the current values lets a key that is left out keep what the collider already
  // has.
  float friction = collider.Friction();
  float bounciness = collider.Bounciness();
  for (const auto& [key, value] : in.items()) {
    std::string why;
    if (key == "friction") {
      if (!FieldCodec<float>::Read(value, friction, why) || friction < 0.0f) {
        error = "\"friction\": expected a number of at least 0";
        return false;
      }
    } else if (key == "bounciness") {
      if (!FieldCodec<float>::Read(value, bounciness, why) || !Fraction(bounciness)) {
        error = "\"bounciness\": expected a number from 0 to 1";
        return false;
      }
    } else {
      error = "unknown field \"" + key + "\"";
      return false;
    }
  }
  collider.SetFriction(friction);
  collider.SetBounciness(bounciness);
  return true;
}

// The setters are members of Collider, but T is the concrete type being registered, so T has to be
// named for Through while the setter's type is deduced. The separate fields and "material" set the
// same two values; if both are given, the one applied last stays.
template <typename T>
void ColliderFields(ComponentRegistry::TypeBuilder<T>& type) {
  type.CustomField("center", Through<Vec3, T>(&Collider::SetCenter))
      .CustomField("isTrigger", Through<bool, T>(&Collider::SetTrigger))
      .CustomField("friction", Through<float, T>(&Collider::SetFriction, NotNegative,
                                                 "expected a number of at least 0"))
      .CustomField("bounciness", Through<float, T>(&Collider::SetBounciness, Fraction,
                                                   "expected a number from 0 to 1"))
      .CustomField("material", &ReadMaterial<T>);
}

// The range is tested as long long before narrowing to int, so a number such as 4294967297 cannot
// wrap round to a valid axis. SetDirection would clamp a 7 to 2 instead of refusing it.
bool ReadDirection(CapsuleCollider& capsule, const json& in, std::string& error) {
  if (in.is_number_integer() && in.get<long long>() >= 0 && in.get<long long>() <= 2) {
    capsule.SetDirection(in.get<int>());
    return true;
  }
  if (in.is_string()) {
    const std::string& name = in.get_ref<const std::string&>();
    if (name == "x" || name == "y" || name == "z") {
      // The three letters have consecutive character codes, so "x" gives 0, "y" 1 and "z" 2.
      capsule.SetDirection(name[0] - 'x');
      return true;
    }
  }
  error = "expected 0, 1 or 2, or \"x\", \"y\" or \"z\"";
  return false;
}

}  // namespace

void RegisterPhysicsComponents(ComponentRegistry& registry) {
  registry.Register<Rigidbody>("Rigidbody")
      .CustomField("mass", Through<float, Rigidbody>(&Rigidbody::SetMass, Positive,
                                                     "expected a mass above 0"))
      .CustomField("drag", Through<float, Rigidbody>(&Rigidbody::SetDrag, NotNegative,
                                                     "expected a drag of at least 0"))
      .CustomField("useGravity", Through<bool, Rigidbody>(&Rigidbody::SetUseGravity))
      .CustomField("isKinematic", Through<bool, Rigidbody>(&Rigidbody::SetKinematic))
      .CustomField("isFast", Through<bool, Rigidbody>(&Rigidbody::SetFast));

  // The builder is kept in a variable because ColliderFields takes it by non-const reference.
  auto sphere = registry.Register<SphereCollider>("SphereCollider");
  ColliderFields(sphere);
  sphere.CustomField("radius",
                     Through<float, SphereCollider>(&SphereCollider::SetRadius, NotNegative,
                                                    "expected a radius of at least 0"));

  auto box = registry.Register<BoxCollider>("BoxCollider");
  ColliderFields(box);
  box.CustomField("size", Through<Vec3, BoxCollider>(&BoxCollider::SetSize, NotNegativeVector,
                                                     "expected sizes of at least 0"));

  auto capsule = registry.Register<CapsuleCollider>("CapsuleCollider");
  ColliderFields(capsule);
  capsule
      .CustomField("radius",
                   Through<float, CapsuleCollider>(&CapsuleCollider::SetRadius, NotNegative,
                                                   "expected a radius of at least 0"))
      .CustomField("height",
                   Through<float, CapsuleCollider>(&CapsuleCollider::SetHeight, NotNegative,
                                                   "expected a height of at least 0"))
      .CustomField("direction", &ReadDirection);
}

}  // namespace eng
