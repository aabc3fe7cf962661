/*
 * Steps the components of a scene tree through creation, start, per-frame work and removal. Adopt
 * ties a tree to this world and numbers its components; CreateComponent then enters a component in
 * the frame and physics lists, runs its creation step and queues it for the start step that
 * RunPendingStarts delivers. The lists hold raw pointers in serial order while the object tree
 * owns the components, so pointers are swept from the lists before their objects are freed.
 * Callbacks may create, switch or remove objects during a walk, which is why lists are locked,
 * queues are swapped out into batches and flags are set before calls.
 */
#include "engine/scene/world.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "engine/core/expect.h"

namespace eng {
namespace {
// Fixed steps are taken while the accumulated time holds one, give or take float round-off.
constexpr double kStepTolerance = 1e-7;
// A start step may clone objects whose start steps then run in the same frame; a chain longer
// than this is left for the next frame rather than allowed to spin forever.
constexpr int kMaxStartRounds = 64;

bool ReadyToStart(const Component& component) {
  return !component.HasStarted() && component.IsActiveAndEnabled();
}
}  // namespace

World::World() : ownedLog_(std::make_unique<Log>()), log_(ownedLog_.get()) { InitScene(); }

World::World(Log& log) : log_(&log) { InitScene(); }

// UnloadScene goes first because its callbacks and the SceneUnloaded notices still need the
// sequences and the modules.
World::~World() {
  UnloadScene();
  sequences_.StopEverything();
  modules_.clear();
  resources_.Clear();
}

void World::InitScene() {
  sceneRoot_ = std::make_unique<GameObject>("<scene>");
  sceneRoot_->world_ = this;
}

// --- Frames ---

void World::Frame(double realSeconds) {
  // Cleared however the frame ends, so a frame that threw leaves later loads allowed.
  struct FrameScope {
    bool& inFrame;
    explicit FrameScope(bool& flag) : inFrame(flag) { inFrame = true; }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;
    ~FrameScope() { inFrame = false; }
  } frameScope{inFrame_};
  time_.BeginFrame(realSeconds);
  // Starts run before physics so that components made since the last frame can take part in it,
  // and again afterwards so that those made by physics steps are started before the frame steps.
  RunPendingStarts();
  RunPhysics();
  RunPendingStarts();
  RunFrameSteps();
  sequences_.ResumeDue(time_.Now(), time_.FrameCount());
  for (auto& entry : modules_) entry.second->AnimationStep(time_.DeltaTime());
  for (auto& entry : modules_) entry.second->ParticleStep(time_.DeltaTime());
  for (auto& entry : modules_) entry.second->FrameEnded();
  EndOfFrame();
}

// Each round takes the whole queue, starts what is ready and puts the rest back. Components on
// inactive objects or switched off stay queued from frame to frame until they become ready.
void World::RunPendingStarts() {
  for (int round = 0; round < kMaxStartRounds && !unstarted_.empty(); ++round) {
    std::vector<Component*> batch;
    batch.swap(unstarted_);
    // The queue is in order of creation steps, not of serials: a component that was adopted
    // inactive and switched on later has a lower serial than newer ones queued before it.
    std::stable_sort(batch.begin(), batch.end(), [](const Component* a, const Component* b) {
      return a->serial_ < b->serial_;
    });
    std::vector<Component*> waiting;
    for (Component* component : batch) {
      if (component->removed_ || component->started_) continue;
      if (ReadyToStart(*component)) {
        component->started_ = true;
        component->OnStart();
      } else {
        waiting.push_back(component);
      }
    }
    // This is read before the waiting components return to the queue. Otherwise a single inactive
    // component would look like new work and use up all 64 rounds; as it is, the loop ends after
    // the first round in which no start step queued anything.
    const bool madeMore = !unstarted_.empty();
    unstarted_.insert(unstarted_.begin(), waiting.begin(), waiting.end());
    if (!madeMore) break;
  }
}

void World::RunPhysics() {
  const float step = time_.FixedDeltaTime();
  physicsAccumulator_ += time_.DeltaTime();
  while (physicsAccumulator_ + kStepTolerance >= step) {
    physicsAccumulator_ -= step;
    time_.SetInPhysicsStep(true);
    listsLocked_ = true;
    // While the lists are locked, Enlist diverts new components to pendingEnlist_, so the list
    // neither grows nor reallocates during the walk. A component created here joins after the step
    // but is passed over until RunPendingStarts has started it, which is after this loop.
    const std::size_t count = physicsList_.size();
    for (std::size_t i = 0; i < count; ++i) {
      Component* component = physicsList_[i];
      if (!component->wantsPhysicsStep_ || !component->started_ ||
          !component->IsActiveAndEnabled()) {
        continue;
      }
      component->OnPhysicsStep();
      if (!component->wantsPhysicsStep_) listsDirty_ = true;
    }
    listsLocked_ = false;
    FlushPendingEnlist();
    for (auto& entry : modules_) entry.second->SimulationStep(step);
    time_.SetInPhysicsStep(false);
  }
}

void World::RunFrameSteps() {
  listsLocked_ = true;
  const std::size_t count = frameList_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* component = frameList_[i];
    // The flags are read just before each call, so a component switched off or removed by an
    // earlier OnFrame in this walk is skipped in the same frame.
    if (!component->wantsFrameStep_ || !component->started_ || !component->enabled_ ||
        component->removed_ || !component->owner_->activeInHierarchy_) {
      continue;
    }
    component->OnFrame();
    // The entry stays in place for now, as erasing it would shift the list under the walk;
    // EndOfFrame sweeps it.
    if (!component->wantsFrameStep_) listsDirty_ = true;
  }
  listsLocked_ = false;
  FlushPendingEnlist();
}

