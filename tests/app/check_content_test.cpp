/*
 * Runs the content check on the game's real content, which must pass, and on copies broken on
 * purpose, which must be reported. A test makes a ContentCopy, breaks it through Edit or Remove,
 * and Check returns the problem lines and sets the status in its argument. Named and ChildAt walk
 * the JSON to the spot to break, and HasLine looks for the expected report. Single faults sit in
 * one table run as a parameterized suite. Many edits go by child or component position, so
 * reordering a content file can move a break onto another object.
 */
#include "app/check_content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "tests/scoped_temp_dir.h"

namespace gunrush {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The real content is read in place and copied from; the edits of the broken cases go to
// ContentCopy's own folder instead.
const fs::path kContent = GUNRUSH_CONTENT_DIR;

// A newline at the end of the text adds no empty entry, so a report of one line gives exactly one
// element; blank lines in between are kept.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Passing means status 0 and a report of exactly one line, the summary. A stray notice would fail
// the size test even with no problem counted.
TEST(CheckContent, TheGameContentPasses) {
  std::ostringstream out;
  const int result = CheckContent(kContent, out);
  // The summary line carries the counts of what was loaded; show it in the test log.
  std::cout << out.str();
  EXPECT_EQ(result, 0) << out.str();
  const auto lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 1u) << out.str();
  EXPECT_NE(lines[0].find("content check: 0 problem(s)"), std::string::npos);
}

// A writable copy of the game's content in a temporary folder, edited by each case.
class ContentCopy {
 public:
  // folder_ is declared before root_ and so exists when root_ is built from it; swapping the two
  // members would use folder_ before its construction.
  ContentCopy() : root_(folder_ / "content") {
    fs::copy(kContent, root_, fs::copy_options::recursive);
  }

  // Rewrites one JSON file of the copy: parse, let `edit` change the document in place, write it
  // back. It is const because it changes files on disk, not members. A missing or malformed file
  // makes the parse throw, so a mistyped path fails the test.
  void Edit(const std::string& relative, const std::function<void(json&)>& edit) const {
    json document;
    {
      // The inner block closes the reader before the same file is opened for writing below.
      std::ifstream in(root_ / relative);
      document = json::parse(in);
    }
    edit(document);
    // The temporary stream is flushed and closed at the end of this statement, so a Check that
    // follows reads the complete file.
    std::ofstream(root_ / relative) << document.dump(1);
  }
  // fs::remove returns false for a file that is not there and does not throw, so a mistyped path
  // would leave the copy whole and the case would fail for want of its line.
  void Remove(const std::string& relative) const { fs::remove(root_ / relative); }

  // The problem lines of a check of the copy (the summary line left out).
  std::vector<std::string> Check(int& result) const {
    std::ostringstream out;
    result = CheckContent(root_, out);
    auto lines = Lines(out.str());
    // The summary is the last line of the report; the guard keeps pop_back off an empty vector
    // should nothing be printed.
    if (!lines.empty()) lines.pop_back();
    return lines;
  }

 private:
  ScopedTempDir folder_;
  fs::path root_;
};

// Finds a direct element by its "name", taking the first of several equals; an object without a
// name counts as "". The reference points into the document, so it must not be used after the
// array around it grows or shrinks.
json& Named(json& objects, const std::string& name) {
  for (json& object : objects) {
    if (object.value("name", "") == name) return object;
  }
  // Throwing stops a case whose object has been renamed in the content, instead of letting it edit
  // something else.
  throw std::runtime_error("no object " + name);
}

// Follows child positions down from `object`: {0, 1, 0} takes the first child, its second child,
// then that one's first; an empty chain gives `object` itself. The chain has to exist, since
// operator[] on a mutable json adds missing entries rather than failing.
json& ChildAt(json& object, const std::vector<int>& chain) {
  json* node = &object;
  for (const int index : chain) node = &(*node)["children"][static_cast<std::size_t>(index)];
  return *node;
}

// Both texts must be in the same line: `start` at its very beginning, `part` anywhere. An empty
// `part` is found in any line, which is how cases ask for the start alone.
bool HasLine(const std::vector<std::string>& lines, const std::string& start,
             const std::string& part) {
  for (const auto& line : lines) {
    // rfind with position 0 can match only at the front, so this is a prefix test that does not
    // search the rest of the line.
    if (line.rfind(start, 0) == 0 && line.find(part) != std::string::npos) return true;
  }
  return false;
}

