/*
 * Writes small scene, template and settings files into a temporary folder and checks what the
 * content loader makes of them. Test components note their lifecycle callbacks in a Journal held
 * by the world, which shows when objects come to life as well as what they contain. The loader is
 * used both directly, to read its error text, and through the world's scene loading and resource
 * store. Valid content must arrive field by field, while faulty or hostile content must be refused
 * with a message of one line, leaving no half-built objects and the old scene in place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/content.h"
#include "tests/scoped_temp_dir.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// Where the test components write down their callbacks: one per world, so nothing is global.
class Journal : public WorldModule {
 public:
  // The tests never construct one: asking the world for Module<Journal>() supplies it, hence a
  // constructor that takes the world without using it.
  explicit Journal(World& /*world*/) {}
  std::vector<std::string> events;
};

// Has one field of each kind the tests bind: string, float, whole number, vector, list and enum.
// Its callbacks leave a trace in the journal, so an object that wrongly came to life cannot go
// unnoticed.
class Probe : public ComponentOf<Probe> {
 public:
  enum class Mode { kSlow, kFast };
  std::string label;
  float speed = 1.0f;
  int count = 0;
  Vec3 direction;
  std::vector<int> steps;
  Mode mode = Mode::kSlow;

 protected:
  void OnCreate() override { Note("create"); }
  void OnStart() override { Note("start"); }
  void OnRemoved() override { Note("removed"); }

 private:
  // The label comes from the content file, so "player:create" also shows that fields were filled
  // in before the callback ran.
  void Note(const std::string& what) {
    GetWorld().Module<Journal>().events.push_back(label + ":" + what);
  }
};

// Has no callbacks and so never appears in the journal. Two of them on one object serve to test
// picking a component by index.
class Tint : public ComponentOf<Tint> {
 public:
  Color color;
  float strength = 0.0f;
};

class ContentLoaderTest : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, not as listed here: the temporary
  // folder must exist before root_, and the registry, root and log before the loader.
  ContentLoaderTest() : root_(folder_ / "content"), loader_(registry_, root_, log_), world_(log_) {
    // Types are registered after the loader was built, which works because the loader looks them
    // up in this registry when it reads content.
    registry_.Register<Probe>("Probe")
        .Field("label", &Probe::label)
        .Field("speed", &Probe::speed)
        .Field("count", &Probe::count)
        .Field("direction", &Probe::direction)
        .Field("steps", &Probe::steps)
        .EnumField("mode", &Probe::mode,
                   {{"slow", Probe::Mode::kSlow}, {"fast", Probe::Mode::kFast}});
    registry_.Register<Tint>("Tint")
        .Field("color", &Tint::color)
        .Field("strength", &Tint::strength);
    // Connects the loader to the world; the tests then reach it through LoadSceneNow, LoadScene
    // and Resources() as well as directly.
    loader_.Install(world_);
  }
  // Replaces a file that is already there, which some tests use to edit content. Binary mode keeps
  // the bytes as given, so line and column numbers in messages hold on all platforms.
  void Write(const std::string& relative, const std::string& text) {
    const fs::path file = root_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  std::string File(const std::string& relative) const { return (root_ / relative).string(); }
  // Hands over the events and leaves the list empty, so a check sees just what happened since the
  // previous call.
  std::vector<std::string> TakeEvents() {
    return std::exchange(world_.Module<Journal>().events, {});
  }
  // Angles come back from a rotation with small floating-point errors. Rounding to thousandths
  // turns 89.99999 into 90 and allows an exact comparison.
  static Vec3 Rounded(const Vec3& v) {
    const auto round = [](float x) { return std::round(x * 1000.0f) / 1000.0f; };
    return {round(v.x), round(v.y), round(v.z)};
  }

  std::ostringstream logText_;
  Log log_{logText_};
  ComponentRegistry registry_;
  ScopedTempDir folder_;
  fs::path root_;
  ContentLoader loader_;
  World world_;
};

// --- Scenes ---

constexpr const char* kMainScene = R"({ "objects": [
  { "name": "Player", "tag": "Player", "layer": 11, "position": [1, 2, 3],
    "rotation": [0, 90, 0], "scale": [2, 2, 2],
    "components": [ { "type": "Probe", "label": "player", "speed": 2.5, "count": 3,
                      "direction": [0, 0, 1], "steps": [4, 5], "mode": "fast" },
                    { "type": "Tint", "color": [1, 0, 0], "enabled": false } ],
    "children": [
      { "name": "PlayerMain", "tag": "Player", "layer": 8, "children": [
        { "name": "Range", "active": false, "components": [ { "type": "Probe", "label": "range" } ] } ] },
      { "name": "Second" } ] },
  { "name": "Ground" } ] })";

