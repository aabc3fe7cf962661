// Plays many seeded matches over all four levels and fails on anything a match must never show:
// a non-finite position, a fighter outside the arena, a bullet that outlives any rule that
// removes bullets, or a match that never ends. Run under the sanitizers, a crash or a sanitizer
// report fails it too.
//
//   gunrush_soak [--matches N] [--first-seed S] [--time-limit SECONDS]
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/game_app.h"
#include "app/match_session.h"
#include "app/number_text.h"
#include "engine/scene/world.h"
#include "game/combatants/enemy.h"
#include "game/combatants/player.h"
#include "game/match/level.h"
#include "game/weapons/bullet.h"
#include "game/weapons/rocket_bullet.h"

namespace gunrush {
namespace {

// The arenas are about 60 x 60 with walls and boundary zones around them: anything beyond this
// has left the arena.
constexpr float kArenaHalfExtent = 45.0f;
constexpr float kLowestFloor = -10.0f;
constexpr float kHighestJump = 60.0f;
// A bullet ends by range (at most 20 units at 40 units per second or more) or 2 s after a
// contact; a rocket 0.1 s after its explosion. Nothing legitimate lives this long.
constexpr double kLongestProjectileSeconds = 8.0;

struct SoakOptions {
  int matches = 50;
  std::uint64_t firstSeed = 1;
  double timeLimitSeconds = 300.0;
};

class Inspector {
 public:
  explicit Inspector(std::ostream& err) : err_(err) {}

  // Checks one frame; false at the first broken rule, which is printed.
  bool Check(eng::World& world, int match) {
    const double now = world.GetTime().Now();
    if (eng::GameObject* player = world.FindObject("Player")) {
      if (!CheckFighter(*player, match)) return false;
    }
    for (const Enemy* bot : bots_) {
      if (!CheckFighter(bot->GetGameObject(), match)) return false;
    }
    return CheckProjectiles(world, now, match);
  }

  void StartMatch(eng::World& world) {
    bots_ = world.FindComponents<Enemy>();
    firstSeen_.clear();
  }

 private:
  bool Fail(int match, const std::string& what) {
    err_ << "soak: match " << match << ": " << what << "\n";
    return false;
  }

  bool CheckFighter(const eng::GameObject& fighter, int match) {
    const eng::Vec3 p = fighter.GetTransform().Position();
    std::ostringstream where;
    where << fighter.Name() << " at (" << p.x << ", " << p.y << ", " << p.z << ")";
    if (!p.IsFinite()) return Fail(match, "non-finite position of " + where.str());
    if (std::fabs(p.x) > kArenaHalfExtent || std::fabs(p.z) > kArenaHalfExtent ||
        p.y < kLowestFloor || p.y > kHighestJump) {
      return Fail(match, "fighter outside the arena: " + where.str());
    }
    return true;
  }

  template <typename Projectile>
  bool CheckKind(eng::World& world, double now, int match, const char* kind) {
    for (Projectile* projectile : world.FindComponents<Projectile>()) {
      const eng::GameObject* object = &projectile->GetGameObject();
      const auto [entry, added] = firstSeen_.emplace(object, now);
      const eng::Vec3 p = object->GetTransform().Position();
      if (!p.IsFinite()) return Fail(match, std::string("non-finite ") + kind + " position");
      if (now - entry->second > kLongestProjectileSeconds) {
        std::ostringstream what;
        what << kind << " never removed: alive for " << now - entry->second << " s at (" << p.x
             << ", " << p.y << ", " << p.z << ")";
        return Fail(match, what.str());
      }
    }
    return true;
  }

  bool CheckProjectiles(eng::World& world, double now, int match) {
    // Forget what is gone: an address may be reused by a later projectile.
    std::map<const eng::GameObject*, double> alive;
    const auto keep = [&](auto* projectile) {
      const eng::GameObject* object = &projectile->GetGameObject();
      const auto it = firstSeen_.find(object);
      alive.emplace(object, it != firstSeen_.end() ? it->second : now);
    };
    for (Bullet* bullet : world.FindComponents<Bullet>()) keep(bullet);
    for (RocketBullet* rocket : world.FindComponents<RocketBullet>()) keep(rocket);
    firstSeen_.swap(alive);
    return CheckKind<Bullet>(world, now, match, "bullet") &&
           CheckKind<RocketBullet>(world, now, match, "rocket");
  }

  std::ostream& err_;
  std::vector<Enemy*> bots_;
  std::map<const eng::GameObject*, double> firstSeen_;
};

// False, with the message printed, for anything but the three flags with good values.
bool ParseArguments(int argc, char** argv, SoakOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    // A missing value reads as empty, which every reader refuses.
    const std::string value = i + 1 < argc ? argv[++i] : "";
    std::optional<std::string> bad;
    if (flag == "--matches") {
      bad = ReadWholeOption(flag, value, 1, std::numeric_limits<int>::max(), options.matches);
    } else if (flag == "--first-seed") {
      bad = ReadWholeOption(flag, value, std::uint64_t{0},
                            std::numeric_limits<std::uint64_t>::max(), options.firstSeed);
    } else if (flag == "--time-limit") {
      bad = ReadSecondsOption(flag, value, options.timeLimitSeconds);
    } else {
      bad = "unknown option \"" + flag + "\"";
    }
    if (bad) {
      std::cerr << "gunrush_soak: " << *bad << "\n";
      return false;
    }
  }
  return true;
}

}  // namespace
}  // namespace gunrush

int main(int argc, char** argv) {
  using namespace gunrush;
  SoakOptions options;
  if (!ParseArguments(argc, argv, options)) {
    std::cerr << "usage: gunrush_soak [--matches N] [--first-seed S] [--time-limit SECONDS]\n";
    return 2;
  }
  std::ostringstream quiet;
  eng::Log log(quiet);
  int failures = 0;
  std::map<int, std::map<std::string, int>> outcomes;
  for (int m = 0; m < options.matches; ++m) {
    const std::uint64_t seed = options.firstSeed + static_cast<std::uint64_t>(m);
    const int level = m % 4;
    Level::Reset(level);
    GameAppOptions appOptions;
    appOptions.keepAnalyticsInMemory = true;
    appOptions.keepPreferencesInMemory = true;
    appOptions.seed = seed;
    GameApp app(appOptions, log);
    if (!app.Start("Main")) {
      std::cerr << quiet.str() << "soak: the match scene does not load\n";
      return 2;
    }
    Inspector inspector(std::cerr);
    inspector.StartMatch(app.World());
    Autopilot autopilot(seed);
    bool broken = false;
    const MatchReport report = PlayMatch(
        app.World(),
        [&](eng::World& world, std::int64_t) {
          if (!broken && !inspector.Check(world, m)) broken = true;
          return autopilot.Steer(world);
        },
        options.timeLimitSeconds);
    if (report.outcome == MatchOutcome::kTimeout) {
      std::cerr << "soak: match " << m << " (level " << level + 1 << ", seed " << seed
                << ") never ended within " << options.timeLimitSeconds << " s\n";
      broken = true;
    }
    failures += broken ? 1 : 0;
    ++outcomes[level][OutcomeName(report.outcome)];
  }
  std::cout << "soak: " << options.matches << " match(es), " << failures << " broken\n";
  for (const auto& [level, counts] : outcomes) {
    std::cout << "  level " << level + 1 << ":";
    for (const auto& [outcome, count] : counts) std::cout << " " << outcome << " " << count;
    std::cout << "\n";
  }
  return failures == 0 ? 0 : 1;
}
