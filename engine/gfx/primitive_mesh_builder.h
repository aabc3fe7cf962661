#pragma once

#include "engine/gfx/mesh_data.h"
#include "engine/render/mesh_renderer.h"

namespace eng::gl {

// The unit shapes a mesh renderer names, centred on the origin, for the transform to scale:
// - box: a cube 1 on each side;
// - sphere: 1 across;
// - capsule: 2 high along y and 1 across (two half-spheres joined by a tube 1 long);
// - cylinder: 2 high along y and 1 across, with flat caps;
// - cone: 1 high along y with its tip up, a base 1 across at y = -0.5;
// - quad: 1 x 1 in the x-y plane, seen from -z (one-sided).
// Curved surfaces have smooth normals; flat faces and caps their own, so edges stay sharp.
MeshData BuildPrimitiveMesh(PrimitiveMesh shape);

// No vertex of any of those shapes lies farther than this from its origin: the cylinder's rims
// reach farthest, half a unit out and one up or down.
constexpr float kPrimitiveMeshReach = 1.1181f;

}  // namespace eng::gl
