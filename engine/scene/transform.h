#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/quat.h"
#include "engine/core/vec3.h"

namespace eng {

class GameObject;

// The pose of a scene object and its place in the hierarchy. A transform owns its children; the
// order of children is the authored order and is what child indices refer to.
//
// World poses are derived from the parents on demand, so a parent moved by the physics step is
// seen by its children at once. Non-uniform scale under a rotated parent is composed component by
// component, as the content authors expect of a scaled box; it is exact for positions and
// directions, not a general shear.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;
  ~Transform();

  GameObject& Owner() const { return *owner_; }

  Vec3 LocalPosition() const { return localPosition_; }
  // The setters leave the pose clean when the value is the one held, bit for bit: the world pose
  // and every cache keyed on the pose version are still exact then.
  void SetLocalPosition(const Vec3& position);
  Quat LocalRotation() const { return localRotation_; }
  void SetLocalRotation(const Quat& rotation);
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(const Vec3& scale);
  // Degrees, each in [0, 360).
  Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(Quat::Euler(degrees)); }

  Vec3 Position() const;
  void SetPosition(const Vec3& worldPosition);
  Quat Rotation() const;
  void SetRotation(const Quat& worldRotation);
  Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetEulerAngles(const Vec3& degrees) { SetRotation(Quat::Euler(degrees)); }
  // The product of the scales on the way up: exact without rotations between scaled nodes.
  Vec3 LossyScale() const;
  void SetPositionAndRotation(const Vec3& worldPosition, const Quat& worldRotation);

  Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
  Vec3 Up() const { return Rotation() * Vec3::Up(); }
  Vec3 Right() const { return Rotation() * Vec3::Right(); }

  Vec3 TransformPoint(const Vec3& localPoint) const;
  Vec3 InverseTransformPoint(const Vec3& worldPoint) const;
  Vec3 TransformDirection(const Vec3& localDirection) const { return Rotation() * localDirection; }
  Vec3 InverseTransformDirection(const Vec3& worldDirection) const {
    return Rotation().Inverse() * worldDirection;
  }
  void Translate(const Vec3& worldOffset) { SetPosition(Position() + worldOffset); }

  Transform* Parent() const { return parent_; }
  int ChildCount() const { return static_cast<int>(children_.size()); }
  // In authored order; for walks over every child, which Child would check index by index.
  const std::vector<std::unique_ptr<GameObject>>& Children() const { return children_; }
  // The child at an authored index; null when out of range.
  Transform* Child(int index) const;
  int SiblingIndex() const;
  Transform& Root();
  bool IsChildOf(const Transform& ancestor) const;

  // Moves this object under a new parent, keeping its world pose unless told otherwise.
  // Refuses (returns false) to make an object its own ancestor or to leave its world.
  bool SetParent(Transform& newParent, bool keepWorldPose = true);
  // Takes ownership of a new object as the last child, keeping its local pose; used to build
  // trees. Under a live object the new subtree comes to life (creation steps) inside this call.
  GameObject& AddChild(std::unique_ptr<GameObject> child);
  // Room for `count` children in all, for a builder that knows how many it will add.
  void ReserveChildren(std::size_t count) { children_.reserve(count); }

  // The descendant at a '/'-separated path of child names, inactive objects included; the first
  // child of a name wins. Null when any step is missing.
  Transform* Find(std::string_view path) const;

  // Changes whenever the world pose may have changed since it was last read, so a cache of
  // something derived from the pose can tell when it is stale.
  std::uint32_t PoseVersion() const { return poseVersion_; }

 private:
  friend class GameObject;
  friend class World;

  // The world pose, composed from the parents and kept until this node or an ancestor moves.
  struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale = Vec3::One();
  };
  // The parts of the world pose, each kept until something it is made of changes: a world
  // position is made of the local position and the parent's whole pose, a world rotation (or
  // scale) of the local one and the parent's. So a move leaves the rotations below it current,
  // and a read of the position composes nothing else.
  enum StalePart : std::uint8_t {
    kPositionStale = 1u,
    kRotationStale = 2u,
    kScaleStale = 4u,
    kPoseStale = 7u,
  };
  const Pose& WorldPose() const;
  const Vec3& WorldPosition() const;
  const Quat& WorldRotation() const;
  const Vec3& WorldScale() const;
  // A part stale on a node is stale on every node below it (a position with any part above), so
  // marking stops at the first node where the parts are stale already.
  void MarkStale(std::uint8_t parts);

  std::unique_ptr<GameObject> Detach();
  void Attach(std::unique_ptr<GameObject> child, int index = -1);
  Transform* FindChildByName(std::string_view name) const;

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_ = Vec3::One();
  mutable Pose worldPose_;
  mutable std::uint8_t stale_ = kPoseStale;
  std::uint32_t poseVersion_ = 0;
};

}  // namespace eng