// Used as the failure message, so that a missing line is shown beside the lines that did come.
std::string Show(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// Three faults in one copy show that the check goes on after its first finding.
TEST(CheckContent, EachBrokenItemIsOneLineNamingFileAndObject) {
  // A bot group removed, a kill feed container renamed and an icon missing, all at once: each
  // is told on its own line.
  const ContentCopy copy;
  copy.Edit("scenes/Main.json", [](json& scene) {
    json& enemies = Named(scene["objects"], "Enemies");
    // Taking out the group at index 3 leaves three children, the count the expected line reports.
    enemies["children"].erase(enemies["children"].begin() + 3);
    json& top = Named(Named(scene["objects"], "Canvas")["children"], "TopPanel");
    Named(top["children"], "KillPanel")["name"] = "KillFeed";
  });
  // Five icons remain and those behind the gap move up one, so 4_FlameThrower lands at index 3.
  copy.Remove("resources/GunIcons/3_AutomaticRifle.png");

  int result = 0;
  const auto lines = copy.Check(result);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(
      HasLine(lines, "scenes/Main.json: \"Enemies\": 3 children, expected at least 4", "bot group"))
      << Show(lines);
  EXPECT_TRUE(HasLine(lines, "scenes/Main.json: \"Canvas/TopPanel/KillPanel\": missing", ""))
      << Show(lines);
  EXPECT_TRUE(HasLine(lines, "resources/GunIcons: 5 sprite(s), expected at least 6", ""))
      << Show(lines);
  // The icons after the gap now stand at the wrong gun levels.
  EXPECT_TRUE(HasLine(lines, "resources/GunIcons: sprite 3 is \"4_FlameThrower\"", "gun order"))
      << Show(lines);
  // The gun table names the icon it no longer finds.
  EXPECT_TRUE(HasLine(lines, "resources/Guns.json: gun 3: field \"icon\"", "3_AutomaticRifle"))
      << Show(lines);
  // The exact total catches extra lines caused by the same three faults; five of the six are
  // matched by text above.
  EXPECT_EQ(lines.size(), 6u) << Show(lines);
}

// One way to break the content and the line that must come of it. `name` becomes part of the
// test's name, `lineStart` and `linePart` go to HasLine as its two texts.
struct BreakCase {
  const char* name;
  std::function<void(const ContentCopy&)> edit;
  const char* lineStart;
  const char* linePart;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of the raw bytes of the struct.
void PrintTo(const BreakCase& breakCase, std::ostream* out) { *out << breakCase.name; }

class CheckContentBreak : public ::testing::TestWithParam<BreakCase> {};

// A fresh copy for each case keeps the breaks apart. Further problem lines are allowed here,
// because one fault may lead to several; the expected one just has to be among them.
TEST_P(CheckContentBreak, IsReported) {
  const ContentCopy copy;
  GetParam().edit(copy);
  int result = 0;
  const auto lines = copy.Check(result);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(HasLine(lines, GetParam().lineStart, GetParam().linePart)) << Show(lines);
}

// Child positions from the bot's root to the flame object that carries the trigger: 0 is
// EnemyMain, 2 below it is Armature, and so on down. It must follow the hierarchy in Bot.json.
const std::vector<int> kFlameChain = {0, 2, 0, 2, 0, 0, 2, 0, 0, 0, 1, 4, 0};

// The last argument names the tests after the cases, so a case name must be unique and made of
// letters and digits, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(
    CheckContent, CheckContentBreak,
    ::testing::Values(
        BreakCase{"BotGroupAuthoredActive",
                  [](const ContentCopy& c) {
                    // Position 1 is Bots_L1, the group the expected line names.
                    c.Edit("scenes/Main.json", [](json& scene) {
                      Named(scene["objects"], "Enemies")["children"][1]["active"] = true;
                    });
                  },
                  "scenes/Main.json: \"Enemies/Bots_L1\": authored active", ""},
        BreakCase{"DuplicateBotName",
                  [](const ContentCopy& c) {
                    c.Edit("scenes/Main.json", [](json& scene) {
                      // The second bot takes the first one's name, so the path in the report fits
                      // both of them.
                      json& group = Named(scene["objects"], "Enemies")["children"][0];
                      group["children"][1]["name"] = group["children"][0]["name"];
                    });
                  },
                  "scenes/Main.json: \"Enemies/Bots_L0/Bot_L0_1\": bot name already taken", ""},
        BreakCase{"MainChildOnWrongLayer",
                  [](const ContentCopy& c) {
                    // Every bot in the scene is made from this one file, so a single edit spoils
                    // 36 of them. The report must still be one line: the first bot, and a count of
                    // the other 35.
                    c.Edit("resources/Characters/Bot.json",
                           [](json& bot) { bot["children"][0]["layer"] = 9; });
                  },
                  "scenes/Main.json: \"Enemies/Bots_L0/Bot_L0_1/EnemyMain\": layer 9, expected 8",
                  "(and 35 more bot(s))"},
        BreakCase{"FlameWithoutTrigger",
                  [](const ContentCopy& c) {
                    c.Edit("resources/Characters/Bot.json", [](json& bot) {
                      json& components = ChildAt(bot, kFlameChain)["components"];
                      // The trigger must be the last component of that object; a component added
                      // behind it in Bot.json would be erased in its place.
                      components.erase(components.end() - 1);
                    });
                  },
                  "scenes/Main.json: \"Enemies/Bots_L0/Bot_L0_1/EnemyMain/Armature/",
                  "no \"ParticleTrigger\" on a particle system of the flame"},
        BreakCase{"HealthBarOneLevelTooHigh",
                  [](const ContentCopy& c) {
                    c.Edit("resources/Characters/Player.json", [](json& player) {
                      // A copy, not a reference, because the next line erases the original. The
                      // bar then goes straight under the player, one level down where the check
                      // wants two.
                      json bar = player["children"][1]["children"][0];
                      player["children"][1]["children"].erase(0);
                      player["children"].push_back(bar);
                    });
                  },
                  "scenes/Main.json: \"Player/HpBar\": health bar not exactly two levels", ""},
        BreakCase{"SmokePuffRemovesItself",
                  [](const ContentCopy& c) {
                    // Position 0 in the components is the particle system; a puff that removed
                    // itself would leave the pool nothing to reuse.
                    c.Edit("resources/Particles/SmokePuff.json",
                           [](json& puff) { puff["components"][0]["stopAction"] = "Remove"; });
                  },
                  "resources/Particles/SmokePuff.json: \"SmokePuff\": stop action \"Remove\"",
                  "for the pool to reuse"},
        BreakCase{"BulletsHitFightersRoots",
                  [](const ContentCopy& c) {
                    c.Edit("settings.json", [](json& settings) {
                      // JSON keys are strings, hence "2" for the layer whose collision list now
                      // gains 11, the layer of the player's root collider.
                      settings["physics"]["layerCollisions"]["2"].push_back(11);
                    });
                  },
                  "scenes/Main.json: \"Player\": root collider on layer 11",
                  "stops bullets before they reach the body collider"},
        BreakCase{"RetryButtonOutsideItsPanel",
                  [](const ContentCopy& c) {
                    c.Edit("scenes/Main.json", [](json& scene) {
                      json& canvas = Named(scene["objects"], "Canvas");
                      json& panel = Named(canvas["children"], "WinGamePanel");
                      // The copy is taken before the original is renamed, so the canvas still
                      // holds a Button_Retry, but outside the panel. The check must go by the full
                      // path, not by the name alone.
                      json button = Named(panel["children"], "Button_Retry");
                      Named(panel["children"], "Button_Retry")["name"] = "Next";
                      // Growing this array can move its elements, so `panel`, which points into
                      // it, must not be used after this.
                      canvas["children"].push_back(button);
                    });
                  },
                  "scenes/Main.json: \"Canvas/WinGamePanel/Button_Retry\": missing", ""},
        BreakCase{"MenuWithoutPlaceholder",
                  [](const ContentCopy& c) {
                    c.Edit("scenes/Menu.json", [](json& scene) {
                      json& canvas = Named(scene["objects"], "Canvas");
                      json& input = Named(canvas["children"], "InputField");
                      // The input field's first child is the Text Area, whose first child is the
                      // Placeholder.
                      input["children"][0]["children"].erase(0);
                    });
                  },
                  "scenes/Menu.json: \"Canvas/InputField/Text Area/Placeholder\": missing", ""},
        BreakCase{"SoundFrequencyOutOfRange",
                  [](const ContentCopy& c) {
                    // The value is of the right type, so only a test of its range can refuse it.
                    c.Edit("resources/Sounds/Shotgun.json",
                           [](json& sound) { sound["layers"][1]["frequency"] = 5; });
                  },
                  "resources/Sounds/Shotgun.json: layers[1].frequency: expected a number", ""},
        BreakCase{"EmitterNamesAMissingSound",
                  [](const ContentCopy& c) {
                    // The name is well formed but no sound carries it, so the check has to look it
                    // up among the sounds.
                    c.Edit("resources/Particles/RocketExplosion.json",
                           [](json& blast) { blast["components"][0]["sound"] = "Boom"; });
                  },
                  "resources/Particles/RocketExplosion.json: \"RocketExplosion\": sound \"Boom\" "
                  "not found",
                  ""},
        BreakCase{"AnalyticsAfterManager",
                  [](const ContentCopy& c) {
                    c.Edit("scenes/Main.json", [](json& scene) {
                      json& objects = scene["objects"];
                      // Returns an iterator, not a reference, since the swap below exchanges two
                      // places in the array. Both names must exist: the result is not compared
                      // with end().
                      const auto named = [&objects](const char* name) {
                        return std::find_if(objects.begin(), objects.end(), [name](const json& o) {
                          return o.value("name", "") == name;
                        });
                      };
                      // Both objects stay whole and only trade places, so order is the sole fault.
                      std::iter_swap(named("Analytics"), named("GameManager"));
                    });
                  },
                  "scenes/Main.json: the \"AnalyticsEventsHandler\" comes after", ""},
        BreakCase{"GunOfNoKnownClass",
                  [](const ContentCopy& c) {
                    // Guns are counted from 0 in the report, so index 2 here is "gun 2" there.
                    c.Edit("resources/Guns.json",
                           [](json& table) { table["guns"][2]["kind"] = "Musket"; });
                  },
                  "resources/Guns.json: gun 2: field \"kind\": no gun class \"Musket\"", ""},
        BreakCase{"GunDamageNotANumber",
                  [](const ContentCopy& c) {
                    // The nested field is reported by its dotted path, damage.bot.
                    c.Edit("resources/Guns.json",
                           [](json& table) { table["guns"][0]["damage"]["bot"] = "four"; });
                  },
                  "resources/Guns.json: gun 0: field \"damage.bot\"", "whole number"},
        BreakCase{"GunIconMissing",
                  [](const ContentCopy& c) {
                    c.Edit("resources/Guns.json",
                           [](json& table) { table["guns"][5]["icon"] = "5_Bazooka"; });
                  },
                  "resources/Guns.json: gun 5: field \"icon\": no sprite", "5_Bazooka"},
        BreakCase{"GunTableMissing", [](const ContentCopy& c) { c.Remove("resources/Guns.json"); },
                  "resources/Guns.json: missing", ""},
        BreakCase{"BotNumberOutOfRange",
                  [](const ContentCopy& c) {
                    // Zero is a valid number in JSON, so this shows that the check tests the range
                    // and not just the type.
                    c.Edit("resources/Bots.json",
                           [](json& numbers) { numbers["bot"]["chargeRate"] = 0; });
                  },
                  "resources/Bots.json: field \"bot.chargeRate\": 0 is out of range", ""},
        BreakCase{"BotNumbersMissing",
                  [](const ContentCopy& c) { c.Remove("resources/Bots.json"); },
                  "resources/Bots.json: missing", ""},
        BreakCase{"ControllerLosesAState",
                  [](const ContentCopy& c) {
                    c.Edit("resources/Animators/Fighter.json", [](json& controller) {
                      for (auto it = controller["states"].begin(); it != controller["states"].end();
                           ++it) {
                        if ((*it)["name"] == "Fire_Shot") {
                          controller["states"].erase(it);
                          // erase invalidates the iterator, so the loop must end here and not go
                          // on to ++it.
                          break;
                        }
                      }
                      // Starting from json::array() keeps the field an array even if no transition
                      // survives; a plain json would be null.
                      json kept = json::array();
                      for (json& t : controller["transitions"]) {
                        // Searching the dumped text finds the state in whichever field a
                        // transition names it. Without this step transitions would still refer to
                        // the erased state, a second fault beside the one tested.
                        if (t.dump().find("Fire_Shot") == std::string::npos) kept.push_back(t);
                      }
                      controller["transitions"] = kept;
                    });
                  },
                  "resources/Animators/Fighter.json: no state \"Fire_Shot\"", ""},
        // The game refuses these paths although each reaches a valid file, so the check must too.
        BreakCase{"ControllerPathClimbsOutOfTheResources",
                  [](const ContentCopy& c) {
                    // The path leaves the resources folder and comes back to the same file, so a
                    // check that only looked for the file would let it pass.
                    c.Edit("resources/Characters/Bot.json", [](json& bot) {
                      bot["components"][3]["controller"] = "../resources/Animators/Fighter";
                    });
                  },
                  "resources/Characters/Bot.json: \"Bot\": resource path "
                  "\"../resources/Animators/Fighter\"",
                  "must be relative"},
        BreakCase{
            "SpritePathClimbsOutOfTheResources",
            [](const ContentCopy& c) {
              c.Edit("resources/Characters/Player.json", [](json& player) {
                // The chain leads through PlayerMain and Range to RangeMarker, the path named in
                // the expected line.
                ChildAt(player, {0, 1, 0})["components"][0]["sprite"] = "../resources/UI/RangeFan";
              });
            },
            "resources/Characters/Player.json: \"Player/PlayerMain/Range/RangeMarker\": "
            "resource path \"../resources/UI/RangeFan\"",
            "must be relative"}),
    [](const ::testing::TestParamInfo<BreakCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gunrush
