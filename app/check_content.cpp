/*
 * Loads the game's content without playing a match and prints a line for each broken expectation,
 * such as a missing sprite, a wrong layer or a fighter without a weapon holder. CheckContent
 * builds a ContentCheck, whose Run goes through settings, resource files, projectiles, effects,
 * icons and scenes in that order. The order matters: the settings fill the layer table that the
 * fighter checks read, and the resource walk fills the template map and the seen flags that later
 * steps rely on. Faults end up in Report, whose count decides the result. A failed check skips
 * what depends on it and the rest carries on.
 */
#include "app/check_content.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "app/component_types.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/audio/sound_bank.h"
#include "engine/audio/sound_emitter.h"
#include "engine/content/component_registry.h"
#include "engine/content/content_loader.h"
#include "engine/content/json_file.h"
#include "engine/core/log.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/content_paths.h"
#include "engine/scene/game_object.h"
#include "engine/scene/resource_store.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "game/combatants/bot_tuning.h"
#include "game/weapons/gun_table.h"

namespace gunrush {
namespace {

namespace fs = std::filesystem;
using eng::GameObject;

// Layers the game's code names, and the ones of our layer plan that the content relies on.
constexpr int kGroundLayer = 0;
// The messages further down spell out layers 0, 2, 8 and 10 as plain text, so a changed number
// here has to be changed there too.
constexpr int kProjectileLayer = 2;
constexpr int kBodyLayer = 8;
constexpr int kDeadBodyLayer = 9;
constexpr int kObstacleLayer = 10;

// Serves both as the number of models in a weapon holder and as the least number of icon sprites,
// so raising it demands both of the content.
constexpr int kGunCount = 6;
// Zero-based place in the weapon holder: the fifth model there gets the extra checks of
// CheckFlame.
constexpr int kFlameGunLevel = 4;
// The child index to take at each of the eleven steps from a fighter's root down to its weapon
// holder: the root's child 0, then that object's child 2, and so on to a child 1 at the end.
// Reordering children along this way can lead the walk in CheckWeapons to another object.
constexpr std::array<int, 11> kWeaponChain = {0, 2, 0, 2, 0, 0, 2, 0, 0, 0, 1};
// A minimum for bot groups and arena layouts alike; further children are accepted.
constexpr int kLevelCount = 4;
constexpr int kKillFeedLines = 3;
constexpr int kMinBoostEffects = 2;

constexpr std::string_view kMainScene = "Main";
constexpr std::string_view kMenuScene = "Menu";
constexpr std::string_view kControllerFolder = "Animators";
constexpr std::string_view kGunIconFolder = "GunIcons";

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string Join(const std::vector<std::string>& items) {
  std::string joined;
  for (const auto& item : items) joined += (joined.empty() ? "" : ", ") + item;
  return joined;
}

// --- Walking object trees (templates and unloaded scenes: nothing here is live) ---

const GameObject* Parent(const GameObject& object) {
  // Null at the top of a tree. In a built scene the topmost object is the holder from BuildScene,
  // so an object at the top of the scene has that holder as its parent.
  const eng::Transform* parent = object.GetTransform().Parent();
  return parent == nullptr ? nullptr : &parent->Owner();
}

// Null for an index out of range, so callers can ask for child 0 of an empty object and test one
// result instead of counting first.
const GameObject* Child(const GameObject& object, int index) {
  const eng::Transform& transform = object.GetTransform();
  if (index < 0 || index >= transform.ChildCount()) return nullptr;
  return &transform.Child(index)->Owner();
}

int ChildCount(const GameObject& object) { return object.GetTransform().ChildCount(); }

const GameObject* Find(const GameObject& below, std::string_view path) {
  const eng::Transform* found = below.GetTransform().Find(path);
  return found == nullptr ? nullptr : &found->Owner();
}

// Every object of the tree, the root first, depth first, inactive ones included.
void ForEach(const GameObject& root, const std::function<void(const GameObject&)>& visit) {
  visit(root);
  for (int i = 0; i < ChildCount(root); ++i) ForEach(*Child(root, i), visit);
}

// The first object, depth first, that `match` accepts, skipping switched-off branches: how the
// game's look-ups by component kind and by name see a tree once it is live. Activity counts from
// `root` down, so a bot in a group that waits inactive for its level is seen as it will run.
const GameObject* FirstActive(const GameObject& root,
                              const std::function<bool(const GameObject&)>& match) {
  // The object's own switch is tested before its children are visited, so one switched-off parent
  // hides its whole branch, even where the children are switched on themselves.
  if (!root.ActiveSelf()) return nullptr;
  if (match(root)) return &root;
  for (int i = 0; i < ChildCount(root); ++i) {
    if (const GameObject* found = FirstActive(*Child(root, i), match)) return found;
  }
  return nullptr;
}

// Every object below `root` (itself included) that is switched on, as is each of its ancestors
// up to `root`.
void ForEachActive(const GameObject& root, const std::function<void(const GameObject&)>& visit) {
  if (!root.ActiveSelf()) return;
  visit(root);
  for (int i = 0; i < ChildCount(root); ++i) ForEachActive(*Child(root, i), visit);
}

// The object's path from `top` (exclusive; null for the whole chain), as the loader names it.
std::string PathOf(const GameObject& object, const GameObject* top) {
  // The walk goes upwards, so names are gathered leaf first and joined in reverse. For an object
  // at A/B/C with the scene holder as top, the list holds C, B, A and the result is A/B/C. When
  // the object is top itself the loop does not run and the path is empty.
  std::vector<std::string_view> names;
  for (const GameObject* node = &object; node != nullptr && node != top; node = Parent(*node)) {
    names.push_back(node->Name());
  }
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    path += (path.empty() ? "" : "/") + std::string(*it);
  }
  return path;
}

bool HasSolidCollider(const GameObject& object) {
  // Triggers are passed over, so a solid collider counts even when it comes after a trigger on the
  // same object. FirstCollider, by contrast, hands back a single collider of either sort.
  for (const auto& component : object.Components()) {
    const auto* collider = dynamic_cast<const eng::Collider*>(component.get());
    if (collider != nullptr && !collider->IsTrigger()) return true;
  }
  return false;
}

const eng::Collider* FirstCollider(const GameObject& object) {
  return object.GetComponent<eng::Collider>();
}

// --- Component kinds by their registered names ---

// Game components are told apart by the type the real registry makes for a name, so the check
// needs no game headers and follows whatever the registry holds.
class ComponentKinds {
 public:
  // Keeps a reference, so the registry must outlive this object. It may be filled after
  // construction, as ContentCheck does, but before the first question: a name asked for too early
  // would be remembered as unknown.
  explicit ComponentKinds(const eng::ComponentRegistry& registry) : registry_(registry) {}

  // Compares exact dynamic types, so a class derived from the registered one does not match. A
  // name the registry does not know matches nothing, and a lost registration therefore shows up as
  // a missing component.
  bool Is(const eng::Component& component, std::string_view name) const {
    const std::optional<std::type_index> type = TypeOf(name);
    return type.has_value() && std::type_index(typeid(component)) == *type;
  }
  bool Has(const GameObject& object, std::string_view name) const {
    return Count(object, name) > 0;
  }
  int Count(const GameObject& object, std::string_view name) const {
    return static_cast<int>(
        std::count_if(object.Components().begin(), object.Components().end(),
                      [&](const auto& component) { return Is(*component, name); }));
  }

