// Feeds arbitrary bytes to the content loader's byte readers: as a scene, as a template and as
// settings. Each input goes through all three, so one corpus of JSON files serves them all.
//
// Besides crashes, hangs and sanitizer reports, it stops on any broken promise of the loader:
// a refusal must carry a message that names the file, a refused scene must leave its root as it
// was, and whatever is accepted must keep within the nesting and object limits.
//
// Templates placed by the input are read from fuzz/content/resources (GUNRUSH_FUZZ_CONTENT_ROOT).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/animation/animation.h"
#include "engine/content/component_registry.h"
#include "engine/content/content_loader.h"
#include "engine/content/object_tree_builder.h"
#include "engine/core/log.h"
#include "engine/particles/particles.h"
#include "engine/physics/physics_components.h"
#include "engine/render/render.h"
#include "engine/scene/content_paths.h"
#include "engine/scene/game_object.h"
#include "engine/ui/ui_components.h"

namespace {

const std::string kFile = "fuzz.json";

// The game's own component types, so that their field readers meet the input too.
eng::ComponentRegistry MakeRegistry() {
  eng::ComponentRegistry registry;
  eng::RegisterPhysicsComponents(registry);
  eng::RegisterAnimationComponents(registry);
  eng::RegisterParticleComponents(registry);
  eng::RegisterRenderComponents(registry);
  eng::RegisterUiComponents(registry);
  return registry;
}

const eng::ComponentRegistry& Registry() {
  static const eng::ComponentRegistry registry = MakeRegistry();
  return registry;
}

[[noreturn]] void Broken(std::string_view entry, std::string_view promise,
                         const std::string& error) {
  std::fprintf(stderr, "content_loader_fuzz: %.*s: %.*s\n  message: \"%s\"\n",
               static_cast<int>(entry.size()), entry.data(), static_cast<int>(promise.size()),
               promise.data(), error.c_str());
  std::abort();
}

void CheckRefusal(std::string_view entry, const std::string& error) {
  if (error.empty()) Broken(entry, "refused without a message", error);
  if (!error.starts_with(kFile + ": ")) Broken(entry, "message does not name the file", error);
}

struct TreeShape {
  int height = 0;  // levels below the object
  std::size_t objects = 0;
  bool anyLive = false;
};

TreeShape ShapeOf(const eng::GameObject& object) {
  TreeShape shape{0, 1, object.IsLive()};
  const eng::Transform& transform = object.GetTransform();
  for (int i = 0; i < transform.ChildCount(); ++i) {
    const TreeShape child = ShapeOf(transform.Child(i)->Owner());
    shape.height = std::max(shape.height, child.height + 1);
    shape.objects += child.objects;
    shape.anyLive = shape.anyLive || child.anyLive;
  }
  return shape;
}

// `levels` counts the tree's own levels: a scene's holder root is not one of them.
void CheckShape(std::string_view entry, const TreeShape& shape, int levels, std::size_t objects) {
  if (shape.anyLive) Broken(entry, "built a live object", "");
  if (levels > eng::ObjectTreeBuilder::kMaxDepth) Broken(entry, "nested past the limit", "");
  if (objects > eng::ObjectTreeBuilder::kMaxObjects) Broken(entry, "built past the limit", "");
}

void FuzzScene(const eng::ContentLoader& loader, std::string_view text) {
  constexpr std::string_view kEntry = "ParseObjectTree";
  eng::GameObject root("Root");
  std::string error;
  if (loader.ParseObjectTree(text, kFile, root, error)) {
    const TreeShape shape = ShapeOf(root);
    CheckShape(kEntry, shape, shape.height, shape.objects - 1);
    return;
  }
  CheckRefusal(kEntry, error);
  if (root.GetTransform().ChildCount() != 0) Broken(kEntry, "a refusal left objects", error);
}

void FuzzTemplate(const eng::ContentLoader& loader, std::string_view text) {
  constexpr std::string_view kEntry = "ParseTemplate";
  std::string error;
  const std::unique_ptr<eng::GameObject> tree = loader.ParseTemplate(text, kFile, error);
  if (tree == nullptr) {
    CheckRefusal(kEntry, error);
    return;
  }
  const TreeShape shape = ShapeOf(*tree);
  CheckShape(kEntry, shape, shape.height + 1, shape.objects);
}

void FuzzSettings(std::string_view text) {
  constexpr std::string_view kEntry = "ParseSettings";
  std::string error;
  const std::optional<eng::ContentSettings> settings =
      eng::ContentLoader::ParseSettings(text, kFile, error);
  if (!settings) {
    CheckRefusal(kEntry, error);
    return;
  }
  std::string why;
  if (!eng::IsPlainSceneName(settings->firstScene, why)) Broken(kEntry, "accepted " + why, "");
  if (!(settings->fixedTimestep > 0.0f && settings->fixedTimestep <= 1.0f)) {
    Broken(kEntry, "accepted a timestep out of range", "");
  }
  if (settings->targetFrameRate < 1 || settings->targetFrameRate > 1000) {
    Broken(kEntry, "accepted a frame rate out of range", "");
  }
  if (!settings->physics.is_object()) Broken(kEntry, "accepted a physics section", "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // A fresh log per input: warnings are noise here, and its once-only keys would pile up.
  std::ostringstream sink;
  eng::Log log(sink);
  const eng::ContentLoader loader(Registry(), GUNRUSH_FUZZ_CONTENT_ROOT, log);
  FuzzScene(loader, text);
  FuzzTemplate(loader, text);
  FuzzSettings(text);
  return 0;
}
