#include "game/combatants/enemy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/world.h"
#include "game/fixtures/fighter_fixture.h"
#include "game/match/content_tuning.h"
#include "game/match/nickname_pool.h"
#include "game/weapons/automatic_rifle.h"
#include "game/weapons/bullet.h"
#include "game/weapons/carabine.h"
#include "game/weapons/flame_thrower.h"
#include "game/weapons/rocket_gun.h"
#include "game/weapons/shotgun.h"
#include "game/weapons/submachine_gun.h"

namespace gunrush {
namespace {

using fixtures::DeathEffect;
using fixtures::HitEffect;
using fixtures::ResurrectionEffect;

// A stand-in fighter that can watch the moment it is credited with a kill.
class Killer : public eng::ComponentOf<Killer, fixtures::StubFighter> {
 public:
  void LevelUp() override {
    // The base call counts the kill first, so a watcher already sees the raised count.
    StubFighter::LevelUp();
    if (onLevelUp) onLevelUp();
  }
  std::function<void()> onLevelUp;
};

void ExpectNear(const eng::Vec3& actual, const eng::Vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The turn about the vertical axis from `before` to `after`, in degrees, in [-180, 180).
float SignedTurn(float beforeYaw, float afterYaw) {
  // Adding 720 keeps the operand of fmod positive for yaws within one turn. From 350 to 10 gives
  // 380, then 20; from 10 to 350 gives 1060, then 340, which the next line turns into -20.
  const float turn = std::fmod(afterYaw - beforeYaw + 720.0f, 360.0f);
  return turn >= 180.0f ? turn - 360.0f : turn;
}
// The same turn taken in the positive sense, in [0, 360).
float PositiveTurn(float beforeYaw, float afterYaw) {
  // Used where a turn may pass 180 degrees: a turn of 200 reads as 200 here but as -160 in
  // SignedTurn.
  return std::fmod(afterYaw - beforeYaw + 720.0f, 360.0f);
}

// A match scene for bots: a 40 x 40 floor, a group holding the bots, a stand-in player's
// character 500 units away (out of every scan but a global one), a stand-in attacker turned 30
// degrees, and the match manager with bullet and effect templates. Bots hover half a unit above
// the floor with gravity off; kinematic ones keep the velocity the code writes without moving, so
// speed, scans and turns can be read from a bot that stays put.
class EnemyScene {
 public:
  // Works because the log is declared before the world, and the stream before the log.
  EnemyScene() : world(log) {
    world.GetTime().SetTargetFrameRate(100);
    floor = &fixtures::BuildFloor(world, "Floor", {40, 1, 40});
    group = &world.CreateObject("Bots");
    eng::GameObject& playerObject = world.CreateObject("Player");
    playerObject.GetTransform().SetPosition({0, 0.5f, 500});
    player = &playerObject.AddComponent<fixtures::StubFighter>();
    eng::GameObject& attackerObject = world.CreateObject("Attacker");
    attackerObject.GetTransform().SetRotation(eng::Quat::Euler(0, 30, 0));
    attacker = &attackerObject.AddComponent<Killer>();
  }

  Enemy& AddBot(const eng::Vec3& position, bool kinematic = true) {
    fixtures::FighterLayout layout;
    layout.rootName = "Bot" + std::to_string(bots.size());
    layout.mainName = "EnemyMain";
    layout.mainTag = "Enemy";
    layout.position = position;
    layout.boostEffects = 0;
    fixtures::Fighter fighter = fixtures::BuildFighter(world, layout);
    fighter.body->SetKinematic(kinematic);
    // This has to be the range indicator's first child, since Indicator() reads the sprite of
    // child 0.
    world.CreateObject("Arc", &fighter.range->GetTransform()).AddComponent<eng::SpriteRenderer>();
    fighter.root->GetTransform().SetParent(group->GetTransform());
    // The component is added last, when the children, the indicator's sprite and the parent group
    // it looks for are in place.
    Enemy& bot = fighter.root->AddComponent<Enemy>();
    fighters.push_back(fighter);
    bots.push_back(&bot);
    return bot;
  }

  // The manager binds the health bars of the bots added so far.
  void BuildManager() {
    manager = &fixtures::BuildMatchManager(world);
    fixtures::GiveFighterTemplates(*manager);
    // Errors logged up to here come from building the scene. The setup test compares the count
    // after the start step with this one, so only new errors fail it.
    errorsBeforeStart = log.ErrorCount();
  }
  // Builds the manager and runs the first frame, with the start steps.
  void Begin() {
    BuildManager();
    world.HeadlessFrame();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) world.HeadlessFrame();
  }
  // Lets the turn that the start step's wander began run out, then ends the wander chain, so
  // that only the behaviour under test turns the bot.
  void SilenceWander(Enemy& bot) {
    // The limit of 100 frames keeps a turn that never ends from hanging the test. The ASSERT
    // leaves only this helper, not the test that called it.
    for (int i = 0; i < 100 && bot.IsRotating(); ++i) world.HeadlessFrame();
    ASSERT_FALSE(bot.IsRotating());
    bot.StopAllSequences();
  }
  template <typename T>
  std::size_t Count() {
    return world.FindComponents<T>().size();
  }
  eng::Material& Indicator(int bot) {
    return fighters[static_cast<std::size_t>(bot)]
        .range->GetTransform()
        .Child(0)
        ->Owner()
        .GetComponent<eng::SpriteRenderer>()
        ->GetMaterial();
  }
  float Yaw(const Enemy& bot) const { return bot.GetTransform().LocalEulerAngles().y; }
  // One blow of full health kills from any health the bot can have.
  void Kill(Enemy& bot) { bot.GetDamage(Enemy::kMaxHp, *attacker, {0, 0, 0}); }

  std::ostringstream logText;
  eng::Log log{logText};
  eng::World world;
  eng::GameObject* floor;
  eng::GameObject* group;
  fixtures::StubFighter* player;
  Killer* attacker;
  GameManager* manager = nullptr;
  std::vector<fixtures::Fighter> fighters;
  std::vector<Enemy*> bots;
  int errorsBeforeStart = 0;
};

// --- Setup and arsenal ---

TEST(EnemySetup, StartStepEquipsTheShotgunNamesTheBotAndListsItsTargets) {
  EnemyScene scene;
  for (const float x : {-10.0f, 0.0f, 10.0f}) scene.AddBot({x, 0.5f, 0});
  scene.Begin();
  EXPECT_EQ(scene.log.ErrorCount(), scene.errorsBeforeStart) << scene.logText.str();

  std::set<std::string> names;
  for (std::size_t i = 0; i < scene.bots.size(); ++i) {
    SCOPED_TRACE(i);
    const Enemy& bot = *scene.bots[i];
    const fixtures::Fighter& fighter = scene.fighters[i];
    const std::string& name = fighter.nickName->GetText();
    EXPECT_NE(std::find(kNicknames.begin(), kNicknames.end(), name), kNicknames.end()) << name;
    // A drawn name has to leave the pool, which is why three bots get three different names and
    // the pool ends three names shorter.
    EXPECT_EQ(std::count(scene.manager->nickList.begin(), scene.manager->nickList.end(), name), 0);
    names.insert(name);

    EXPECT_TRUE(fighter.models[0]->ActiveSelf());
    for (std::size_t level = 1; level < fighter.models.size(); ++level) {
      EXPECT_FALSE(fighter.models[level]->ActiveSelf()) << "model " << level;
    }
    // This is the shotgun's indicator scale; other guns set their own when a level equips them.
    EXPECT_EQ(fighter.range->GetTransform().LocalScale(), eng::Vec3(80, 50, 85));
    EXPECT_EQ(bot.shotgun->GetShootFireParticle(), fighter.muzzleFlashes[0]);
    EXPECT_EQ(bot.GetSpawnBullet(), &fighter.spawnBullet->GetTransform());
    EXPECT_EQ(bot.WeaponGroup, &fighter.weaponGroup->GetTransform());
    EXPECT_EQ(fighter.locator->EnemyDetection.Count(), 1u);
    EXPECT_EQ(bot.Level, 0);
    EXPECT_EQ(bot.CurHp(), 100);
    EXPECT_EQ(bot.RunSpeed(), 10.0f);
    EXPECT_EQ(bot.CurrentState(), Enemy::State::Walk);
  }
  EXPECT_EQ(names.size(), 3u) << "no two bots share a name";
  EXPECT_EQ(scene.manager->nickList.size(), kNicknames.size() - 3);

  // The other bots in scene order, the bot itself left out, then the player's character.
  const std::vector<IPlayer*> expected = {scene.bots[0], scene.bots[2], scene.player};
  // The middle bot is chosen so that the list shows both neighbours with the bot itself left out
  // between them.
  EXPECT_EQ(scene.bots[1]->EnemyList(), expected);
}

TEST(EnemySetup, BuildsTheBotsOwnArsenalInLevelOrder) {
  EnemyScene scene;
  const Enemy& bot = scene.AddBot({0, 0.5f, 0});
  scene.Begin();
  fixtures::ExpectStandardArsenal(bot);
}

TEST(EnemySetup, BotsLeftWithoutANameTakeTheirPlaceInTheGroup) {
  EnemyScene scene;
  scene.AddBot({-10, 0.5f, 0});
  scene.AddBot({10, 0.5f, 0});
  scene.BuildManager();
  // Replaced between building the manager and the first frame, because the start steps of the bots
  // draw the names. One name for two bots leaves the second without any.
  scene.manager->nickList = {"LemoN"};
  scene.Frames(1);
  EXPECT_EQ(scene.fighters[0].nickName->GetText(), "LemoN");
  // The fallback counts places from one. The fixture named this bot's object "Bot1", so "Bot2"
  // comes from its place in the group and not from the object.
  EXPECT_EQ(scene.fighters[1].nickName->GetText(), "Bot2");
  EXPECT_TRUE(scene.manager->nickList.empty());
}

TEST(EnemySetup, ABareBotNamesWhatIsMissingOnceAndGoesOnSafely) {
  fixtures::LoggedWorld bare;
  // No children, body, animator, sensor, health bar, player's character or match manager.
  Enemy& bot = bare.world.CreateObject("Bare").AddComponent<Enemy>();
  fixtures::StubFighter& attacker =
      bare.world.CreateObject("Attacker").AddComponent<fixtures::StubFighter>();
  bare.world.HeadlessFrame();
  // The count after the first frame is the limit: nothing that follows may log another error.
  const int errors = bare.log.ErrorCount();
  EXPECT_GT(errors, 0);
  EXPECT_NE(bare.text.str().find("EnemyLocator"), std::string::npos) << bare.text.str();

  for (int i = 0; i < 300; ++i) bare.world.HeadlessFrame();
  bot.LevelUp();
  // Two kills raise the level from 0 to 1, which the respawn below takes back to 0.
  bot.LevelUp();
  bot.GetDamage(40, attacker, {0, 0, 0});
  // 40 and 80 together exceed the 100 points of health, so this second blow kills and earns the
  // attacker its one level-up call.
  bot.GetDamage(80, attacker, {0, 0, 0});
  bot.Respawn();
  for (int i = 0; i < 250; ++i) bare.world.HeadlessFrame();
  EXPECT_EQ(bot.Level, 0) << "one up, one down at the respawn";
  EXPECT_EQ(attacker.levelUps, 1);
  EXPECT_FALSE(bot.GetIsDie());
  EXPECT_EQ(bare.log.ErrorCount(), errors) << "each missing piece is named once, at the start";
}

TEST(EnemySetup, GetAngleIsTheNegatedDirectionInDegrees) {
  struct Row {
    eng::Vec2 me, target;
    double degrees;
  };
  // The result is the negated arctangent of the offset. From (2, 2) to (1, 1) the offset is (-1,
  // -1), whose direction is -135 degrees, so 135 is expected.
  const Row rows[] = {{{0, 0}, {1, 0}, 0.0},
                      {{0, 0}, {0, 1}, -90.0},
                      {{2, 2}, {1, 1}, 135.0},
                      {{0, 0}, {1, -1}, 45.0}};
  for (const Row& row : rows) {
    EXPECT_NEAR(Enemy::GetAngle(row.me, row.target), row.degrees, 1e-9);
  }
}

// --- Kills and levels ---

TEST(EnemyLevels, EverySecondKillEquipsTheNextGunUpToTheRocketGun) {
  EnemyScene scene;
  Enemy& bot = scene.AddBot({0, 0.5f, 0});
  scene.Begin();
  int nextKills = 0;
  int levelUps = 0;
  bot.NextKillEvent.Subscribe([&] { ++nextKills; });
  bot.LevelUpEvent.Subscribe([&] { ++levelUps; });
  const fixtures::Fighter& fighter = scene.fighters[0];

  for (int kill = 1; kill <= 12; ++kill) {
    SCOPED_TRACE(kill);
    bot.LevelUp();
    // Two kills make a level, up to 5: kill 7 gives level 3 with one kill counted towards the
    // next.
    const int level = std::min(kill / 2, 5);
    EXPECT_EQ(bot.Level, level);
    // At the top level the counter is no longer reset and keeps growing, so kill 12 leaves it at
    // 2.
    EXPECT_EQ(bot.kills, kill <= 10 ? kill % 2 : kill - 10);
    EXPECT_EQ(nextKills, kill);
    // LevelUpEvent is raised only when the level changes, while NextKillEvent is raised by each
    // kill, so the two counts drift apart.
    EXPECT_EQ(levelUps, level);
    const auto index = static_cast<std::size_t>(level);
    EXPECT_TRUE(fighter.models[index]->ActiveSelf());
    if (level > 0) {
      EXPECT_FALSE(fighter.models[index - 1]->ActiveSelf());
    }
    EXPECT_EQ(fighter.range->GetTransform().LocalScale(),
              bot.GunsList()[index]->GetRangeIndicatorScale());
    EXPECT_EQ(bot.GunsList()[index]->GetShootFireParticle(), fighter.muzzleFlashes[index]);
  }
  // The indicator ends at the rocket gun's scale and stays there for the kills beyond the last
  // level.
  EXPECT_EQ(fighter.range->GetTransform().LocalScale(), eng::Vec3(50, 50, 245));
}

TEST(EnemyLevels, TheSecondKillOfALevelRaisesItEvenForADeadBot) {
  EnemyScene scene;
  Enemy& bot = scene.AddBot({0, 0.5f, 0});
  scene.Begin();
  // Death does not stop kills from counting: the two calls below still raise the level and swap
  // the visible gun model.
  scene.Kill(bot);
  bot.LevelUp();
  EXPECT_EQ(bot.Level, 0);
  bot.LevelUp();
  EXPECT_EQ(bot.Level, 1);
  EXPECT_EQ(bot.kills, 0);
  EXPECT_FALSE(scene.fighters[0].models[0]->ActiveSelf());
  EXPECT_TRUE(scene.fighters[0].models[1]->ActiveSelf());
  EXPECT_EQ(scene.fighters[0].range->GetTransform().LocalScale(), eng::Vec3(40, 50, 90));
}

// --- Movement ---

TEST(EnemyMovement, RunsAlongItsFacingAtTenOnFlatGround) {
  EnemyScene scene;
  Enemy& treadmill = scene.AddBot({-10, 0.5f, 0});
  // Passing false makes this body move for real, so the distance it covers can be measured; the
  // treadmill stays put and only its velocity is read.
  Enemy& runner = scene.AddBot({8, 0.5f, -8}, false);
  scene.Begin();
  const eng::Vec3 start = runner.GetTransform().Position();
  // A turn writes the facing after the frame step has written the speed; without turns the two
  // agree at the end of every frame.
  scene.SilenceWander(treadmill);
  const eng::Rigidbody& body = *scene.fighters[0].body;
  for (int frame = 0; frame < 50; ++frame) {
    scene.Frames(1);
    ExpectNear(body.Velocity(), treadmill.GetTransform().Forward() * 10.0f, 1e-3f);
  }
  // Wander turns bend the runner's path a little, so it covers a bit under 10 units a second.
  const float seconds = scene.world.GetTime().TimeSinceStart() - 0.01f;
  const float covered = eng::Vec3::Distance(runner.GetTransform().Position(), start) / seconds;
  EXPECT_GT(covered, 8.0f);
  EXPECT_LE(covered, 10.2f);
  EXPECT_TRUE(treadmill.IsGrounded());
  EXPECT_FALSE(treadmill.IsRamp());
  EXPECT_TRUE(scene.fighters[0].animator->GetBool("isMove"));
}

// A slope tilted 15 degrees about z, far from the flat floor.
void BuildSlope(EnemyScene& scene) {
  // The slab is 1 unit thick and centred half a unit below zero, so at x = 100 its upper face lies
  // near height 0, where a bot hovering at 0.5 finds it.
  eng::GameObject& slope = fixtures::BuildFloor(scene.world, "Slope", {40, 1, 40});
  slope.GetTransform().SetPositionAndRotation({100, -0.5f, 0}, eng::Quat::Euler(0, 0, 15));
}

TEST(EnemyMovement, ASlopeBoostsAndLeavingItFadesBackToTenOverOneSecond) {
  EnemyScene scene;
  BuildSlope(scene);
  Enemy& bot = scene.AddBot({100, 0.5f, 0});
  scene.Begin();
  scene.Frames(1);
  const eng::Animator& animator = *scene.fighters[0].animator;
  EXPECT_TRUE(bot.IsRamp());
  EXPECT_EQ(bot.RunSpeed(), 20.0f);
  EXPECT_TRUE(animator.GetBool("BoostSpeed"));

  // The bot is moved straight from the slope to the flat floor, so the fade starts in the very
  // next frame.
  bot.GetTransform().SetPosition({0, 0.5f, 0});
  scene.Frames(1);
  EXPECT_FALSE(bot.IsRamp());
  // The extra 10 units of speed fade over one second, which is 0.1 per frame, so the first frame
  // off the slope shows 19.9.
  EXPECT_EQ(bot.RunSpeed(), 19.9f);
  EXPECT_FALSE(animator.GetBool("BoostSpeed"));
  scene.Frames(50);
  // After 51 frames off the slope the speed is about 14.9; the tolerance allows for roughly one
  // frame of fade.
  EXPECT_NEAR(bot.RunSpeed(), 14.95f, 0.11f);
  scene.Frames(51);
  // After 102 frames the fade is over and the speed is exactly 10, so it stops at the base speed
  // and does not run past it.
  EXPECT_EQ(bot.RunSpeed(), 10.0f);
}

TEST(EnemyMovement, FlatGroundKeepsTheBoostOnlyWhenTaggedRamp) {
  for (const char* tag : {"Ramp", "Untagged"}) {
    SCOPED_TRACE(tag);
    EnemyScene scene;
    scene.floor->SetTag(tag);
    BuildSlope(scene);
    // The bot begins on the slope because it must gain the boost there before the flat floor can
    // keep it or let it fade.
    Enemy& bot = scene.AddBot({100, 0.5f, 0});
    scene.Begin();
    scene.Frames(1);
    bot.GetTransform().SetPosition({0, 0.5f, 0});
    // Ten frames are enough to tell the two apart: without the tag the speed would already have
    // fallen by about 1.
    scene.Frames(10);
    const bool boosted = std::string(tag) == "Ramp";
    EXPECT_EQ(bot.IsRamp(), boosted);
    EXPECT_EQ(bot.RunSpeed() == 20.0f, boosted) << bot.RunSpeed();
    EXPECT_EQ(scene.fighters[0].animator->GetBool("BoostSpeed"), boosted);
  }
}

TEST(EnemyMovement, ObstaclesOnTheLookAheadLayerTurnTheBotInAQuarterSecond) {
  struct Row {
    const char* name;
    int layer;
    bool sloped;
    float minTurn, maxTurn;  // 0, 0: no turn
  };
  // A turn stops one frame short of its end angle: at 100 frames per second, 96 percent of it.
  const Row rows[] = {{"Wall", 10, false, 90 * 0.96f, 200},
                      {"Wall", 0, false, 0, 0},
                      {"InvisibleZone", 10, true, 150 * 0.96f, 250},
                      {"Rock", 10, true, 0, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " on layer " + std::to_string(row.layer));
    EnemyScene scene;
    Enemy& bot = scene.AddBot({0, 0.5f, 0});
    scene.Begin();
    scene.SilenceWander(bot);
    // The wander left the bot at some random facing; this points it along +z, where the obstacle
    // is put.
    bot.GetTransform().SetRotation(eng::Quat::Identity());
    const float before = scene.Yaw(bot);

    eng::GameObject& obstacle = scene.world.CreateObject(row.name);
    obstacle.SetLayer(row.layer);
    if (row.sloped) {
      // A slab rising away from the bot, its face 45 degrees from the vertical.
      obstacle.AddComponent<eng::BoxCollider>().SetSize({20, 1, 6});
      obstacle.GetTransform().SetPositionAndRotation({0, 0, 3.5f}, eng::Quat::Euler(-45, 0, 0));
    } else {
      // Its face 3.5 units ahead: within the sweep's reach of about 4.5.
      obstacle.AddComponent<eng::BoxCollider>().SetSize({20, 3, 1});
      obstacle.GetTransform().SetPosition({0, 1, 4});
    }
    // A turn takes 25 frames, so it must be running after 13 and over after 26.
    scene.Frames(13);
    EXPECT_EQ(bot.IsRotating(), row.maxTurn > 0);
    scene.Frames(13);
    EXPECT_FALSE(bot.IsRotating());
    // Measured in the positive sense, because turns of up to 250 degrees are allowed and
    // SignedTurn would show those from 180 upwards as negative.
    const float turn = PositiveTurn(before, scene.Yaw(bot));
    if (row.maxTurn > 0) {
      EXPECT_GE(turn, row.minTurn - 0.01f);
      EXPECT_LE(turn, row.maxTurn + 0.01f);
    } else {
      // Signed here, since a tiny turn the other way would read as nearly 360 in the positive
      // sense.
      EXPECT_NEAR(SignedTurn(before, scene.Yaw(bot)), 0.0f, 1e-3f);
    }
  }
}

TEST(EnemyMovement, NoObstacleTurnStartsWhileAnotherTurnRuns) {
  EnemyScene scene;
  Enemy& bot = scene.AddBot({0, 0.5f, 0});
  // Close enough to stay in the sweep whichever way the wander turns the bot.
  eng::GameObject& wall = scene.world.CreateObject("Wall");
  wall.SetLayer(10);
  wall.AddComponent<eng::BoxCollider>().SetSize({40, 3, 1});
  wall.GetTransform().SetPosition({0, 1, 2});
  scene.Begin();
  ASSERT_TRUE(bot.IsRotating()) << "the start step's wander turn";

  float widest = 0;
  int frames = 0;
  // The yaw is sampled before each frame, so the widest value belongs to the wander turn alone and
  // not to a turn started after it.
  for (; bot.IsRotating() && frames < 100; ++frames) {
    widest = std::max(widest, std::abs(SignedTurn(0, scene.Yaw(bot))));
    scene.Frames(1);
  }
  // The wall is in view the whole time and would ask for at least 90 degrees, so staying within 60
  // shows that its turn had to wait.
  EXPECT_LE(widest, 60.01f) << "only the wander turn, of at most 60 degrees, ran";
  const float afterWander = scene.Yaw(bot);
  scene.Frames(1);
  EXPECT_TRUE(bot.IsRotating()) << "the wall turn begins once the wander turn is over";
  scene.Frames(25);
  // Measured from where the wander ended. A 90 degree turn stops at 96 percent, so at least 86.4
  // degrees are expected.
  EXPECT_GE(PositiveTurn(afterWander, scene.Yaw(bot)), 90 * 0.96f - 0.01f);
}

TEST(EnemyMovement, ADeadBotOnlyDrivesItsAnimator) {
  EnemyScene scene;
  Enemy& bot = scene.AddBot({0, 0.5f, 0});
  scene.Begin();
  scene.Kill(bot);
  eng::Rigidbody& body = *scene.fighters[0].body;
  const eng::Animator& animator = *scene.fighters[0].animator;
  // Lifted clear of the floor: a living bot would see itself airborne.
  bot.GetTransform().SetPosition({0, 10, 0});
  const float scanTimer = bot.ScanTimer();
  const float yaw = scene.Yaw(bot);

  // Written by hand to a kinematic body: a living bot would overwrite it with its running speed in
  // the next frame.
  body.SetVelocity({5, 0, 0});
  scene.Frames(50);
  EXPECT_EQ(body.Velocity(), eng::Vec3(5, 0, 0)) << "no speed written";
  EXPECT_EQ(bot.ScanTimer(), scanTimer);
  EXPECT_EQ(scene.Yaw(bot), yaw) << "no turn, no wander";
  // The value is left over from before the death; at height 10 a fresh check would find no ground.
  EXPECT_TRUE(bot.IsGrounded()) << "the ground check no longer runs";
  EXPECT_TRUE(animator.GetBool("isMove"));
  EXPECT_FALSE(animator.GetBool("isAir"));

  // The animator still follows the velocity, and a speed of 2 is not enough to count as moving,
  // while 5 was.
  body.SetVelocity({0, 0, 2});
  scene.Frames(1);
  EXPECT_FALSE(animator.GetBool("isMove"));
}

// --- Targeting and attack ---

TEST(EnemyTargeting, TheFirstScanTakesThePlayerWithinRangeAfterTwoSeconds) {
  struct Row {
    float distance;
    bool globalVision;
    bool playerDead;
    bool taken;
  };
  // The range limit is exclusive: at 14 units the player is taken and at exactly 15 it is not.
  // Global vision lifts the limit, and a dead player is passed over even when near.
  const Row rows[] = {{14, false, false, true},
                      {15, false, false, false},
                      {15, true, false, true},
                      {14, false, true, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.distance) + (row.globalVision ? " global" : "") +
                 (row.playerDead ? " dead" : ""));
    EnemyScene scene;
    Enemy& bot = scene.AddBot({0, 0.5f, 0});
    scene.player->GetTransform().SetPosition({0, 0.5f, row.distance});
    scene.Begin();
    bot.globalVision = row.globalVision;
    scene.player->SetIsDie(row.playerDead);
    // With the frame run by Begin this makes 1.91 s, just before the scan; the 15 frames that
    // follow reach 2.06 s.
    scene.Frames(190);
    EXPECT_EQ(bot.target, nullptr) << "no scan before 2 s";
    scene.Frames(15);
    EXPECT_EQ(bot.target, row.taken ? scene.player : nullptr);
    EXPECT_EQ(bot.CurrentState(), row.taken ? Enemy::State::Attack : Enemy::State::Walk);
  }
}

// The run's changed numbers reach a bot through the match manager: a wider scan range and a
// shorter interval make the first scan, at 1 s, take a player the shipped 15 units would miss,
// and the changed gun table arms it.
TEST(EnemyTargeting, TheWorldsChangedNumbersAreTheOnesTheBotPlaysBy) {
  for (const bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "changed" : "shipped");
    EnemyScene scene;
    if (changed) {
      // Set before the manager is built and the start steps run, since the bot gets its numbers
      // and guns from there.
      scene.world.Module<ContentTuning>().changes = {
          {"bot.scanRange", 20}, {"bot.scanInterval", 1}, {"gun.Shotgun.range", 9}};
    }
    Enemy& bot = scene.AddBot({0, 0.5f, 0});
    // 17 units lies between the shipped scan range of 15 and the changed one of 20, so only the
    // changed bot can see the player.
    scene.player->GetTransform().SetPosition({0, 0.5f, 17});
    scene.Begin();
    EXPECT_EQ(bot.Tuning().scanRange, changed ? 20.0f : 15.0f);
    EXPECT_EQ(bot.Tuning().chargeRate, BotTuning{}.chargeRate) << "an unchanged number stays";
    EXPECT_EQ(bot.GunsList().front()->GetRange(), changed ? 9.0f : 7.0f);
    scene.Frames(90);
    EXPECT_EQ(bot.target, nullptr) << "no scan before 1 s";
    // This reaches 2.06 s, past the shipped interval of 2 s, so the unchanged bot has also scanned
    // by then and its empty target means out of range, not too early.
    scene.Frames(115);
    EXPECT_EQ(bot.target, changed ? scene.player : nullptr);
  }
}