TEST_F(ContentLoaderTest, SceneBuildsObjectsPosesAndFieldsWithoutCallbacksUntilAdopted) {
  Write("scenes/Main.json", kMainScene);
  // A loose object that belongs to no world; the scene's top-level objects are hung under it as
  // children.
  GameObject built("<scene>");
  std::string error;
  ASSERT_TRUE(loader_.BuildScene(world_, "Main", built, error)) << error;
  // Player and Ground. PlayerMain and Second are a level further down and do not count.
  EXPECT_EQ(built.GetTransform().ChildCount(), 2);
  EXPECT_FALSE(built.GetTransform().Child(0)->Owner().IsLive());
  EXPECT_TRUE(TakeEvents().empty()) << "building alone runs no callback";

  // Reads the file again through the world, and this time the objects are adopted and their
  // callbacks may run.
  ASSERT_TRUE(world_.LoadSceneNow("Main"));
  GameObject& player = *world_.FindObject("Player");
  EXPECT_EQ(player.Tag(), "Player");
  EXPECT_EQ(player.Layer(), 11);
  EXPECT_EQ(Rounded(player.GetTransform().LocalPosition()), (Vec3{1, 2, 3}));
  EXPECT_EQ(Rounded(player.GetTransform().LocalEulerAngles()), (Vec3{0, 90, 0}));
  EXPECT_EQ(player.GetTransform().LocalScale(), (Vec3{2, 2, 2}));
  EXPECT_EQ(player.GetTransform().Child(0)->Owner().Name(), "PlayerMain");
  EXPECT_EQ(player.GetTransform().Child(1)->Owner().Name(), "Second");

  const Probe& probe = *player.GetComponent<Probe>();
  EXPECT_EQ(probe.label, "player");
  EXPECT_FLOAT_EQ(probe.speed, 2.5f);
  EXPECT_EQ(probe.count, 3);
  EXPECT_EQ(probe.direction, (Vec3{0, 0, 1}));
  EXPECT_EQ(probe.steps, (std::vector<int>{4, 5}));
  EXPECT_EQ(probe.mode, Probe::Mode::kFast);
  const Tint& tint = *player.GetComponent<Tint>();
  EXPECT_FALSE(tint.Enabled());
  // The file gives three numbers for the colour; green is looked at because it differs from the
  // red beside it.
  EXPECT_FLOAT_EQ(tint.color.g, 0.0f);

  Transform* range = player.GetTransform().Find("PlayerMain/Range");
  ASSERT_NE(range, nullptr);
  EXPECT_FALSE(range->Owner().ActiveSelf());
  EXPECT_EQ(range->Owner().Tag(), "Untagged");
  // Layers are not inherited: PlayerMain has its own 8 under a parent on 11, and Ground, which
  // names none, gets 0.
  EXPECT_EQ(world_.FindObject("Player/PlayerMain")->Layer(), 8);

  const GameObject& ground = *world_.FindObject("Ground");
  EXPECT_EQ(ground.Layer(), 0);
  EXPECT_TRUE(ground.ActiveSelf());
  EXPECT_EQ(ground.GetTransform().LocalScale(), Vec3::One());

  world_.HeadlessFrame();
  // The inactive "Range" is not brought to life until it is switched on.
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"player:create", "player:start"}));
  range->Owner().SetActive(true);
  // Switching on runs create at once. There is no "range:start" yet, because starting waits for
  // the next frame.
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"range:create"}));
}

TEST_F(ContentLoaderTest, RequestedSceneReplacesTheOldOneAtTheEndOfTheFrame) {
  Write("scenes/A.json",
        R"({"objects": [{"name": "One", "components": [{"type": "Probe", "label": "a"}]}]})");
  Write("scenes/B.json",
        R"({"objects": [{"name": "Two", "components": [{"type": "Probe", "label": "b"}]}]})");
  ASSERT_TRUE(world_.LoadSceneNow("A"));
  world_.HeadlessFrame();
  // Drops the create and start of scene A, so the last check holds the events of the change alone.
  TakeEvents();

  // This is merely a request. Scene A stays complete and findable until the frame has run, so code
  // in that frame can go on using its objects.
  world_.LoadScene("B");
  EXPECT_EQ(world_.SceneName(), "A");
  EXPECT_NE(world_.FindObject("One"), nullptr);
  world_.HeadlessFrame();
  EXPECT_EQ(world_.SceneName(), "B");
  EXPECT_EQ(world_.FindObject("One"), nullptr);
  EXPECT_NE(world_.FindObject("Two"), nullptr);
  // The old scene is removed before the new one is created. B has not started, since its first
  // frame is still to come.
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"a:removed", "b:create"}));
}

// --- Templates ---

