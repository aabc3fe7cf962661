#pragma once

#include <cstdint>
#include <memory>
#include <typeinfo>
#include <unordered_map>

#include "engine/gfx/frame_scene.h"
#include "engine/gfx/posed_rig.h"
#include "engine/gfx/type_kinds.h"
#include "engine/scene/life_token.h"

namespace eng {
class Animator;
class Component;
class GameObject;
class Transform;
class World;
}  // namespace eng

namespace eng::gl {

// Gathers a frame's draw lists in one depth-first walk over the scene's active objects. Each
// object's world pose is its transform's (kept there until it moves), except below a rig's
// bones, where the walk builds it from its parent's on the way down as the transforms compose
// them (position, rotation, component-wise scale), so no pose is computed twice.
//
// - Every enabled mesh renderer becomes an instance of its shape, with its material's colour.
// - Every object with an animator is a rig (PosedRig): its bones get their pose deltas here, and
//   everything below a bone is drawn moved with it. Only the walk's own copy of the poses moves;
//   the game's transforms are read, never written.
// - A fighter is an object with both a rigid body and a capsule collider: it gets a blob shadow
//   where a ray straight down from it meets the ground (the physics queries do not see shapes
//   that contain the ray's start, so its own colliders are skipped), smaller and fainter the
//   higher it is. Without a physics module the shadow lies under the capsule's bottom.
// - Sprite renderers become world quads; particle systems with particles out are noted with
//   their posed pose; the first enabled camera on an object tagged "MainCamera" is the view.
// - A canvas ends the walk down its branch: world canvases are noted with their plane (turned
//   to read left to right from the camera's side), screen canvases in drawing order.
class SceneCollector {
 public:
  SceneCollector();
  ~SceneCollector();
  SceneCollector(const SceneCollector&) = delete;
  SceneCollector& operator=(const SceneCollector&) = delete;

  void Collect(World& world, FrameScene& out);

  // The layers whose colliders a fighter's shadow may lie on; every layer a query sees by
  // default until set. Naming only the ground's layers also keeps the rays from testing every
  // moving body on the way.
  void SetShadowGroundMask(std::uint32_t layers) { shadowGroundMask_ = layers; }

  // Rigs being posed, for tests and statistics.
  std::size_t RigCount() const { return rigs_.size(); }

 private:
  enum class Kind : std::uint8_t {
    kOther,
    kMeshRenderer,
    kSpriteRenderer,
    kCanvas,
    kAnimator,
    kParticleSystem,
    kCamera,
    kRigidbody,
    kCapsuleCollider,
  };
  struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale{1.0f, 1.0f, 1.0f};
  };
  struct RigEntry {
    Ref<Component> animator;
    std::unique_ptr<PosedRig> rig;
    PoseInputReader input;
    std::uint64_t seen = 0;
  };
  struct Walk;

  Kind KindOf(const Component& component);
  // A node's pose from its parent's as the walk has it (moved by a rig's bones above it).
  static Pose Composed(const Pose& parent, const Transform& node);
  // A node's pose as its transform has it, which is the walk's where no rig moved a node above.
  static Pose TransformPose(const Transform& node);
  void Visit(const Transform& node, const Pose& parent, const PosedRig* rig, Walk& walk);
  void AddDrawable(Kind kind, const Component& component, const GameObject& object,
                   const Pose& pose, Walk& walk);
  const PosedRig* RigFor(Animator& animator, Walk& walk);
  static void AddShadow(const Pose& pose, const Component& capsule, Walk& walk);
  static void Finish(FrameScene& out);

  TypeKinds<Kind> kinds_;
  std::unordered_map<const Animator*, RigEntry> rigs_;
  std::uint32_t shadowGroundMask_;
  std::uint64_t frame_ = 0;
  double lastClock_ = 0.0;
  bool hasClock_ = false;
};

}  // namespace eng::gl