TEST(EnemyTargeting, ABotAimedAtByAnotherDodgesByFortyFiveDegrees) {
  struct Row {
    float aimError;
    bool dodges;
  };
  for (const Row row : {Row{5, true}, Row{10, false}}) {
    SCOPED_TRACE(row.aimError);
    EnemyScene scene;
    Enemy& bot = scene.AddBot({0, 0.5f, 0});
    Enemy& hunter = scene.AddBot({0, 0.5f, 8});
    scene.Begin();
    hunter.target = &bot;
    // The hunter's aim error decides the outcome: at 5 degrees the bot counts as aimed at and
    // dodges, at 10 it does not.
    hunter.SetAngleToEnemy(row.aimError);
    scene.SilenceWander(bot);

    // The scan resets its timer; the dodge starts in that frame.
    float before = scene.Yaw(bot);
    float lastTimer = bot.ScanTimer();
    // The scan timer grows each frame and falls only when a scan resets it, so a drop marks the
    // scan. The yaw kept from before that frame is where the dodge starts.
    for (int frame = 0; frame < 300 && bot.ScanTimer() >= lastTimer; ++frame) {
      before = scene.Yaw(bot);
      lastTimer = bot.ScanTimer();
      scene.Frames(1);
    }
    ASSERT_LT(bot.ScanTimer(), lastTimer) << "a scan ran";
    EXPECT_EQ(bot.CurrentState(), Enemy::State::Walk);
    EXPECT_EQ(bot.IsRotating(), row.dodges);
    scene.Frames(24);
    const float turn = std::abs(SignedTurn(before, scene.Yaw(bot)));
    // The dodge may go to either side, so only its size is compared: 96 percent of 45 degrees is
    // 43.2.
    EXPECT_NEAR(turn, row.dodges ? 45 * 0.96f : 0.0f, 0.05f);
    scene.Frames(2);
    EXPECT_FALSE(bot.IsRotating()) << "a quarter of a second";
    // The hunter is 8 units away, inside the scan range, yet the scan does not make it the bot's
    // target in either row.
    EXPECT_EQ(bot.target, nullptr);
  }
}