class ContentTemplateTest : public ContentLoaderTest {
 protected:
  // The base constructor has already run, so Write can be used here. Bot places HealthBar as a
  // nested template, and Alpha gives the folder a second entry.
  ContentTemplateTest() {
    Write("resources/Characters/Bot.json", R"({
      "name": "Bot", "tag": "Bot", "layer": 11,
      "components": [ { "type": "Probe", "label": "bot" } ],
      "children": [
        { "name": "EnemyMain", "tag": "Enemy", "layer": 8,
          "components": [ { "type": "Tint", "strength": 1 }, { "type": "Tint", "strength": 2 } ],
          "children": [ { "name": "Range", "components": [ { "type": "Probe", "label": "range" } ] } ] },
        { "template": "Parts/HealthBar" } ] })");
    Write("resources/Parts/HealthBar.json",
          R"({ "name": "HealthBar", "children": [ { "name": "NickName", "tag": "Label" } ] })");
    Write("resources/Characters/Alpha.json", R"({ "name": "Alpha" })");
  }
};

TEST_F(ContentTemplateTest, PlacementsAreIndependentAndOverridesTouchOnlyTheirOwn) {
  Write("scenes/Arena.json", R"({ "objects": [ { "name": "Enemies", "children": [
    { "template": "Characters/Bot", "name": "Bot 1", "position": [5, 0, 0] },
    { "template": "Characters/Bot", "name": "Bot 2", "position": [-5, 0, 0], "rotation": [0, 180, 0],
      "overrides": [
        { "path": "EnemyMain/Range", "active": false, "layer": 12, "position": [0, 1, 0] },
        { "path": "EnemyMain", "component": "Tint", "index": 1, "fields": { "strength": 7, "enabled": false } },
        { "component": "Probe", "fields": { "label": "bot2" } },
        { "path": "HealthBar/NickName", "tag": "Name" },
        { "path": "EnemyMain", "addComponents": [ { "type": "Probe", "label": "extra" } ],
          "addChildren": [ { "name": "Gun", "components": [ { "type": "Probe", "label": "gun" } ] } ] } ] } ] } ] })");
  // Bot 2's overrides are applied in file order, each to the object its path names below the
  // placement, or to the placement's root if it has no path. The index counts components of the
  // named type, so index 1 is the second Tint.
  ASSERT_TRUE(world_.LoadSceneNow("Arena"));

  GameObject& bot1 = *world_.FindObject("Enemies/Bot 1");
  GameObject& bot2 = *world_.FindObject("Enemies/Bot 2");
  EXPECT_EQ(bot1.Tag(), "Bot");
  EXPECT_EQ(bot1.Layer(), 11);
  EXPECT_EQ(bot1.GetTransform().LocalPosition(), (Vec3{5, 0, 0}));
  EXPECT_EQ(Rounded(bot2.GetTransform().LocalEulerAngles()), (Vec3{0, 180, 0}));
  EXPECT_EQ(bot1.GetComponent<Probe>()->label, "bot");
  EXPECT_EQ(bot2.GetComponent<Probe>()->label, "bot2");

  GameObject& range1 = bot1.GetTransform().Find("EnemyMain/Range")->Owner();
  GameObject& range2 = bot2.GetTransform().Find("EnemyMain/Range")->Owner();
  EXPECT_TRUE(range1.ActiveSelf());
  // Range names no layer of its own; the 12 given to Bot 2's Range must not leak into the template
  // or into this copy.
  EXPECT_EQ(range1.Layer(), 0);
  EXPECT_FALSE(range2.ActiveSelf());
  EXPECT_EQ(range2.Layer(), 12);
  EXPECT_EQ(range2.GetTransform().LocalPosition(), (Vec3{0, 1, 0}));

  const auto tints = [](GameObject& bot) {
    return bot.GetTransform().Find("EnemyMain")->Owner().GetComponentsInChildren<Tint>(true);
  };
  ASSERT_EQ(tints(bot1).size(), 2u);
  ASSERT_EQ(tints(bot2).size(), 2u);
  // Still the template's value. A 7 here would mean that both placements share one component.
  EXPECT_FLOAT_EQ(tints(bot1)[1]->strength, 2.0f);
  EXPECT_TRUE(tints(bot1)[1]->Enabled());
  EXPECT_FLOAT_EQ(tints(bot2)[0]->strength, 1.0f);
  EXPECT_FLOAT_EQ(tints(bot2)[1]->strength, 7.0f);
  EXPECT_FALSE(tints(bot2)[1]->Enabled());

  EXPECT_EQ(bot1.GetTransform().Find("HealthBar/NickName")->Owner().Tag(), "Label");
  EXPECT_EQ(bot2.GetTransform().Find("HealthBar/NickName")->Owner().Tag(), "Name");
  EXPECT_EQ(bot1.GetTransform().Find("EnemyMain/Gun"), nullptr);
  ASSERT_NE(bot2.GetTransform().Find("EnemyMain/Gun"), nullptr);
  // The two Tints of the template and the added Probe.
  EXPECT_EQ(bot2.GetTransform().Find("EnemyMain")->Owner().Components().size(), 3u);

  // Bot 2's Range is inactive, so its probe waits; everything else came to life in file order.
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"bot:create", "range:create", "bot2:create",
                                                    "extra:create", "gun:create"}));
}

