#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/quat.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/vec3.h"
#include "engine/scene/game_object.h"
#include "engine/scene/resource_store.h"
#include "engine/scene/world_module.h"
#include "engine/sequence/sequence_scheduler.h"

namespace eng {

// One running game: the current scene, its components and their lifecycle, the clock, timed
// sequences, removals, scene loads, resources and the modules (physics, animation, particles).
//
// A frame, in order: advance the clock; pending start steps; physics steps at the fixed rate
// (components' physics steps, then the simulation step); start steps that became pending; frame
// steps; timed sequences; animators; particle systems; removals that are due; a requested scene
// load. Everything runs on the calling thread.
class World {
 public:
  // Builds the objects of a named scene under `root` (which is not yet live); returns false, with
  // the reason in `error`, when the scene cannot be built.
  using SceneBuilder = std::function<bool(World& world, std::string_view sceneName,
                                          GameObject& root, std::string& error)>;

  World();
  explicit World(Log& log);
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World();

  Log& GetLog() { return *log_; }
  Random& GetRandom() { return random_; }
  Time& GetTime() { return time_; }
  const Time& GetTime() const { return time_; }
  ResourceStore& Resources() { return resources_; }

  // --- Frames ---
  // Runs one frame that lasted `realSeconds` of real time.
  void Frame(double realSeconds);
  // Runs one frame of exactly 1 / target frame rate, as headless runs do.
  void HeadlessFrame() { Frame(1.0 / time_.TargetFrameRate()); }

  // --- Scenes ---
  void SetSceneBuilder(SceneBuilder builder) { sceneBuilder_ = std::move(builder); }
  // Asks for a scene to replace the current one at the end of this frame.
  void LoadScene(std::string name) { pendingScene_ = std::move(name); }
  // Replaces the current scene now; false (current scene kept) when it cannot be built. Only
  // between frames (the app's loop, tests): inside a frame the walks hold the components the old
  // scene frees, so code that runs in a frame asks with LoadScene.
  bool LoadSceneNow(std::string_view name);
  const std::string& SceneName() const { return sceneName_; }
  // Counts scene loads, so a cache of scene objects can tell when it is stale.
  std::uint64_t SceneLoadCount() const { return sceneLoadCount_; }
  // The invisible root whose children are the scene's top-level objects.
  GameObject& SceneRoot() { return *sceneRoot_; }

  // --- Objects ---
  // A new, active, empty object in the current scene, under `parent` or at the top level.
  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  // A deep copy of `original` (a template or a live object) with its own components, placed at a
  // world pose, under `parent` or at the top level. Creation steps run inside this call.
  GameObject& Clone(const GameObject& original, const Vec3& position, const Quat& rotation,
                    Transform* parent = nullptr);
  GameObject& Clone(const GameObject& original, Transform* parent = nullptr);
  // Removes the object and everything below it at the end of this frame, or at the end of the
  // first frame at which `delaySeconds` of game time have passed.
  void Remove(GameObject& object, float delaySeconds = 0.0f);

  // An active object found by name anywhere in the scene, or by '/'-separated path from the
  // scene root; null when none.
  GameObject* FindObject(std::string_view nameOrPath);
  // Every active-and-enabled T in the scene, in hierarchy order.
  template <typename T>
  std::vector<T*> FindComponents();

  // --- Modules ---
  // The module of type T, made on first use; T is constructed from World&.
  template <typename T>
  T& Module();
  template <typename T>
  T* FindModule() const;

  // --- Services the app provides (preference store, analytics client, social platform) ---
  // The world does not own them; the app keeps each alive for as long as the world runs.
  template <typename T>
  void ProvideService(T* service);
  // The service of type T, or null when the app provided none.
  template <typename T>
  T* Service() const;

  SequenceScheduler& Sequences() { return sequences_; }

  // Whether anything of the world is drawn; not in a headless run, where components whose work
  // only places what is drawn (bars turned to the camera, arrows at the screen's edge) leave it
  // undone. Nothing that decides the game may read such work back.
  bool Drawn() const { return drawn_; }
  void SetDrawn(bool drawn) { drawn_ = drawn; }

  // --- Counters, for tests and benchmarks ---
  std::size_t LiveComponentCount() const { return frameList_.size(); }
  std::size_t PendingRemovalCount() const { return removals_.size() + delayedRemovals_.size(); }

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;