void World::EndOfFrame() {
  RunRemovals();
  if (listsDirty_) {
    std::erase_if(frameList_, [](const Component* c) { return !c->wantsFrameStep_; });
    std::erase_if(physicsList_, [](const Component* c) { return !c->wantsPhysicsStep_; });
    listsDirty_ = false;
  }
  if (pendingScene_) {
    // The request is taken out before the load, so a LoadScene call made by the new scene's
    // creation steps stays pending for the next frame instead of being wiped. The frame flag is
    // dropped because LoadSceneNow insists on it.
    const std::string name = std::move(*pendingScene_);
    pendingScene_.reset();
    inFrame_ = false;
    LoadSceneNow(name);
  }
}

// --- Scenes ---

bool World::LoadSceneNow(std::string_view name) {
  GR_EXPECT(!inFrame_,
            "a scene is loaded now only between frames; code inside a frame asks with LoadScene");
  if (!sceneBuilder_) {
    log_->Error("cannot load scene \"" + std::string(name) + "\": no scene builder is set");
    return false;
  }
  // The new tree is built aside while the old scene is still whole, so a builder that fails costs
  // nothing but this root.
  auto root = std::make_unique<GameObject>("<scene>");
  std::string error;
  if (!sceneBuilder_(*this, name, *root, error)) {
    log_->Error("cannot load scene \"" + std::string(name) + "\": " + error);
    return false;
  }
  UnloadScene();
  sceneRoot_ = std::move(root);
  sceneName_ = std::string(name);
  // Name and count change before the creation steps run, so those steps already see the new
  // scene's values.
  ++sceneLoadCount_;
  Adopt(*sceneRoot_);
  // Every creation step of the scene runs before any start step, in file order.
  CreateSubtree(*sceneRoot_);
  return true;
}

// Runs all removal callbacks while the whole scene is still allocated, then clears the lists and
// queues that refer to it, and only then frees the tree. Removals requested by those callbacks are
// dropped along with the rest, since everything goes anyway.
void World::UnloadScene() {
  if (!sceneRoot_) return;
  std::vector<Component*> removed;
  for (int i = 0; i < sceneRoot_->GetTransform().ChildCount(); ++i) {
    MarkRemoved(sceneRoot_->GetTransform().Child(i)->Owner(), removed);
  }
  std::erase_if(frameList_, [](const Component* c) { return c->removed_; });
  std::erase_if(physicsList_, [](const Component* c) { return c->removed_; });
  std::erase_if(unstarted_, [](const Component* c) { return c->removed_; });
  std::erase_if(pendingEnlist_, [](const Component* c) { return c->removed_; });
  removals_.clear();
  delayedRemovals_.clear();
  nextRemovalDue_ = std::numeric_limits<double>::infinity();
  sequences_.StopEverything();
  sceneRoot_.reset();
  for (auto& entry : modules_) entry.second->SceneUnloaded();
  // Time left over from the old scene must not trigger a physics step in the next one.
  physicsAccumulator_ = 0.0;
  InitScene();
}