TEST_F(ContentTemplateTest, AnEditedTemplateIsSeenAtTheNextLoad) {
  Write("scenes/Arena.json",
        R"({ "objects": [ { "template": "Characters/Bot", "name": "Bot 1" } ] })");
  ASSERT_TRUE(world_.LoadSceneNow("Arena"));
  EXPECT_EQ(world_.FindObject("Bot 1")->GetComponent<Probe>()->label, "bot");
  // Overwrites the template between two loads of the same scene. The second load must read the
  // file again rather than reuse what it parsed before.
  Write("resources/Characters/Bot.json",
        R"({ "name": "Bot", "components": [ { "type": "Probe", "label": "bot, edited" } ] })");
  ASSERT_TRUE(world_.LoadSceneNow("Arena"));
  EXPECT_EQ(world_.FindObject("Bot 1")->GetComponent<Probe>()->label, "bot, edited");
}

TEST_F(ContentTemplateTest, ResourcesLoadTemplatesByPathAndTheyNeverRunCallbacks) {
  Write("scenes/Empty.json", R"({ "objects": [] })");
  ASSERT_TRUE(world_.LoadSceneNow("Empty"));
  const std::shared_ptr<GameObject> bot = world_.Resources().Load<GameObject>("Characters/Bot");
  ASSERT_NE(bot, nullptr) << world_.Resources().LastError();
  // Repeated loads of a path return the same object, not an equal copy.
  EXPECT_EQ(bot, world_.Resources().Load<GameObject>("Characters/Bot"));
  EXPECT_FALSE(bot->IsLive());
  EXPECT_EQ(bot->Name(), "Bot");
  ASSERT_NE(bot->GetTransform().Find("HealthBar/NickName"), nullptr);

  const auto all = world_.Resources().LoadAll<GameObject>("Characters");
  ASSERT_EQ(all.size(), 2u);
  // Alpha comes first although its file was written last: the result is in name order. The Bot in
  // it is the object that was already loaded above.
  EXPECT_EQ(all[0]->Name(), "Alpha");
  EXPECT_EQ(all[1], bot);

  // Gives callbacks three frames in which to run if the template had been joined to the world by
  // mistake.
  for (int i = 0; i < 3; ++i) world_.HeadlessFrame();
  EXPECT_TRUE(TakeEvents().empty());
  EXPECT_FALSE(bot->GetComponent<Probe>()->HasStarted());

  // A clone of the template is a scene object like any other; the template stays inert.
  world_.Clone(*bot);
  world_.HeadlessFrame();
  // Both creates come before the first start, so a start may rely on the whole clone having been
  // created.
  EXPECT_EQ(TakeEvents(),
            (std::vector<std::string>{"bot:create", "range:create", "bot:start", "range:start"}));
  EXPECT_FALSE(bot->GetComponent<Probe>()->HasStarted());

  EXPECT_EQ(world_.Resources().Load<GameObject>("Characters/Missing"), nullptr);
  // The highest layer is 31, so 40 makes the template fail after its name has been read, which
  // lets the message name the object.
  Write("resources/Broken.json", R"({ "name": "Broken", "layer": 40 })");
  EXPECT_EQ(world_.Resources().Load<GameObject>("Broken"), nullptr);
  const std::string& why = world_.Resources().LastError();
  EXPECT_NE(why.find("object \"Broken\": field \"layer\""), std::string::npos) << why;
  // The first and last places where the path is found coincide only if it does not appear twice,
  // as it would if two stages both put it in front.
  EXPECT_EQ(why.find(File("resources/Broken.json")), why.rfind(File("resources/Broken.json")))
      << "the file is named once: " << why;
}

// --- Faults ---

struct FaultCase {
  // The files are written before the attempt; all pieces must then appear in the one error
  // message, in whatever order.
  const char* label;
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> pieces;
};

// Nested(2, X) gives L0 holding L1 holding X, so the depth is the levels plus that of X. A level
// takes two of JSON, an object and a list: 70 of them in a scene make 2 + 140 + 1 = 143, under the
// limit of 256, so the limit on objects is the one that is hit.
std::string Nested(int levels, const std::string& innermost) {
  std::string text;
  for (int i = 0; i < levels; ++i)
    text += R"({"name": "L)" + std::to_string(i) + R"(", "children": [)";
  text += innermost;
  for (int i = 0; i < levels; ++i) text += "]}";
  return text;
}

std::string SceneOf(const std::string& object) { return R"({"objects": [)" + object + "]}"; }