TEST(EnemyTargeting, AChaseSteersAtTheTargetAndGivesUpAfterSixSeconds) {
  EnemyScene scene;
  Enemy& bot = scene.AddBot({0, 0.5f, 0});
  scene.player->GetTransform().SetPosition({10, 0.5f, 0});
  scene.Begin();
  int frames = 0;
  while (bot.target == nullptr && frames < 300) {
    scene.Frames(1);
    ++frames;
  }
  ASSERT_EQ(bot.target, scene.player);

  scene.Frames(300);
  const eng::Vec3 toPlayer =
      scene.player->GetTransform().Position() - bot.GetTransform().Position();
  EXPECT_LT(eng::Vec3::Angle(bot.GetTransform().Forward(), toPlayer), 2.0f);
  EXPECT_LT(bot.GetAngleToEnemy(), 2.0f);

  // The frame in which the target was taken and the 300 frames above are already part of the
  // chase.
  int chased = 301;
  while (bot.target != nullptr && chased < 700) {
    scene.Frames(1);
    ++chased;
  }
  EXPECT_NEAR(chased, 601, 2) << "frames of 0.01 s until the chase exceeds 6 s";
  EXPECT_EQ(bot.target, nullptr);
  EXPECT_EQ(bot.ChaseTimer(), 0.0f);
  // Both timers restart from zero, so the bot has to wait for a whole scan interval before it can
  // take the player again.
  EXPECT_EQ(bot.ScanTimer(), 0.0f);
  scene.Frames(1);
  // The state follows the target one frame later, as it does when a target dies.
  EXPECT_EQ(bot.CurrentState(), Enemy::State::Walk);
}

