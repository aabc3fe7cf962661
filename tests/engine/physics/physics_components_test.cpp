/*
 * Checks that physics components can be filled from JSON content and that bad values are turned
 * away with a useful message. Make looks a type up in the registry, builds a component through its
 * factory and passes each JSON field to the setter registered under that name. One test reads
 * accepted values back through the components' getters; the other feeds one unfit field at a time
 * and looks at the error text.
 */
#include "engine/physics/physics_components.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/physics/physics.h"

namespace eng {
namespace {

using nlohmann::json;

// Makes a component of a registered type and writes the given fields into it.
template <typename T>
std::unique_ptr<T> Make(const ComponentRegistry& registry, const std::string& type,
                        const json& fields, std::string& error) {
  const ComponentRegistry::TypeInfo* info = registry.Find(type);
  // Leaves error untouched, so an unregistered type shows up as null with no message.
  if (info == nullptr) return nullptr;
  std::unique_ptr<Component> made = info->make();
  for (const auto& [name, value] : fields.items()) {
    const auto field = info->fields.find(name);
    if (field == info->fields.end()) {
      error = "no field " + name;
      return nullptr;
    }
    // The setter fills in error itself. The first refusal ends the loop, and the half-filled
    // component is destroyed with made.
    if (!field->second(*made, value, error)) return nullptr;
  }
  // The cast is unchecked: T must be the class registered under type, or a base of it such as
  // Component.
  return std::unique_ptr<T>(static_cast<T*>(made.release()));
}

class PhysicsComponents : public testing::Test {
 protected:
  PhysicsComponents() { RegisterPhysicsComponents(registry_); }
  ComponentRegistry registry_;
  std::string error_;
};

TEST_F(PhysicsComponents, ContentFieldsReachTheComponents) {
  auto body = Make<Rigidbody>(registry_, "Rigidbody",
                              json::parse(R"({"mass": 0.01, "drag": 0.5, "useGravity": false,
                                              "isKinematic": false, "isFast": true})"),
                              error_);
  ASSERT_NE(body, nullptr) << error_;
  EXPECT_FLOAT_EQ(body->Mass(), 0.01f);
  EXPECT_FLOAT_EQ(body->Drag(), 0.5f);
  EXPECT_FALSE(body->UseGravity());
  EXPECT_TRUE(body->IsFast());

  auto capsule = Make<CapsuleCollider>(
      registry_, "CapsuleCollider",
      json::parse(R"({"center": [0, 0.8, 0], "radius": 0.4, "height": 1.8, "direction": "z",
                      "isTrigger": true, "material": {"friction": 0.2, "bounciness": 0.5}})"),
      error_);
  ASSERT_NE(capsule, nullptr) << error_;
  EXPECT_EQ(capsule->Center(), Vec3(0, 0.8f, 0));
  EXPECT_FLOAT_EQ(capsule->Radius(), 0.4f);
  EXPECT_FLOAT_EQ(capsule->Height(), 1.8f);
  // The axis was given by letter; "z" reads back as index 2.
  EXPECT_EQ(capsule->Direction(), 2);
  EXPECT_TRUE(capsule->IsTrigger());
  // Friction nested under "material" lands in the same property that the box below sets with a
  // top-level "friction".
  EXPECT_FLOAT_EQ(capsule->Friction(), 0.2f);
  EXPECT_FLOAT_EQ(capsule->Bounciness(), 0.5f);

  auto box = Make<BoxCollider>(registry_, "BoxCollider",
                               json::parse(R"({"size": [80, 50, 85], "friction": 0})"), error_);
  ASSERT_NE(box, nullptr) << error_;
  EXPECT_EQ(box->Size(), Vec3(80, 50, 85));
  EXPECT_FLOAT_EQ(box->Friction(), 0.0f);

  auto sphere =
      Make<SphereCollider>(registry_, "SphereCollider", json::parse(R"({"radius": 10})"), error_);
  ASSERT_NE(sphere, nullptr) << error_;
  EXPECT_FLOAT_EQ(sphere->Radius(), 10.0f);
}

TEST_F(PhysicsComponents, UnfitValuesAreRefusedWithTheReason) {
  // Here mentions is only a fragment the message must contain, so the wording around it may
  // change.
  const struct {
    const char* type;
    const char* fields;
    const char* mentions;
  } cases[] = {
      {"Rigidbody", R"({"mass": 0})", "mass above 0"},
      {"Rigidbody", R"({"drag": -1})", "drag"},
      {"Rigidbody", R"({"useGravity": "yes"})", "true or false"},
      {"SphereCollider", R"({"radius": -0.5})", "radius"},
      {"BoxCollider", R"({"size": [1, -1, 1]})", "sizes"},
      {"BoxCollider", R"({"size": [1, 1]})", "3 numbers"},
      {"CapsuleCollider", R"({"direction": "w"})", "\"x\""},
      {"CapsuleCollider", R"({"direction": 3})", "0, 1 or 2"},
      {"CapsuleCollider", R"({"bounciness": 2})", "0 to 1"},
      {"CapsuleCollider", R"({"material": {"grip": 1}})", "grip"},
  };
  for (const auto& c : cases) {
    // The fixture's error_ is shared by all the cases; without clearing, a refusal that gave no
    // reason could pass on an earlier case's text.
    error_.clear();
    EXPECT_EQ(Make<Component>(registry_, c.type, json::parse(c.fields), error_), nullptr)
        << c.type << " " << c.fields;
    EXPECT_NE(error_.find(c.mentions), std::string::npos) << error_;
  }
}

}  // namespace
}  // namespace eng
