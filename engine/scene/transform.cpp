/*
 * Keeps a tree of local poses and works out world poses only when they are read. Setters store a
 * local value and mark the affected parts stale down the tree; a read first refreshes what it
 * needs from the parent, then caches its own part. A clean part therefore means the ancestor parts
 * it came from are clean too. Parents own their children, so moving a node hands its GameObject
 * from one child list to another through Detach and Attach.
 */
#include "engine/scene/transform.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/same_bits.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace eng {
namespace {

// Zero maps to zero instead of infinity, so an axis flattened by a zero scale yields 0 when
// undone.
float SafeInverse(float value) { return value == 0.0f ? 0.0f : 1.0f / value; }

}  // namespace

Transform::~Transform() = default;

// Each call refreshes one part and clears its bit, so their order is free. The reference is to the
// cache itself, which later reads may rewrite.
const Transform::Pose& Transform::WorldPose() const {
  if (stale_ != 0) {
    WorldPosition();
    WorldRotation();
    WorldScale();
  }
  return worldPose_;
}

const Vec3& Transform::WorldPosition() const {
  if ((stale_ & kPositionStale) != 0) {
    if (parent_ == nullptr) {
      worldPose_.position = localPosition_;
    } else {
      const Pose& up = parent_->WorldPose();
      // Scale, then rotate, then move: under an unrotated parent at x = 1 with scale 2, local x =
      // 3 lands at 1 + 2 * 3 = 7.
      worldPose_.position = up.position + up.rotation * Vec3::Scale(up.scale, localPosition_);
    }
    stale_ &= static_cast<std::uint8_t>(~kPositionStale);
  }
  return worldPose_.position;
}

const Quat& Transform::WorldRotation() const {
  if ((stale_ & kRotationStale) != 0) {
    // Needs only the parent's rotation, so a stale position or scale above is left for a later
    // read.
    worldPose_.rotation =
        parent_ == nullptr ? localRotation_ : parent_->WorldRotation() * localRotation_;
    stale_ &= static_cast<std::uint8_t>(~kRotationStale);
  }
  return worldPose_.rotation;
}

const Vec3& Transform::WorldScale() const {
  if ((stale_ & kScaleStale) != 0) {
    // Scales multiply axis by axis with rotation ignored, so skew from a rotated child under an
    // uneven scale is not represented.
    worldPose_.scale =
        parent_ == nullptr ? localScale_ : Vec3::Scale(parent_->WorldScale(), localScale_);
    stale_ &= static_cast<std::uint8_t>(~kScaleStale);
  }
  return worldPose_.scale;
}

void Transform::MarkStale(std::uint8_t parts) {
  // Parts stale here are already stale below, because refreshing a descendant would have refreshed
  // them here first. That makes repeated moves between reads cheap.
  if ((stale_ & parts) == parts) return;
  stale_ |= parts;
  ++poseVersion_;
  // Every part of this pose goes into the positions below it.
  const auto below = static_cast<std::uint8_t>(parts | kPositionStale);
  for (const auto& child : children_) child->GetTransform().MarkStale(below);
}

void Transform::SetLocalPosition(const Vec3& position) {
  // An unchanged value returns early, leaving the caches below and poseVersion_ as they are.
  if (SameBits(position, localPosition_)) return;
  localPosition_ = position;
  MarkStale(kPositionStale);
}

void Transform::SetLocalRotation(const Quat& rotation) {
  // Normalized before the comparison, so the stored rotation is the one compared and scaled copies
  // of it can match.
  const Quat unit = rotation.Normalized();
  if (SameBits(unit, localRotation_)) return;
  localRotation_ = unit;
  MarkStale(kRotationStale);
}

void Transform::SetLocalScale(const Vec3& scale) {
  if (SameBits(scale, localScale_)) return;
  localScale_ = scale;
  MarkStale(kScaleStale);
}

Vec3 Transform::Position() const { return WorldPosition(); }

Quat Transform::Rotation() const { return WorldRotation(); }

Vec3 Transform::LossyScale() const { return WorldScale(); }

void Transform::SetPosition(const Vec3& worldPosition) {
  // The parent's inverse turns the world point into the local one that WorldPosition would map
  // back to it.
  SetLocalPosition(parent_ == nullptr ? worldPosition
                                      : parent_->InverseTransformPoint(worldPosition));
}

void Transform::SetRotation(const Quat& worldRotation) {
  const Quat unit = worldRotation.Normalized();
  // World rotation is parent * local, so local is the parent's inverse * world, in that order.
  SetLocalRotation(parent_ == nullptr ? unit : parent_->Rotation().Inverse() * unit);
}

void Transform::SetPositionAndRotation(const Vec3& worldPosition, const Quat& worldRotation) {
  SetPosition(worldPosition);
  SetRotation(worldRotation);
}

Vec3 Transform::TransformPoint(const Vec3& localPoint) const {
  const Pose& pose = WorldPose();
  return pose.position + pose.rotation * Vec3::Scale(pose.scale, localPoint);
}