TEST(EnemyTargeting, ATargetThatDiesIsDroppedAndTheBotWalksTheFrameAfter) {
  EnemyScene scene;
  Enemy& bot = scene.AddBot({0, 0.5f, 0});
  scene.player->GetTransform().SetPosition({10, 0.5f, 0});
  scene.Begin();
  scene.Frames(210);
  ASSERT_EQ(bot.target, scene.player);
  const float chaseTimer = bot.ChaseTimer();
  ASSERT_GT(chaseTimer, 0.0f);

  scene.player->SetIsDie(true);
  scene.Frames(1);
  EXPECT_EQ(bot.target, nullptr);
  // The target is dropped during this frame, but the state is only changed in the next one, so one
  // frame still shows Attack with no target.
  EXPECT_EQ(bot.CurrentState(), Enemy::State::Attack);
  scene.Frames(1);
  EXPECT_EQ(bot.CurrentState(), Enemy::State::Walk);
  EXPECT_EQ(bot.ChaseTimer(), chaseTimer) << "only a timeout clears the chase time";
}

// --- Firing ---

TEST(EnemyFiring, ADetectionChargesTheIndicatorThenFiresTheGunOfTheLevel) {
  EnemyScene scene;
  scene.AddBot({0, 0.5f, 0});
  scene.Begin();
  const fixtures::Fighter& fighter = scene.fighters[0];
  // Raised by hand, so the charge can be tested without a visitor or a physics contact.
  fighter.locator->EnemyDetection.Raise();
  // The second argument is returned for a value that was never set, so 0 here means that the
  // detection itself wrote the start of the charge.
  EXPECT_EQ(scene.Indicator(0).GetFloat("_TextScaller", -1), 0.0f);

  scene.Frames(42);
  // The charge grows by 1.2 a second, or 0.012 a frame, which gives 0.504 after 42 frames.
  EXPECT_NEAR(scene.Indicator(0).GetFloat("_TextScaller"), 42 * 0.012f, 1e-3f);
  int frames = 42;
  while (scene.Count<Bullet>() == 0 && frames < 200) {
    scene.Frames(1);
    ++frames;
  }
  // 1 / 1.2 s of charge at 0.012 per frame, then the next frame.
  EXPECT_EQ(frames, 85);
  EXPECT_EQ(scene.Count<Bullet>(), 10u) << "one shotgun volley";
  EXPECT_EQ(scene.Indicator(0).GetFloat("_TextScaller", -1), 0.0f);
  EXPECT_FALSE(fighter.range->ActiveSelf());
  EXPECT_EQ(fighter.animator->CurrentState(), "Long_Shot");
  EXPECT_FALSE(fighter.animator->GetBool("isMove"));

  scene.Frames(99);
  EXPECT_FALSE(fighter.range->ActiveSelf());
  scene.Frames(2);
  EXPECT_TRUE(fighter.range->ActiveSelf()) << "shown again 1 s after the pull";
}