 private:
  std::optional<std::type_index> TypeOf(std::string_view name) const {
    // Each name costs at most one sample component, thrown away once its type is read. Unknown
    // names are cached too, as an empty optional.
    if (const auto cached = types_.find(name); cached != types_.end()) return cached->second;
    std::optional<std::type_index> type;
    if (const auto* info = registry_.Find(name)) {
      const std::unique_ptr<eng::Component> sample = info->make();
      // Applied to a reference to a polymorphic object, typeid gives the type of the object made,
      // not the base class it is held by.
      const eng::Component& made = *sample;
      type = std::type_index(typeid(made));
    }
    types_.emplace(std::string(name), type);
    return type;
  }

  const eng::ComponentRegistry& registry_;
  // Mutable because the look-up fills it inside const methods. The transparent comparison lets a
  // string_view be searched for without building a string.
  mutable std::map<std::string, std::optional<std::type_index>, std::less<>> types_;
};

// --- Reporting ---

// One line per broken item: "<file>: "<object path>": <what is wrong>".
class Report {
 public:
  explicit Report(std::ostream& out) : out_(out) {}

  // The one place that counts. At and In go through it, so the count cannot drift from the number
  // of faults written.
  void Line(const std::string& text) {
    out_ << text << "\n";
    ++count_;
  }
  void At(std::string_view file, const std::string& objectPath, const std::string& what) {
    Line(std::string(file) + ": " + Quoted(objectPath) + ": " + what);
  }
  void In(std::string_view file, const std::string& what) { Line(std::string(file) + ": " + what); }
  int Count() const { return count_; }

 private:
  std::ostream& out_;
  int count_ = 0;
};

// Faults found on one object tree, reported against objects of that tree.
using Fault = std::function<void(const GameObject& at, const std::string& what)>;

// --- What each fighter kind must look like ---

struct FighterKind {
  std::string_view component;  // "Player" or "Enemy"
  std::string_view mainChild;  // "PlayerMain" or "EnemyMain"
  std::string_view tag;        // "Player" or "Enemy"
  // Switches two checks: the player needs boost effects, while a bot needs a marker with the right
  // material below its range indicator.
  bool isPlayer = false;
};

constexpr FighterKind kPlayerKind{"Player", "PlayerMain", "Player", true};
constexpr FighterKind kBotKind{"Enemy", "EnemyMain", "Enemy", false};

// Ties an effect's template path to the stop action it must carry. The reason is printed in
// brackets after a mismatch, to tell what the match expects of the effect.
struct EffectRule {
  std::string_view path;
  eng::ParticleStopAction stopAction;
  std::string_view why;
};

constexpr std::array<EffectRule, 7> kEffects = {{
    {"Particles/RocketExplosion", eng::ParticleStopAction::kRemove, "it removes itself"},
    {"Particles/BoomParticle", eng::ParticleStopAction::kRemove, "it removes itself"},
    {"Particles/HitParticle", eng::ParticleStopAction::kRemove, "it removes itself"},
    {"Particles/deathParticle", eng::ParticleStopAction::kRemove, "it removes itself"},
    {"Particles/SmokePuff", eng::ParticleStopAction::kDisable,
     "it switches itself off for the pool to reuse"},
    {"Particles/Confetti", eng::ParticleStopAction::kRemove, "it removes itself"},
    {"Particles/Resurrection", eng::ParticleStopAction::kRemove, "it removes itself"},
}};

// kNone leaves the switch instead of returning, so a value outside the enum also gets a name and
// the function has a result on each path.
std::string_view StopActionName(eng::ParticleStopAction action) {
  switch (action) {
    case eng::ParticleStopAction::kRemove:
      return "Remove";
    case eng::ParticleStopAction::kDisable:
      return "Disable";
    case eng::ParticleStopAction::kNone:
      break;
  }
  return "None";
}

// --- The check ---

class ContentCheck {
 public:
  // Registration happens in the body, after kinds_ and loader_ have been handed the registry, and
  // before Run looks anything up. The initialisers themselves run in the order the members are
  // declared at the end of the class, whatever the order of this list.
  ContentCheck(fs::path contentRoot, std::ostream& out)
      : root_(std::move(contentRoot)),
        log_(logSink_),
        world_(log_),
        kinds_(registry_),
        loader_(registry_, root_, log_),
        sprites_(root_ / "resources"),
        report_(out),
        out_(out) {
    RegisterAllComponents(registry_);
    RegisterAllResources(sprites_);
  }

  // Meant to be called once per object: the fault count, the totals and the seen flags are not
  // reset, so a second call would add to the first one's numbers.
  int Run() {
    CheckSettings();
    CheckResourceFiles();
    CheckProjectiles();
    CheckEffects();
    CheckGunIcons();
    // The flag is set during the resource walk, so this question has to come after
    // CheckResourceFiles.
    if (!botTuningSeen_) report_.In(BotTuningFile(), "missing: the match's bots play by it");
    CheckMenuScene();
    CheckMainScene();
    // Scenes, templates and sprites enter these totals only when they loaded, so low numbers next
    // to a fault hint at how much went unchecked.
    out_ << "content check: " << report_.Count() << " problem(s); " << sceneObjects_
         << " scene objects in " << scenes_ << " scene(s), " << templates_.size()
         << " template(s), " << spriteCount_ << " sprite(s), " << controllers_.size()
         << " animator controller(s)\n";
    return report_.Count() == 0 ? 0 : 1;
  }

 private:
  // --- Settings ---

  void CheckSettings() {
    std::string error;
    const std::optional<eng::ContentSettings> settings = loader_.LoadSettings(error);
    // Returning a void call reports the fault and leaves the method in one statement, a form used
    // in many methods of this class.
    if (!settings) return report_.Line(error);
    // Taken before the physics part is parsed, so a fault there does not keep CheckMenuScene from
    // building a first scene of another name.
    firstScene_ = settings->firstScene;
    if (!eng::ParsePhysicsSettings(settings->physics, physics_, error)) {
      return report_.In("settings.json", "physics: " + error);
    }
    // Stays false after a fault above. The fighters' layer checks then keep silent instead of
    // judging by a table that was never properly filled, which would bury the real fault under
    // false ones.
    physicsKnown_ = true;
    CheckLayerPlan();
  }

  // Asks the collision table for what the game needs of layer 2: contact with four other layers
  // and none with itself. Each pair that is wrong gets a line of its own.
  void CheckLayerPlan() {
    const std::array<std::pair<int, std::string_view>, 4> struck = {{
        {kGroundLayer, "the ground"},
        {kBodyLayer, "living fighters' bodies"},
        {kDeadBodyLayer, "dead fighters' bodies"},
        {kObstacleLayer, "walls"},
    }};
    for (const auto& [layer, what] : struck) {
      if (!physics_.LayersCollide(kProjectileLayer, layer)) {
        report_.In("settings.json",
                   "physics: layer 2 (bullets and rockets) must collide with layer " +
                       std::to_string(layer) + " (" + std::string(what) + ")");
      }
    }
    if (physics_.LayersCollide(kProjectileLayer, kProjectileLayer)) {
      report_.In("settings.json",
                 "physics: layer 2 must not collide with itself (a shotgun's pellets start "
                 "together)");
    }
  }

  // --- Resource files: each template, sprite and controller loads ---