Vec3 Transform::InverseTransformPoint(const Vec3& worldPoint) const {
  const Pose& pose = WorldPose();
  // Undoes TransformPoint in reverse: move, rotation, then scale. With position 1 and scale 2, x =
  // 7 gives (7 - 1) * 0.5 = 3.
  const Vec3 unrotated = pose.rotation.Inverse() * (worldPoint - pose.position);
  return {unrotated.x * SafeInverse(pose.scale.x), unrotated.y * SafeInverse(pose.scale.y),
          unrotated.z * SafeInverse(pose.scale.z)};
}

Transform* Transform::Child(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return &children_[static_cast<std::size_t>(index)]->GetTransform();
}

// A linear search of the parent's list; a parentless node counts as index 0.
int Transform::SiblingIndex() const {
  if (parent_ == nullptr) return 0;
  const auto& siblings = parent_->children_;
  for (std::size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == owner_) return static_cast<int>(i);
  }
  return -1;
}

Transform& Transform::Root() {
  Transform* node = this;
  // The top-level object is the last node below the parentless scene root or template root.
  while (node->parent_ != nullptr && node->parent_->parent_ != nullptr) node = node->parent_;
  return *node;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  // Starts at this node, so a transform counts as a child of itself.
  for (const Transform* node = this; node != nullptr; node = node->parent_) {
    if (node == &ancestor) return true;
  }
  return false;
}

bool Transform::SetParent(Transform& newParent, bool keepWorldPose) {
  // Refuses a move under itself or its own descendant, which would close an ownership loop, a node
  // with no parent list to be taken from, and a move between worlds.
  if (newParent.IsChildOf(*this) || parent_ == nullptr ||
      newParent.owner_->GetWorld() != owner_->GetWorld()) {
    return false;
  }
  if (&newParent == parent_) return true;
  // Read before Detach, which cuts the link to the old parent these values depend on.
  const Vec3 worldPosition = Position();
  const Quat worldRotation = Rotation();
  const Vec3 worldScale = LossyScale();
  Transform& target = newParent;
  target.Attach(Detach());
  // Otherwise the local values stay as they are and the world pose follows the new parent.
  if (keepWorldPose) {
    SetPositionAndRotation(worldPosition, worldRotation);
    const Vec3 parentScale = target.LossyScale();
    // World scale 6 under a parent scale of 2 needs local 3; a zero parent axis gives 0.
    SetLocalScale({worldScale.x * SafeInverse(parentScale.x),
                   worldScale.y * SafeInverse(parentScale.y),
                   worldScale.z * SafeInverse(parentScale.z)});
  }
  // Done last, so activation callbacks see the new parent and the final pose.
  owner_->RefreshActiveInHierarchy(target.owner_->ActiveInHierarchy());
  return true;
}

GameObject& Transform::AddChild(std::unique_ptr<GameObject> child) {
  GameObject& added = *child;
  // Attached first, so the world adopts and creates a subtree that can already reach its parent. A
  // template has no world and only has its active flags refreshed.
  Attach(std::move(child));
  if (World* world = owner_->GetWorld()) {
    world->Adopt(added);
    world->CreateSubtree(added);
  } else {
    added.RefreshActiveInHierarchy(owner_->ActiveInHierarchy());
  }
  return added;
}

// Hands ownership to the caller: dropping the result frees the object, and this transform with it.
std::unique_ptr<GameObject> Transform::Detach() {
  if (parent_ == nullptr) return nullptr;
  auto& siblings = parent_->children_;
  const auto it = std::find_if(siblings.begin(), siblings.end(),
                               [this](const auto& child) { return child.get() == owner_; });
  // Moved out before the erase, which would otherwise destroy the object this call is running on.
  std::unique_ptr<GameObject> self = std::move(*it);
  siblings.erase(it);
  parent_ = nullptr;
  MarkStale(kPoseStale);
  return self;
}

void Transform::Attach(std::unique_ptr<GameObject> child, int index) {
  // The parent is set before marking, so any later read uses the new one. World membership and
  // active flags are left to the caller.
  child->GetTransform().parent_ = this;
  child->GetTransform().MarkStale(kPoseStale);
  // With three children, 0 to 2 insert before that child; -1 or 3 append.
  if (index < 0 || index >= ChildCount()) {
    children_.push_back(std::move(child));
  } else {
    children_.insert(children_.begin() + index, std::move(child));
  }
}

// Looks at direct children only, inactive ones included; the first of several equal names wins.
Transform* Transform::FindChildByName(std::string_view name) const {
  for (const auto& child : children_) {
    if (child->Name() == name) return &child->GetTransform();
  }
  return nullptr;
}

Transform* Transform::Find(std::string_view path) const {
  if (path.empty()) return nullptr;
  const Transform* node = this;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view step = path.substr(0, slash);
    // There is no backtracking: for "A/B" with two children named "A", only the first is searched
    // for "B".
    node = node->FindChildByName(step);
    if (node == nullptr) return nullptr;
    // A trailing slash leaves an empty path and ends the loop, so "A/" finds the same node as "A".
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(node);  // NOLINT: a find on a const node yields a mutable child
}

}  // namespace eng
