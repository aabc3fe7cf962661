#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/quat.h"
#include "engine/core/vec3.h"
#include "engine/gfx/instanced_mesh_batch.h"
#include "engine/gfx/mat4.h"
#include "engine/render/mesh_renderer.h"

namespace eng {
class Canvas;
class ParticleSystem;
struct Sprite;
}  // namespace eng

namespace eng::gl {

inline constexpr std::size_t kPrimitiveCount = static_cast<std::size_t>(PrimitiveMesh::kQuad) + 1;

// The main camera as the frame sees it; `found` is false when the scene has none.
struct CameraView {
  Vec3 position;
  Quat rotation;
  float fieldOfView = 60.0f;
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  Color background{0.0f, 0.0f, 0.0f, 1.0f};
  bool found = false;

  Mat4 View() const { return Mat4::View(position, rotation); }
  // `aspect` is width / height.
  Mat4 Projection(float aspect) const {
    return Mat4::Perspective(fieldOfView, aspect, nearClip, farClip);
  }
  Vec3 Forward() const { return rotation * Vec3::Forward(); }
};

struct ShadowDisc {
  Vec3 ground;
  float radius = 0.5f;
  float opacity = 0.5f;
};

// A sprite renderer's quad in the world: corners counter-clockwise from the bottom-left of the
// image as the sprite's own x-y plane holds it.
struct WorldSprite {
  const Sprite* sprite = nullptr;
  std::array<Vec3, 4> corners;
  Color tint;
  // The material's "_TextScaller", 0 to 1: how far a charge has filled the sprite.
  float charge = 0.0f;
  float distance = 0.0f;
};

// A world canvas's plane: the canvas point (x, y), in canvas units from the canvas object's
// pivot, is drawn at origin + axisX * x + axisY * y.
struct CanvasSurface {
  const Canvas* canvas = nullptr;
  Vec3 origin;
  Vec3 axisX;
  Vec3 axisY;
  float distance = 0.0f;
};

// A particle system with particles out, and where its (posed) object is for local-space ones.
struct EmitterView {
  const ParticleSystem* system = nullptr;
  Vec3 position;
  Quat rotation;
  float distance = 0.0f;
};

// Everything one frame draws, gathered by one walk over the scene, before any GL call.
struct FrameScene {
  CameraView camera;
  // Instances per primitive shape, in world space.
  std::array<std::vector<MeshInstance>, kPrimitiveCount> meshes;
  std::vector<ShadowDisc> shadows;
  // Sorted far to near.
  std::vector<WorldSprite> sprites;
  // Sorted far to near.
  std::vector<EmitterView> emitters;
  // Sorted far to near.
  std::vector<CanvasSurface> worldCanvases;
  // Root screen canvases in drawing order (ascending sort order, ties in hierarchy order).
  std::vector<const Canvas*> screenCanvases;
  std::size_t particleCount = 0;
  std::size_t objectCount = 0;

  // Empties every list, keeping their storage for the next frame.
  void Clear();
  std::size_t MeshInstanceCount() const;
};

}  // namespace eng::gl
