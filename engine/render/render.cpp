/*
 * Connects the render components and sprites to the content system, registering the fields content
 * may set and the loader for PNG files. Simple fields are bound straight to members, while
 * material properties and bounded numbers go through reader functions that give a reason when they
 * refuse a value. Those readers decode into locals and write to the component or material only
 * once everything has passed, so a refused field leaves its target as it was.
 */
#include "engine/render/render.h"

#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/component_registry.h"
#include "engine/scene/resource_store.h"

namespace eng {
namespace {

// "floats": {"_TextScaller": 0.5, ...}, merged into what the material already holds.
bool ReadMaterialFloats(const nlohmann::json& in, Material& material, std::string& error) {
  // The comma expression stores the message and then yields false, so the failure fits in one
  // return.
  if (!in.is_object()) return (error = "expected an object of property names to numbers", false);
  // Values collect here first, so one bad entry rejects the whole object: if "a" reads well and
  // "b" does not, the material gets neither.
  Material::FloatMap read;
  for (const auto& [name, value] : in.items()) {
    std::string itemError;
    if (!FieldCodec<float>::Read(value, read[name], itemError)) {
      // The property's name goes in front of the codec's message, so an author can tell which
      // entry was refused.
      error = "property \"" + name + "\": " + itemError;
      return false;
    }
  }
  // Names missing from the object keep their present values, and an empty object changes nothing.
  for (const auto& [name, value] : read) material.SetFloat(name, value);
  return true;
}

// "colors": {"_Emission": [r, g, b(, a)], ...}, merged like the floats.
bool ReadMaterialColors(const nlohmann::json& in, Material& material, std::string& error) {
  if (!in.is_object()) return (error = "expected an object of property names to colours", false);
  Material::ColorMap read;
  for (const auto& [name, value] : in.items()) {
    std::string itemError;
    if (!FieldCodec<Color>::Read(value, read[name], itemError)) {
      error = "property \"" + name + "\": " + itemError;
      return false;
    }
  }
  for (const auto& [name, color] : read) material.SetColor(name, color);
  return true;
}

bool ReadBaseColor(const nlohmann::json& in, Material& material, std::string& error) {
  Color color;
  if (!FieldCodec<Color>::Read(in, color, error)) return false;
  material.SetBaseColor(color);
  return true;
}

// A float field that must lie strictly between two bounds.
template <typename T>
auto BoundedFloat(float T::*member, float low, float high, std::string description) {
  // The returned lambda outlives this call, so it captures copies of the member pointer, the
  // bounds and the text.
  return [member, low, high, description = std::move(description)](
             T& component, const nlohmann::json& in, std::string& error) {
    float value = 0.0f;
    if (!FieldCodec<float>::Read(in, value, error)) return false;
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too. The bounds themselves fail: for a field of view, 180 is refused and 179.5
    // passes.
    if (!(value > low && value < high)) return (error = "expected " + description, false);
    component.*member = value;
    return true;
  };
}

}  // namespace

void RegisterRenderComponents(ComponentRegistry& registry) {
  std::vector<std::pair<std::string, PrimitiveMesh>> meshChoices;
  for (auto mesh : {PrimitiveMesh::kBox, PrimitiveMesh::kSphere, PrimitiveMesh::kCapsule,
                    PrimitiveMesh::kCylinder, PrimitiveMesh::kCone, PrimitiveMesh::kQuad}) {
    // The names come from PrimitiveMeshName, but the shapes are listed by hand: one left out of
    // this loop is not offered as a choice for "mesh".
    meshChoices.emplace_back(std::string(PrimitiveMeshName(mesh)), mesh);
  }
  registry.Register<MeshRenderer>("MeshRenderer")
      .EnumField("mesh", &MeshRenderer::mesh, std::move(meshChoices))
      .CustomField("color",
                   [](MeshRenderer& renderer, const nlohmann::json& in, std::string& error) {
                     return ReadBaseColor(in, renderer.GetMaterial(), error);
                   })
      .CustomField("floats",
                   [](MeshRenderer& renderer, const nlohmann::json& in, std::string& error) {
                     return ReadMaterialFloats(in, renderer.GetMaterial(), error);
                   })
      .CustomField("colors",
                   [](MeshRenderer& renderer, const nlohmann::json& in, std::string& error) {
                     return ReadMaterialColors(in, renderer.GetMaterial(), error);
                   });

  // Serves as no practical upper limit; the test against it is strict, so infinity is still
  // refused.
  constexpr float kUnbounded = 1e30f;
  // "color" is bound to the component's own member here, while on a mesh renderer it sets the
  // material's base colour.
  registry.Register<SpriteRenderer>("SpriteRenderer")
      .Field("sprite", &SpriteRenderer::spritePath)
      .Field("color", &SpriteRenderer::color)
      .CustomField("pixelsPerUnit", BoundedFloat(&SpriteRenderer::pixelsPerUnit, 0.0f, kUnbounded,
                                                 "a number of pixels above 0"))
      .CustomField("floats",
                   [](SpriteRenderer& renderer, const nlohmann::json& in, std::string& error) {
                     return ReadMaterialFloats(in, renderer.GetMaterial(), error);
                   })
      .CustomField("colors",
                   [](SpriteRenderer& renderer, const nlohmann::json& in, std::string& error) {
                     return ReadMaterialColors(in, renderer.GetMaterial(), error);
                   });

  // The clipping planes are checked one field at a time; a far plane authored nearer than the
  // near plane is the renderer's to clamp, since fields arrive in no fixed order.
  registry.Register<Camera>("Camera")
      .CustomField("fieldOfView",
                   BoundedFloat(&Camera::fieldOfView, 0.0f, 180.0f, "degrees between 0 and 180"))
      .CustomField("nearClip",
                   BoundedFloat(&Camera::nearClip, 0.0f, kUnbounded, "a distance above 0"))
      .CustomField("farClip",
                   BoundedFloat(&Camera::farClip, 0.0f, kUnbounded, "a distance above 0"))
      .Field("backgroundColor", &Camera::backgroundColor);
}

void RegisterRenderResources(ResourceStore& resources) {
  resources.RegisterLoader<Sprite>(".png",
                                   [](const std::filesystem::path& file, std::string& error) {
                                     return LoadPngSprite(file, error);
                                   });
}

}  // namespace eng
