/*
 * Turns JSON, read from disk or passed in as text, into scene objects, template trees and
 * settings. The file and text entry points differ only in how they obtain a document; both then
 * meet in one shared step per kind, which reports problems through the error string. Scene and
 * template files come through the shared document cache, while settings are parsed anew on each
 * call. Once installed, a world calls back into this loader for its scenes, and its resource store
 * does so for templates, so those loads follow the same path as direct calls.
 */
#include "engine/content/content_loader.h"

#include <exception>

#include "engine/content/field_codec.h"
#include "engine/content/json_file.h"
#include "engine/content/object_tree_builder.h"
#include "engine/scene/content_paths.h"

namespace eng {
namespace {

using nlohmann::json;

// Both limits are also spelled out as plain text in the messages of SettingsFrom, so a change here
// needs the same change there.
constexpr float kMaxFixedTimestep = 1.0f;
constexpr int kMaxTargetFrameRate = 1000;

// Used by the catch blocks of the loading functions, so that an exception thrown while building
// reaches the caller as an ordinary failed result with the file named.
std::string InternalFault(const std::string& file, const std::exception& fault) {
  return file + ": cannot be loaded: " + fault.what();
}

// Checks the known keys in a fixed order and stops at the first bad one, so the caller gets a
// single message. The settings are filled in a local object and returned only when all checks
// pass.
std::optional<ContentSettings> SettingsFrom(const json& document, const std::string& file,
                                            std::string& error) {
  // Returning nullopt from the lambda lets each check below set the message and leave the function
  // in one statement.
  const auto fail = [&](const std::string& what) {
    error = file + ": " + what;
    return std::nullopt;
  };
  if (!document.is_object()) return fail("expected a JSON object");
  ContentSettings settings;
  std::string why;
  const auto first = document.find("firstScene");
  if (first == document.end()) return fail("missing \"firstScene\"");
  if (!first->is_string()) return fail("field \"firstScene\": expected a scene name");
  // BuildScene applies the same name rule, so a bad first scene is refused when the settings are
  // read and not later when the scene is opened.
  if (!IsPlainSceneName(first->get_ref<const std::string&>(), why)) {
    return fail("field \"firstScene\": " + why);
  }
  settings.firstScene = first->get<std::string>();
  // An absent key keeps the default of 0.02. The codec's own reason in `why` is dropped, because
  // one message covers both a wrong type and a wrong range: 1 is accepted, while 0, 1.5 and "fast"
  // are all refused with it.
  if (const auto step = document.find("fixedTimestep"); step != document.end()) {
    if (!FieldCodec<float>::Read(*step, settings.fixedTimestep, why) ||
        !(settings.fixedTimestep > 0.0f && settings.fixedTimestep <= kMaxFixedTimestep)) {
      return fail("field \"fixedTimestep\": expected seconds above 0 and at most 1");
    }
  }
  // The integer codec takes whole JSON numbers only, so 60 passes but 60.0 is refused, as are 0
  // and 1001.
  if (const auto rate = document.find("targetFrameRate"); rate != document.end()) {
    if (!FieldCodec<int>::Read(*rate, settings.targetFrameRate, why) ||
        settings.targetFrameRate < 1 || settings.targetFrameRate > kMaxTargetFrameRate) {
      return fail("field \"targetFrameRate\": expected a whole number from 1 to 1000");
    }
  }
  // Only the outer shape is checked here; the section's keys are copied unexamined for their
  // reader to judge.
  if (const auto physics = document.find("physics"); physics != document.end()) {
    if (!physics->is_object()) return fail("field \"physics\": expected a JSON object");
    settings.physics = *physics;
  }
  settings.raw = document;
  return settings;
}

// The label the resource store puts in front of a loader's message; ours names the file too.
std::string WithoutPrefix(std::string message, const std::string& prefix) {
  // A message that does not start with the prefix, or is shorter than it, compares unequal and is
  // returned unchanged.
  if (message.compare(0, prefix.size(), prefix) == 0) message.erase(0, prefix.size());
  return message;
}

}  // namespace

ContentLoader::ContentLoader(const ComponentRegistry& registry, std::filesystem::path contentRoot,
                             Log& log)
    : registry_(registry), contentRoot_(std::move(contentRoot)), log_(log) {}

void ContentLoader::Install(World& world) const {
  world.SetSceneBuilder(SceneBuilder());
  ResourceStore& resources = world.Resources();
  resources.SetRoot(ResourcesRoot());
  resources.RegisterLoader<GameObject>(
      ".json",
      [this](const std::filesystem::path& file, std::string& error) -> std::shared_ptr<GameObject> {
        // Its resource path names the template in include chains.
        const std::filesystem::path relative = file.lexically_relative(ResourcesRoot());
        // Recovers the path that BuildTemplate would be given: "Particles/SmokePuff.json" below
        // the resources root becomes "Particles/SmokePuff". generic_string keeps '/' as the
        // separator on every platform, so names in a chain compare alike.
        const std::string resourcePath =
            (relative.parent_path() / relative.stem()).generic_string();
        auto tree = LoadTemplateFile(file, resourcePath, error);
        // The full message is logged first, while it still names the file; only then is that label
        // cut from the copy handed back to the store.
        if (tree == nullptr) {
          log_.Error(error);
          error = WithoutPrefix(std::move(error), file.string() + ": ");
        }
        return tree;
      });
}

World::SceneBuilder ContentLoader::SceneBuilder() const {
  return [this](World& world, std::string_view name, GameObject& root, std::string& error) {
    return BuildScene(world, name, root, error);
  };
}

bool ContentLoader::BuildScene(World& /*world*/, std::string_view name, GameObject& root,
                               std::string& error) const {
  // The name becomes part of a file path below, so it has to pass this check before the path is
  // put together.
  if (!IsPlainSceneName(name, error)) return false;
  if (root.IsLive()) {
    error = "scene \"" + std::string(name) + "\" cannot be built under a live object";
    return false;
  }
  const std::filesystem::path path = contentRoot_ / "scenes" / (std::string(name) + ".json");
  const std::string file = path.string();
  try {
    // Holding the shared pointer keeps this document alive for the whole build, even if a read
    // made meanwhile drops its entry from the cache.
    const std::shared_ptr<const json> document = documents_.Read(path, file, error);
    if (document == nullptr) return false;
    return BuildSceneDocument(*document, file, root, error);
  } catch (const std::exception& fault) {
    error = InternalFault(file, fault);
    return false;
  }
}

bool ContentLoader::ParseObjectTree(std::string_view jsonText, const std::string& file,
                                    GameObject& root, std::string& error) const {
  if (root.IsLive()) {
    error = file + ": objects cannot be built under a live object";
    return false;
  }
  try {
    json document;
    if (!ParseJsonText(jsonText, file, document, error)) return false;
    return BuildSceneDocument(document, file, root, error);
  } catch (const std::exception& fault) {
    error = InternalFault(file, fault);
    return false;
  }
}

bool ContentLoader::BuildSceneDocument(const json& document, const std::string& file,
                                       GameObject& root, std::string& error) const {
  // Built aside and moved over only when whole, so a refused scene leaves nothing behind.
  GameObject holder("<building>");
  // A new builder for each document, so no error or progress carries over from an earlier load. It
  // is handed the cache as well, for the template files that the document places.
  ObjectTreeBuilder builder(registry_, ResourcesRoot(), log_, documents_);
  if (!builder.BuildScene(document, file, holder)) {
    error = builder.Error();
    return false;
  }
  Transform& target = root.GetTransform();
  // Each move takes the first child out of the holder, so the next one becomes child 0 and the
  // count falls until the loop ends. Counting an index upward instead would skip every other
  // child.
  while (holder.GetTransform().ChildCount() > 0) {
    holder.GetTransform().Child(0)->SetParent(target, false);
  }
  return true;
}

std::unique_ptr<GameObject> ContentLoader::BuildTemplate(std::string_view path,
                                                         std::string& error) const {
  // Checked before the path is joined to the resources root, for the same reason as a scene name.
  if (!IsSafeResourcePath(path, error)) return nullptr;
  const std::string resourcePath(path);
  return LoadTemplateFile(ResourcesRoot() / (resourcePath + ".json"), resourcePath, error);
}

// Shared by BuildTemplate and the resource store's callback. `path` locates the file and labels
// messages, while `resourcePath` is the name the builder knows the template by.
std::unique_ptr<GameObject> ContentLoader::LoadTemplateFile(const std::filesystem::path& path,
                                                            const std::string& resourcePath,
                                                            std::string& error) const {
  const std::string file = path.string();
  try {
    const std::shared_ptr<const json> document = documents_.Read(path, file, error);
    if (document == nullptr) return nullptr;
    return BuildTemplateDocument(*document, file, resourcePath, error);
  } catch (const std::exception& fault) {
    error = InternalFault(file, fault);
    return nullptr;
  }
}

std::unique_ptr<GameObject> ContentLoader::ParseTemplate(std::string_view jsonText,
                                                         const std::string& file,
                                                         std::string& error) const {
  try {
    json document;
    if (!ParseJsonText(jsonText, file, document, error)) return nullptr;
    return BuildTemplateDocument(document, file, "", error);
  } catch (const std::exception& fault) {
    error = InternalFault(file, fault);
    return nullptr;
  }
}

std::unique_ptr<GameObject> ContentLoader::BuildTemplateDocument(const json& document,
                                                                 const std::string& file,
                                                                 const std::string& resourcePath,
                                                                 std::string& error) const {
  // No separate holder is needed as for scenes: the root is new and owned here, so an early return
  // destroys whatever was built under it.
  auto root = std::make_unique<GameObject>();
  ObjectTreeBuilder builder(registry_, ResourcesRoot(), log_, documents_);
  if (!builder.BuildTemplate(document, file, resourcePath, *root)) {
    error = builder.Error();
    return nullptr;
  }
  return root;
}

std::optional<ContentSettings> ContentLoader::LoadSettings(std::string& error) const {
  const std::filesystem::path path = contentRoot_ / "settings.json";
  const std::string file = path.string();
  try {
    json document;
    if (!ReadJsonFile(path, file, document, error)) return std::nullopt;
    return SettingsFrom(document, file, error);
  } catch (const std::exception& fault) {
    error = InternalFault(file, fault);
    return std::nullopt;
  }
}

// Static because settings text needs neither the registry, the content root nor the cache.
std::optional<ContentSettings> ContentLoader::ParseSettings(std::string_view jsonText,
                                                            const std::string& file,
                                                            std::string& error) {
  try {
    json document;
    if (!ParseJsonText(jsonText, file, document, error)) return std::nullopt;
    return SettingsFrom(document, file, error);
  } catch (const std::exception& fault) {
    error = InternalFault(file, fault);
    return std::nullopt;
  }
}

// Does no checking of its own: the ranges hold for settings that came through SettingsFrom, but a
// ContentSettings filled by hand is passed on as it is. The first scene and the physics section
// are left to the caller.
void ContentLoader::ApplySettings(const ContentSettings& settings, World& world) {
  world.GetTime().SetFixedDeltaTime(settings.fixedTimestep);
  world.GetTime().SetTargetFrameRate(settings.targetFrameRate);
}

}  // namespace eng