  struct DelayedRemoval {
    Ref<GameObject> object;
    double dueTime = 0.0;
  };

  void InitScene();
  void RunPendingStarts();
  void RunPhysics();
  void RunFrameSteps();
  void EndOfFrame();
  void RunRemovals();
  void UnloadScene();

  // Lifecycle glue called by GameObject and Component.
  void Adopt(GameObject& object);
  void Register(Component& component);
  // Joins the frame and physics lists, keeping them in the order components came into being.
  void Enlist(Component& component);
  void FlushPendingEnlist();
  void CreateComponent(Component& component);
  void ObjectActivationChanged(GameObject& object, bool active);
  void ComponentEnabledChanged(Component& component, bool enabled);
  void CreateSubtree(GameObject& object);
  void LayerChanged(GameObject& object);
  void MarkRemoved(GameObject& object, std::vector<Component*>& removed);

  std::unique_ptr<GameObject> CopyTree(const GameObject& original) const;

  std::unique_ptr<Log> ownedLog_;
  Log* log_;
  Random random_;
  Time time_;
  ResourceStore resources_;
  SequenceScheduler sequences_;
  // Keyed by the type's record; see FindEntry.
  std::vector<std::pair<const std::type_info*, std::unique_ptr<WorldModule>>> modules_;
  std::vector<std::pair<const std::type_info*, void*>> services_;

  // The entry of type `wanted`, or null. A type's record is one object in a program, so the
  // address settles almost every lookup; comparing records (by name, a string compare per entry)
  // only runs when no address matches. The table holds one entry per type either way.
  template <typename Entries>
  static auto FindEntry(Entries& entries, const std::type_info& wanted) -> decltype(&entries[0]);

  std::unique_ptr<GameObject> sceneRoot_;
  std::string sceneName_;
  std::uint64_t sceneLoadCount_ = 0;
  bool drawn_ = true;
  SceneBuilder sceneBuilder_;
  std::optional<std::string> pendingScene_;
  // From the start of a frame until its requested scene load.
  bool inFrame_ = false;

  std::uint64_t nextSerial_ = 1;
  // Lists in the order components came into being; removed components are swept at frame end.
  std::vector<Component*> frameList_;
  std::vector<Component*> physicsList_;
  std::vector<Component*> unstarted_;
  bool listsDirty_ = false;
  // While the lists are walked, components that come to life wait here to join them.
  bool listsLocked_ = false;
  std::vector<Component*> pendingEnlist_;
  double physicsAccumulator_ = 0.0;

  std::vector<Ref<GameObject>> removals_;
  std::vector<DelayedRemoval> delayedRemovals_;
  double nextRemovalDue_ = std::numeric_limits<double>::infinity();  // earliest of the list
};

template <typename T>
std::vector<T*> World::FindComponents() {
  std::vector<T*> found;
  for (T* component : sceneRoot_->GetComponentsInChildren<T>(false)) {
    const auto* asComponent = dynamic_cast<const Component*>(component);
    if (asComponent == nullptr || asComponent->Enabled()) found.push_back(component);
  }
  return found;
}

template <typename Entries>
auto World::FindEntry(Entries& entries, const std::type_info& wanted) -> decltype(&entries[0]) {
  for (auto& entry : entries) {
    if (entry.first == &wanted) return &entry;
  }
  for (auto& entry : entries) {
    if (*entry.first == wanted) return &entry;
  }
  return nullptr;
}

template <typename T>
T& World::Module() {
  if (T* existing = FindModule<T>()) return *existing;
  auto module = std::make_unique<T>(*this);
  T& made = *module;
  modules_.emplace_back(&typeid(T), std::move(module));
  return made;
}

template <typename T>
void World::ProvideService(T* service) {
  if (auto* entry = FindEntry(services_, typeid(T))) {
    entry->second = service;
    return;
  }
  services_.emplace_back(&typeid(T), service);
}

template <typename T>
T* World::Service() const {
  auto* entry = FindEntry(services_, typeid(T));
  return entry != nullptr ? static_cast<T*>(entry->second) : nullptr;
}

template <typename T>
T* World::FindModule() const {
  auto* entry = FindEntry(modules_, typeid(T));
  return entry != nullptr ? static_cast<T*>(entry->second.get()) : nullptr;
}

}  // namespace eng