// --- Objects ---

GameObject& World::CreateObject(std::string name, Transform* parent) {
  Transform& target = parent != nullptr ? *parent : sceneRoot_->GetTransform();
  auto object = std::make_unique<GameObject>(std::move(name));
  GameObject& made = *object;
  // Attaching comes before Adopt, which works out the active state from the parent. No creation
  // pass is needed, as the object has no components yet.
  target.Attach(std::move(object));
  Adopt(made);
  return made;
}

// Builds a detached copy, recursing through the children in order. The copy has no world, serials
// or creation steps yet; the Clone methods attach it, adopt it and bring it to life.
std::unique_ptr<GameObject> World::CopyTree(const GameObject& original) const {
  auto copy = std::make_unique<GameObject>(original.name_);
  copy->tag_ = original.tag_;
  copy->layer_ = original.layer_;
  copy->activeSelf_ = original.activeSelf_;
  Transform& transform = copy->GetTransform();
  const Transform& source = original.GetTransform();
  transform.SetLocalPosition(source.localPosition_);
  transform.SetLocalRotation(source.localRotation_);
  transform.SetLocalScale(source.localScale_);
  // Clones are made in frames (every shot): one allocation for each list instead of its growths.
  copy->components_.reserve(original.components_.size());
  transform.children_.reserve(source.children_.size());
  for (const auto& component : original.components_) {
    std::unique_ptr<Component> cloned = component->Clone();
    cloned->owner_ = copy.get();
    copy->components_.push_back(std::move(cloned));
  }
  for (const auto& child : source.children_) transform.Attach(CopyTree(*child));
  return copy;
}

GameObject& World::Clone(const GameObject& original, Transform* parent) {
  const Transform& source = original.GetTransform();
  Transform& target = parent != nullptr ? *parent : sceneRoot_->GetTransform();
  auto copy = CopyTree(original);
  GameObject& made = *copy;
  target.Attach(std::move(copy));
  // The local pose is kept, not the world pose: an original at local (1, 0, 0), cloned under an
  // unrotated, unscaled parent at (5, 0, 0), stands at (6, 0, 0).
  made.GetTransform().SetLocalPosition(source.localPosition_);
  made.GetTransform().SetLocalRotation(source.localRotation_);
  Adopt(made);
  CreateSubtree(made);
  return made;
}

GameObject& World::Clone(const GameObject& original, const Vec3& position, const Quat& rotation,
                         Transform* parent) {
  Transform& target = parent != nullptr ? *parent : sceneRoot_->GetTransform();
  auto copy = CopyTree(original);
  GameObject& made = *copy;
  target.Attach(std::move(copy));
  // A world pose can only be turned into a local one once the parent is known, so this follows
  // Attach. It precedes CreateSubtree so that creation steps see the final pose.
  made.GetTransform().SetPositionAndRotation(position, rotation);
  Adopt(made);
  CreateSubtree(made);
  return made;
}

void World::Remove(GameObject& object, float delaySeconds) {
  if (object.world_ != this || &object == sceneRoot_.get()) {
    log_->WarningOnce("remove-not-live:" + object.Name(),
                      "cannot remove \"" + object.Name() + "\": it is not an object of this scene");
    return;
  }
  if (delaySeconds > 0.0f) {
    // A delayed request leaves removalPending_ unset, so a later immediate Remove still works.
    // With several delayed requests for one object, the earliest due one takes effect. A zero or
    // negative delay counts as immediate.
    const double due = time_.Now() + delaySeconds;
    delayedRemovals_.push_back({object.GetRef(), due});
    nextRemovalDue_ = std::min(nextRemovalDue_, due);
    return;
  }
  if (object.removalPending_) return;
  object.removalPending_ = true;
  removals_.push_back(object.GetRef());
}

void World::LayerChanged(GameObject& object) {
  for (auto& entry : modules_) entry.second->LayerChanged(object);
}

