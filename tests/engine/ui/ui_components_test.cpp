/*
 * Checks that the UI component types added by RegisterUiComponents can be made by name and filled
 * from JSON, and that a setter refuses a value of the wrong kind. The fixture gives each test a
 * fresh registry. Build finds the type there, makes a component and passes each JSON field to the
 * setter of the same name, after which the test reads the finished widget through its members and
 * getters. The components are never attached to a game object, so only their authored state is
 * under test.
 */
#include "engine/ui/ui_components.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/component_registry.h"
#include "engine/ui/ui.h"

namespace eng {
namespace {

// Builds a component the way the content loader does: made by the registry, then each authored
// field written through its setter.
template <typename T>
std::unique_ptr<T> Build(const ComponentRegistry& registry, const std::string& type,
                         const nlohmann::json& fields) {
  const ComponentRegistry::TypeInfo* info = registry.Find(type);
  if (info == nullptr) {
    ADD_FAILURE() << "type " << type << " is not registered";
    // EXPECT and ASSERT cannot stop the caller from inside a function that returns a value, so the
    // failure is recorded and null is returned.
    return nullptr;
  }
  std::unique_ptr<Component> made = info->make();
  for (const auto& [name, value] : fields.items()) {
    const auto setter = info->fields.find(name);
    if (setter == info->fields.end()) {
      ADD_FAILURE() << type << " has no field " << name;
      // An unknown field fails the test but does not end the loop, so one run names every field
      // that is wrong.
      continue;
    }
    std::string error;
    EXPECT_TRUE(setter->second(*made, value, error)) << type << "." << name << ": " << error;
  }
  // The cast is not checked at run time: T must be the class the registry makes for this type
  // name. Ownership passes from the base pointer to the returned one.
  return std::unique_ptr<T>(static_cast<T*>(made.release()));
}

class UiComponentsTest : public ::testing::Test {
 protected:
  UiComponentsTest() { RegisterUiComponents(registry_); }
  ComponentRegistry registry_;
};

TEST_F(UiComponentsTest, AuthoredFieldsReachTheWidgets) {
  const auto canvas = Build<Canvas>(registry_, "Canvas",
                                    {{"renderMode", "WorldSpace"},
                                     {"referenceResolution", {720, 1280}},
                                     {"matchWidthOrHeight", 1.0},
                                     {"sortOrder", 3},
                                     {"worldUnitsPerPixel", 0.02}});
  EXPECT_FALSE(canvas->IsScreenSpace());
  EXPECT_EQ(canvas->referenceResolution, Vec2(720, 1280));
  EXPECT_EQ(canvas->sortOrder, 3);

  const auto layout = Build<RectLayout>(registry_, "RectLayout",
                                        {{"anchorMin", {0, 0}},
                                         {"anchorMax", {1, 0.5}},
                                         {"pivot", {0, 1}},
                                         {"sizeDelta", {10, 20}},
                                         {"anchoredPosition", {5, -5}}});
  EXPECT_EQ(layout->anchorMax, Vec2(1, 0.5f));
  EXPECT_EQ(layout->anchoredPosition, Vec2(5, -5));

  const auto text = Build<Text>(registry_, "Text",
                                {{"text", "0/2"},
                                 {"fontSize", 48},
                                 {"color", {1, 0, 0}},
                                 {"horizontalAlign", "Center"},
                                 {"verticalAlign", "Bottom"},
                                 {"raycastTarget", true}});
  EXPECT_EQ(text->GetText(), "0/2");
  // Three authored numbers are enough for a colour; the alpha then becomes 1.
  EXPECT_EQ(text->color, (Color{1, 0, 0, 1}));
  // Center gives 0.5 across and Bottom gives 0 up, so the vertical fraction is counted from the
  // bottom edge.
  EXPECT_EQ(text->AlignmentFraction(), Vec2(0.5f, 0.0f));
  EXPECT_TRUE(text->raycastTarget);

  const auto image = Build<Image>(registry_, "Image",
                                  {{"sprite", "GunIcons/0_Shotgun"}, {"raycastTarget", false}});
  EXPECT_EQ(image->spritePath, "GunIcons/0_Shotgun");
  EXPECT_FALSE(image->raycastTarget);

  EXPECT_FALSE(Build<Button>(registry_, "Button", {{"interactable", false}})->interactable);

  const auto field = Build<InputField>(
      registry_, "InputField",
      {{"text", "Игрок"}, {"characterLimit", 12}, {"placeholderPath", "Area/Hint"}});
  EXPECT_EQ(field->GetText(), "Игрок");
  // Five Cyrillic letters take ten bytes in UTF-8, so a length of 5 shows that characters are
  // counted, not bytes.
  EXPECT_EQ(field->Length(), 5u);
  EXPECT_EQ(field->characterLimit, 12);
  EXPECT_EQ(field->placeholderPath, "Area/Hint");
}

TEST_F(UiComponentsTest, UnfitValuesAreRefusedWithAReason) {
  const auto* canvas = registry_.Find("Canvas");
  ASSERT_NE(canvas, nullptr);
  auto made = canvas->make();
  std::string error;
  EXPECT_FALSE(canvas->fields.at("renderMode")(*made, "Overlay", error));
  // The message has to mention an accepted value, so that whoever wrote "Overlay" can see what is
  // allowed.
  EXPECT_NE(error.find("ScreenSpace"), std::string::npos) << error;
  // A number is not turned into a string for a text field; it is refused.
  EXPECT_FALSE(registry_.Find("Text")->fields.at("text")(*made, 12, error));
}

}  // namespace
}  // namespace eng