TEST_F(ContentTemplateTest, FaultsAreRefusedWithOneMessageAndTheOldSceneStays) {
  Write(
      "scenes/Good.json",
      R"({"objects": [{"name": "Keeper", "components": [{"type": "Probe", "label": "keeper"}]}]})");
  // A running scene to protect: it is settled and its events are dropped, so whatever the faulty
  // loads did to it would show at the end.
  ASSERT_TRUE(world_.LoadSceneNow("Good"));
  world_.HeadlessFrame();
  TakeEvents();
  Write(
      "resources/Faulty.json",
      R"({"name": "Faulty", "children": [{"name": "Inner", "components": [{"type": "Probe", "count": 1.5}]}]})");
  // The two templates place each other, so a loader that simply followed the references would
  // never finish.
  Write("resources/Loop/A.json", R"({"name": "A", "children": [{"template": "Loop/B"}]})");
  Write("resources/Loop/B.json", R"({"name": "B", "children": [{"template": "Loop/A"}]})");
  // Forty wrappers and Bottom make 41 levels, which is allowed by itself. Placed under 30 more it
  // comes to 71, over the limit of 64.
  Write("resources/Deep.json", Nested(40, R"({"name": "Bottom"})"));

  const std::string scene = "scenes/Bad.json";
  // The positions can be counted. In the bad JSON the comma after "A" is character 17 of its line,
  // so the stray one is at 18. Of the opening brackets the 257th is the first past the depth of
  // 256. An unnamed child is called by its place among its siblings, counted from 0, so "#1" is
  // the second. A fault inside a template names the placement first, then the template's file and
  // the object within it.
  const std::vector<FaultCase> cases = {
      {"missing file", {}, {File(scene), "no such file"}},
      {"bad JSON",
       {{scene, "{\n  \"objects\": [\n    {\"name\": \"A\",,}\n  ]\n}"}},
       {File(scene), "bad JSON at line 3, column 18"}},
      {"JSON nested too deep",
       {{scene, std::string(100000, '[')}},
       {File(scene), "line 1, column 257", "nested deeper than 256"}},
      {"not a scene", {{scene, "[1, 2]"}}, {File(scene), "expected a JSON object"}},
      {"unknown key",
       {{scene, SceneOf(R"({"name": "Player", "positon": [0, 0, 0]})")}},
       {"object \"Player\"", "unknown key \"positon\""}},
      {"missing name",
       {{scene, SceneOf(R"({"name": "Player", "children": [{"name": "A"}, {"tag": "x"}]})")}},
       {"object \"Player/#1\"", "missing \"name\""}},
      {"unknown type",
       {{scene, SceneOf(R"({"name": "P", "components": [{"type": "Rigidbody"}]})")}},
       {"object \"P\"", "component \"Rigidbody\": unknown component type"}},
      {"component without type",
       {{scene, SceneOf(R"({"name": "P", "components": [{}, {"speed": 1}]})")}},
       {"object \"P\"", "component 0: missing \"type\""}},
      {"unknown field",
       {{scene, SceneOf(R"({"name": "P", "components": [{"type": "Probe", "sped": 1}]})")}},
       {"component \"Probe\": unknown field \"sped\"", "\"speed\""}},
      {"field out of float range",
       {{scene, SceneOf(R"({"name": "P", "components": [{"type": "Probe", "speed": 1e39}]})")}},
       {"field \"speed\": number out of range"}},
      {"bad enum",
       {{scene, SceneOf(R"({"name": "P", "components": [{"type": "Probe", "mode": "warp"}]})")}},
       {"field \"mode\": expected one of \"slow\" \"fast\""}},
      {"bad pose",
       {{scene, SceneOf(R"({"name": "P", "position": [1, 2]})")}},
       {"object \"P\": field \"position\": expected an array of 3 numbers"}},
      {"layer too high",
       {{scene, SceneOf(R"({"name": "P", "layer": 32})")}},
       {"object \"P\": field \"layer\": expected a whole number from 0 to 31"}},
      {"layer negative",
       {{scene, SceneOf(R"({"name": "P", "children": [{"name": "Q", "layer": -1}]})")}},
       {"object \"P/Q\": field \"layer\""}},
      {"name with a slash", {{scene, SceneOf(R"({"name": "a/b"})")}}, {"field \"name\""}},
      {"bad override path",
       {{scene, SceneOf(R"({"template": "Characters/Bot", "name": "Bot 1",
                           "overrides": [{"path": "EnemyMain/Rnge", "active": false}]})")}},
       {"object \"Bot 1\": override 0: field \"path\": \"EnemyMain/Rnge\" names no object"}},
      {"bad override component index",
       {{scene, SceneOf(R"({"template": "Characters/Bot", "name": "Bot 1",
                           "overrides": [{"path": "EnemyMain", "component": "Tint", "index": 5}]})")}},
       {"object \"Bot 1/EnemyMain\": override 0: component \"Tint\"", "index 5"}},
      {"override component not on the object",
       {{scene, SceneOf(R"({"template": "Characters/Bot", "name": "Bot 1",
                           "overrides": [{}, {"path": "EnemyMain", "component": "Probe"}]})")}},
       {"override 1: component \"Probe\": the object has 0"}},
      {"override field of the wrong type",
       {{scene, SceneOf(R"({"template": "Characters/Bot", "name": "Bot 1",
                           "overrides": [{"component": "Probe", "fields": {"label": 3}}]})")}},
       {"object \"Bot 1\": override 0: component \"Probe\": field \"label\": expected a string"}},
      {"override fields without component",
       {{scene, SceneOf(R"({"template": "Characters/Bot", "overrides": [{"fields": {}}]})")}},
       {"object \"Bot\": override 0: field \"fields\": needs \"component\""}},
      {"fault in a child added by an override",
       {{scene, SceneOf(R"({"template": "Characters/Bot", "name": "B", "overrides": [
                             {"path": "EnemyMain", "addChildren": [{"name": "Gun", "layer": 99}]}]})")}},
       {": object \"B/EnemyMain/Gun\": field \"layer\""}},
      {"added children that are not a list",
       {{scene, SceneOf(R"({"template": "Characters/Bot", "name": "B",
                           "overrides": [{"path": "EnemyMain", "addChildren": 3}]})")}},
       {": object \"B/EnemyMain\": field \"addChildren\": expected an array of objects"}},
      {"unnamed placement with a bad template path",
       {{scene, SceneOf(R"({"name": "P", "children": [{"name": "A"}, {"template": 5}]})")}},
       {": object \"P/#1\": field \"template\": expected a resource path"}},
      {"children on a placement",
       {{scene, SceneOf(R"({"template": "Characters/Bot", "name": "B", "children": []})")}},
       {"object \"B\": unknown key \"children\""}},
      {"fault inside a template",
       {{scene,
         SceneOf(R"({"name": "Enemies", "children": [{"template": "Faulty", "name": "F1"}]})")}},
       {File(scene) +
        ": object \"Enemies/F1\": template \"Faulty\": " + File("resources/Faulty.json") +
        ": object \"Faulty/Inner\": component \"Probe\": field \"count\": expected a whole "
        "number"}},
      {"missing template",
       {{scene, SceneOf(R"({"template": "Nope/Missing", "name": "M"})")}},
       {"object \"M\": template \"Nope/Missing\"", File("resources/Nope/Missing.json"),
        "no such file"}},
      {"template path out of the folder",
       {{scene, SceneOf(R"({"template": "../scenes/Good", "name": "M"})")}},
       {"object \"M\": field \"template\"", "\"../scenes/Good\""}},
      {"include cycle",
       {{scene, SceneOf(R"({"template": "Loop/A", "name": "L"})")}},
       {"include cycle \"Loop/A\" -> \"Loop/B\" -> \"Loop/A\""}},
      {"objects nested too deep",
       {{scene, SceneOf(Nested(70, R"({"name": "Bottom"})"))}},
       {"nested deeper than 64 levels", "L0/L1/L2"}},
      {"template placed too deep",
       {{scene, SceneOf(Nested(30, R"({"template": "Deep"})"))}},
       {"nested deeper than 64 levels (template \"Deep\" holds 41)"}},
  };
  for (const FaultCase& fault : cases) {
    SCOPED_TRACE(fault.label);
    // Removes the scene of the previous case. Without this the "missing file" case, or a case that
    // wrote no scene, would read an old one.
    fs::remove(root_ / scene);
    for (const auto& [path, text] : fault.files) Write(path, text);
    GameObject built("<scene>");
    std::string error;
    EXPECT_FALSE(loader_.BuildScene(world_, "Bad", built, error));
    for (const std::string& piece : fault.pieces) {
      EXPECT_NE(error.find(piece), std::string::npos)
          << "missing \"" << piece << "\" in: " << error;
    }
    // The message goes into a log line by line, so even a JSON parser's complaint has to fit on
    // one line.
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    EXPECT_EQ(built.GetTransform().ChildCount(), 0) << "nothing half built is left behind";

    // The same fault through the world: the load has to fail before the running scene is given up.
    EXPECT_FALSE(world_.LoadSceneNow("Bad"));
    EXPECT_EQ(world_.SceneName(), "Good");
    EXPECT_NE(world_.FindObject("Keeper"), nullptr);
  }
  // A removal or start that was merely queued by one of the failed loads would be carried out in
  // this frame.
  world_.HeadlessFrame();
  EXPECT_TRUE(TakeEvents().empty()) << "the old scene was neither removed nor joined";
}

TEST_F(ContentLoaderTest, ExactMessageForAFieldOfTheWrongType) {
  Write("scenes/Main.json", SceneOf(R"({"name": "Player", "children": [{"name": "PlayerMain",
      "components": [{"type": "Tint"}, {"type": "Probe", "speed": "fast"}]}]})"));
  GameObject built("<scene>");
  std::string error;
  EXPECT_FALSE(loader_.BuildScene(world_, "Main", built, error));
  // The whole text is fixed here: file, object path joined by slashes, component type, field and
  // reason. The Tint before the Probe shows that the component at fault is named, not the first
  // one.
  EXPECT_EQ(error, File("scenes/Main.json") +
                       ": object \"Player/PlayerMain\": component \"Probe\": field \"speed\": "
                       "expected a number");
}

TEST_F(ContentLoaderTest, TemplatesThatMultiplyAreCappedInsteadOfFillingMemory) {
  // Each level places the next four times: ten levels would make some 350000 objects.
  for (int level = 0; level < 10; ++level) {
    std::string text = R"({"name": "N)" + std::to_string(level) + R"(", "children": [)";
    // The last level, 9, gets no children and ends the chain. The full count would be 1 + 4 + 16
    // and so on to 4 to the 9th, 349525 in all, while ten levels stay well below the depth limit,
    // so the cap on the number of objects has to stop it.
    for (int copy = 0; level < 9 && copy < 4; ++copy) {
      text += std::string(copy > 0 ? ", " : "") + R"({"template": "Bomb/L)" +
              std::to_string(level + 1) + R"("})";
    }
    Write("resources/Bomb/L" + std::to_string(level) + ".json", text + "]}");
  }
  std::string error;
  EXPECT_EQ(loader_.BuildTemplate("Bomb/L0", error), nullptr);
  EXPECT_NE(error.find("more than 100000 objects"), std::string::npos) << error;
}

