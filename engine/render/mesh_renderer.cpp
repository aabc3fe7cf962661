/*
 * Translates primitive meshes to content names and back by scanning one shared table, so both
 * directions agree.
 */
#include "engine/render/mesh_renderer.h"

#include <array>
#include <utility>

namespace eng {
namespace {
// A new shape needs a row here and a larger array size.
constexpr std::array<std::pair<PrimitiveMesh, std::string_view>, 6> kMeshNames{{
    {PrimitiveMesh::kBox, "box"},
    {PrimitiveMesh::kSphere, "sphere"},
    {PrimitiveMesh::kCapsule, "capsule"},
    {PrimitiveMesh::kCylinder, "cylinder"},
    {PrimitiveMesh::kCone, "cone"},
    {PrimitiveMesh::kQuad, "quad"},
}};
}  // namespace

std::string_view PrimitiveMeshName(PrimitiveMesh mesh) {
  for (const auto& [kind, name] : kMeshNames) {
    if (kind == mesh) return name;
  }
  return "box";
}

std::optional<PrimitiveMesh> PrimitiveMeshFromName(std::string_view name) {
  for (const auto& [kind, kindName] : kMeshNames) {
    if (kindName == name) return kind;
  }
  // The match is exact, so "Box" finds nothing although "box" does.
  return std::nullopt;
}

}  // namespace eng
