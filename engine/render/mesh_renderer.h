#pragma once

#include <optional>
#include <string_view>

#include "engine/render/material.h"
#include "engine/scene/component.h"

namespace eng {

// The shapes a mesh renderer can draw; there are no imported models. Each is a unit shape
// centred on its object (a unit cube, a sphere of diameter 1, a capsule and a cylinder 2 high and
// 1 across along y, a cone with its tip up, a 1 x 1 quad facing -z) that the transform scales.
enum class PrimitiveMesh { kBox, kSphere, kCapsule, kCylinder, kCone, kQuad };

// The content name of a primitive ("box", "sphere", ...), and back.
std::string_view PrimitiveMeshName(PrimitiveMesh mesh);
std::optional<PrimitiveMesh> PrimitiveMeshFromName(std::string_view name);

// Draws a primitive mesh with its own material. The material is held by value: a cloned
// renderer starts with a copy of its original's material, and writing one renderer's property
// never shows on another. Whether it draws is whether it is active and enabled.
class MeshRenderer : public ComponentOf<MeshRenderer> {
 public:
  PrimitiveMesh mesh = PrimitiveMesh::kBox;
  // Drawing only: 0 to 1, how far the drawn colour is lifted towards white (a hit's flash). The
  // material keeps its colour.
  float flash = 0.0f;

  Material& GetMaterial() { return material_; }
  const Material& GetMaterial() const { return material_; }
  void SetMaterial(const Material& material) { material_ = material; }

 private:
  Material material_;
};

}  // namespace eng