TEST(EnemyFiring, AWorldThatIsNotDrawnChargesNothingButFiresOnTheSameFrame) {
  EnemyScene scene;
  // Without drawing, the arc's material is not written, so the reads below keep returning the
  // fallback of -1. The firing time has to stay the same, or drawing would change the course of a
  // match.
  scene.world.SetDrawn(false);
  scene.AddBot({0, 0.5f, 0});
  scene.Begin();
  scene.fighters[0].locator->EnemyDetection.Raise();
  int frames = 0;
  while (scene.Count<Bullet>() == 0 && frames < 200) {
    scene.Frames(1);
    ++frames;
    EXPECT_EQ(scene.Indicator(0).GetFloat("_TextScaller", -1), -1.0f) << "frame " << frames;
  }
  EXPECT_EQ(frames, 85) << "as in a drawn world";
  EXPECT_EQ(scene.Count<Bullet>(), 10u);
}

TEST(EnemyFiring, FightersEnteringTheSensorTogetherDrawAVolleyEach) {
  for (const int entries : {2, 3}) {
    SCOPED_TRACE(std::to_string(entries) + " entries in one frame");
    EnemyScene scene;
    scene.AddBot({0, 0.5f, 0});
    // Under the range indicator, as the content has it, behind the charge arc (child 0).
    const fixtures::Fighter& fighter = scene.fighters[0];
    // Added after the arc, so the arc remains child 0. As a child of the indicator, the sensor is
    // hidden and shown together with it after a shot.
    fighter.sensor->GetTransform().SetParent(fighter.range->GetTransform());
    std::vector<eng::Rigidbody*> visitors;
    for (int i = 0; i < entries; ++i) {
      visitors.push_back(&fixtures::BuildVisitor(scene.world, "Visitor" + std::to_string(i)));
    }
    scene.Begin();
    scene.Frames(2);
    const eng::Vec3 spots[] = {{2, 0.5f, 0}, {-2, 0.5f, 0}, {0, 0.5f, 2}};
    for (int i = 0; i < entries; ++i) visitors[static_cast<std::size_t>(i)]->Teleport(spots[i]);
    // Both times (at the entry, and when the indicator comes back with everyone still inside)
    // every fighter inside makes the charge end in a volley of its own.
    for (const char* when : {"when they enter", "when the indicator is back"}) {
      int frames = 0;
      while (scene.Count<Bullet>() == 0 && frames < 300) {
        scene.Frames(1);
        ++frames;
      }
      // Each fighter inside adds a volley of 10 bullets: 20 for two and 30 for three.
      EXPECT_EQ(scene.Count<Bullet>(), static_cast<std::size_t>(10 * entries)) << when;
      // Waits until the first bullets are gone, so the second round counts only its own. The frame
      // counter runs on through both loops, which gives the whole round a limit of 600 frames.
      while (scene.Count<Bullet>() > 0 && frames < 600) {
        scene.Frames(1);
        ++frames;
      }
    }
  }
}