// --- Outside input ---

TEST_F(ContentLoaderTest, SceneNamesAndTemplatePathsStayInsideTheContentFolder) {
  Write("scenes/Good.json", R"({"objects": [{"name": "Keeper"}]})");
  // Gives "../settings" a real file to reach from the scenes folder, so it must be refused for its
  // spelling and not because nothing was found.
  Write("settings.json", R"({"firstScene": "Good"})");
  ASSERT_TRUE(world_.LoadSceneNow("Good"));
  // Scene names may not hold a slash at all. Backslashes and drive letters are refused on every
  // platform, though some treat them as ordinary characters.
  for (const char* name : {"../x", "/etc/passwd", "../settings", "a/b", "..", "", "C:evil",
                           "x\\..\\y", "..\\settings"}) {
    SCOPED_TRACE(name);
    GameObject built("<scene>");
    std::string error;
    EXPECT_FALSE(loader_.BuildScene(world_, name, built, error));
    EXPECT_NE(error.find("must be a plain name"), std::string::npos) << error;
    EXPECT_FALSE(world_.LoadSceneNow(name));
    EXPECT_EQ(world_.SceneName(), "Good");
  }
  // Resource paths may have folders, unlike scene names, but no empty, "." or ".." parts, no
  // leading or trailing slash and no backslash.
  for (const char* path : {"../settings", "/etc/passwd", "a//b", "./a", "a/", "a\\..\\b"}) {
    SCOPED_TRACE(path);
    std::string error;
    EXPECT_EQ(loader_.BuildTemplate(path, error), nullptr);
    EXPECT_NE(error.find("resource path"), std::string::npos) << error;
  }
  // This file exists and is a valid scene; the store has to turn the path down just as the loader
  // does.
  EXPECT_EQ(world_.Resources().Load<GameObject>("../scenes/Good"), nullptr);
}

