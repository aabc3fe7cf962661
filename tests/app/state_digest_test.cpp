/*
 * Checks that the digest of a match reacts to each field and report it is meant to cover.
 * DigestAfter starts a seeded match, runs one frame, makes one analytics report, applies a change
 * and digests the world; the test compares the result with that of an untouched match. Each digest
 * comes from an app of its own, with Level::Reset before and after, so the rows of the table all
 * start from the same match.
 */
#include "app/state_digest.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "engine/platform/memory_analytics_client.h"
#include "engine/platform/platform_services.h"
#include "engine/scene/world.h"
#include "game/combatants/enemy.h"
#include "game/combatants/player.h"
#include "game/match/level.h"

namespace gunrush {
namespace {

// What a change acts on: a match just past its start steps.
struct Match {
  // The references point into the app that DigestAfter holds, so a change must not keep them after
  // it returns.
  eng::World& world;
  Player& player;
  Enemy& bot;
};

// One number and one text, so that a row can alter a name, the number or the text alone.
const eng::AnalyticsParameters kProbe{{"count", std::int64_t{3}}, {"label", std::string("x")}};

// The digest of a fresh match of the same seed, with one analytics report of the test's own
// (normally "probe" with kProbe's parameters) made, after `change`.
std::string DigestAfter(const std::function<void(Match&)>& change,
                        const eng::AnalyticsParameters& probe = kProbe,
                        const std::string& probeName = "probe") {
  Level::Reset();
  std::ostringstream logText;
  eng::Log log(logText);
  GameAppOptions options;
  options.keepAnalyticsInMemory = true;
  options.keepPreferencesInMemory = true;
  options.seed = 5;
  GameApp app(options, log);
  EXPECT_TRUE(app.Start("Main")) << logText.str();
  eng::World& world = app.World();
  world.HeadlessFrame();
  Player& player = *world.FindObject("Player")->GetComponent<Player>();
  // Needs at least one enemy in the match, since back() on an empty list is undefined.
  Enemy& bot = *world.FindComponents<Enemy>().back();
  // Reported before the change, so the "one report more" row adds its report after this one.
  world.Module<eng::PlatformServices>().Analytics().ReportEvent(probeName, probe);
  Match match{world, player, bot};
  change(match);
  StateDigest digest;
  digest.AddWorld(world);
  Level::Reset();
  return digest.Hex();
}

void Move(eng::GameObject& object, const eng::Vec3& by) {
  object.GetTransform().SetPosition(object.GetTransform().Position() + by);
}

// Every field the digest claims to cover, changed alone, changes it.
TEST(StateDigest, EachFieldItCoversChangesIt) {
  const std::string unchanged = DigestAfter([](Match&) {});
  // Without this the rows below would prove nothing: a digest that varied from run to run would
  // differ from the first in each of them.
  ASSERT_EQ(DigestAfter([](Match&) {}), unchanged) << "a fresh match of the seed digests alike";

  struct Row {
    const char* field;
    std::function<void(Match&)> change = [](Match&) {};
    eng::AnalyticsParameters probe = kProbe;
    std::string probeName = "probe";
  };
  const Row rows[] = {
      {"player x",
       [](Match& m) {
         Move(m.player.GetGameObject(), {0.25f, 0, 0});
       }},
      {"player y",
       [](Match& m) {
         Move(m.player.GetGameObject(), {0, 0.25f, 0});
       }},
      {"player z",
       [](Match& m) {
         Move(m.player.GetGameObject(), {0, 0, 0.25f});
       }},
      {"player health",
       [](Match& m) { m.player.GetDamage(1, m.bot, m.player.GetTransform().Position()); }},
      {"player gun level", [](Match& m) { ++m.player.gunLevel; }},
      {"player kills", [](Match& m) { ++m.player.kills; }},
      {"player dead", [](Match& m) { m.player.SetIsDie(true); }},
      {"bot name", [](Match& m) { m.bot.GetGameObject().SetName("Renamed"); }},
      {"bot x",
       [](Match& m) {
         Move(m.bot.GetGameObject(), {0.25f, 0, 0});
       }},
      {"bot y",
       [](Match& m) {
         Move(m.bot.GetGameObject(), {0, 0.25f, 0});
       }},
      {"bot z",
       [](Match& m) {
         Move(m.bot.GetGameObject(), {0, 0, 0.25f});
       }},
      {"bot health",
       [](Match& m) { m.bot.GetDamage(1, m.player, m.bot.GetTransform().Position()); }},
      {"bot level", [](Match& m) { ++m.bot.Level; }},
      {"bot kills", [](Match& m) { ++m.bot.kills; }},
      {"bot dead", [](Match& m) { m.bot.SetIsDie(true); }},
      {"one report more",
       [](Match& m) { m.world.Module<eng::PlatformServices>().Analytics().ReportEvent("x", {}); }},
      {"report name", {}, kProbe, "other"},
      {"parameter name", {}, {{"total", std::int64_t{3}}, {"label", std::string("x")}}},
      {"number parameter", {}, {{"count", std::int64_t{4}}, {"label", std::string("x")}}},
      {"text parameter", {}, {{"count", std::int64_t{3}}, {"label", std::string("y")}}},
  };
  for (const Row& row : rows) {
    // A row written with {} for its change holds an empty std::function, not the default above,
    // and calling that would throw std::bad_function_call. A change that does nothing takes its
    // place.
    EXPECT_NE(DigestAfter(
                  row.change ? row.change : [](Match&) {}, row.probe, row.probeName),
              unchanged)
        << row.field;
  }
}

}  // namespace
}  // namespace gunrush
