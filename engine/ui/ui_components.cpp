/*
 * Ties the widgets' members to the names that authored JSON uses for them. Each type is registered
 * once, and its fields are chained onto the builder that Register returns. Plain members are bound
 * directly, enums through a table of words, and texts through a reader that hands the value to a
 * method of the widget.
 */
#include "engine/ui/ui_components.h"

#include "engine/content/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/text.h"

namespace eng {
namespace {

// Adds the fields that Text and Image both inherit, so the two spell them the same way in content.
template <typename T>
void GraphicFields(ComponentRegistry::TypeBuilder<T>& type) {
  // Named with an explicit member type: the members belong to the base class.
  type.template Field<Color>("color", &T::color)
      .template Field<bool>("raycastTarget", &T::raycastTarget);
}

// Reads the string for the two custom "text" fields. Both callers return before touching their
// widget when this fails, so a refused value leaves the old text in place.
bool ReadString(const nlohmann::json& value, std::string& out, std::string& error) {
  return FieldCodec<std::string>::Read(value, out, error);
}

}  // namespace

void RegisterUiComponents(ComponentRegistry& registry) {
  // Each enum value is paired with its word in content; a value added to the enum needs a pair
  // here before content can name it.
  registry.Register<Canvas>("Canvas")
      .EnumField("renderMode", &Canvas::renderMode,
                 {{"ScreenSpace", Canvas::RenderMode::kScreenSpace},
                  {"WorldSpace", Canvas::RenderMode::kWorldSpace}})
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Field("sortOrder", &Canvas::sortOrder)
      .Field("worldUnitsPerPixel", &Canvas::worldUnitsPerPixel);

  registry.Register<RectLayout>("RectLayout")
      .Field("anchorMin", &RectLayout::anchorMin)
      .Field("anchorMax", &RectLayout::anchorMax)
      .Field("pivot", &RectLayout::pivot)
      .Field("sizeDelta", &RectLayout::sizeDelta)
      .Field("anchoredPosition", &RectLayout::anchoredPosition);

  // The builder is kept in a variable so that GraphicFields can add the shared fields before the
  // label's own.
  auto text = registry.Register<Text>("Text");
  GraphicFields(text);
  text.CustomField("text",
                   [](Text& label, const nlohmann::json& value, std::string& error) {
                     std::string read;
                     if (!ReadString(value, read, error)) return false;
                     // Goes through SetText, not straight into a member, because that is where
                     // ill-formed UTF-8 is replaced.
                     label.SetText(read);
                     return true;
                   })
      .Field("fontSize", &Text::fontSize)
      .EnumField("horizontalAlign", &Text::horizontalAlign,
                 {{"Left", Text::HorizontalAlign::kLeft},
                  {"Center", Text::HorizontalAlign::kCenter},
                  {"Right", Text::HorizontalAlign::kRight}})
      .EnumField("verticalAlign", &Text::verticalAlign,
                 {{"Top", Text::VerticalAlign::kTop},
                  {"Middle", Text::VerticalAlign::kMiddle},
                  {"Bottom", Text::VerticalAlign::kBottom}})
      .Field("outlineColor", &Text::outlineColor)
      .Field("outlineWidth", &Text::outlineWidth);

  auto image = registry.Register<Image>("Image");
  GraphicFields(image);
  // The name in content differs from the member's, so renaming spritePath leaves content files
  // valid.
  image.Field("sprite", &Image::spritePath)
      .Field("preserveAspect", &Image::preserveAspect)
      .Field("rotationDegrees", &Image::rotationDegrees);

  // The explicit bool is needed because interactable is declared in Selectable: the member pointer
  // has that class's type and converts to this one only once the field type is named.
  registry.Register<Button>("Button").Field<bool>("interactable", &Button::interactable);

  registry.Register<InputField>("InputField")
      .CustomField("text",
                   [](InputField& field, const nlohmann::json& value, std::string& error) {
                     std::string read;
                     if (!ReadString(value, read, error)) return false;
                     field.SetTextWithoutNotify(read);
                     return true;
                   })
      .Field<bool>("interactable", &InputField::interactable)
      .Field("characterLimit", &InputField::characterLimit)
      .Field("textPath", &InputField::textPath)
      .Field("placeholderPath", &InputField::placeholderPath)
      .Field("caretBlinkRate", &InputField::caretBlinkRate);
}

}  // namespace eng