TEST(EnemyFiring, DetectionsInTheAirOrWhileDeadAreIgnored) {
  for (const bool airborne : {true, false}) {
    SCOPED_TRACE(airborne ? "airborne" : "dead");
    EnemyScene scene;
    Enemy& bot = scene.AddBot({0, airborne ? 5.0f : 0.5f, 0});
    scene.Begin();
    if (airborne) {
      ASSERT_FALSE(bot.IsGrounded());
    } else {
      scene.Kill(bot);
    }
    scene.fighters[0].locator->EnemyDetection.Raise();
    // Well beyond the 85 frames a charge takes, so the absence of bullets means that the detection
    // was ignored and not that the shot is still to come.
    scene.Frames(150);
    EXPECT_EQ(scene.Count<Bullet>(), 0u);
    EXPECT_NE(scene.fighters[0].animator->CurrentState(), "Long_Shot");
  }
}

// --- Damage, death and respawn ---

TEST(EnemyDamage, ASurvivedHitLowersHealthAndShowsTheHitEffect) {
  EnemyScene scene;
  Enemy& bot = scene.AddBot({0, 0.5f, 0});
  scene.Begin();
  std::vector<int> reported;
  int deaths = 0;
  bot.PlayerGetDamageEvent().Subscribe([&](IPlayer& target, IPlayer& owner, int hp, int maxHp) {
    EXPECT_EQ(&target, &bot);
    EXPECT_EQ(&owner, scene.attacker);
    EXPECT_EQ(maxHp, 100);
    reported.push_back(hp);
  });
  bot.PlayerDeadEvent().Subscribe([&](IPlayer&, IPlayer&) { ++deaths; });

  bot.GetDamage(15, *scene.attacker, {1, 2, 3});
  EXPECT_EQ(bot.CurHp(), 85);
  EXPECT_EQ(reported, std::vector<int>{85});
  EXPECT_EQ(deaths, 0);
  EXPECT_FALSE(bot.GetIsDie());
  const std::vector<HitEffect*> hits = scene.world.FindComponents<HitEffect>();
  ASSERT_EQ(hits.size(), 1u);
  // The effect appears one unit above the point of the hit, turned the way the attacker is turned.
  ExpectNear(hits[0]->GetTransform().Position(), {1, 3, 3});
  // A rotation can be written as a quaternion or as its negative, so the absolute value of the dot
  // product is compared with 1.
  EXPECT_NEAR(std::abs(eng::Quat::Dot(hits[0]->GetTransform().Rotation(),
                                      scene.attacker->GetTransform().Rotation())),
              1.0f, 1e-5f);
}