void World::RunRemovals() {
  const double now = time_.Now();
  // Most frames nothing is due; the list (a few seconds of spent bullets) is walked only when
  // something is, and then in the order of the requests.
  if (now + kStepTolerance >= nextRemovalDue_) {
    // The earliest due time is rebuilt from the entries that stay. With entries due at 2.0 and 3.5
    // and the clock at 2.0, the first moves to removals_ and the value becomes 3.5. Entries whose
    // object is already gone are dropped.
    nextRemovalDue_ = std::numeric_limits<double>::infinity();
    std::erase_if(delayedRemovals_, [&](const DelayedRemoval& pending) {
      GameObject* object = pending.object.Get();
      if (object == nullptr) return true;
      if (now + kStepTolerance < pending.dueTime) {
        nextRemovalDue_ = std::min(nextRemovalDue_, pending.dueTime);
        return false;
      }
      if (!object->removalPending_) {
        object->removalPending_ = true;
        removals_.push_back(pending.object);
      }
      return true;
    });
  }
  // Removal callbacks may call Remove on further objects; these land in the emptied removals_ and
  // are handled by another pass in the same frame.
  while (!removals_.empty()) {
    std::vector<Ref<GameObject>> batch;
    batch.swap(removals_);
    std::vector<Component*> removed;
    for (const auto& ref : batch) {
      if (GameObject* object = ref.Get()) MarkRemoved(*object, removed);
    }
    if (!removed.empty()) {
      std::erase_if(frameList_, [](const Component* c) { return c->removed_; });
      std::erase_if(physicsList_, [](const Component* c) { return c->removed_; });
      std::erase_if(unstarted_, [](const Component* c) { return c->removed_; });
      std::erase_if(pendingEnlist_, [](const Component* c) { return c->removed_; });
    }
    // Freeing a parent frees its children, whose references then read empty.
    for (const auto& ref : batch) {
      // Detach hands back ownership and the discarded result frees the subtree here, after the
      // callbacks of the whole batch have run and the lists have been swept.
      if (GameObject* object = ref.Get()) object->GetTransform().Detach();
    }
  }
}

// Runs the removal steps for an object's components, then for its children, without freeing
// anything. A component already marked is skipped, so an object requested together with its parent
// gets its callbacks once. OnRemoved goes only to components that had their creation step.
void World::MarkRemoved(GameObject& object, std::vector<Component*>& removed) {
  object.removalPending_ = true;
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component& component = *object.components_[i];
    if (component.removed_) continue;
    sequences_.StopAll(component);
    if (component.enabledCalled_) {
      // Cleared before the call, so a disable made inside OnDisabled does not deliver it a second
      // time.
      component.enabledCalled_ = false;
      component.OnDisabled();
    }
    if (component.created_) component.OnRemoved();
    component.removed_ = true;
    removed.push_back(&component);
  }
  for (int i = 0; i < object.GetTransform().ChildCount(); ++i) {
    MarkRemoved(object.GetTransform().Child(i)->Owner(), removed);
  }
  object.removalRan_ = true;
}

GameObject* World::FindObject(std::string_view nameOrPath) {
  if (nameOrPath.find('/') != std::string_view::npos) {
    Transform* found = sceneRoot_->GetTransform().Find(nameOrPath);
    if (found == nullptr) return nullptr;
    // Every step of the path must be active, not only the last.
    return found->Owner().ActiveInHierarchy() ? &found->Owner() : nullptr;
  }
  // A depth-first walk with its own stack. Children are pushed last to first, so with A (child C)
  // and B at the top level the order is A, C, B and the first match in hierarchy order wins.
  // Inactive objects are left out with everything below them.
  std::vector<GameObject*> stack{sceneRoot_.get()};
  while (!stack.empty()) {
    GameObject* object = stack.back();
    stack.pop_back();
    if (object != sceneRoot_.get() && object->Name() == nameOrPath) return object;
    const Transform& transform = object->GetTransform();
    for (int i = transform.ChildCount() - 1; i >= 0; --i) {
      GameObject& child = transform.Child(i)->Owner();
      if (child.ActiveInHierarchy()) stack.push_back(&child);
    }
  }
  return nullptr;
}

// --- Lifecycle ---

void World::Adopt(GameObject& object) {
  // Works from the top down, because a child's active state depends on its parent's being settled.
  // The object must already be attached. Serials follow the same order: an object's own components
  // first, then those of its children.
  object.world_ = this;
  const Transform* parent = object.GetTransform().Parent();
  object.activeInHierarchy_ =
      object.activeSelf_ && (parent == nullptr || parent->Owner().activeInHierarchy_);
  for (const auto& component : object.components_) Register(*component);
  for (int i = 0; i < object.GetTransform().ChildCount(); ++i) {
    Adopt(object.GetTransform().Child(i)->Owner());
  }
}