  void CheckResourceFiles() {
    const fs::path resources = root_ / "resources";
    std::error_code error;
    std::vector<fs::path> files;
    // With an error code passed in, a missing folder gives an empty walk and one line below
    // instead of an exception.
    for (const auto& entry : fs::recursive_directory_iterator(resources, error)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
    if (error) return report_.In("resources", "cannot be read: " + error.message());
    // Directory iteration comes in no fixed order; sorting keeps the reports in the same sequence
    // from run to run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) CheckResourceFile(file, file.lexically_relative(resources));
  }

  void CheckResourceFile(const fs::path& file, const fs::path& relative) {
    // The name under which the file is later asked for: relative to the resources folder, without
    // extension and with forward slashes on each platform. Particles/HitParticle.json becomes
    // Particles/HitParticle, and bullet.json becomes bullet because its parent path is empty.
    const std::string resourcePath = (relative.parent_path() / relative.stem()).generic_string();
    const std::string extension = relative.extension().string();
    // The first part of the path decides, so a file in a subfolder of Animators counts as a
    // controller too.
    const bool isController = *relative.begin() == fs::path(kControllerFolder);
    std::string error;
    // The order of these cases matters. Sounds, controllers and the two number tables are JSON as
    // well and must be taken out before the last JSON case, which builds an object tree from the
    // file. Files with other extensions than .json and .png are passed over without a line.
    if (extension == ".json" && *relative.begin() == fs::path("Sounds")) {
      // A sound's parameters, not an object tree.
      if (!eng::LoadSoundPatchFile(file, error)) {
        report_.In("resources/" + relative.generic_string(), error);
      }
    } else if (extension == ".json" && isController) {
      LoadController(resourcePath);
    } else if (extension == ".json" && resourcePath == gunrush::kGunTablePath) {
      CheckGunTable();
    } else if (extension == ".json" && resourcePath == gunrush::kBotTuningPath) {
      CheckBotTuning();
    } else if (extension == ".json") {
      auto tree = loader_.BuildTemplate(resourcePath, error);
      if (tree == nullptr) return report_.Line(error);
      // With null as the top, reported paths start with the template root's own name.
      CheckReferences("resources/" + relative.generic_string(), *tree, nullptr);
      // The map keeps the tree alive for the rest of the run, because Template hands out plain
      // pointers into it.
      templates_.emplace(resourcePath, std::move(tree));
    } else if (extension == ".png") {
      if (eng::LoadPngSprite(file, error) == nullptr) {
        return report_.In("resources/" + relative.generic_string(), error);
      }
      ++spriteCount_;
    }
  }

  const eng::AnimatorController* LoadController(const std::string& path) {
    // Reached from the folder walk and from animators that name the controller, so the result is
    // cached. A broken file is stored as null, which keeps its fault from being told a second
    // time.
    if (const auto found = controllers_.find(path); found != controllers_.end()) {
      return found->second.get();
    }
    const std::string file = "resources/" + path + ".json";
    std::ifstream in(root_ / file, std::ios::binary);
    // Reading straight from the buffer leaves the stream's state as opening set it. A failed
    // stream below therefore means the file could not be opened, while an empty file goes on to
    // the parser.
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto controller = std::make_unique<eng::AnimatorController>();
    std::string error;
    if (!in || !eng::ParseAnimatorController(text, *controller, error)) {
      report_.In(file, in ? error : "cannot be read");
      controllers_.emplace(path, nullptr);
      return nullptr;
    }
    // Reached only by a controller that parsed; its gaps are reported, but it is kept and cached
    // as usable.
    CheckControllerVocabulary(file, *controller);
    return controllers_.emplace(path, std::move(controller)).first->second.get();
  }

  void CheckControllerVocabulary(const std::string& file, const eng::AnimatorController& c) {
    // What each controller has to offer, whichever fighter uses it. The type counts as well as the
    // name, so isMove declared as an int is reported just as if it were missing.
    const std::array<std::pair<std::string_view, eng::AnimatorParameterType>, 6> parameters = {{
        {"isMove", eng::AnimatorParameterType::kBool},
        {"isAir", eng::AnimatorParameterType::kBool},
        {"BoostSpeed", eng::AnimatorParameterType::kBool},
        {"Respawn", eng::AnimatorParameterType::kBool},
        {"Level", eng::AnimatorParameterType::kInt},
        {"Trick", eng::AnimatorParameterType::kInt},
    }};
    for (const auto& [name, type] : parameters) {
      const int index = c.FindParameter(name);
      // The index is tested first: a negative one means not found, and must not reach the cast to
      // an unsigned type.
      if (index < 0 || c.parameters[static_cast<std::size_t>(index)].Type() != type) {
        report_.In(file, "no " + std::string(eng::AnimatorParameterTypeName(type)) + " parameter " +
                             Quoted(name));
      }
    }
    for (std::string_view state :
         {"Die", "Long_Shot", "Short_Shot", "Auto_Shot", "Fire_Shot", "Rocket_Shot"}) {
      if (c.FindState(state) < 0) report_.In(file, "no state " + Quoted(state));
    }
  }

  // Sprite and controller paths named by widgets and renderers; each missing one is told once.
  void CheckReferences(const std::string& file, const GameObject& tree, const GameObject* top) {
    ForEach(tree, [&](const GameObject& object) {
      // Each component is tried against the kinds that name a file. Images and sprite renderers
      // just hand over their path, so that one test after the chain serves both; animators and
      // sound emitters are settled on the spot.
      for (const auto& component : object.Components()) {
        std::string sprite;
        if (const auto* image = dynamic_cast<const eng::Image*>(component.get())) {
          sprite = image->spritePath;
        } else if (const auto* renderer =
                       dynamic_cast<const eng::SpriteRenderer*>(component.get())) {
          sprite = renderer->spritePath;
        } else if (const auto* animator = dynamic_cast<const eng::Animator*>(component.get())) {
          CheckControllerPath(file, PathOf(object, top), animator->controllerPath);
        } else if (const auto* emitter = dynamic_cast<const eng::SoundEmitter*>(component.get())) {
          if (!fs::is_regular_file(root_ / "resources" / "Sounds" / (emitter->sound + ".json"))) {
            report_.At(file, PathOf(object, top), "sound " + Quoted(emitter->sound) + " not found");
          }
        }
        // The order of these tests carries meaning. An empty path is allowed, a refused one is
        // reported by IsFollowable and goes no further, and the pair of file and path enters
        // reported_ only once the sprite is known to be missing. Ten widgets naming the same lost
        // sprite in one scene thus give one line, at the first of them.
        if (!sprite.empty() && IsFollowable(file, PathOf(object, top), sprite) &&
            !fs::is_regular_file(root_ / "resources" / (sprite + ".png")) &&
            reported_.insert(file + "|" + sprite).second) {
          report_.At(file, PathOf(object, top), "sprite " + Quoted(sprite) + " not found");
        }
      }
    });
  }

  void CheckControllerPath(const std::string& file, const std::string& at,
                           const std::string& path) {
    // Unlike an empty sprite path, an empty controller path is a fault, and it is told for each
    // animator that has one.
    if (path.empty()) return report_.At(file, at, "animator without a controller");
    if (!IsFollowable(file, at, path)) return;
    if (!fs::is_regular_file(root_ / "resources" / (path + ".json"))) {
      if (reported_.insert(file + "|" + path).second) {
        report_.At(file, at, "animator controller " + Quoted(path) + " not found");
      }
      return;
    }
    // Parses the file if the folder walk has not done so yet. Faults inside it are reported under
    // the controller's own file name, not at this animator.
    LoadController(path);
  }

  // A resource path written in content is looked up only when the game would follow it too:
  // the game's own rule, so no file outside the resources folder is ever read or vouched for.
  bool IsFollowable(const std::string& file, const std::string& at, const std::string& path) {
    // Filled with the reason for a refusal, which becomes the reported text. Refusals share
    // reported_ with the missing files, so a bad path gives one line per content file however
    // often it is used there.
    std::string why;
    if (eng::IsSafeResourcePath(path, why)) return true;
    if (reported_.insert(file + "|" + path).second) report_.At(file, at, why);
    return false;
  }

  // --- Projectiles, effects and icons the match manager and the HUD load ---

  const GameObject* Template(std::string_view path, std::string_view usedFor) {
    // A null result has two meanings. Either the file is not there, which is reported here
    // together with its use, or it is there but did not become a template; the resource walk has
    // then told why, and nothing is added.
    const auto found = templates_.find(path);
    if (found != templates_.end()) return found->second.get();
    if (!fs::exists(root_ / "resources" / (std::string(path) + ".json"))) {
      report_.In("resources/" + std::string(path) + ".json",
                 "missing (" + std::string(usedFor) + ")");
    }
    return nullptr;
  }

  void CheckProjectiles() {
    if (const GameObject* bullet = Template("bullet", "the bullet guns' projectile")) {
      CheckProjectile("resources/bullet.json", *bullet, "Bullet", false);
    }
    if (const GameObject* rocket = Template("Rocket", "the rocket gun's projectile")) {
      CheckProjectile("resources/Rocket.json", *rocket, "RocketBullet", true);
    }
    // Asked for its presence alone; the returned tree is not looked at.
    Template("Sniper", "handed to the flame thrower");
  }

  void CheckProjectile(const std::string& file, const GameObject& root, std::string_view kind,
                       bool needsSphere) {
    const std::string& at = root.Name();
    if (!kinds_.Has(root, kind)) report_.At(file, at, "no " + Quoted(kind) + " component");
    const auto* sphere = root.GetComponent<eng::SphereCollider>();
    // The rocket has to pass the narrower test, and the else keeps a missing sphere from being
    // reported twice. For a bullet a solid collider of another shape will do.
    if (needsSphere && (sphere == nullptr || sphere->IsTrigger())) {
      report_.At(file, at, "no solid sphere collider (the blast grows it)");
    } else if (!HasSolidCollider(root)) {
      report_.At(file, at, "no solid collider");
    }
    const auto* body = root.GetComponent<eng::Rigidbody>();
    // Without a body there is nothing to ask about gravity or fast movement, so those two tests
    // hang on the else.
    if (body == nullptr) {
      report_.At(file, at, "no rigid body (contacts are reported through it)");
    } else {
      if (body->UseGravity()) report_.At(file, at, "rigid body with gravity; it must fly level");
      if (!body->IsFast()) report_.At(file, at, "rigid body not marked fast (it would tunnel)");
    }
    if (root.Layer() != kProjectileLayer) {
      report_.At(file, at,
                 "layer " + std::to_string(root.Layer()) +
                     ", expected 2 (the fighters' ground rays skip it)");
    }
  }

  void CheckEffects() {
    for (const EffectRule& rule : kEffects) {
      const GameObject* effect = Template(rule.path, "an effect the match manager loads");
      // Template or the resource walk has told of the fault already, and the remaining effects are
      // still checked.
      if (effect == nullptr) continue;
      const std::string file = "resources/" + std::string(rule.path) + ".json";
      const auto* system = effect->GetComponent<eng::ParticleSystem>();
      if (system == nullptr) {
        report_.At(file, effect->Name(), "no particle system on the root");
        continue;
      }
      if (!system->playOnAwake) report_.At(file, effect->Name(), "does not play when cloned");
      if (system->looping) report_.At(file, effect->Name(), "loops, so it never ends");
      if (system->stopAction != rule.stopAction) {
        report_.At(file, effect->Name(),
                   "stop action " + Quoted(StopActionName(system->stopAction)) + ", expected " +
                       Quoted(StopActionName(rule.stopAction)) + " (" + std::string(rule.why) +
                       ")");
      }
    }
  }

  // The arsenal: every row reads, and names an icon that exists; the match cannot arm its
  // fighters without it.
  void CheckGunTable() {
    const std::string file = "resources/" + std::string(gunrush::kGunTablePath) + ".json";
    // Set before the file is read, so a table that is there but broken gives its own fault and not
    // also the "missing" line in CheckGunIcons.
    gunTableSeen_ = true;
    nlohmann::json document;
    std::string error;
    if (!eng::ReadJsonFile(root_ / file, file, document, error)) return report_.Line(error);
    const auto table = gunrush::ParseGunTable(document, file, error);
    if (!table) return report_.Line(error);
    for (std::size_t level = 0; level < table->size(); ++level) {
      // A row holds a bare icon name; folder and extension are added here. An icon named x is
      // looked for as resources/GunIcons/x.png, and the row's index is the gun number in the
      // message.
      const std::string& icon = (*table)[level].icon;
      if (!fs::is_regular_file(root_ / "resources" / kGunIconFolder / (icon + ".png"))) {
        report_.In(file, "gun " + std::to_string(level) + ": field \"icon\": no sprite " +
                             Quoted(std::string(kGunIconFolder) + "/" + icon));
      }
    }
  }

  // The bots' numbers: every field there, each a number within its range.
  void CheckBotTuning() {
    const std::string file = BotTuningFile();
    // Counts as seen even when reading or parsing fails below, so Run adds its "missing" line only
    // for a file the walk never met.
    botTuningSeen_ = true;
    nlohmann::json document;
    std::string error;
    if (!eng::ReadJsonFile(root_ / file, file, document, error)) return report_.Line(error);
    if (!gunrush::ParseBotTuning(document, file, error)) report_.Line(error);
  }

  static std::string BotTuningFile() {
    return "resources/" + std::string(gunrush::kBotTuningPath) + ".json";
  }

  void CheckGunIcons() {
    if (!gunTableSeen_) {
      report_.In("resources/" + std::string(gunrush::kGunTablePath) + ".json",
                 "missing: the match arms its fighters from it");
    }
    const std::string folder = "resources/" + std::string(kGunIconFolder);
    const auto icons = sprites_.LoadAll<eng::Sprite>(kGunIconFolder);
    // Too few sprites is one fault; the names of those that did load are still compared below.
    if (static_cast<int>(icons.size()) < kGunCount) {
      report_.In(folder, std::to_string(icons.size()) + " sprite(s), expected at least " +
                             std::to_string(kGunCount) + " (one per gun level)");
    }
    // The store returns them in file-name order, which must be the gun order.
    for (int i = 0; i < std::min(kGunCount, static_cast<int>(icons.size())); ++i) {
      // Searching backwards from position 0 can match only at the very beginning, so this is a
      // test of the prefix: sprite 3 passes when its name begins with 3_, while 13_x in that place
      // fails. Sprites past the sixth are not looked at.
      const std::string& name = icons[static_cast<std::size_t>(i)]->name;
      if (name.rfind(std::to_string(i) + "_", 0) != 0) {
        report_.In(folder, "sprite " + std::to_string(i) + " is " + Quoted(name) +
                               ", expected a name starting with \"" + std::to_string(i) +
                               "_\" (name order is gun order)");
      }
    }
  }

  // --- Scenes ---

  std::unique_ptr<GameObject> BuildScene(std::string_view name) {
    // Gathers the scene's top-level objects under one root, so the tree walks work on a scene as
    // they do on a template. The caller owns the holder and must keep it for as long as it uses
    // pointers into the tree.
    auto holder = std::make_unique<GameObject>("<scene>");
    std::string error;
    if (!loader_.BuildScene(world_, name, *holder, error)) {
      report_.Line(error);
      return nullptr;
    }
    ++scenes_;
    ForEach(*holder, [&](const GameObject&) { ++sceneObjects_; });
    --sceneObjects_;  // the holder
    // Passing the holder as the top too leaves its name out of the reported paths.
    CheckReferences(SceneFile(name), *holder, holder.get());
    return holder;
  }

  static std::string SceneFile(std::string_view name) {
    return "scenes/" + std::string(name) + ".json";
  }

  // The scene's first active object of this name, as the game's look-up by name finds it.
  static const GameObject* Named(const GameObject& scene, std::string_view name) {
    const GameObject* found = nullptr;
    // Searches one top-level object after another, in scene order, and stops at the first hit. The
    // holder itself is left out, so its own name cannot match.
    for (int i = 0; i < ChildCount(scene) && found == nullptr; ++i) {
      found = FirstActive(*Child(scene, i), [&](const GameObject& o) { return o.Name() == name; });
    }
    return found;
  }

  int CountKind(const GameObject& tree, std::string_view kind) const {
    int count = 0;
    // Inactive objects count, and an object with two such components counts twice. A spare copy
    // hidden on a switched-off object is therefore found as well.
    ForEach(tree, [&](const GameObject& object) { count += kinds_.Count(object, kind); });
    return count;
  }

  // The object at `path` below `below`, carrying a component T; reports what is missing.
  template <typename T>
  const GameObject* Widget(std::string_view file, const GameObject& scene, const GameObject& below,
                           std::string_view path, std::string_view kind) {
    const GameObject* found = Find(below, path);
    // The look-up takes the path from the given object, while the report wants it from the scene.
    // Below Canvas/TopPanel, the path Kills/Text_Kills is reported as
    // Canvas/TopPanel/Kills/Text_Kills; below the holder nothing is put in front.
    const std::string at =
        (&below == &scene ? "" : PathOf(below, &scene) + "/") + std::string(path);
    if (found == nullptr) {
      report_.At(file, at, "missing");
    } else if (found->GetComponent<T>() == nullptr) {
      report_.At(file, at, "no " + std::string(kind));
    } else {
      // Handed back only when it carries a T, so a caller may use that component without asking
      // for it again.
      return found;
    }
    return nullptr;
  }

  void CheckClickable(std::string_view file, const GameObject& scene, const GameObject& button) {
    const auto* image = button.GetComponent<eng::Image>();
    // An image that is no raycast target is as bad as no image, and both give the same fault.
    if (image == nullptr || !image->raycastTarget) {
      report_.At(file, PathOf(button, &scene),
                 "button without a raycast-target image (unclickable)");
    }
  }

  void CheckMainCamera(std::string_view file, const GameObject& scene, bool needsFollow) {
    std::vector<const GameObject*> cameras;
    ForEach(scene, [&](const GameObject& object) {
      // The whole chain of parents must be switched on, so a tagged camera below a switched-off
      // object does not count towards the one expected.
      if (object.ActiveInHierarchy() && object.CompareTag(eng::Camera::kMainCameraTag) &&
          object.GetComponent<eng::Camera>() != nullptr) {
        cameras.push_back(&object);
      }
    });
    if (cameras.size() != 1) {
      report_.In(file, std::to_string(cameras.size()) +
                           " active camera(s) tagged \"MainCamera\", expected exactly one");
    }
    // With several cameras the first in scene order is tested. With none, the count above has said
    // enough.
    if (needsFollow && !cameras.empty() && !kinds_.Has(*cameras.front(), "CameraPlayer")) {
      report_.At(file, PathOf(*cameras.front(), &scene), "main camera without \"CameraPlayer\"");
    }
  }

  void CheckMenuScene() {
    const auto scene = BuildScene(kMenuScene);
    if (!scene) return;
    const std::string file = SceneFile(kMenuScene);
    // The label check runs only for a field that was found; Widget has reported it otherwise.
    if (const GameObject* input =
            Widget<eng::InputField>(file, *scene, *scene, "Canvas/InputField", "input field")) {
      CheckInputLabels(file, *scene, *input);
    }
    Widget<eng::Text>(file, *scene, *scene, "Canvas/InputField/Text Area/Placeholder",
                      "text label");
    if (const GameObject* play =
            Widget<eng::Button>(file, *scene, *scene, "Canvas/Button", "button")) {
      CheckClickable(file, *scene, *play);
    }
    // The component may sit on an object of another name or an inactive one; only the number of
    // them is fixed.
    const int menus = CountKind(*scene, "Menu");
    if (menus != 1) {
      report_.In(file, std::to_string(menus) + " \"Menu\" component(s), expected exactly one");
    }
    CheckMainCamera(file, *scene, false);
    // A first scene that is neither of the two known ones is at least built, which shows whether
    // it loads and whether its references resolve. An empty name, as left by settings that could
    // not be read, is skipped.
    if (firstScene_ != kMenuScene && firstScene_ != kMainScene && !firstScene_.empty()) {
      BuildScene(firstScene_);
    }
  }

  void CheckInputLabels(const std::string& file, const GameObject& scene, const GameObject& input) {
    // Not tested for null: the caller passes an object on which Widget has found an input field.
    const auto* field = input.GetComponent<eng::InputField>();
    // Both paths are taken from the input field's own object, not from the scene.
    for (const std::string& path : {field->textPath, field->placeholderPath}) {
      const GameObject* label = Find(input, path);
      if (label == nullptr || label->GetComponent<eng::Text>() == nullptr) {
        report_.At(file, PathOf(input, &scene) + "/" + path,
                   "no text label where the input field shows its text");
      }
    }
  }

  void CheckMainScene() {
    const auto scene = BuildScene(kMainScene);
    // BuildScene has given the reason already, and the checks below all need the tree.
    if (!scene) return;
    const std::string file = SceneFile(kMainScene);
    CheckPlayer(file, *scene);
    CheckBotGroups(file, *scene);
    CheckMaps(file, *scene);
    CheckHealthBarOwners(file, *scene);
    // The pointer stays in scope in the else branch, where it is known not to be null.
    if (const GameObject* hp = Named(*scene, "HP"); hp == nullptr) {
      report_.In(file, "no active object named \"HP\" (it receives the health bars)");
    } else if (ChildCount(*hp) != 0) {
      report_.At(file, PathOf(*hp, scene.get()), "expected an empty container");
    }
    CheckMainCamera(file, *scene, true);
    CheckHud(file, *scene);
    CheckManagers(file, *scene);
  }

  void CheckPlayer(const std::string& file, const GameObject& scene) {
    // Each true adds 1, which makes this a count. The look-up by name further down would hide a
    // duplicate, because it returns the first match.
    int named = 0;
    ForEach(scene,
            [&](const GameObject& o) { named += o.ActiveInHierarchy() && o.Name() == "Player"; });
    if (named != 1) {
      report_.In(
          file, std::to_string(named) + " active object(s) named \"Player\", expected exactly one");
    }
    const GameObject* player = Named(scene, "Player");
    if (player == nullptr) return;
    // An object at the top of the scene has the holder as its parent, hence the comparison of
    // addresses.
    if (Parent(*player) != &scene) {
      report_.At(file, PathOf(*player, &scene),
                 "must stand at the top of the scene (its facing is "
                 "set in world terms)");
    }
    // The player's faults go straight to the report. The bots' version of this callback, in
    // CheckBotGroups, gathers them first.
    CheckFighter(*player, kPlayerKind, [&](const GameObject& at, const std::string& what) {
      report_.At(file, PathOf(at, &scene), what);
    });
    // Counts inactive objects too, so a second player component under another name or on a
    // switched-off object is caught here, where the count by name misses it.
    const int players = CountKind(scene, "Player");
    if (players != 1) {
      report_.In(file, std::to_string(players) + " \"Player\" component(s), expected exactly one");
    }
  }

  void CheckBotGroups(const std::string& file, const GameObject& scene) {
    const GameObject* enemies = Named(scene, "Enemies");
    if (enemies == nullptr) return report_.In(file, "no active object named \"Enemies\"");
    CheckLevelChildren(file, scene, *enemies, "bot group");
    // Starting the map with the player's name makes a bot called Player collide with it as well.
    std::map<std::string, const GameObject*> names{{"Player", nullptr}};
    // Faults shared by many bots (a broken template) are told once, with how many share them.
    std::map<std::string, std::pair<std::string, int>> faults;
    std::vector<std::string> order;
    for (int g = 0; g < ChildCount(*enemies); ++g) {
      // Groups are authored inactive, so they are reached by child index; the look-ups that skip
      // switched-off objects would not see them.
      const GameObject& group = *Child(*enemies, g);
      if (ChildCount(group) == 0) report_.At(file, PathOf(group, &scene), "holds no bots");
      for (int b = 0; b < ChildCount(group); ++b) {
        const GameObject& bot = *Child(group, b);
        // One map serves the whole scene, so names must differ across groups and not just within
        // one.
        if (!names.emplace(bot.Name(), &bot).second) {
          report_.At(file, PathOf(bot, &scene),
                     "bot name already taken (rockets spare fighters of the same name)");
        }
        CheckFighter(bot, kBotKind, [&](const GameObject& at, const std::string& what) {
          // The path is taken from the bot, not from the scene, so the same fault in two bots
          // gives the same key. A fault on the bot's root has an empty path, and its key starts
          // with the bar.
          const std::string key = PathOf(at, &bot) + "|" + what;
          // Only the first bot with a fault leaves its line here; later ones find the entry and
          // just raise the number. It starts at 0 and is raised for the first bot too, so it holds
          // 1 after that.
          auto [entry, added] =
              faults.try_emplace(key, file + ": " + Quoted(PathOf(at, &scene)) + ": " + what, 0);
          if (added) order.push_back(key);
          ++entry->second.second;
        });
      }
    }
    // The map is sorted by key, so this list restores the sequence in which the faults were found.
    // A fault counted seven times prints the first bot's line followed by "(and 6 more bot(s))".
    for (const std::string& key : order) {
      const auto& [line, count] = faults[key];
      report_.Line(count == 1 ? line
                              : line + " (and " + std::to_string(count - 1) + " more bot(s))");
    }
  }

  void CheckLevelChildren(const std::string& file, const GameObject& scene,
                          const GameObject& parent, std::string_view what) {
    // Too few children is a fault, more is not, and those that exist are gone through either way.
    if (ChildCount(parent) < kLevelCount) {
      report_.At(file, PathOf(parent, &scene),
                 std::to_string(ChildCount(parent)) + " children, expected at least " +
                     std::to_string(kLevelCount) + " (one " + std::string(what) + " per level)");
    }
    for (int i = 0; i < ChildCount(parent); ++i) {
      const GameObject& child = *Child(parent, i);
      if (child.ActiveSelf()) {
        report_.At(
            file, PathOf(child, &scene),
            "authored active; only the match manager switches on the level's " + std::string(what));
      }
    }
  }

  void CheckMaps(const std::string& file, const GameObject& scene) {
    const GameObject* map = Named(scene, "Map");
    if (map == nullptr) return report_.In(file, "no active object named \"Map\"");
    CheckLevelChildren(file, scene, *map, "arena layout");
    // Layouts beyond the required number are checked as well, since each child of the map is taken
    // for one.
    for (int i = 0; i < ChildCount(*map); ++i) CheckLayout(file, scene, *Child(*map, i));
  }

  void CheckLayout(const std::string& file, const GameObject& scene, const GameObject& layout) {
    int zones = 0;
    int ground = 0;
    // Layouts wait switched off until their level, so the walk has to include inactive objects;
    // ForEachActive would stop at the layout itself.
    ForEach(layout, [&](const GameObject& object) {
      const eng::Collider* collider = FirstCollider(object);
      if (object.Name() == "InvisibleZone") {
        // Counted before its collider is tested, so a faulty zone gets its own line and not also
        // the one about a layout without a boundary.
        ++zones;
        if (object.Layer() != kObstacleLayer || collider == nullptr) {
          report_.At(file, PathOf(object, &scene),
                     "an invisible boundary needs a collider on layer 10 (bots steer off it)");
        }
      }
      // Objects without a collider are free to carry other tags and cannot serve as ground.
      if (collider == nullptr) return;
      // Adds 1 for a solid collider on layer 0; a trigger there does not count as ground.
      ground += object.Layer() == kGroundLayer && !collider->IsTrigger();
      if (!object.CompareTag("Untagged") && !object.CompareTag("Ramp")) {
        report_.At(
            file, PathOf(object, &scene),
            "scenery tagged " + Quoted(object.Tag()) + ", expected \"Untagged\" or \"Ramp\"");
      }
    });
    if (zones == 0) report_.At(file, PathOf(layout, &scene), "no \"InvisibleZone\" boundary");
    if (ground == 0) report_.At(file, PathOf(layout, &scene), "no ground collider on layer 0");
  }

  // Every health bar is bound to the fighter two levels above it.
  void CheckHealthBarOwners(const std::string& file, const GameObject& scene) {
    // Starts from the bars rather than from the fighters, so it also finds a bar that hangs
    // outside the player and the bot groups, where CheckHealthBar does not look.
    ForEach(scene, [&](const GameObject& object) {
      if (!kinds_.Has(object, "HpViewer")) return;
      const GameObject* middle = Parent(object);
      // For a bar at the top of the scene the holder is the parent and there is no grandparent, so
      // each step has to allow for null.
      const GameObject* owner = middle == nullptr ? nullptr : Parent(*middle);
      if (owner == nullptr || !(kinds_.Has(*owner, "Player") || kinds_.Has(*owner, "Enemy"))) {
        report_.At(file, PathOf(object, &scene),
                   "health bar whose grandparent is no fighter (it cannot be bound)");
      }
    });
  }

  void CheckHud(const std::string& file, const GameObject& scene) {
    const GameObject* canvas = Named(scene, "Canvas");
    if (canvas == nullptr) return report_.In(file, "no active object named \"Canvas\"");
    if (canvas->GetComponent<eng::Canvas>() == nullptr) {
      report_.At(file, PathOf(*canvas, &scene), "no canvas component");
    }
    // The labels and the kill feed hang below this panel, so they are looked at only when it was
    // found. The two end panels are checked in either case.
    if (const GameObject* top = Find(*canvas, "TopPanel"); top == nullptr) {
      report_.At(file, PathOf(*canvas, &scene) + "/TopPanel", "missing");
    } else {
      Widget<eng::Text>(file, scene, *top, "Kills/Text_Kills", "text label");
      Widget<eng::Text>(file, scene, *top, "Points/Text_Points", "text label");
      Widget<eng::Image>(file, scene, *top, "Kills/Image_Kills", "image");
      CheckKillPanel(file, scene, *top);
    }
    CheckPanel(file, scene, *canvas, "GameOverPanel");
    // The total kills label belongs to the win panel alone, which is why only this call uses the
    // returned object.
    if (const GameObject* win = CheckPanel(file, scene, *canvas, "WinGamePanel")) {
      Widget<eng::Text>(file, scene, *win, "Panel_Murders/Text_TotalKills", "text label");
    }
  }

  void CheckKillPanel(const std::string& file, const GameObject& scene, const GameObject& top) {
    const GameObject* panel = Find(top, "KillPanel");
    if (panel == nullptr) return report_.At(file, PathOf(top, &scene) + "/KillPanel", "missing");
    if (ChildCount(*panel) < kKillFeedLines) {
      report_.At(
          file, PathOf(*panel, &scene),
          std::to_string(ChildCount(*panel)) + " children, expected at least 3 (kill feed lines)");
    }
    // Goes through each child of the panel, also past the required three, as each is taken for a
    // line of the feed.
    for (int i = 0; i < ChildCount(*panel); ++i) {
      // A line without children gives null here, and is reported just like one whose first child
      // has no label.
      const GameObject* first = Child(*Child(*panel, i), 0);
      if (first == nullptr || first->GetComponent<eng::Text>() == nullptr) {
        report_.At(file, PathOf(*Child(*panel, i), &scene), "no text label on its first child");
      }
    }
  }

  const GameObject* CheckPanel(const std::string& file, const GameObject& scene,
                               const GameObject& canvas, std::string_view name) {
    const GameObject* panel = Find(canvas, name);
    const std::string at = PathOf(canvas, &scene) + "/" + std::string(name);
    if (panel == nullptr) {
      report_.At(file, at, "missing");
      return nullptr;
    }
    // An active panel, or one without a usable button, still counts as found: the caller gets it
    // and can check its contents. Null is kept for a panel that is missing.
    if (panel->ActiveSelf()) report_.At(file, at, "authored active; the HUD shows it at the end");
    if (const GameObject* retry =
            Widget<eng::Button>(file, scene, *panel, "Button_Retry", "button")) {
      CheckClickable(file, scene, *retry);
    }
    return panel;
  }

  void CheckManagers(const std::string& file, const GameObject& scene) {
    const int managers = CountKind(scene, "GameManager");
    const int bridges = CountKind(scene, "AnalyticsEventsHandler");
    if (managers != 1) {
      report_.In(file,
                 std::to_string(managers) + " \"GameManager\" component(s), expected exactly one");
    }
    if (bridges != 1) {
      report_.In(file, std::to_string(bridges) +
                           " \"AnalyticsEventsHandler\" component(s), expected exactly one");
    }
    // Start steps run in scene order; the manager's start reports the level start to the bridge,
    // which must have subscribed by then.
    int index = 0;
    // Here -1 stands for not found. Without a bridge, -1 is never greater than the manager's
    // place, so a missing one gives just the count fault above. With the manager at 12 and the
    // bridge at 15, the order is reported.
    int managerAt = -1;
    int bridgeAt = -1;
    // Depth-first visiting order serves as scene order, and the first object of each kind is the
    // one remembered.
    ForEach(scene, [&](const GameObject& object) {
      if (managerAt < 0 && kinds_.Has(object, "GameManager")) managerAt = index;
      if (bridgeAt < 0 && kinds_.Has(object, "AnalyticsEventsHandler")) bridgeAt = index;
      ++index;
    });
    if (managerAt >= 0 && bridgeAt > managerAt) {
      report_.In(file,
                 "the \"AnalyticsEventsHandler\" comes after the \"GameManager\"; it would miss "
                 "the level start");
    }
  }

  // --- Fighters ---

  void CheckFighter(const GameObject& root, const FighterKind& kind, const Fault& fault) const {
    // Runs for the player and for each bot. Where a part is missing, the checks that need it are
    // left out and the others still run; the callback decides how a finding is reported.
    if (!kinds_.Has(root, kind.component))
      fault(root, "no " + Quoted(kind.component) + " component");
    if (root.GetComponent<eng::Rigidbody>() == nullptr) fault(root, "no rigid body on the root");
    if (!HasSolidCollider(root)) {
      fault(root, "no solid collider on the root (flames strike fighters there)");
    } else {
      CheckRootLayer(root, fault);
    }
    // Taken by position, with the name compared on top. The way to the weapon holder starts with
    // this same child, so a wrong one here tends to bring a second fault in CheckWeapons.
    const GameObject* main = Child(root, 0);
    if (main == nullptr || main->Name() != kind.mainChild) {
      fault(root, "child 0 is " + (main ? Quoted(main->Name()) : std::string("missing")) +
                      ", expected " + Quoted(kind.mainChild));
    } else {
      CheckMainChild(*main, kind, fault);
    }
    CheckWeapons(root, fault);
    CheckSensor(root, fault);
    CheckAnimator(root, fault);
    CheckHealthBar(root, fault);
    if (kind.isPlayer) CheckBoostEffects(root, fault);
  }

  void CheckRootLayer(const GameObject& root, const Fault& fault) const {
    if (!physicsKnown_) return;  // the settings' own fault is told already
    const int layer = root.Layer();
    // Projectiles have to pass the root to strike the body below it. CheckLayerPlan wants layer 2
    // to meet layers 0, 8, 9 and 10, so under a correct plan a root on one of those four is
    // reported here.
    if (physics_.LayersCollide(kProjectileLayer, layer)) {
      fault(root, "root collider on layer " + std::to_string(layer) +
                      ", which stops bullets before they reach the body collider");
    }
    // The root is the collider that has to rest on the floor and stop at walls; losing either
    // contact gives the same single fault.
    if (!physics_.LayersCollide(layer, kGroundLayer) ||
        !physics_.LayersCollide(layer, kObstacleLayer)) {
      fault(root, "root collider on layer " + std::to_string(layer) +
                      ", which does not collide with the ground (0) and walls (10)");
    }
  }

  void CheckMainChild(const GameObject& main, const FighterKind& kind, const Fault& fault) const {
    if (!main.CompareTag(kind.tag)) {
      fault(main, "tag " + Quoted(main.Tag()) + ", expected " + Quoted(kind.tag));
    }
    if (main.Layer() != kBodyLayer) {
      fault(main, "layer " + std::to_string(main.Layer()) + ", expected 8");
    }
    if (!HasSolidCollider(main)) fault(main, "no solid body collider for projectiles to strike");
    if (Find(main, "SpawnBullet") == nullptr)
      fault(main, "no child \"SpawnBullet\" (muzzle point)");
    const GameObject* range = Find(main, "Range");
    if (range == nullptr) return fault(main, "no child \"Range\" (range indicator)");
    if (kind.isPlayer) return;
    const GameObject* marker = Child(*range, 0);
    // A missing child gives a null sprite, so the one test below covers three cases: no child, no
    // renderer on it, and a material without the float.
    const auto* sprite = marker == nullptr ? nullptr : marker->GetComponent<eng::SpriteRenderer>();
    if (sprite == nullptr || !sprite->GetMaterial().HasFloat("_TextScaller")) {
      fault(*range, "child 0 needs a sprite whose material has the float \"_TextScaller\"");
    }
  }

  void CheckWeapons(const GameObject& root, const Fault& fault) const {
    const GameObject* node = &root;
    std::vector<std::string> steps;
    for (const int index : kWeaponChain) {
      const GameObject* next = Child(*node, index);
      // The step is noted before the child is tested, so the message includes the index that
      // failed: with the third step missing it reads 0, 2, 0. The method then ends, since the
      // remaining tests need the holder.
      steps.push_back(std::to_string(index));
      if (next == nullptr) {
        return fault(*node, "no child " + std::to_string(index) +
                                " on the way to the weapon holder (" + Join(steps) + ")");
      }
      node = next;
    }
    const GameObject& holder = *node;
    if (ChildCount(holder) < kGunCount) {
      fault(holder, "weapon holder with " + std::to_string(ChildCount(holder)) +
                        " children, expected " + std::to_string(kGunCount) + " gun models");
    }
    // Stops at the smaller of the two numbers, because Child gives null past the end and its
    // result is dereferenced here.
    for (int level = 0; level < std::min(kGunCount, ChildCount(holder)); ++level) {
      const GameObject& model = *Child(holder, level);
      const GameObject* first = Child(model, 0);
      if (first == nullptr || first->GetComponent<eng::ParticleSystem>() == nullptr) {
        fault(model, "gun model " + std::to_string(level) +
                         ": no particle system on its child 0 (muzzle flash)");
      } else if (level == kFlameGunLevel) {
        // Reached only when the model's child 0 exists and carries a particle system, so the
        // reference is valid.
        CheckFlame(root, *first, fault);
      }
      // The first model is exempt whether it is on or off; a later one that is on would be seen
      // beside it.
      if (level > 0 && model.ActiveSelf()) {
        fault(model, "gun model " + std::to_string(level) +
                         " authored active; only the first gun shows at the start");
      }
    }
  }

  void CheckFlame(const GameObject& root, const GameObject& flame, const Fault& fault) const {
    const GameObject* trigger = nullptr;
    // Searches the muzzle object and its whole branch, switched-off objects included, since the
    // flame gun's model is itself expected to be authored inactive.
    ForEach(flame, [&](const GameObject& object) {
      if (trigger == nullptr && kinds_.Has(object, "ParticleTrigger")) trigger = &object;
    });
    const auto* system =
        trigger == nullptr ? nullptr : trigger->GetComponent<eng::ParticleSystem>();
    // Ends here both without a trigger and with one on an object that has no particle system.
    if (system == nullptr) {
      return fault(flame, "no \"ParticleTrigger\" on a particle system of the flame");
    }
    // The mask test below shifts before it masks, so it looks at a single bit: for a root on layer
    // 11 the mask moves right by 11, and its lowest bit tells whether flames strike that layer.
    const eng::ParticleCollision& collision = system->collision;
    if (!collision.enabled || !collision.sendCollisionMessages) {
      fault(*trigger, "flame particles neither collide nor report strikes");
    } else if ((collision.layerMask >> root.Layer() & 1u) == 0) {
      fault(*trigger, "flame particles miss layer " + std::to_string(root.Layer()) +
                          " of the fighters' root colliders");
    }
  }

  void CheckSensor(const GameObject& root, const Fault& fault) const {
    // The first active sensor is the one judged; a second one further down the tree is not
    // considered.
    const GameObject* sensor =
        FirstActive(root, [&](const GameObject& o) { return kinds_.Has(o, "EnemyLocator"); });
    if (sensor == nullptr) return fault(root, "no active \"EnemyLocator\" below the root");
    // The collider must be on the sensor's own object; one on a child or parent does not help.
    const eng::Collider* volume = FirstCollider(*sensor);
    if (volume == nullptr || !volume->IsTrigger()) {
      return fault(*sensor, "the \"EnemyLocator\" needs a trigger collider on its object");
    }
    // A sensor that cannot meet layer 8 would never notice a fighter, because CheckMainChild wants
    // the bodies there.
    if (physicsKnown_ && !physics_.LayersCollide(sensor->Layer(), kBodyLayer)) {
      fault(*sensor, "sensor on layer " + std::to_string(sensor->Layer()) +
                         ", which does not meet the fighters' bodies (8)");
    }
  }

  void CheckAnimator(const GameObject& root, const Fault& fault) const {
    // An animator on a switched-off object, or below one, is not found and leads to the fault.
    const GameObject* found = FirstActive(
        root, [](const GameObject& o) { return o.GetComponent<eng::Animator>() != nullptr; });
    if (found == nullptr) fault(root, "no active animator on the root or below it");
  }

  void CheckHealthBar(const GameObject& root, const Fault& fault) const {
    std::vector<const GameObject*> bars;
    ForEach(root, [&](const GameObject& o) {
      // Inactive bars are gathered too, so a hidden second one also makes the number wrong.
      if (kinds_.Has(o, "HpViewer")) bars.push_back(&o);
    });
    if (bars.size() != 1) {
      return fault(root, std::to_string(bars.size()) + " health bars, expected exactly one");
    }
    const GameObject& bar = *bars.front();
    const GameObject* middle = Parent(bar);
    // Two steps up must lead exactly to the root. A bar that is a direct child fails because its
    // grandparent lies above the root, and one three levels down fails because two steps stop
    // short of it.
    if (middle == nullptr || Parent(*middle) != &root) {
      fault(bar, "health bar not exactly two levels below the fighter's root");
    }
    const GameObject* nick = Find(bar, "NickName");
    if (nick == nullptr || nick->GetComponent<eng::Text>() == nullptr) {
      fault(bar, "no child \"NickName\" with a text label");
    }
    const GameObject* fill = Find(bar, "Image_HpCur");
    if (fill == nullptr || fill->GetComponent<eng::Image>() == nullptr) {
      fault(bar, "no child \"Image_HpCur\" with an image");
    }
  }

  void CheckBoostEffects(const GameObject& root, const Fault& fault) const {
    int effects = 0;
    ForEachActive(root, [&](const GameObject& o) {
      // An object adds 1 at most, and only when the boost component and a particle system sit on
      // it together.
      effects += kinds_.Has(o, "BoostParticle") && o.GetComponent<eng::ParticleSystem>() != nullptr;
    });
    if (effects < kMinBoostEffects) {
      fault(root,
            std::to_string(effects) +
                " active boost effect(s) (\"BoostParticle\" with a particle system), expected "
                "at least 2");
    }
  }

  // Declaration order is construction order: log_ needs logSink_, world_ needs log_, and loader_
  // needs registry_, root_ and log_. Destruction runs backwards, so the templates and controllers
  // go before the registry, the loader and the world.
  fs::path root_;
  // Takes in what is written to log_ and is not read back, so faults reach the user through
  // report_.
  std::ostringstream logSink_;
  eng::Log log_;
  eng::World world_;
  eng::ComponentRegistry registry_;
  ComponentKinds kinds_;
  eng::ContentLoader loader_;
  eng::ResourceStore sprites_;
  eng::PhysicsSettings physics_;
  Report report_;
  std::ostream& out_;
  bool physicsKnown_ = false;
  std::string firstScene_;
  bool gunTableSeen_ = false;
  bool botTuningSeen_ = false;
  // Keyed by resource path without folder prefix or extension, as in Particles/HitParticle; holds
  // the trees that built.
  std::map<std::string, std::unique_ptr<GameObject>, std::less<>> templates_;
  // Keyed like the templates. A null value marks a controller that was tried and found broken.
  std::map<std::string, std::unique_ptr<eng::AnimatorController>, std::less<>> controllers_;
  // Keys are the content file and the path it names, joined by a bar, so the same path missing in
  // two files is still told for each.
  std::set<std::string> reported_;
  int spriteCount_ = 0;
  int scenes_ = 0;
  int sceneObjects_ = 0;
};

}  // namespace

// The result is that of Run: 0 when nothing was reported and 1 otherwise, whatever the number of
// faults. A new ContentCheck for each call keeps the counters and caches of one run out of the
// next.
int CheckContent(const std::filesystem::path& contentRoot, std::ostream& out) {
  ContentCheck check(contentRoot, out);
  return check.Run();
}

}  // namespace gunrush
