/*
 * Turns parsed JSON documents into trees of GameObjects with their components, placing templates
 * by copying them and then patching the copies. BuildScene and BuildTemplate both lead to
 * FillObject, which reads an object in full or hands it to FillPlacement; BuildChildren comes back
 * to FillObject one level deeper. LoadTemplate runs BuildTemplate on the same builder, so nested
 * reads share chain_, objectCount_, templates_ and error_ with the outer one. The first fault
 * stops the build: Fail or FailFile writes error_, and false or null travels up, with LoadTemplate
 * putting the place of the placement in front of the message.
 */
#include "engine/content/object_tree_builder.h"

#include <algorithm>
#include <exception>
#include <typeinfo>

#include "engine/content/field_codec.h"
#include "engine/content/json_file.h"
#include "engine/scene/content_paths.h"

namespace eng {
namespace {

using nlohmann::json;
// Members are looked up by views: a key compared with a C string is measured at every step.
using namespace std::string_view_literals;

constexpr std::string_view kSceneKeys[] = {"objects"};
constexpr std::string_view kObjectKeys[] = {
    "name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"};
// No "components" or "children" here: a placement changes the inside of its copy through
// "overrides", so those two keys are refused beside "template".
constexpr std::string_view kPlacementKeys[] = {
    "template", "name", "tag", "layer", "active", "position", "rotation", "scale", "overrides"};
// There is no "name" here, so an override cannot rename its target.
constexpr std::string_view kOverrideKeys[] = {
    "path",  "active",    "tag",   "layer",  "position",      "rotation",
    "scale", "component", "index", "fields", "addComponents", "addChildren"};
// The message in ApplyObjectFields spells this limit out as 31, so the two have to change
// together.
constexpr int kMaxLayer = 31;

template <std::size_t N>
bool IsOneOf(std::string_view key, const std::string_view (&keys)[N]) {
  return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

// The first key of `node` that is not in `keys`, or null.
template <std::size_t N>
const std::string* UnknownKey(const json& node, const std::string_view (&keys)[N]) {
  // Callers check is_object() first, since key() throws on iterators of other JSON values. The
  // returned pointer leads into `node` and is good as long as the document is.
  for (auto it = node.begin(); it != node.end(); ++it) {
    if (!IsOneOf(it.key(), keys)) return &it.key();
  }
  return nullptr;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// An empty parent adds no separator: "" and "Room" give "Room", while "Room" and "#2" give
// "Room/#2".
std::string JoinPath(const std::string& parent, std::string_view name) {
  return parent.empty() ? std::string(name) : parent + "/" + std::string(name);
}

std::string Field(std::string_view key, std::string_view what) {
  return "field " + Quoted(key) + ": " + std::string(what);
}

// A name is one step of an object path, so it cannot be empty or hold the separator.
bool ReadName(const json& value, std::string& name) {
  // `name` is filled before it is checked, so after a refusal it may hold the refused text.
  if (!value.is_string()) return false;
  name = value.get<std::string>();
  return !name.empty() && name.find('/') == std::string::npos;
}

// Levels below the object: 0 for a leaf, 2 for an object with a child and a grandchild.
// FillPlacement adds this to the placement's depth.
int HeightOf(const GameObject& object) {
  int height = 0;
  const Transform& transform = object.GetTransform();
  for (int i = 0; i < transform.ChildCount(); ++i) {
    height = std::max(height, 1 + HeightOf(transform.Child(i)->Owner()));
  }
  return height;
}

// The object itself counts, so a leaf gives 1.
std::size_t CountOf(const GameObject& object) {
  std::size_t count = 1;
  const Transform& transform = object.GetTransform();
  for (int i = 0; i < transform.ChildCount(); ++i) count += CountOf(transform.Child(i)->Owner());
  return count;
}

// "enabled" is handled in ApplyFields without a look at type.fields, so a type does not list it
// here unless it registers that name itself.
std::string KnownFields(const ComponentRegistry::TypeInfo& type) {
  if (type.fields.empty()) return " (it has no authored fields)";
  std::string known = " (known fields:";
  for (const auto& entry : type.fields) known += " " + Quoted(entry.first);
  return known + ")";
}

// A chain of a and b with a as `last` reads "a" -> "b" -> "a", which shows where an include cycle
// closes.
std::string Chain(const std::vector<std::string>& chain, const std::string& last) {
  std::string text;
  for (const auto& step : chain) text += Quoted(step) + " -> ";
  return text + Quoted(last);
}

}  // namespace

// The registry, the log and the document cache are kept by reference and must outlive the builder.
ObjectTreeBuilder::ObjectTreeBuilder(const ComponentRegistry& registry,
                                     std::filesystem::path resourcesRoot, Log& log,
                                     JsonDocumentCache& documents)
    : registry_(registry),
      resourcesRoot_(std::move(resourcesRoot)),
      log_(log),
      documents_(documents) {}

// The extension is appended as text, not swapped in, so a resource path "door.old" becomes
// "door.old.json" and keeps its own dot.
std::filesystem::path ObjectTreeBuilder::TemplateFile(std::string_view resourcePath) const {
  return resourcesRoot_ / (std::string(resourcePath) + ".json");
}

// Walks up the `above` links and joins the steps on the way back. The third child of a top-level
// "Room", its name not yet read, comes out as "Room/#2". The enclosing Where objects live in the
// stack frames of the callers, so a Where must not be kept past the call it was made for.
std::string ObjectTreeBuilder::Where::Path() const {
  std::string path = above != nullptr ? above->Path() : std::string();
  switch (step) {
    case Step::kSame:
      return path;
    case Step::kIndex:
      return JoinPath(path, "#" + std::to_string(index));
    case Step::kName:
      return JoinPath(path, name);
  }
  return path;
}

std::string ObjectTreeBuilder::Where::Context() const {
  return override ? "override " + std::to_string(*override) + ": " : std::string();
}

// Returns false so that a bool method can refuse with `return Fail(...)`; LoadTemplate drops the
// result and returns null. A missing name in the case above reads: scene.json: object "Room/#2":
// missing "name".
bool ObjectTreeBuilder::Fail(const Where& where, std::string_view what) {
  error_ =
      *where.file + ": object " + Quoted(where.Path()) + ": " + where.Context() + std::string(what);
  return false;
}

// For faults of the document as a whole, where there is no object to name yet.
bool ObjectTreeBuilder::FailFile(const std::string& file, std::string_view what) {
  error_ = file + ": " + std::string(what);
  return false;
}

// --- Documents ---

bool ObjectTreeBuilder::BuildScene(const json& document, const std::string& file,
                                   GameObject& holder) {
  if (!document.is_object()) return FailFile(file, "expected a JSON object with \"objects\"");
  if (const std::string* key = UnknownKey(document, kSceneKeys)) {
    return FailFile(file, "unknown key " + Quoted(*key));
  }
  const auto objects = document.find("objects"sv);
  // A scene without "objects" is an empty scene, not a fault.
  if (objects == document.end()) return true;
  if (!objects->is_array()) return FailFile(file, Field("objects", "expected an array of objects"));
  for (std::size_t i = 0; i < objects->size(); ++i) {
    GameObject& object = holder.GetTransform().AddChild(std::make_unique<GameObject>());
    // No enclosing place and depth 0: paths in messages start at the top-level object, and
    // `holder` takes no part in the path or the depth limit.
    if (!FillObject((*objects)[i], object, file, nullptr, i, 0)) return false;
  }
  return true;
}

bool ObjectTreeBuilder::BuildTemplate(const json& document, const std::string& file,
                                      const std::string& resourcePath, GameObject& root) {
  // The path stays on chain_ just while this document is read, and is popped on failure as well.
  // Two siblings may therefore place the same template, while a template that places itself is
  // caught in LoadTemplate.
  if (!resourcePath.empty()) chain_.push_back(resourcePath);
  const bool built = FillObject(document, root, file, nullptr, 0, 0);
  if (!resourcePath.empty()) chain_.pop_back();
  return built;
}

// --- Objects ---

bool ObjectTreeBuilder::BuildChildren(const json& list, std::string_view key, GameObject& parent,
                                      const Where& where, int childDepth) {
  if (!list.is_array()) return Fail(where, Field(key, "expected an array of objects"));
  // Existing children are added in because "addChildren" appends to an object that may already
  // have some.
  parent.GetTransform().ReserveChildren(parent.GetTransform().Children().size() + list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    GameObject& child = parent.GetTransform().AddChild(std::make_unique<GameObject>());
    // The index is the place in `list`. For "addChildren" it therefore counts the added entries,
    // not the children the object had before.
    if (!FillObject(list[i], child, *where.file, &where, i, childDepth)) return false;
  }
  return true;
}

bool ObjectTreeBuilder::FillObject(const json& node, GameObject& object, const std::string& file,
                                   const Where* above, std::size_t index, int depth) {
  // Until its name is read, an object is known by its place among its siblings.
  Where where{&file, above, Where::Step::kIndex, index, {}, {}};
  // Depths 0 to 63 pass. The test comes before anything of the node is read, so the recursion
  // through BuildChildren ends here whatever the document holds.
  if (depth >= kMaxDepth) {
    return Fail(where, "objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
  }
  // The count runs across the whole build and is never reset; object 100000 is accepted and the
  // next one refused.
  if (++objectCount_ > kMaxObjects) {
    return Fail(where, "more than " + std::to_string(kMaxObjects) + " objects in one load");
  }
  if (!node.is_object()) return Fail(where, "expected a JSON object");
  // "template" decides the form of the object before its other keys are looked at, so
  // FillPlacement checks them against its own key list.
  if (node.contains("template"sv)) return FillPlacement(node, object, where, depth);

  const auto nameValue = node.find("name"sv);
  if (nameValue == node.end()) return Fail(where, "missing \"name\"");
  std::string name;
  if (!ReadName(*nameValue, name)) {
    return Fail(where, Field("name", "expected a non-empty string without '/'"));
  }
  // `name` is moved away here, so the view kept for messages is taken from the object afterwards.
  object.SetName(std::move(name));
  where.step = Where::Step::kName;
  where.name = object.Name();
  // Checked once the name is known, so the message can give the object's name and not just its
  // index.
  if (const std::string* key = UnknownKey(node, kObjectKeys)) {
    return Fail(where, "unknown key " + Quoted(*key));
  }
  // Tag, layer, active flag and transform are set before the components, so a field reader that
  // looks at its object finds them in place. The children do not exist yet at that point.
  if (!ApplyObjectFields(node, object, where)) return false;
  if (const auto components = node.find("components"sv); components != node.end()) {
    if (!BuildComponents(*components, "components", object, where)) return false;
  }
  if (const auto children = node.find("children"sv); children != node.end()) {
    if (!BuildChildren(*children, "children", object, where, depth + 1)) return false;
  }
  return true;
}

// An absent key leaves the object as it is. That lets the same code fill a new object, adjust a
// placed copy and apply an override. Fields set before a fault stay set.
bool ObjectTreeBuilder::ApplyObjectFields(const json& node, GameObject& object,
                                          const Where& where) {
  std::string why;
  if (const auto tag = node.find("tag"sv); tag != node.end()) {
    if (!tag->is_string() || tag->get_ref<const std::string&>().empty()) {
      return Fail(where, Field("tag", "expected a non-empty string"));
    }
    object.SetTag(tag->get<std::string>());
  }
  if (const auto layer = node.find("layer"sv); layer != node.end()) {
    int value = 0;
    // `why` is dropped here, because a single message covers both a wrong type and a number
    // outside the range.
    if (!FieldCodec<int>::Read(*layer, value, why) || value < 0 || value > kMaxLayer) {
      return Fail(where, Field("layer", "expected a whole number from 0 to 31"));
    }
    object.SetLayer(value);
  }
  if (const auto active = node.find("active"sv); active != node.end()) {
    bool value = true;
    if (!FieldCodec<bool>::Read(*active, value, why)) return Fail(where, Field("active", why));
    object.SetActive(value);
  }
  Transform& transform = object.GetTransform();
  Vec3 value;
  if (const auto position = node.find("position"sv); position != node.end()) {
    if (!FieldCodec<Vec3>::Read(*position, value, why)) return Fail(where, Field("position", why));
    transform.SetLocalPosition(value);
  }
  if (const auto rotation = node.find("rotation"sv); rotation != node.end()) {
    if (!FieldCodec<Vec3>::Read(*rotation, value, why)) return Fail(where, Field("rotation", why));
    transform.SetLocalEulerAngles(value);
  }
  if (const auto scale = node.find("scale"sv); scale != node.end()) {
    if (!FieldCodec<Vec3>::Read(*scale, value, why)) return Fail(where, Field("scale", why));
    transform.SetLocalScale(value);
  }
  return true;
}

// --- Placed templates ---

bool ObjectTreeBuilder::FillPlacement(const json& node, GameObject& object, Where& where,
                                      int depth) {
  std::string name;
  const auto nameValue = node.find("name"sv);
  // A placement may go without a name; until the template is copied it is then reported by its
  // index.
  if (nameValue != node.end()) {
    if (!ReadName(*nameValue, name)) {
      return Fail(where, Field("name", "expected a non-empty string without '/'"));
    }
    where.step = Where::Step::kName;
    where.name = name;
  }
  if (const std::string* key = UnknownKey(node, kPlacementKeys)) {
    return Fail(where, "unknown key " + Quoted(*key) + " (a placed template takes \"overrides\")");
  }
  // FillObject comes here only after it has found this key, so at() does not throw.
  const json& pathValue = node.at("template"sv);
  std::string why;
  if (!pathValue.is_string()) return Fail(where, Field("template", "expected a resource path"));
  const std::string& resourcePath = pathValue.get_ref<const std::string&>();
  // The path is checked before TemplateFile joins it to the resources folder.
  if (!IsSafeResourcePath(resourcePath, why)) return Fail(where, Field("template", why));

  const Template* source = LoadTemplate(resourcePath, where);
  if (source == nullptr) return false;
  // The whole copy must fit under the limit, judged from the stored height before anything is
  // copied. At depth 60 a template of height 3 reaches level 63 and passes; height 4 is refused.
  if (depth + source->height >= kMaxDepth) {
    return Fail(where, "objects nested deeper than " + std::to_string(kMaxDepth) +
                           " levels (template " + Quoted(resourcePath) + " holds " +
                           std::to_string(source->height + 1) + ")");
  }
  // The placed root itself was counted as one object already.
  objectCount_ += source->objects - 1;
  // Building the template counted its objects too. For a template of 10 plain objects, the first
  // placement adds 20 to the count (10 for the stored tree, 10 for the copy) and later ones add
  // 10. The test stands before CopyInto so that a copy over the limit is not made.
  if (objectCount_ > kMaxObjects) {
    return Fail(where, "more than " + std::to_string(kMaxObjects) + " objects in one load");
  }
  // The order matters: the copy sets name, tag, layer, active flag and transform, and the
  // placement's own fields then replace those it names. Done the other way round, the copy would
  // wipe them out.
  CopyInto(*source->root, object);
  // Unnamed, the copy goes by its template's root name.
  if (!name.empty()) object.SetName(std::move(name));
  where.step = Where::Step::kName;
  where.name = object.Name();
  if (!ApplyObjectFields(node, object, where)) return false;

  const auto overrides = node.find("overrides"sv);
  if (overrides == node.end()) return true;
  if (!overrides->is_array()) return Fail(where, Field("overrides", "expected an array"));
  // Overrides run in list order on the live copy, so a later one may target a child that an
  // earlier one added, and wins where both set the same field.
  for (std::size_t i = 0; i < overrides->size(); ++i) {
    if (!ApplyOverride((*overrides)[i], i, object, where, depth)) return false;
  }
  return true;
}

const ObjectTreeBuilder::Template* ObjectTreeBuilder::LoadTemplate(const std::string& resourcePath,
                                                                   const Where& where) {
  // A template enters templates_ only once it is complete. One that is still being read is not
  // found here and goes on to the cycle test below.
  if (const auto cached = templates_.find(resourcePath); cached != templates_.end()) {
    return &cached->second;
  }
  if (std::find(chain_.begin(), chain_.end(), resourcePath) != chain_.end()) {
    Fail(where, Field("template", "include cycle " + Chain(chain_, resourcePath)));
    return nullptr;
  }
  // With 16 templates already being read, one more is refused. A template built directly under a
  // non-empty resourcePath takes one of these places.
  if (chain_.size() >= kMaxTemplateChain) {
    Fail(where,
         Field("template", "templates included more than " + std::to_string(kMaxTemplateChain) +
                               " deep: " + Chain(chain_, resourcePath)));
    return nullptr;
  }
  const std::filesystem::path path = TemplateFile(resourcePath);
  const std::string file = path.string();
  std::string why;
  // Holding the shared pointer keeps the document alive through the build below, which reads other
  // templates through the same cache.
  const std::shared_ptr<const json> document = documents_.Read(path, file, why);
  if (document == nullptr) {
    Fail(where, "template " + Quoted(resourcePath) + ": " + why);
    return nullptr;
  }
  // Built apart from templates_, so a template that fails leaves no half-made entry behind.
  auto root = std::make_unique<GameObject>();
  if (!BuildTemplate(*document, file, resourcePath, *root)) {
    // The inner message names the template's own file and object; say where it was placed.
    const std::string inner = std::move(error_);
    // Every level of nesting adds its own prefix, so the message leads from the outermost
    // placement down to the faulty object.
    Fail(where, "template " + Quoted(resourcePath) + ": " + inner);
    return nullptr;
  }
  // Height and object count are measured once here, so later placements can be checked without
  // walking the tree. Nested templates are already inside the tree as copies and are included.
  Template& stored = templates_[resourcePath];
  stored.height = HeightOf(*root);
  stored.objects = CountOf(*root);
  stored.root = std::move(root);
  // The pointer stays good while further templates are stored, because a std::map does not move
  // its entries.
  return &stored;
}

// Parents are attached before their children are made, so active flags settle top-down.
void ObjectTreeBuilder::CopyInto(const GameObject& source, GameObject& target) {
  // Expects a fresh target: components and children are added to what is there, not put in its
  // place.
  target.SetName(source.Name());
  target.SetTag(source.Tag());
  target.SetLayer(source.Layer());
  target.SetActive(source.ActiveSelf());
  const Transform& from = source.GetTransform();
  Transform& to = target.GetTransform();
  to.SetLocalPosition(from.LocalPosition());
  to.SetLocalRotation(from.LocalRotation());
  to.SetLocalScale(from.LocalScale());
  target.ReserveComponents(source.Components().size());
  // Components are cloned in their original order, which keeps the "index" of an override in step
  // with the template file.
  for (const auto& component : source.Components()) target.AddComponent(component->Clone());
  to.ReserveChildren(from.Children().size());
  for (int i = 0; i < from.ChildCount(); ++i) {
    GameObject& child = to.AddChild(std::make_unique<GameObject>());
    CopyInto(from.Child(i)->Owner(), child);
  }
}

GameObject* ObjectTreeBuilder::Resolve(GameObject& placed, std::string_view path,
                                       const Where& where, int& steps) {
  // An empty path walks no step and gives `placed` itself.
  steps = 0;
  GameObject* node = &placed;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view step = path.substr(0, slash);
    // "Door/Handle" gives the step "Door" and leaves "Handle". Without a slash the step is the
    // whole rest and the loop ends after it.
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (step.empty()) return nullptr;
    GameObject* found = nullptr;
    int matches = 0;
    const Transform& transform = node->GetTransform();
    for (int i = 0; i < transform.ChildCount(); ++i) {
      GameObject& child = transform.Child(i)->Owner();
      if (child.Name() != step) continue;
      // The first match is kept, but the loop goes on so the warning can tell how many children
      // share the name.
      if (found == nullptr) found = &child;
      ++matches;
    }
    if (found == nullptr) return nullptr;
    if (matches > 1) {
      const std::string message = *where.file + ": object " + Quoted(where.Path()) + ": " +
                                  where.Context() + "path step " + Quoted(step) + " matches " +
                                  std::to_string(matches) + " children; the first is used";
      log_.WarningOnce(message, message);
    }
    node = found;
    // ApplyOverride needs the number of levels to work out the depth of children added below the
    // target.
    ++steps;
  }
  return node;
}

bool ObjectTreeBuilder::ApplyOverride(const json& entry, std::size_t index, GameObject& placed,
                                      const Where& placedWhere, int placedDepth) {
  // Starts out naming the placed object itself together with the override's number, since the
  // target is not known yet.
  Where where{placedWhere.file, &placedWhere, Where::Step::kSame, 0, {}, index};
  if (!entry.is_object()) return Fail(where, "expected a JSON object");
  if (const std::string* key = UnknownKey(entry, kOverrideKeys)) {
    return Fail(where, "unknown key " + Quoted(*key));
  }
  std::string path;
  if (const auto pathValue = entry.find("path"sv); pathValue != entry.end()) {
    if (!pathValue->is_string()) return Fail(where, Field("path", "expected a string"));
    path = pathValue->get<std::string>();
  }
  int steps = 0;
  GameObject* target = Resolve(placed, path, where, steps);
  if (target == nullptr) {
    return Fail(where,
                Field("path", Quoted(path) + " names no object below " + Quoted(placed.Name())));
  }
  // From here on messages name the target, as the placed object's path followed by the path
  // written in the override.
  if (!path.empty()) {
    where.step = Where::Step::kName;
    where.name = path;
  }

  // "index" and "fields" mean nothing without a component to apply them to, so they are refused
  // instead of being ignored.
  if (!entry.contains("component"sv)) {
    for (const std::string_view key : {"index", "fields"}) {
      if (entry.contains(key)) return Fail(where, Field(key, "needs \"component\""));
    }
  } else if (!OverrideComponent(entry, *target, where)) {
    return false;
  }
  if (!ApplyObjectFields(entry, *target, where)) return false;
  // Runs after OverrideComponent, so "index" counts the components present before this entry adds
  // its own.
  if (const auto added = entry.find("addComponents"sv); added != entry.end()) {
    if (!BuildComponents(*added, "addComponents", *target, where)) return false;
  }
  if (const auto added = entry.find("addChildren"sv); added != entry.end()) {
    where.override.reset();
    // With the placed object at depth 2 and a path of one step, the target is at depth 3 and its
    // new children at 2 + 1 + 1 = 4.
    if (!BuildChildren(*added, "addChildren", *target, where, placedDepth + steps + 1)) {
      return false;
    }
  }
  return true;
}

bool ObjectTreeBuilder::OverrideComponent(const json& entry, GameObject& target,
                                          const Where& where) {
  const json& typeValue = entry.at("component"sv);
  if (!typeValue.is_string()) return Fail(where, Field("component", "expected a type name"));
  const std::string& typeName = typeValue.get_ref<const std::string&>();
  const ComponentRegistry::TypeInfo* type = registry_.Find(typeName);
  if (type == nullptr)
    return Fail(where, "component " + Quoted(typeName) + ": unknown component type");
  // Without "index" the first component of the type is meant.
  int index = 0;
  if (const auto indexValue = entry.find("index"sv); indexValue != entry.end()) {
    std::string why;
    if (!FieldCodec<int>::Read(*indexValue, index, why) || index < 0) {
      return Fail(where, Field("index", "expected a whole number from 0"));
    }
  }
  // The match is on the exact type: a component of a class derived from the wanted one is passed
  // over.
  const std::type_index wanted = TypeOf(*type);
  Component* found = nullptr;
  int seen = 0;
  for (const auto& component : target.Components()) {
    const Component& candidate = *component;
    if (std::type_index(typeid(candidate)) != wanted) continue;
    // `seen` counts components of the wanted type alone. Among types A, B, A, index 1 of A is the
    // third component. When nothing is found, `seen` holds the total that the message reports.
    if (seen++ == index) {
      found = component.get();
      break;
    }
  }
  if (found == nullptr) {
    return Fail(where, "component " + Quoted(typeName) + ": the object has " +
                           std::to_string(seen) + " of this type, no index " +
                           std::to_string(index));
  }
  const auto fields = entry.find("fields"sv);
  // An entry without "fields" still fails above if the component is missing.
  if (fields == entry.end()) return true;
  if (!fields->is_object()) {
    return Fail(where,
                "component " + Quoted(typeName) + ": " + Field("fields", "expected a JSON object"));
  }
  // False, because "type" has no special meaning inside "fields" and is looked up like any other
  // field name.
  return ApplyFields(*type, *found, *fields, where, false);
}

// Learns the C++ type behind a registry entry by making one component and throwing it away, once
// per entry and builder. The key is the entry's address, so entries must stay where they are
// during a build.
std::type_index ObjectTreeBuilder::TypeOf(const ComponentRegistry::TypeInfo& type) {
  if (const auto known = typeIds_.find(&type); known != typeIds_.end()) return known->second;
  const std::unique_ptr<Component> sample = type.make();
  const Component& made = *sample;
  // emplace is used because std::type_index has no default constructor, which operator[] would
  // need.
  return typeIds_.emplace(&type, std::type_index(typeid(made))).first->second;
}

// --- Components ---

bool ObjectTreeBuilder::BuildComponents(const json& list, std::string_view key, GameObject& object,
                                        const Where& where) {
  if (!list.is_array()) return Fail(where, Field(key, "expected an array of components"));
  object.ReserveComponents(object.Components().size() + list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!BuildComponent(list[i], i, object, where)) return false;
  }
  return true;
}

bool ObjectTreeBuilder::BuildComponent(const json& node, std::size_t index, GameObject& object,
                                       const Where& where) {
  // Names the component by its place in the list until its type name has been read.
  const auto label = [index] { return "component " + std::to_string(index) + ": "; };
  if (!node.is_object()) return Fail(where, label() + "expected a JSON object");
  const auto typeValue = node.find("type"sv);
  if (typeValue == node.end()) return Fail(where, label() + "missing \"type\"");
  if (!typeValue->is_string()) return Fail(where, label() + Field("type", "expected a type name"));
  const std::string& typeName = typeValue->get_ref<const std::string&>();
  const ComponentRegistry::TypeInfo* type = registry_.Find(typeName);
  if (type == nullptr)
    return Fail(where, "component " + Quoted(typeName) + ": unknown component type");
  std::unique_ptr<Component> made = type->make();
  // The reference is taken before the pointer is moved into the object; the move changes the
  // owner, not the component's address.
  Component& component = *made;
  // Attached first, so a field reader may look at the object it belongs to.
  object.AddComponent(std::move(made));
  return ApplyFields(*type, component, node, where, true);
}

bool ObjectTreeBuilder::ApplyFields(const ComponentRegistry::TypeInfo& type, Component& component,
                                    const json& fields, const Where& where, bool isComponentSpec) {
  const auto label = [&type] { return "component " + Quoted(type.name) + ": "; };
  // nlohmann::json keeps object keys sorted by default, so fields are applied in key order, not in
  // the order of the file. A setter must not count on a field written above it being set first.
  // Fields applied before a fault stay applied.
  for (const auto& item : fields.items()) {
    const std::string& key = item.key();
    if (isComponentSpec && key == "type") continue;
    std::string why;
    // Handled before the type's own fields, so a registered field called "enabled" would never be
    // reached.
    if (key == "enabled") {
      bool enabled = true;
      if (!FieldCodec<bool>::Read(item.value(), enabled, why)) {
        return Fail(where, label() + Field(key, why));
      }
      component.SetEnabled(enabled);
      continue;
    }
    const auto setter = type.fields.find(key);
    if (setter == type.fields.end()) {
      return Fail(where, label() + "unknown field " + Quoted(key) + KnownFields(type));
    }
    // A reader written for one type may still trip over a value it did not foresee.
    bool read = false;
    // An exception derived from std::exception becomes an ordinary refusal with its text as the
    // reason: `read` is still false because the assignment did not take place.
    try {
      read = setter->second(component, item.value(), why);
    } catch (const std::exception& fault) {
      why = fault.what();
    }
    // A reader may refuse without giving a reason, and the message then falls back to "value
    // refused".
    if (!read) return Fail(where, label() + Field(key, why.empty() ? "value refused" : why));
  }
  return true;
}

}  // namespace eng