TEST(EnemyDamage, TheKillingBlowNotifiesThenDiesThenCreditsTheKiller) {
  EnemyScene scene;
  Enemy& bot = scene.AddBot({0, 0.5f, 0});
  scene.Begin();
  const fixtures::Fighter& fighter = scene.fighters[0];
  // Leaves 4 points, so the next blow of 4 brings the health to exactly 0, the edge at which a hit
  // becomes a kill.
  bot.GetDamage(96, *scene.attacker, {0, 0, 0});
  ASSERT_EQ(bot.CurHp(), 4);

  std::vector<std::string> order;
  bot.PlayerGetDamageEvent().Subscribe(
      [&](IPlayer&, IPlayer&, int hp, int) { order.push_back("damage " + std::to_string(hp)); });
  bot.PlayerDeadEvent().Subscribe([&](IPlayer& target, IPlayer& killer) {
    order.push_back("dead");
    EXPECT_EQ(&target, &bot);
    EXPECT_EQ(&killer, scene.attacker);
    // The order of the three notices is a rule for listeners: damage and death are raised while
    // the fighter is still marked alive and tagged Enemy, and the killer is credited after the
    // mark, the tag and the layer have changed.
    EXPECT_FALSE(bot.GetIsDie()) << "listeners still see the bot alive";
    EXPECT_EQ(bot.CurHp(), 0);
    EXPECT_EQ(fighter.main->Tag(), "Enemy");
  });
  scene.attacker->onLevelUp = [&] {
    order.push_back("credit");
    EXPECT_TRUE(bot.GetIsDie()) << "the killer sees the bot dead";
    EXPECT_EQ(fighter.main->Tag(), "Untagged");
    EXPECT_EQ(fighter.main->Layer(), 9);
  };

  bot.GetDamage(4, *scene.attacker, {0, 0, 0});
  EXPECT_EQ(order, (std::vector<std::string>{"damage 0", "dead", "credit"}));
  // Listeners were told 0, but once the death is handled the stored health is 1.
  EXPECT_EQ(bot.CurHp(), 1);
  EXPECT_TRUE(bot.GetIsDie());
  EXPECT_EQ(scene.attacker->levelUps, 1);
  EXPECT_EQ(scene.Count<HitEffect>(), 1u) << "only the blow it survived";
  EXPECT_EQ(fighter.animator->CurrentState(), "Die");
  EXPECT_FALSE(fighter.animator->GetBool("isMove"));
  EXPECT_FALSE(fighter.range->ActiveSelf());

  const eng::Transform& root = bot.GetTransform();
  // Two units up and one and a half forward from the root. The effect is looked for two frames
  // later, as it is not expected at the moment of the blow.
  const eng::Vec3 effectAt = root.Position() + root.Up() * 2.0f + root.Forward() * 1.5f;
  scene.Frames(2);
  const std::vector<DeathEffect*> deaths = scene.world.FindComponents<DeathEffect>();
  ASSERT_EQ(deaths.size(), 1u);
  ExpectNear(deaths[0]->GetTransform().Position(), effectAt);
}

