#include "engine/gfx/primitive_mesh_builder.h"

#include <cmath>

#include "engine/core/mathf.h"

namespace eng::gl {
namespace {

// Segments around the y axis and rings over a half-sphere: enough that silhouettes look round at
// the sizes fighters appear on a phone, few enough that hundreds of instances stay cheap.
constexpr int kSegments = 24;
constexpr int kHemisphereRings = 8;

std::uint16_t NextIndex(const MeshData& mesh) {
  return static_cast<std::uint16_t>(mesh.vertices.size());
}

void AddTriangle(MeshData& mesh, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
  mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

// A flat square face with outward normal `normal` whose centre is `centre`, 2 * half across,
// spanned by `tangent` and the axis that completes it.
void AddFace(MeshData& mesh, const Vec3& centre, const Vec3& normal, const Vec3& tangent,
             float half) {
  // Corners counter-clockwise in (tangent, bitangent) run counter-clockwise on screen seen
  // from outside, since cross(tangent, bitangent) = -normal.
  const Vec3 bitangent = Vec3::Cross(tangent, normal);
  const std::uint16_t first = NextIndex(mesh);
  const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const auto& sign : signs) {
    mesh.vertices.push_back({centre + (tangent * sign[0] + bitangent * sign[1]) * half, normal});
  }
  AddTriangle(mesh, first, static_cast<std::uint16_t>(first + 1),
              static_cast<std::uint16_t>(first + 2));
  AddTriangle(mesh, first, static_cast<std::uint16_t>(first + 2),
              static_cast<std::uint16_t>(first + 3));
}

// One ring of a surface of revolution about y: its radius and height, and the normal's radial
// and vertical parts.
struct Ring {
  float radius;
  float y;
  float normalRadial;
  float normalY;
};

// Sweeps rings, listed from the top down, around the y axis. A ring of radius 0 is a pole: the
// band next to it closes into a fan with no degenerate triangles.
void AddRevolution(MeshData& mesh, const std::vector<Ring>& rings) {
  const std::uint16_t first = NextIndex(mesh);
  constexpr int kColumns = kSegments + 1;  // the seam's column is repeated
  for (const Ring& ring : rings) {
    for (int column = 0; column < kColumns; ++column) {
      const float angle = 2.0f * kPi * static_cast<float>(column) / kSegments;
      const float c = std::cos(angle);
      const float s = std::sin(angle);
      mesh.vertices.push_back(
          {{ring.radius * c, ring.y, ring.radius * s},
           Vec3{ring.normalRadial * c, ring.normalY, ring.normalRadial * s}.Normalized()});
    }
  }
  const auto at = [first](std::size_t ring, int column) {
    return static_cast<std::uint16_t>(first + ring * kColumns + static_cast<std::size_t>(column));
  };
  // Going round (+column) and going down (+ring) span cross(round, down) = outward, so each
  // quad's corners are listed as (here, below, next) to run counter-clockwise from outside.
  for (std::size_t ring = 0; ring + 1 < rings.size(); ++ring) {
    for (int column = 0; column < kSegments; ++column) {
      if (rings[ring].radius > 0.0f) {
        AddTriangle(mesh, at(ring, column), at(ring + 1, column), at(ring, column + 1));
      }
      if (rings[ring + 1].radius > 0.0f) {
        AddTriangle(mesh, at(ring, column + 1), at(ring + 1, column), at(ring + 1, column + 1));
      }
    }
  }
}

// A flat disc at height y facing up (isUp) or down.
void AddCap(MeshData& mesh, float radius, float y, bool isUp) {
  const Vec3 normal = isUp ? Vec3::Up() : Vec3::Down();
  const std::uint16_t centre = NextIndex(mesh);
  mesh.vertices.push_back({{0.0f, y, 0.0f}, normal});
  for (int column = 0; column <= kSegments; ++column) {
    const float angle = 2.0f * kPi * static_cast<float>(column) / kSegments;
    mesh.vertices.push_back({{radius * std::cos(angle), y, radius * std::sin(angle)}, normal});
  }
  for (int column = 0; column < kSegments; ++column) {
    const auto here = static_cast<std::uint16_t>(centre + 1 + column);
    const auto next = static_cast<std::uint16_t>(here + 1);
    if (isUp) {
      AddTriangle(mesh, centre, here, next);
    } else {
      AddTriangle(mesh, centre, next, here);
    }
  }
}

// Rings of a half-sphere of the given radius centred at height centreY, from its pole to its
// equator (isTop) or from its equator to its pole.
std::vector<Ring> HemisphereRings(float radius, float centreY, bool isTop) {
  std::vector<Ring> rings;
  for (int i = 0; i <= kHemisphereRings; ++i) {
    // Polar angle from the north pole: 0..90 degrees on top, 90..180 below.
    const float step = static_cast<float>(i) / kHemisphereRings;
    const float polar = (isTop ? step : 1.0f + step) * kPi * 0.5f;
    const float radial = std::sin(polar);
    const float vertical = std::cos(polar);
    // Exact zeros at the poles keep the fans free of slivers.
    const float ringRadius =
        (isTop && i == 0) || (!isTop && i == kHemisphereRings) ? 0.0f : radius * radial;
    rings.push_back({ringRadius, centreY + radius * vertical, radial, vertical});
  }
  return rings;
}

MeshData BuildBox() {
  MeshData mesh;
  const Vec3 normals[6] = {Vec3::Right(), Vec3::Left(),    Vec3::Up(),
                           Vec3::Down(),  Vec3::Forward(), Vec3::Back()};
  for (const Vec3& normal : normals) {
    const Vec3 tangent = std::fabs(normal.y) > 0.5f ? Vec3::Right() : Vec3::Up();
    AddFace(mesh, normal * 0.5f, normal, tangent, 0.5f);
  }
  return mesh;
}

MeshData BuildSphere() {
  std::vector<Ring> rings = HemisphereRings(0.5f, 0.0f, true);
  const std::vector<Ring> lower = HemisphereRings(0.5f, 0.0f, false);
  // The equator is shared.
  rings.insert(rings.end(), lower.begin() + 1, lower.end());
  MeshData mesh;
  AddRevolution(mesh, rings);
  return mesh;
}

MeshData BuildCapsule() {
  // The equators of the two half-spheres bound the tube, which takes their horizontal normals.
  std::vector<Ring> rings = HemisphereRings(0.5f, 0.5f, true);
  const std::vector<Ring> lower = HemisphereRings(0.5f, -0.5f, false);
  rings.insert(rings.end(), lower.begin(), lower.end());
  MeshData mesh;
  AddRevolution(mesh, rings);
  return mesh;
}

MeshData BuildCylinder() {
  MeshData mesh;
  AddRevolution(mesh, {{0.5f, 1.0f, 1.0f, 0.0f}, {0.5f, -1.0f, 1.0f, 0.0f}});
  AddCap(mesh, 0.5f, 1.0f, true);
  AddCap(mesh, 0.5f, -1.0f, false);
  return mesh;
}

MeshData BuildCone() {
  constexpr float kRadius = 0.5f;
  constexpr float kHeight = 1.0f;
  // The side's normal leans out by the slope: (height, radius) in (radial, y), normalised.
  MeshData mesh;
  AddRevolution(mesh, {{0.0f, kHeight * 0.5f, kHeight, kRadius},
                       {kRadius, -kHeight * 0.5f, kHeight, kRadius}});
  AddCap(mesh, kRadius, -kHeight * 0.5f, false);
  return mesh;
}

MeshData BuildQuad() {
  MeshData mesh;
  AddFace(mesh, Vec3::Zero(), Vec3::Back(), Vec3::Right(), 0.5f);
  return mesh;
}

}  // namespace

MeshData BuildPrimitiveMesh(PrimitiveMesh shape) {
  switch (shape) {
    case PrimitiveMesh::kBox:
      return BuildBox();
    case PrimitiveMesh::kSphere:
      return BuildSphere();
    case PrimitiveMesh::kCapsule:
      return BuildCapsule();
    case PrimitiveMesh::kCylinder:
      return BuildCylinder();
    case PrimitiveMesh::kCone:
      return BuildCone();
    case PrimitiveMesh::kQuad:
      return BuildQuad();
  }
  return BuildBox();
}

}  // namespace eng::gl