TEST_F(ContentLoaderTest, TheResourceStoreFollowsTheContentFilesPathRule) {
  // Every spelling here reaches an existing file; only the plain one is the resource's name.
  Write("resources/Kit/Box.json", R"({"name": "Box"})");
  std::string error;
  // The plain spelling must work both ways first, or the refusals below would prove nothing.
  ASSERT_NE(loader_.BuildTemplate("Kit/Box", error), nullptr) << error;
  ASSERT_NE(world_.Resources().Load<GameObject>("Kit/Box"), nullptr);
  for (const char* path : {"Kit//Box", "./Kit/Box", "Kit/./Box", "Kit/../Kit/Box"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(loader_.BuildTemplate(path, error), nullptr);
    EXPECT_EQ(world_.Resources().Load<GameObject>(path), nullptr);
    EXPECT_NE(world_.Resources().LastError().find("resource path"), std::string::npos)
        << world_.Resources().LastError();
  }
}

TEST_F(ContentLoaderTest, HostileBytesAreRefusedWithoutACrash) {
  // Broken text, wrong JSON types and numbers too large for their place: 18446744073709551615 is 2
  // to the 64th minus 1, far beyond an int, and 1e400 is beyond a double. No input is valid for
  // any of the three parsers called below.
  const std::vector<std::string> inputs = {
      "",
      "null",
      "[]",
      "\"objects\"",
      "{\"objects\": 5}",
      "{\"objects\": [5]}",
      "{\"objects\": [{\"name\": \"a\", \"children\": {}}]}",
      "{\"objects\": [{\"name\": 7}]}",
      "{\"objects\": [{\"name\": \"a\", \"components\": [[]]}]}",
      "{\"objects\": [{\"name\": \"a\", \"components\": [{\"type\": \"Probe\", \"count\": "
      "18446744073709551615}]}]}",
      "{\"objects\": [{\"name\": \"a\", \"layer\": 1e300}]}",
      "[1e400]",
      "{\"objects\": [{\"template\": 3}]}",
      "{\"objects\": [{\"template\": \"\\u0000\"}]}",
      "\xff\xfe",
      std::string(300, '{'),
      "{\"objects\": [" + std::string(5000, '[') + "]}"};
  for (const std::string& input : inputs) {
    // Shortened because some inputs run to thousands of characters and would swamp the test's
    // output.
    SCOPED_TRACE(input.substr(0, 60));
    GameObject built("<scene>");
    std::string error;
    EXPECT_FALSE(loader_.ParseObjectTree(input, "fuzz.json", built, error));
    // With a start position of 0, rfind can match at the very beginning alone, so the message has
    // to open with the given source name.
    EXPECT_EQ(error.rfind("fuzz.json: ", 0), 0u) << error;
    EXPECT_EQ(built.GetTransform().ChildCount(), 0);
    EXPECT_EQ(loader_.ParseTemplate(input, "fuzz.json", error), nullptr);
    EXPECT_FALSE(ContentLoader::ParseSettings(input, "fuzz.json", error).has_value());
  }
}

// --- Settings ---

TEST_F(ContentLoaderTest, SettingsAreReadCheckedAndApplied) {
  Write("settings.json", R"({"firstScene": "Menu", "fixedTimestep": 0.01, "targetFrameRate": 30,
                             "physics": {"queriesHitTriggers": false}, "audio": {"volume": 1}})");
  std::string error;
  // Reads settings.json from the content folder, whereas ParseSettings takes the text itself and a
  // name for messages.
  const std::optional<ContentSettings> settings = loader_.LoadSettings(error);
  ASSERT_TRUE(settings.has_value()) << error;
  EXPECT_EQ(settings->firstScene, "Menu");
  EXPECT_FLOAT_EQ(settings->fixedTimestep, 0.01f);
  EXPECT_EQ(settings->targetFrameRate, 30);
  // Physics is handed on as plain JSON for others to interpret. The audio part has no member of
  // its own and is reached through raw.
  EXPECT_EQ(settings->physics, (nlohmann::json{{"queriesHitTriggers", false}}));
  EXPECT_EQ(settings->raw["audio"]["volume"], 1);
  // Reading changes nothing in the world; the time step and frame rate take effect with this call.
  ContentLoader::ApplySettings(*settings, world_);
  EXPECT_FLOAT_EQ(world_.GetTime().FixedDeltaTime(), 0.01f);
  EXPECT_EQ(world_.GetTime().TargetFrameRate(), 30);

  // firstScene is the one entry that has to be there. The rest fall back to a step of 0.02
  // seconds, 60 frames a second and an object for physics, so callers need not test for null.
  const auto defaults = ContentLoader::ParseSettings(R"({"firstScene": "Main"})", "s.json", error);
  ASSERT_TRUE(defaults.has_value()) << error;
  EXPECT_FLOAT_EQ(defaults->fixedTimestep, 0.02f);
  EXPECT_EQ(defaults->targetFrameRate, 60);
  EXPECT_TRUE(defaults->physics.is_object());

  // A step of 0 would never advance time, and the scene name has to pass the same rule as a name
  // given to the world.
  const std::vector<std::pair<std::string, std::string>> faults = {
      {R"({})", "missing \"firstScene\""},
      {R"({"firstScene": "../Main"})", "field \"firstScene\""},
      {R"({"firstScene": "Main", "fixedTimestep": 0})", "field \"fixedTimestep\""},
      {R"({"firstScene": "Main", "targetFrameRate": 0.5})", "field \"targetFrameRate\""},
      {R"({"firstScene": "Main", "physics": []})", "field \"physics\""},
  };
  for (const auto& [text, piece] : faults) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ContentLoader::ParseSettings(text, "s.json", error).has_value());
    EXPECT_NE(error.find("s.json: " + piece), std::string::npos) << error;
  }
  // A missing settings file is an error and does not fall back to the defaults, since there would
  // be no first scene to load.
  fs::remove(root_ / "settings.json");
  EXPECT_FALSE(loader_.LoadSettings(error).has_value());
  EXPECT_NE(error.find("settings.json: no such file"), std::string::npos) << error;
}

}  // namespace
}  // namespace eng