// Dead by a blow, or marked dead by a won match while still at full health: no later blow (a
// corpse that burns, a blast over it) changes health, notifies, shows an effect or credits a kill.
TEST(EnemyDamage, ABotMarkedDeadTakesNoDamageAtAll) {
  for (const bool killed : {true, false}) {
    SCOPED_TRACE(killed ? "killed" : "marked dead by a win");
    EnemyScene scene;
    Enemy& bot = scene.AddBot({0, 0.5f, 0});
    scene.Begin();
    if (killed) {
      scene.Kill(bot);
    } else {
      bot.SetIsDie(true);
    }
    const int hp = bot.CurHp();
    const int credits = scene.attacker->levelUps;
    // Lets the effect of the first death appear before it is counted, so that any later increase
    // would belong to the blows below.
    scene.Frames(2);
    const std::size_t deathEffects = scene.Count<DeathEffect>();
    int notices = 0;
    bot.PlayerGetDamageEvent().Subscribe([&](IPlayer&, IPlayer&, int, int) { ++notices; });
    bot.PlayerDeadEvent().Subscribe([&](IPlayer&, IPlayer&) { ++notices; });

    bot.GetDamage(5, *scene.attacker, {1, 2, 3});
    bot.GetDamage(Enemy::kMaxHp, *scene.attacker, {0, 0, 0});
    scene.Frames(2);
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(bot.CurHp(), hp);
    EXPECT_EQ(scene.attacker->levelUps, credits);
    EXPECT_EQ(scene.Count<HitEffect>(), 0u);
    EXPECT_EQ(scene.Count<DeathEffect>(), deathEffects);
    // Being marked dead by a win does not run the death steps, so that bot keeps its tag.
    EXPECT_EQ(scene.fighters[0].main->Tag(), killed ? "Untagged" : "Enemy");
  }
}

TEST(EnemyDamage, ABotThatDiesMidChargeNeverFires) {
  EnemyScene scene;
  Enemy& bot = scene.AddBot({0, 0.5f, 0});
  scene.Begin();
  scene.fighters[0].locator->EnemyDetection.Raise();
  scene.Frames(40);
  // 40 frames of charge give about 0.48, less than half of what a shot needs.
  const float charged = scene.Indicator(0).GetFloat("_TextScaller");
  ASSERT_GT(charged, 0.4f);
  scene.Kill(bot);
  scene.Frames(150);
  EXPECT_EQ(scene.Count<Bullet>(), 0u);
  EXPECT_EQ(scene.Indicator(0).GetFloat("_TextScaller"), charged) << "left where it stopped";
  EXPECT_NE(scene.fighters[0].animator->CurrentState(), "Long_Shot");
}

TEST(EnemyRespawn, ComesBackOneLevelLowerWithOneHealthPointAfterTwoSeconds) {
  struct Row {
    int level;
    bool gameOver;
    int backAt;
  };
  // A respawn takes one level away but does not go below 0: 3 becomes 2 and 0 stays 0. After a win
  // the bot still loses the level but remains marked dead.
  const Row rows[] = {{3, false, 2}, {0, false, 0}, {3, true, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.level) + (row.gameOver ? " after a win" : ""));
    EnemyScene scene;
    Enemy& bot = scene.AddBot({0, 0.5f, 0});
    scene.Begin();
    // Two kills per level.
    for (int kill = 0; kill < 2 * row.level; ++kill) bot.LevelUp();
    ASSERT_EQ(bot.Level, row.level);
    scene.Kill(bot);
    scene.manager->isGameOver = row.gameOver;
    const fixtures::Fighter& fighter = scene.fighters[0];
    const eng::Animator& animator = *fighter.animator;
    const eng::Vec3 diedAt = bot.GetTransform().Position();

    bot.Respawn();
    // The respawn is checked close to its turning points: no effect at 0.73 s, the effect by 0.77
    // s, the level and the tag at 1.5 s, and the return to play at 2 s.
    scene.Frames(73);
    EXPECT_EQ(scene.Count<ResurrectionEffect>(), 0u);
    scene.Frames(4);
    const std::vector<ResurrectionEffect*> effects =
        scene.world.FindComponents<ResurrectionEffect>();
    ASSERT_EQ(effects.size(), 1u);
    ExpectNear(effects[0]->GetTransform().Position(), diedAt);
    EXPECT_NEAR(std::abs(eng::Quat::Dot(effects[0]->GetTransform().Rotation(),
                                        eng::Quat::Euler(-90, 0, 0))),
                1.0f, 1e-5f);

    scene.Frames(71);  // 1.48 s
    EXPECT_EQ(bot.Level, row.level);
    EXPECT_EQ(fighter.main->Tag(), "Untagged");
    scene.Frames(4);  // 1.52 s
    EXPECT_EQ(bot.Level, row.backAt);
    for (int level = 0; level < fixtures::kGunCount; ++level) {
      EXPECT_EQ(fighter.models[static_cast<std::size_t>(level)]->ActiveSelf(), level == row.backAt)
          << "model " << level;
    }
    EXPECT_EQ(fighter.range->GetTransform().LocalScale(),
              bot.GunsList()[static_cast<std::size_t>(row.backAt)]->GetRangeIndicatorScale());
    // The bot comes back with the single point left by its death and not with full health.
    EXPECT_EQ(bot.CurHp(), 1);
    EXPECT_EQ(bot.kills, 0);
    EXPECT_EQ(fighter.main->Tag(), "Enemy");
    EXPECT_EQ(fighter.main->Layer(), 8);
    EXPECT_TRUE(animator.GetBool("Respawn"));
    // Between 1.5 and 2 s the bot has its fighter's tag and layer back but is still marked dead,
    // so blows do not count yet and its range indicator stays hidden.
    EXPECT_TRUE(bot.GetIsDie());
    EXPECT_FALSE(fighter.range->ActiveSelf());

    scene.Frames(46);  // 1.98 s
    EXPECT_TRUE(bot.GetIsDie());
    scene.Frames(4);  // 2.02 s
    // The dead mark is lifted only if the match is still on; the animator flag and the indicator
    // return to normal in either case.
    EXPECT_EQ(bot.GetIsDie(), row.gameOver) << "a won match keeps every fighter stopped";
    EXPECT_FALSE(animator.GetBool("Respawn"));
    EXPECT_TRUE(fighter.range->ActiveSelf());
  }
}

}  // namespace
}  // namespace gunrush