void World::Register(Component& component) { component.serial_ = nextSerial_++; }

namespace {
// A template, not a std::function: every component that comes to life goes through here twice.
template <typename SerialOf>
void InsertBySerial(std::vector<Component*>& list, Component& component, std::uint64_t serial,
                    const SerialOf& serialOf) {
  // The list must already be sorted. New components usually have the highest serial and are
  // appended; an older one switched on late is placed by binary search, so 7 goes before 9 in 3,
  // 5, 9.
  if (list.empty() || serialOf(list.back()) < serial) {
    list.push_back(&component);
    return;
  }
  const auto at =
      std::lower_bound(list.begin(), list.end(), serial,
                       [&](const Component* c, std::uint64_t s) { return serialOf(c) < s; });
  list.insert(at, &component);
}
}  // namespace

void World::Enlist(Component& component) {
  if (listsLocked_) {
    pendingEnlist_.push_back(&component);
    return;
  }
  const auto serialOf = [](const Component* c) { return c->serial_; };
  InsertBySerial(frameList_, component, component.serial_, serialOf);
  InsertBySerial(physicsList_, component, component.serial_, serialOf);
}

// The caller must clear listsLocked_ first, or Enlist would put each component straight back into
// the pending list.
void World::FlushPendingEnlist() {
  std::vector<Component*> pending;
  pending.swap(pendingEnlist_);
  for (Component* component : pending) {
    if (!component->removed_) Enlist(*component);
  }
}

void World::CreateComponent(Component& component) {
  if (component.created_ || component.removed_) return;
  GR_EXPECT(!component.owner_->removalRan_,
            "nothing comes to life on an object whose removal steps have run: it would be freed "
            "without its own");
  // Set before any callback, so a call that comes back here for the same component returns at
  // once.
  component.created_ = true;
  // Only components that have come to life take part in the steps: the many objects that a
  // scene holds switched off (other levels' arenas and bot groups) cost nothing per frame.
  Enlist(component);
  component.OnCreate();
  unstarted_.push_back(&component);
  // Checked after OnCreate, which may have switched the component or its object off, or already
  // caused OnEnabled to be delivered. A disabled component on an active object still gets its
  // creation step, without OnEnabled.
  if (component.enabled_ && !component.enabledCalled_ && !component.removed_ &&
      component.owner_->activeInHierarchy_) {
    component.enabledCalled_ = true;
    component.OnEnabled();
  }
}

void World::CreateSubtree(GameObject& object) {
  // Inactive branches are left uncreated; ObjectActivationChanged creates their components when
  // they are first switched on.
  if (!object.activeInHierarchy_) return;
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    CreateComponent(*object.components_[i]);
  }
  for (int i = 0; i < object.GetTransform().ChildCount(); ++i) {
    CreateSubtree(object.GetTransform().Child(i)->Owner());
  }
}

// Handles the components of this one object and does not descend to children. The caller must have
// updated activeInHierarchy_ already, or the first check ends the loop.
void World::ObjectActivationChanged(GameObject& object, bool active) {
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    if (object.activeInHierarchy_ != active) return;  // switched again by a callback
    Component& component = *object.components_[i];
    if (component.removed_) continue;
    if (active) {
      if (!component.created_) {
        CreateComponent(component);
      } else if (component.enabled_ && !component.enabledCalled_) {
        component.enabledCalled_ = true;
        component.OnEnabled();
      }
    } else {
      // Switching the object off stops its components' sequences; disabling a single component
      // through ComponentEnabledChanged leaves them running.
      sequences_.StopAll(component);
      if (component.enabledCalled_) {
        component.enabledCalled_ = false;
        component.OnDisabled();
      }
    }
  }
}

void World::ComponentEnabledChanged(Component& component, bool enabled) {
  // Nothing is delivered while the object is inactive: enabled_ is read again when it is switched
  // on.
  if (component.removed_ || !component.owner_->activeInHierarchy_) return;
  if (!component.created_) {
    CreateComponent(component);
    return;
  }
  if (enabled && !component.enabledCalled_) {
    component.enabledCalled_ = true;
    component.OnEnabled();
  } else if (!enabled && component.enabledCalled_) {
    component.enabledCalled_ = false;
    component.OnDisabled();
  }
}

}  // namespace eng
