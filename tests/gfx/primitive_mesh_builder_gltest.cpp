#include <gtest/gtest.h>

#include <algorithm>

#include "engine/gfx/primitive_mesh_builder.h"

namespace eng::gl {
namespace {

struct ShapeCase {
  PrimitiveMesh shape;
  Vec3 boundsMin;
  Vec3 boundsMax;
  // Normals point away from the axis segment from (0, -halfAxis, 0) to (0, halfAxis, 0).
  float halfAxis;
};

class PrimitiveMeshShape : public testing::TestWithParam<ShapeCase> {};

TEST_P(PrimitiveMeshShape, HasTheDocumentedSizeAndFacesOutwards) {
  const ShapeCase& shape = GetParam();
  const MeshData mesh = BuildPrimitiveMesh(shape.shape);
  ASSERT_FALSE(mesh.vertices.empty());
  ASSERT_EQ(mesh.indices.size() % 3, 0u);

  Vec3 low = mesh.vertices[0].position;
  Vec3 high = low;
  for (const MeshVertex& vertex : mesh.vertices) {
    low = Vec3::Min(low, vertex.position);
    high = Vec3::Max(high, vertex.position);
    EXPECT_NEAR(vertex.normal.Length(), 1.0f, 1e-4f);
    // The renderer leaves out what lies beyond this reach of the screen: a vertex beyond it
    // would vanish at the screen's edges.
    EXPECT_LE(vertex.position.Length(), kPrimitiveMeshReach);
    const Vec3 axisPoint{0.0f, std::clamp(vertex.position.y, -shape.halfAxis, shape.halfAxis),
                         0.0f};
    EXPECT_GT(Vec3::Dot(vertex.normal, vertex.position - axisPoint), 0.0f)
        << "inward normal at " << vertex.position.x << ", " << vertex.position.y << ", "
        << vertex.position.z;
  }
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(low[axis], shape.boundsMin[axis], 1e-4f) << "axis " << axis;
    EXPECT_NEAR(high[axis], shape.boundsMax[axis], 1e-4f) << "axis " << axis;
  }

  // Seen from outside, every triangle runs counter-clockwise, so culling keeps the outside: in
  // the left-handed world cross(b - a, c - a) then points against the outward normal.
  for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
    ASSERT_LT(std::max({mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]}),
              mesh.vertices.size());
    const MeshVertex& a = mesh.vertices[mesh.indices[i]];
    const MeshVertex& b = mesh.vertices[mesh.indices[i + 1]];
    const MeshVertex& c = mesh.vertices[mesh.indices[i + 2]];
    const Vec3 cross = Vec3::Cross(b.position - a.position, c.position - a.position);
    EXPECT_GT(cross.Length(), 1e-6f) << "degenerate triangle " << i / 3;
    EXPECT_LT(Vec3::Dot(cross, a.normal + b.normal + c.normal), 0.0f)
        << "triangle " << i / 3 << " faces inwards";
  }
}

INSTANTIATE_TEST_SUITE_P(
    AllSolids, PrimitiveMeshShape,
    testing::Values(ShapeCase{PrimitiveMesh::kBox, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 0},
                    ShapeCase{PrimitiveMesh::kSphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 0},
                    ShapeCase{PrimitiveMesh::kCapsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, 0.5f},
                    ShapeCase{PrimitiveMesh::kCylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, 0.9f},
                    ShapeCase{PrimitiveMesh::kCone, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 0}));

TEST(PrimitiveMesh, QuadIsOneUnitSquareSeenFromMinusZ) {
  const MeshData quad = BuildPrimitiveMesh(PrimitiveMesh::kQuad);
  ASSERT_EQ(quad.vertices.size(), 4u);
  ASSERT_EQ(quad.indices.size(), 6u);
  for (const MeshVertex& vertex : quad.vertices) {
    EXPECT_EQ(vertex.normal, Vec3::Back());
    EXPECT_EQ(vertex.position.z, 0.0f);
    EXPECT_EQ(std::fabs(vertex.position.x), 0.5f);
    EXPECT_EQ(std::fabs(vertex.position.y), 0.5f);
  }
  for (std::size_t i = 0; i < quad.indices.size(); i += 3) {
    const Vec3 a = quad.vertices[quad.indices[i]].position;
    const Vec3 b = quad.vertices[quad.indices[i + 1]].position;
    const Vec3 c = quad.vertices[quad.indices[i + 2]].position;
    // Counter-clockwise for a viewer at -z looking along +z: the cross points away, along +z.
    EXPECT_GT(Vec3::Cross(b - a, c - a).z, 0.0f);
  }
}

}  // namespace
}  // namespace eng::gl
