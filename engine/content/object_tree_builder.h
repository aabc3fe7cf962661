#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/content/component_registry.h"
#include "engine/content/json_document_cache.h"
#include "engine/core/log.h"
#include "engine/scene/game_object.h"

namespace eng {

// One build of objects from parsed content: the top-level objects of a scene document, or one
// template tree. The content loader makes one per call; the file format is described in
// content_loader.h.
//
// Templates placed by the content are built from `resourcesRoot` once per build (a template
// placed fifty times is built once) and copied for each placement; their files stay parsed in
// the loader's document cache from one build to the next. The chain of templates being
// read is kept, so an include cycle is refused with the chain named.
//
// Objects are attached to their parents as they are made (parents first), so each one's active
// state follows its ancestors from the start. Nothing built here is live: no callback runs.
// On failure the objects built so far are left in place for the caller to throw away, and
// Error() holds one message naming the file, the object path and the field.
class ObjectTreeBuilder {
 public:
  // Levels of objects below the scene root (or in one template, its root included). Recursion
  // in building, copying and destroying a tree is bounded by this.
  static constexpr int kMaxDepth = 64;
  // Templates placed inside templates placed inside templates...
  static constexpr std::size_t kMaxTemplateChain = 16;
  // Objects made by one build, copies of templates included: a few placements of templates that
  // place each other must not fill the memory.
  static constexpr std::size_t kMaxObjects = 100000;

  // Template files are read through `documents`, which keeps them parsed across builds.
  ObjectTreeBuilder(const ComponentRegistry& registry, std::filesystem::path resourcesRoot,
                    Log& log, JsonDocumentCache& documents);

  // Builds the objects of a scene document (`{"objects": [...]}`) as children of `holder`.
  bool BuildScene(const nlohmann::json& document, const std::string& file, GameObject& holder);
  // Builds a template document (one object) into `root`. `resourcePath` is the template's own
  // path, for cycle detection; empty when the document did not come from the resources folder.
  bool BuildTemplate(const nlohmann::json& document, const std::string& file,
                     const std::string& resourcePath, GameObject& root);

  const std::string& Error() const { return error_; }

  // How the file of a template is named in messages and found on disk.
  std::filesystem::path TemplateFile(std::string_view resourcePath) const;

 private:
  // Where a fault lies: the file as the author names it, the object path inside it and what
  // part of the object is being read ("override 2: "). A build passes thousands of objects and
  // faults in at most one, so the path is kept as links to the enclosing objects' places and
  // spelled out only for a message.
  struct Where {
    enum class Step {
      kSame,   // the object `above` names
      kIndex,  // the object at `index` among the children of `above`, "#2"
      kName,   // the object `name` (one step or a '/'-path) below `above`
    };
    const std::string* file = nullptr;
    const Where* above = nullptr;  // null: below the top of the file
    Step step = Step::kSame;
    std::size_t index = 0;
    std::string_view name;
    // The override being read, or none.
    std::optional<std::size_t> override;

    std::string Path() const;
    std::string Context() const;
  };
  struct Template {
    std::unique_ptr<GameObject> root;
    int height = 0;  // levels below the root
    std::size_t objects = 0;
  };

  bool Fail(const Where& where, std::string_view what);
  bool FailFile(const std::string& file, std::string_view what);

  bool BuildChildren(const nlohmann::json& list, std::string_view key, GameObject& parent,
                     const Where& where, int childDepth);
  bool FillObject(const nlohmann::json& node, GameObject& object, const std::string& file,
                  const Where* above, std::size_t index, int depth);
  bool FillPlacement(const nlohmann::json& node, GameObject& object, Where& where, int depth);
  bool ApplyObjectFields(const nlohmann::json& node, GameObject& object, const Where& where);
  bool ApplyOverride(const nlohmann::json& entry, std::size_t index, GameObject& placed,
                     const Where& placedWhere, int placedDepth);
  bool OverrideComponent(const nlohmann::json& entry, GameObject& target, const Where& where);

  bool BuildComponents(const nlohmann::json& list, std::string_view key, GameObject& object,
                       const Where& where);
  bool BuildComponent(const nlohmann::json& node, std::size_t index, GameObject& object,
                      const Where& where);
  bool ApplyFields(const ComponentRegistry::TypeInfo& type, Component& component,
                   const nlohmann::json& fields, const Where& where, bool isComponentSpec);

  const Template* LoadTemplate(const std::string& resourcePath, const Where& where);
  void CopyInto(const GameObject& source, GameObject& target);
  // The placed object at a '/'-separated path of child names below `placed`; `steps` counts
  // the levels walked. Null when a step is missing or empty.
  GameObject* Resolve(GameObject& placed, std::string_view path, const Where& where, int& steps);
  std::type_index TypeOf(const ComponentRegistry::TypeInfo& type);

  const ComponentRegistry& registry_;
  std::filesystem::path resourcesRoot_;
  Log& log_;
  JsonDocumentCache& documents_;
  std::map<std::string, Template, std::less<>> templates_;
  std::vector<std::string> chain_;
  std::map<const ComponentRegistry::TypeInfo*, std::type_index> typeIds_;
  std::size_t objectCount_ = 0;
  std::string error_;
};

}  // namespace eng
