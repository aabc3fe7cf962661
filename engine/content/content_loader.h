#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/content/component_registry.h"
#include "engine/content/content_settings.h"
#include "engine/content/json_document_cache.h"
#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace eng {

// Reads scenes, templates and settings from a content folder into objects.
//
// Layout under the content root:
//   settings.json               game-wide settings (ContentSettings)
//   scenes/<Name>.json          one scene per file; <Name> is a plain name
//   resources/<path>.json       templates, found by resource path ("Particles/SmokePuff")
//   resources/...               other resources (sprites), read by their own modules' loaders
//
// Scene file:    { "objects": [OBJECT, ...] }
// Template file: OBJECT
//
// OBJECT (every key but "name" optional; defaults shown):
//   { "name": "Player", "tag": "Untagged", "layer": 0, "active": true,
//     "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
//     "components": [ { "type": "TypeName", "enabled": true, "<field>": <value>, ... } ],
//     "children": [OBJECT, ...] }
//   Poses are local; rotation is Euler angles in degrees. Layers are 0 to 31. A name is not
//   empty and holds no '/'. "type" and "enabled" are reserved in a component; every other key is
//   an authored field the component type registered.
//
// PLACED TEMPLATE (anywhere an OBJECT may stand, a template file's root included):
//   { "template": "Characters/Bot", "name": "Bot 1", "active": false, "tag": "...", "layer": 9,
//     "position": [...], "rotation": [...], "scale": [...],
//     "overrides": [
//       { "path": "EnemyMain/Range", "active": false, "tag": "Enemy", "layer": 9,
//         "position": [...], "rotation": [...], "scale": [...] },
//       { "path": "EnemyMain", "component": "TypeName", "index": 0,
//         "fields": { "<field>": <value>, "enabled": false } },
//       { "path": "", "addComponents": [ {"type": ...} ], "addChildren": [OBJECT, ...] } ] }
//   The copy's root takes the given name and pose (what is not given keeps the template's).
//   "path" is '/'-separated child names below the placed root ("" or absent: the root; the first
//   child of a name wins). "index" picks the n-th component of exactly that type on the object.
//   Overrides apply in order, each to this placement only. Templates may place templates; an
//   include cycle is refused with the chain named.
//
// Every fault is refused with one message naming the file, the object path and the field, e.g.
//   content/scenes/Main.json: object "Player/PlayerMain": component "Rigidbody": field "mass":
//   expected a number
// A fault inside a placed template names the placement, then the template's own file and path.
// Nothing is thrown and nothing half-built is handed out. Objects nest at most 64 levels, JSON at
// most 256, and one load makes at most 100000 objects (object_tree_builder.h, json_file.h).
//
// The loader keeps references to the registry and the log: both, and the loader itself, must
// outlive every world it is installed in.
class ContentLoader {
 public:
  ContentLoader(const ComponentRegistry& registry, std::filesystem::path contentRoot, Log& log);

  const std::filesystem::path& ContentRoot() const { return contentRoot_; }
  std::filesystem::path ResourcesRoot() const { return contentRoot_ / "resources"; }

  // Makes this loader the world's scene builder and its template loader: the world's resources
  // then come from ResourcesRoot(), and Resources().Load<GameObject>("Folder/Name") returns a
  // world-less template tree, which never receives callbacks.
  void Install(World& world) const;
  World::SceneBuilder SceneBuilder() const;

  // Builds the scene `name` under `root`, which must not be live. On failure `root` is left as
  // it was and `error` says why. `name` comes from outside: only plain names are accepted.
  bool BuildScene(World& world, std::string_view name, GameObject& root, std::string& error) const;
  // The template at a resource path, or null with the reason in `error`.
  std::unique_ptr<GameObject> BuildTemplate(std::string_view path, std::string& error) const;
  // The settings file, or nothing with the reason in `error`.
  std::optional<ContentSettings> LoadSettings(std::string& error) const;

  // The same readers over bytes, for tests and fuzzing. `file` names the text in messages.
  // Templates placed by the text are still read from ResourcesRoot().
  bool ParseObjectTree(std::string_view jsonText, const std::string& file, GameObject& root,
                       std::string& error) const;
  std::unique_ptr<GameObject> ParseTemplate(std::string_view jsonText, const std::string& file,
                                            std::string& error) const;
  static std::optional<ContentSettings> ParseSettings(std::string_view jsonText,
                                                      const std::string& file, std::string& error);

  // Gives the world's clock the settings' physics step and frame rate.
  static void ApplySettings(const ContentSettings& settings, World& world);

 private:
  bool BuildSceneDocument(const nlohmann::json& document, const std::string& file, GameObject& root,
                          std::string& error) const;
  std::unique_ptr<GameObject> BuildTemplateDocument(const nlohmann::json& document,
                                                    const std::string& file,
                                                    const std::string& resourcePath,
                                                    std::string& error) const;
  std::unique_ptr<GameObject> LoadTemplateFile(const std::filesystem::path& file,
                                               const std::string& resourcePath,
                                               std::string& error) const;

  const ComponentRegistry& registry_;
  std::filesystem::path contentRoot_;
  Log& log_;
  // Scene and template files stay parsed while they are unchanged on disk; the loader is the
  // same to its callers with or without them.
  mutable JsonDocumentCache documents_;
};

}  // namespace eng
