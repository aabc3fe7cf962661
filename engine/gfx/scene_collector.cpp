#include "engine/gfx/scene_collector.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/animation/animator.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"

namespace eng::gl {
namespace {

Color Flashed(const Color& color, float flash) {
  if (flash <= 0.0f) return color;
  const float t = std::min(flash, 1.0f);
  return {color.r + (1.0f - color.r) * t, color.g + (1.0f - color.g) * t,
          color.b + (1.0f - color.b) * t, color.a};
}

// The material property a sprite's charge fill reads.
constexpr std::string_view kChargeProperty = "_TextScaller";
// How far down a fighter's shadow looks for ground, in world units.
constexpr float kShadowReach = 30.0f;
// A shadow is this many capsule radii across, and fades out this high above the ground.
constexpr float kShadowRadiusFactor = 1.35f;
constexpr float kShadowFadeHeight = 9.0f;
constexpr float kShadowOpacity = 0.5f;
// The longest gap between two frames the poses blend over, in seconds of game time.
constexpr double kMaxPoseStep = 0.1;

// A stable number in [0, 1) from a name, so fighters do not run in step and a screenshot of a
// seeded run always shows the same stride.
float PhaseOf(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (const char c : name) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 16777619u;
  }
  return static_cast<float>(hash % 1024u) / 1024.0f;
}

Color Multiply(const Color& a, const Color& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

template <typename T>
void SortFarToNear(std::vector<T>& items) {
  std::stable_sort(items.begin(), items.end(),
                   [](const T& a, const T& b) { return a.distance > b.distance; });
}

}  // namespace

void FrameScene::Clear() {
  camera = {};
  for (auto& list : meshes) list.clear();
  shadows.clear();
  sprites.clear();
  emitters.clear();
  worldCanvases.clear();
  screenCanvases.clear();
  particleCount = 0;
  objectCount = 0;
}

std::size_t FrameScene::MeshInstanceCount() const {
  std::size_t count = 0;
  for (const auto& list : meshes) count += list.size();
  return count;
}

struct SceneCollector::Walk {
  FrameScene& out;
  PhysicsWorld* physics;
  std::uint32_t groundMask;
  float poseStep;
  // The walk starts from an identity pose; the transforms compose theirs from the scene root's,
  // so theirs are the walk's only while the root is at the identity.
  bool rootIsIdentity;
};

SceneCollector::SceneCollector() : shadowGroundMask_(kDefaultQueryMask) {}
SceneCollector::~SceneCollector() = default;

SceneCollector::Kind SceneCollector::KindOf(const Component& component) {
  return kinds_.Of(component, [](const Component& c) {
    if (dynamic_cast<const MeshRenderer*>(&c) != nullptr) return Kind::kMeshRenderer;
    if (dynamic_cast<const SpriteRenderer*>(&c) != nullptr) return Kind::kSpriteRenderer;
    if (dynamic_cast<const Canvas*>(&c) != nullptr) return Kind::kCanvas;
    if (dynamic_cast<const Animator*>(&c) != nullptr) return Kind::kAnimator;
    if (dynamic_cast<const ParticleSystem*>(&c) != nullptr) return Kind::kParticleSystem;
    if (dynamic_cast<const Camera*>(&c) != nullptr) return Kind::kCamera;
    if (dynamic_cast<const Rigidbody*>(&c) != nullptr) return Kind::kRigidbody;
    if (dynamic_cast<const CapsuleCollider*>(&c) != nullptr) return Kind::kCapsuleCollider;
    return Kind::kOther;
  });
}

void SceneCollector::Collect(World& world, FrameScene& out) {
  out.Clear();
  ++frame_;
  const double clock = world.GetTime().Now();
  const double step = hasClock_ ? std::clamp(clock - lastClock_, 0.0, kMaxPoseStep) : 0.0;
  lastClock_ = clock;
  hasClock_ = true;

  const Transform& root = world.SceneRoot().GetTransform();
  const bool rootIsIdentity = root.LocalPosition() == Vec3::Zero() &&
                              root.LocalRotation() == Quat::Identity() &&
                              root.LocalScale() == Vec3::One();
  Walk walk{out, world.FindModule<PhysicsWorld>(), shadowGroundMask_, static_cast<float>(step),
            rootIsIdentity};
  const Pose identity;
  for (const auto& child : root.Children()) Visit(child->GetTransform(), identity, nullptr, walk);

  std::erase_if(rigs_, [this](const auto& entry) { return entry.second.seen != frame_; });
  Finish(out);
}

void SceneCollector::Visit(const Transform& node, const Pose& parent, const PosedRig* rig,
                           Walk& walk) {
  GameObject& object = node.Owner();
  if (!object.ActiveSelf()) return;
  ++walk.out.objectCount;

  Pose pose = rig == nullptr && walk.rootIsIdentity ? TransformPose(node) : Composed(parent, node);

  // One pass over the components: those that change how this node and its subtree are posed or
  // walked act at once, those that draw wait for the posed pose.
  constexpr std::size_t kMostDrawables = 8;
  // Left unset: only the first drawableCount are ever read, and clearing all of them at every
  // node cost more than the rest of the component pass.
  struct Drawable {
    Kind kind;
    const Component* component;
  };
  std::array<Drawable, kMostDrawables> drawables;
  std::size_t drawableCount = 0;
  bool isCrowded = false;
  const Component* capsule = nullptr;
  bool hasBody = false;
  for (const auto& owned : object.Components()) {
    Component& component = *owned;
    if (!component.Enabled()) continue;
    const Kind kind = KindOf(component);
    switch (kind) {
      case Kind::kOther:
        break;
      case Kind::kAnimator:
        rig = RigFor(static_cast<Animator&>(component), walk);
        break;
      case Kind::kRigidbody:
        hasBody = true;
        break;
      case Kind::kCapsuleCollider:
        if (capsule == nullptr) capsule = &component;
        break;
      case Kind::kCanvas: {
        const auto& canvas = static_cast<const Canvas&>(component);
        if (canvas.IsScreenSpace()) {
          walk.out.screenCanvases.push_back(&canvas);
        } else {
          const float unit = canvas.worldUnitsPerPixel;
          walk.out.worldCanvases.push_back(
              {&canvas, pose.position, pose.rotation * Vec3{pose.scale.x * unit, 0.0f, 0.0f},
               pose.rotation * Vec3{0.0f, pose.scale.y * unit, 0.0f}, 0.0f});
        }
        // Widgets below are laid out and drawn by the canvas painter.
        return;
      }
      default:
        if (drawableCount < kMostDrawables) {
          drawables[drawableCount++] = {kind, &component};
        } else {
          isCrowded = true;
        }
        break;
    }
  }
  if (hasBody && capsule != nullptr) AddShadow(pose, *capsule, walk);
  if (rig != nullptr) {
    if (const PoseDelta* delta = rig->DeltaFor(&node)) {
      pose.position += pose.rotation * Vec3::Scale(pose.scale, delta->translation);
      pose.rotation = (pose.rotation * delta->rotation).Normalized();
    }
  }
  if (isCrowded) {
    // More drawing components than the buffer holds (never in practice): take them all again.
    drawableCount = 0;
    for (const auto& owned : object.Components()) {
      if (!owned->Enabled()) continue;
      const Kind kind = KindOf(*owned);
      if (kind == Kind::kMeshRenderer || kind == Kind::kSpriteRenderer ||
          kind == Kind::kParticleSystem || kind == Kind::kCamera) {
        AddDrawable(kind, *owned, object, pose, walk);
      }
    }
  } else {
    for (std::size_t i = 0; i < drawableCount; ++i) {
      AddDrawable(drawables[i].kind, *drawables[i].component, object, pose, walk);
    }
  }

  for (const auto& child : node.Children()) Visit(child->GetTransform(), pose, rig, walk);
}

SceneCollector::Pose SceneCollector::Composed(const Pose& parent, const Transform& node) {
  return {parent.position + parent.rotation * Vec3::Scale(parent.scale, node.LocalPosition()),
          parent.rotation * node.LocalRotation(), Vec3::Scale(parent.scale, node.LocalScale())};
}

SceneCollector::Pose SceneCollector::TransformPose(const Transform& node) {
  // The transform keeps its world pose until it or an ancestor moves, composed as Composed
  // does: most of a scene stands still, and its poses need no arithmetic at all.
  return {node.Position(), node.Rotation(), node.LossyScale()};
}

void SceneCollector::AddDrawable(Kind kind, const Component& component, const GameObject& object,
                                 const Pose& pose, Walk& walk) {
  switch (kind) {
    case Kind::kMeshRenderer: {
      const auto& renderer = static_cast<const MeshRenderer&>(component);
      walk.out.meshes[static_cast<std::size_t>(renderer.mesh)].push_back(
          {Mat4::Trs(pose.position, pose.rotation, pose.scale),
           Flashed(renderer.GetMaterial().BaseColor(), renderer.flash)});
      break;
    }
    case Kind::kSpriteRenderer: {
      const auto& renderer = static_cast<const SpriteRenderer&>(component);
      const Sprite* sprite = renderer.GetSprite();
      if (sprite == nullptr || sprite->width <= 0 || sprite->height <= 0 ||
          renderer.pixelsPerUnit <= 0.0f) {
        break;
      }
      const float halfWidth = 0.5f * static_cast<float>(sprite->width) / renderer.pixelsPerUnit;
      const float halfHeight = 0.5f * static_cast<float>(sprite->height) / renderer.pixelsPerUnit;
      const auto corner = [&pose](float x, float y) {
        return pose.position + pose.rotation * Vec3::Scale(pose.scale, {x, y, 0.0f});
      };
      const Material& material = renderer.GetMaterial();
      walk.out.sprites.push_back({sprite,
                                  {corner(-halfWidth, -halfHeight), corner(halfWidth, -halfHeight),
                                   corner(halfWidth, halfHeight), corner(-halfWidth, halfHeight)},
                                  Multiply(renderer.color, material.BaseColor()),
                                  Clamp01(material.GetFloat(kChargeProperty, 0.0f)),
                                  0.0f});
      break;
    }
    case Kind::kParticleSystem: {
      const auto& system = static_cast<const ParticleSystem&>(component);
      if (system.ParticleCount() == 0) break;
      walk.out.emitters.push_back({&system, pose.position, pose.rotation, 0.0f});
      walk.out.particleCount += system.ParticleCount();
      break;
    }
    case Kind::kCamera:
      if (!walk.out.camera.found && object.CompareTag(Camera::kMainCameraTag)) {
        const auto& camera = static_cast<const Camera&>(component);
        walk.out.camera = {pose.position + camera.drawOffset,
                           pose.rotation,
                           camera.fieldOfView,
                           camera.nearClip,
                           camera.farClip,
                           camera.backgroundColor,
                           true};
      }
      break;
    default:
      break;
  }
}

const PosedRig* SceneCollector::RigFor(Animator& animator, Walk& walk) {
  RigEntry& entry = rigs_[&animator];
  // A new animator at the address of a removed one, or a rig that lost a bone, is bound anew.
  if (entry.rig == nullptr || entry.animator.Get() != &animator || !entry.rig->IsIntact()) {
    entry.animator = animator.GetRef();
    entry.rig = std::make_unique<PosedRig>(animator.GetTransform(),
                                           PhaseOf(animator.GetGameObject().Name()));
    entry.seen = 0;
  }
  // A rig not seen last frame (switched off, just bound) starts from its target pose.
  const float step = entry.seen + 1 == frame_ ? walk.poseStep : 0.0f;
  entry.seen = frame_;
  entry.rig->Update(entry.input.Read(animator), step);
  return entry.rig.get();
}

void SceneCollector::AddShadow(const Pose& pose, const Component& capsuleComponent, Walk& walk) {
  const auto& capsule = static_cast<const CapsuleCollider&>(capsuleComponent);
  const float across = std::max(std::abs(pose.scale.x), std::abs(pose.scale.z));
  const float radius = capsule.Radius() * across;
  const Vec3 centre = pose.position + pose.rotation * Vec3::Scale(pose.scale, capsule.Center());
  const float halfHeight = 0.5f * capsule.Height() * std::abs(pose.scale.y);
  Vec3 ground = centre - Vec3{0.0f, halfHeight, 0.0f};
  float height = 0.0f;
  if (walk.physics != nullptr) {
    RaycastHit hit;
    if (!walk.physics->Raycast(pose.position, Vec3::Down(), hit, kShadowReach, walk.groundMask) ||
        hit.normal.y < 0.2f) {
      return;
    }
    height = std::max(0.0f, ground.y - hit.point.y);
    // On a slope a flat disc would sink into the uphill side: lift it by half the rise across it.
    const float slope = std::sqrt(std::max(0.0f, 1.0f - hit.normal.y * hit.normal.y)) /
                        std::max(hit.normal.y, 0.2f);
    ground = {pose.position.x, hit.point.y + 0.5f * slope * radius * kShadowRadiusFactor,
              pose.position.z};
  }
  const float fade = Clamp01(1.0f - height / kShadowFadeHeight);
  walk.out.shadows.push_back(
      {ground, radius * kShadowRadiusFactor * (0.6f + 0.4f * fade), kShadowOpacity * fade});
}

void SceneCollector::Finish(FrameScene& out) {
  std::stable_sort(out.screenCanvases.begin(), out.screenCanvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
  if (!out.camera.found) return;
  const Vec3 eye = out.camera.position;
  for (CanvasSurface& surface : out.worldCanvases) {
    surface.distance = Vec3::Distance(eye, surface.origin);
    // The canvas plane shows its face to a viewer on its -z side. Seen from the other side, its
    // x axis is turned round so labels never read backwards; a bar that shrinks towards its
    // left end still shrinks towards the left as the viewer sees it.
    const Vec3 normal = Vec3::Cross(surface.axisX, surface.axisY);
    if (Vec3::Dot(normal, eye - surface.origin) > 0.0f) surface.axisX = -surface.axisX;
  }
  for (WorldSprite& sprite : out.sprites) {
    const Vec3 middle = (sprite.corners[0] + sprite.corners[2]) * 0.5f;
    sprite.distance = Vec3::Distance(eye, middle);
  }
  for (EmitterView& emitter : out.emitters) {
    emitter.distance = Vec3::Distance(eye, emitter.position);
  }
  SortFarToNear(out.worldCanvases);
  SortFarToNear(out.sprites);
  SortFarToNear(out.emitters);
}

}  // namespace eng::gl
