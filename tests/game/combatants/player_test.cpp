/*
 * Drives the player's character through a headless match scene, one frame at a time, and checks
 * what its guns, body, animator, effects and event lists show afterwards. PlayerScene builds a
 * world and runs the first frame. The tests then push a scripted stick, teleport the body, raise
 * sensor entries or deal damage, advance a chosen number of frames and read the state. Time is
 * counted in frames of a hundredth of a second, so the frame counts are the timing under test.
 * Raises and Notifications attach to the character's events, so a test creates them after any
 * setup it doesn't want counted.
 */
#include "game/combatants/player.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/input.h"
#include "engine/platform/preference_store.h"
#include "engine/scene/world.h"
#include "game/fixtures/fighter_fixture.h"
#include "game/weapons/automatic_rifle.h"
#include "game/weapons/bullet.h"
#include "game/weapons/carabine.h"
#include "game/weapons/flame_thrower.h"
#include "game/weapons/rocket_gun.h"
#include "game/weapons/shotgun.h"
#include "game/weapons/submachine_gun.h"
#include "tests/scoped_temp_dir.h"

namespace gunrush {
namespace {

using fixtures::DeathEffect;
using fixtures::HitEffect;
using fixtures::ResurrectionEffect;

// The tolerance holds for each axis separately, not for the distance between the two points. Tests
// that read a velocity or a travelled distance pass a wider one than the default.
void ExpectNear(const eng::Vec3& actual, const eng::Vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A quaternion and its negative describe the same rotation, so the dot product of equal rotations
// is 1 or -1. Taking the absolute value accepts both.
void ExpectSameRotation(const eng::Quat& actual, const eng::Quat& expected) {
  EXPECT_NEAR(std::abs(eng::Quat::Dot(actual, expected)), 1.0f, 1e-5f);
}

// The character hovering half a unit above a 40 x 40 floor, gravity off, so the ground probe
// holds and nothing but the code moves it.
fixtures::FighterLayout Hovering() {
  fixtures::FighterLayout layout;
  layout.position = {0, 0.5f, 0};
  return layout;
}

// A match scene reduced to the player's character: a floor, the following camera, the match
// manager (its own start step held back) with bullet and effect templates, and a stand-in
// attacker turned 30 degrees. The constructor runs the first frame, with the start steps.
class PlayerScene {
 public:
  // The order matters: the store has to be registered and the scene complete before HeadlessFrame
  // runs the start steps, which look for their pieces. Whatever a test wants different at the
  // start must therefore come in through the layout or the store. Changes made after construction
  // reach a character that has already started.
  explicit PlayerScene(const fixtures::FighterLayout& layout = Hovering(),
                       eng::PreferenceStore* store = nullptr)
      : world(log) {
    // At 100 frames per second a frame lasts 0.01 s, so Frames(50) is half a second and a physics
    // step of 0.02 s comes every second frame.
    world.GetTime().SetTargetFrameRate(100);
    if (store != nullptr) world.ProvideService(store);
    fixtures::BuildFloor(world, "Floor", {40, 1, 40});
    cameraFollow = &fixtures::BuildFollowCamera(world);
    fighter = fixtures::BuildFighter(world, layout);
    player = &fighter.root->AddComponent<Player>();
    eng::GameObject& attackerObject = world.CreateObject("Attacker");
    attackerObject.GetTransform().SetRotation(eng::Quat::Euler(0, 30, 0));
    attacker = &attackerObject.AddComponent<fixtures::StubFighter>();
    manager = &fixtures::BuildMatchManager(world);
    fixtures::GiveFighterTemplates(*manager);
    // Taken after the scene is built and before the first frame, so comparing with it later
    // singles out errors logged by the start steps and what follows, not by the building.
    errorsBeforeStart = log.ErrorCount();
    world.HeadlessFrame();
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) world.HeadlessFrame();
  }
  // Runs frames until one of them has included a physics step. The limit of ten frames keeps a
  // world whose physics never steps from hanging the test; in that case it returns without
  // reporting anything, and the caller's next check has to notice.
  void UntilPhysicsStep() {
    const auto& physics = world.Module<eng::PhysicsWorld>();
    const std::uint64_t before = physics.StepCount();
    for (int i = 0; i < 10 && physics.StepCount() == before; ++i) world.HeadlessFrame();
  }
  // The script ignores the frame number it is given, so the stick stays at this value until the
  // next call replaces the script.
  void Stick(eng::Vec2 value) {
    world.Module<eng::Input>().Scripted().SetScript([value](std::int64_t) { return value; });
  }
  void Place(const eng::Vec3& position) { fighter.body->Teleport(position); }
  eng::Transform& Root() const { return fighter.root->GetTransform(); }
  // How far the camera has moved back along its own view direction since `before`.
  float CameraMovedBack(const eng::Vec3& before) const {
    // Positive means backwards and sideways travel counts for nothing. With a view along +z, a
    // camera that goes from z = 0 to z = -3 gives (0 - -3) * 1 = 3, and one that closes in gives a
    // negative number.
    const eng::Transform& camera = cameraFollow->GetTransform();
    return eng::Vec3::Dot(before - camera.Position(), camera.Forward());
  }
  eng::Vec3 CameraPosition() const { return cameraFollow->GetTransform().Position(); }
  template <typename T>
  std::size_t Count() {
    return world.FindComponents<T>().size();
  }
  void Kill() { player->GetDamage(Player::kMaxHp, *attacker, {0, 0, 0}); }

  // The declaration order is needed: the log writes to this stream and the world is built on the
  // log, so members must be constructed in this order and destroyed in reverse. The pointers below
  // refer to objects inside the world, which owns them, and are filled in by the constructor body.
  std::ostringstream logText;
  eng::Log log{logText};
  eng::World world;
  CameraPlayer* cameraFollow;
  fixtures::Fighter fighter;
  Player* player;
  fixtures::StubFighter* attacker;
  GameManager* manager;
  int errorsBeforeStart = 0;
};

// Counts the raises of the character's own two lists.
struct Raises {
  // The handlers capture this, so the object must stay at its address while the events can be
  // raised. Counting starts at construction: kills made during setup don't show up if the counter
  // is created after them.
  explicit Raises(Player& player) {
    player.EnemyKilledEvent.Subscribe([this] { ++enemyKilled; });
    player.LevelChangeEvent.Subscribe([this] { ++levelChange; });
  }
  int enemyKilled = 0;
  int levelChange = 0;
};

// --- Setup and arsenal ---

TEST(PlayerSetup, StartStepEquipsTheShotgunAndWritesTheStartValues) {
  fixtures::FighterLayout layout = Hovering();
  // The opposite of what a fresh character would show: the shotgun's model is off and the other
  // five are on. Equipping at level zero has to switch the first one on, and since there is no
  // lower level it must leave the rest as they are.
  layout.modelsActive = {false, true, true, true, true, true};
  PlayerScene scene(layout);
  const Player& player = *scene.player;

  EXPECT_EQ(scene.log.ErrorCount(), scene.errorsBeforeStart) << scene.logText.str();
  for (const eng::GameObject* model : scene.fighter.models) {
    EXPECT_TRUE(model->ActiveSelf()) << model->Name() << ": shown, and no model hidden";
  }
  EXPECT_EQ(scene.fighter.range->GetTransform().LocalScale(), eng::Vec3(80, 50, 85));
  EXPECT_EQ(player.shotgun->GetShootFireParticle(), scene.fighter.muzzleFlashes[0]);
  EXPECT_EQ(player.GetSpawnBullet(), &scene.fighter.spawnBullet->GetTransform());
  EXPECT_EQ(player.WeaponGroup, &scene.fighter.weaponGroup->GetTransform());
  EXPECT_EQ(&player.GetRootTransform(), &scene.Root());
  // Exactly one listener on the sensor: with two, a single entry would fire two volleys.
  EXPECT_EQ(scene.fighter.locator->EnemyDetection.Count(), 1u);

  EXPECT_EQ(player.RunSpeed(), 10.0f);
  EXPECT_EQ(player.gunLevel, 0);
  EXPECT_EQ(player.kills, 0);
  EXPECT_EQ(player.maxKills, 2);
  EXPECT_EQ(player.CurHp(), 100);
  EXPECT_EQ(player.MaxHp(), 100);
  EXPECT_EQ(player.GetAngleToEnemy(), 180.0f);
  EXPECT_FALSE(player.GetIsDie());
  EXPECT_TRUE(player.IsGrounded());
  EXPECT_FALSE(player.IsRamp());
}

TEST(PlayerSetup, BuildsOneGunOfEachKindInLevelOrder) {
  PlayerScene scene;
  fixtures::ExpectStandardArsenal(*scene.player);
}

TEST(PlayerSetup, EquipWeaponAtLevelThreeTouchesOnlyTheModelsBelowAndAt) {
  PlayerScene scene;
  Player& player = *scene.player;
  // The alternating pattern makes both changes visible. At level 3, model 2 goes from shown to
  // hidden and model 3 from hidden to shown, while 0, 1, 4 and 5 must keep their mixed values,
  // which would expose a loop that resets all models.
  const std::array<bool, 6> before = {true, false, true, false, true, false};
  for (std::size_t i = 0; i < before.size(); ++i) scene.fighter.models[i]->SetActive(before[i]);
  player.gunLevel = 3;
  player.EquipWeapon();

  const std::array<bool, 6> after = {true, false, false, true, true, false};
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(scene.fighter.models[i]->ActiveSelf(), after[i]) << "model " << i;
  }
  EXPECT_EQ(scene.fighter.range->GetTransform().LocalScale(), eng::Vec3(42.5f, 50, 170));
  EXPECT_EQ(player.automaticRifle->GetShootFireParticle(), scene.fighter.muzzleFlashes[3]);
}

TEST(PlayerSetup, AMissingPieceIsNamedOnceAndWhatNeedsItIsSkipped) {
  fixtures::LoggedWorld bare;
  // A bare root: no children, no body, no animator, no sensor, no health bar, no manager.
  Player& player = bare.world.CreateObject("Player").AddComponent<Player>();
  bare.world.HeadlessFrame();
  // The first frame reports the missing pieces. The count is frozen here because everything below,
  // from running to respawning, must skip what it lacks without logging again.
  const int errors = bare.log.ErrorCount();
  const std::string reported = bare.text.str();
  for (const char* piece : {"animator", "muzzle point", "range indicator", "weapon holder",
                            "rigid body", "EnemyLocator", "match manager", "name label"}) {
    EXPECT_NE(reported.find(piece), std::string::npos) << piece;
  }

  bare.world.Module<eng::Input>().Scripted().SetScript([](std::int64_t) {
    return eng::Vec2{1, 0};
  });
  for (int i = 0; i < 20; ++i) bare.world.HeadlessFrame();
  // Two kills make a level, so four bring the character to level 2. The blows of 30 and 80
  // together exceed 100 health and kill it, and the respawn takes one level away, which is where
  // the expected level 1 and health 1 come from. Striking itself adds no kill.
  for (int i = 0; i < 4; ++i) player.LevelUp();
  player.GetDamage(30, player, {});
  player.GetDamage(80, player, {});
  player.Respawn();
  for (int i = 0; i < 250; ++i) bare.world.HeadlessFrame();
  EXPECT_EQ(bare.log.ErrorCount(), errors) << bare.text.str();
  EXPECT_EQ(player.gunLevel, 1);
  EXPECT_EQ(player.CurHp(), 1);
  EXPECT_FALSE(player.GetIsDie());
}

// --- Name ---

bool IsGeneratedName(const std::string& name) {
  // Six letters and four digits make ten characters. The length check guarantees that substr(6)
  // yields four characters, and the digit check has to precede std::stoi, which throws on letters
  // and would accept a sign such as "+123".
  if (name.size() != 10 || name.rfind("Player", 0) != 0) return false;
  const std::string digits = name.substr(6);
  if (digits.find_first_not_of("0123456789") != std::string::npos) return false;
  const int number = std::stoi(digits);
  return number >= 1111 && number <= 9998;
}

TEST(PlayerNick, ShortStoredNamesAreReplacedByAGeneratedNameThatIsKept) {
  struct Row {
    const char* label;
    bool hasKey;
    const char* stored;
    bool generated;
  };
  // The limit is two letters, not two bytes. "Al" and the single letter of two bytes are equally
  // long in bytes, yet the first is kept and the second replaced, so a plain size() comparison
  // would fail one of these rows.
  const Row rows[] = {{"missing key", false, "", true},
                      {"empty", true, "", true},
                      {"one space", true, " ", true},
                      {"one letter", true, "A", true},
                      {"one letter of two bytes", true, "\xD0\x96", true},
                      {"two letters", true, "Al", false},
                      {"two letters of two bytes", true, "\xD0\x96\xD0\xB0", false},
                      {"a name", true, "Maverick", false}};
  const ScopedTempDir folder;
  int fileNumber = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    std::ostringstream storeText;
    eng::Log storeLog(storeText);
    // Each row gets its own numbered file, so a name generated and stored in one row can't be
    // found by the next.
    eng::PreferenceStore store(folder / (std::to_string(++fileNumber) + ".dat"), storeLog);
    // Leaving the key out is a separate case from storing an empty string, and both must lead to a
    // generated name.
    if (row.hasKey) store.SetString("Nickname", row.stored);

    std::string shown;
    {
      // The scene lives only inside this block. The checks below read what remains in the store
      // once that match is gone.
      PlayerScene scene(Hovering(), &store);
      shown = scene.fighter.nickName->GetText();
    }
    if (!row.generated) {
      EXPECT_EQ(shown, row.stored);
      EXPECT_EQ(store.GetString("Nickname"), row.stored);
      continue;
    }
    EXPECT_TRUE(IsGeneratedName(shown)) << shown;
    EXPECT_EQ(store.GetString("Nickname"), shown);
    // The next match finds the generated name and keeps it.
    PlayerScene nextMatch(Hovering(), &store);
    EXPECT_EQ(nextMatch.fighter.nickName->GetText(), shown);
  }
}

TEST(PlayerNick, WithoutAStoreTheNameIsMadeUpForThisMatchAndNothingIsLogged) {
  PlayerScene scene;
  EXPECT_TRUE(IsGeneratedName(scene.fighter.nickName->GetText()))
      << scene.fighter.nickName->GetText();
  EXPECT_EQ(scene.log.ErrorCount(), scene.errorsBeforeStart) << scene.logText.str();
}

// --- Movement ---

TEST(PlayerMovement, GetAngleMeasuresClockwiseFromPlusX) {
  struct Row {
    eng::Vec2 me, target;
    double degrees;
  };
  // The expected values are the negated atan2 of the offset from me to target. From (2, 0) to (1,
  // -1) the offset is (-1, -1), whose atan2 is -135 degrees, giving 135. Straight left gives -180
  // rather than 180, and the distance has no influence, as the row with 0.1 shows.
  const Row rows[] = {{{0, 0}, {1, 0}, 0},     {{0, 0}, {0, 1}, -90}, {{0, 0}, {0, -2}, 90},
                      {{0, 0}, {-1, 0}, -180}, {{1, 1}, {2, 2}, -45}, {{0, 0}, {0.1f, 0}, 0},
                      {{2, 0}, {1, -1}, 135}};
  for (const Row& row : rows) {
    EXPECT_NEAR(Player::GetAngle(row.me, row.target), row.degrees, 1e-9)
        << row.target.x << ", " << row.target.y;
  }
}

TEST(PlayerMovement, CentredStickLeavesFacingAndVelocityAloneAndIsMoveFollowsSpeed) {
  PlayerScene scene;
  // A facing other than the default, so that a centred stick which reset the rotation would be
  // noticed.
  scene.Root().SetLocalEulerAngles({0, 30, 0});
  const eng::Quat facing = scene.Root().Rotation();
  struct Row {
    eng::Vec3 velocity;
    bool isMove;
  };
  // The animator flag doesn't follow the length of the velocity: (3, 0, -3) is about 4.24 long and
  // still counts as standing, while (3.5, 0, 0) counts as moving. The row (0, 0, -4) shows that
  // negative directions count too.
  const Row rows[] = {{{1, 0, 2}, false},
                      {{3, 0, -3}, false},
                      {{3.5f, 0, 0}, true},
                      {{0, 0, -4}, true},
                      {{-2, 0, 2}, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.velocity.x);
    scene.fighter.body->SetVelocity(row.velocity);
    scene.Frames(3);
    ExpectNear(scene.fighter.body->Velocity(), row.velocity);
    ExpectSameRotation(scene.Root().Rotation(), facing);
    EXPECT_EQ(scene.fighter.animator->GetBool("isMove"), row.isMove);
  }
}

TEST(PlayerMovement, AnyPushRunsAtFullSpeedTheWayTheStickPoints) {
  struct Row {
    eng::Vec2 stick;
    eng::Vec3 facing;
  };
  const float diagonal = std::sqrt(0.5f);
  // The stick's length must drop out. (0.2, -0.2) is normalised to about (0.707, -0.707), so the
  // velocity becomes (7.07, 0, -7.07), just as fast as a full push.
  const Row rows[] = {{{0.1f, 0}, {1, 0, 0}},
                      {{0, 1}, {0, 0, 1}},
                      {{0, -0.5f}, {0, 0, -1}},
                      {{-0.3f, 0}, {-1, 0, 0}},
                      {{1, 1}, {diagonal, 0, diagonal}},
                      {{0.2f, -0.2f}, {diagonal, 0, -diagonal}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.stick.x << ", " << row.stick.y);
    // A new scene for each row, so the facing and velocity can't be left over from the row before.
    PlayerScene scene;
    scene.Stick(row.stick);
    scene.Frames(1);
    ExpectNear(scene.Root().Forward(), row.facing);
    ExpectNear(scene.fighter.body->Velocity(), row.facing * 10.0f, 1e-3f);
  }

  // A tenth of the way right covers ten units along +x in a second.
  PlayerScene scene;
  scene.Stick({0.1f, 0});
  scene.Frames(1);
  const eng::Vec3 start = scene.Root().Position();
  scene.Frames(100);
  // Position advances in physics steps of 0.02 s, which is 0.2 units at speed 10. The tolerance of
  // 0.25 therefore allows for one step more or less inside the measured second.
  ExpectNear(scene.Root().Position() - start, {10, 0, 0}, 0.25f);
}

TEST(PlayerMovement, InTheAirTheStickSteersByForceAtAThirdOfTheRunSpeed) {
  PlayerScene scene;
  scene.Place({0, 3, 0});
  // The ground probe has to run at the new height before the character counts as airborne. The
  // assertion guards the rest, since on the ground the stick would set the velocity directly
  // instead of pushing.
  scene.Frames(2);
  ASSERT_FALSE(scene.player->IsGrounded());
  scene.fighter.body->SetVelocity({0, 0, 0});
  scene.Stick({1, 0});
  // The force of each frame acts over the next physics step: 2 frames per step at 100 fps, so two
  // pushes of (10 / 3, -2, 0) per step of 0.02 s on a body of mass 1.
  scene.UntilPhysicsStep();
  // Waiting for a step first and clearing the velocity right after it means the next step starts
  // from rest and applies one full interval of pushes.
  scene.fighter.body->SetVelocity({0, 0, 0});
  scene.UntilPhysicsStep();
  const eng::Vec3 velocity = scene.fighter.body->Velocity();
  EXPECT_GT(velocity.x, 0.0f);
  // The ratio of the two components is 10 / 3 / 2, about 1.667, however many pushes fall into a
  // step. Gravity is off, so the downward part comes from the character's own code.
  EXPECT_NEAR(velocity.x / -velocity.y, 10.0f / 3.0f / 2.0f, 1e-3f);
}

// Pads of ground away from the floor: a slope of 10 degrees, level ground tagged "Ramp", and no
// ground at all.
struct Pads {
  // The floor reaches 20 units from the origin and the pads 10 from their centres, so none overlap
  // and nothing lies under x = 200. All four spots share the hovering height, half a unit above a
  // surface at y = 0.
  static constexpr eng::Vec3 kFloor{0, 0.5f, 0};
  static constexpr eng::Vec3 kSlope{50, 0.5f, 0};
  static constexpr eng::Vec3 kRampTagged{100, 0.5f, 0};
  static constexpr eng::Vec3 kVoid{200, 0.5f, 0};

  explicit Pads(eng::World& world) {
    const eng::Quat tilt = eng::Quat::Euler(0, 0, 10);
    // Top face through (50, 0, 0).
    eng::GameObject& slope = world.CreateObject("Slope");
    slope.GetTransform().SetPositionAndRotation(eng::Vec3{50, 0, 0} - tilt * eng::Vec3::Up() * 0.5f,
                                                tilt);
    slope.AddComponent<eng::BoxCollider>().SetSize({20, 1, 20});
    eng::GameObject& ramp = world.CreateObject("RampPad");
    ramp.SetTag("Ramp");
    // The box is one unit high, so a centre at -0.5 puts its top at y = 0, level with where the
    // slope's top face passes through its middle.
    ramp.GetTransform().SetPosition({100, -0.5f, 0});
    ramp.AddComponent<eng::BoxCollider>().SetSize({20, 1, 20});
  }
};

TEST(PlayerMovement, IsRampFollowsSlopesAndRampTaggedGroundKeepsItGoing) {
  PlayerScene scene;
  Pads pads(scene.world);
  struct Row {
    const char* where;
    eng::Vec3 position;
    bool isRamp;
  };
  // The rows share one scene and their order is the test: the same tagged level pad gives false
  // when reached from the floor and true when reached from the slope. The state carries over from
  // row to row, so inserting or moving a row changes what the later ones should expect.
  const Row rows[] = {{"level floor", Pads::kFloor, false},
                      {"level Ramp tag starts nothing", Pads::kRampTagged, false},
                      {"slope", Pads::kSlope, true},
                      {"level Ramp tag keeps it", Pads::kRampTagged, true},
                      {"level untagged ends it", Pads::kFloor, false},
                      {"slope again", Pads::kSlope, true},
                      {"no ground leaves it", Pads::kVoid, true},
                      {"level floor again", Pads::kFloor, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.where);
    scene.Place(row.position);
    scene.Frames(2);
    EXPECT_EQ(scene.player->IsRamp(), row.isRamp);
  }
}

TEST(PlayerMovement, ASlopeBoostsToTwentyAndLeavingItFadesTheSpeedToTenOverOneSecond) {
  PlayerScene scene;
  Pads pads(scene.world);
  const auto boosting = [&scene] {
    return scene.fighter.boostEffects[0]->IsPlaying() && scene.fighter.boostEffects[1]->IsPlaying();
  };
  const auto idle = [&scene] {
    return !scene.fighter.boostEffects[0]->IsPlaying() &&
           !scene.fighter.boostEffects[1]->IsPlaying();
  };
  ASSERT_TRUE(idle());

  scene.Place(Pads::kSlope);
  scene.Frames(1);
  EXPECT_TRUE(scene.player->IsRamp());
  EXPECT_TRUE(boosting()) << "in the frame step that found the slope";
  EXPECT_EQ(scene.player->RunSpeed(), 10.0f) << "the boost waits for the physics step";
  // Finding the slope and raising the speed happen in different steps: the frame step sets the
  // ramp state and the effects, and the following physics step doubles the speed and sets the
  // animator flag.
  scene.UntilPhysicsStep();
  EXPECT_EQ(scene.player->RunSpeed(), 20.0f);
  EXPECT_TRUE(scene.fighter.animator->GetBool("BoostSpeed"));

  scene.Place(Pads::kFloor);
  scene.Frames(1);
  EXPECT_FALSE(scene.player->IsRamp());
  EXPECT_TRUE(idle()) << "in the frame step that found level ground";
  scene.UntilPhysicsStep();
  // Leaving the slope takes a first tenth off the speed in the physics step, and the fade then
  // runs from 19.9, not from 20.
  EXPECT_EQ(scene.player->RunSpeed(), 19.9f);
  EXPECT_FALSE(scene.fighter.animator->GetBool("BoostSpeed"));
  scene.Frames(50);
  // Fifty frames are half the fade, halfway between 19.9 and 10: 19.9 - 9.9 / 2 = 14.95. A frame
  // is worth about 0.1, so the tolerance of 0.02 would catch a fade that is one frame early or
  // late.
  EXPECT_NEAR(scene.player->RunSpeed(), 14.95f, 0.02f);
  // This makes 101 frames, just past the full second, where the speed must be exactly 10 and not
  // merely close. The further 20 frames would reveal a second fade started by a later step.
  scene.Frames(51);
  EXPECT_EQ(scene.player->RunSpeed(), 10.0f);
  scene.Frames(20);
  EXPECT_EQ(scene.player->RunSpeed(), 10.0f) << "one fade only";
}

TEST(PlayerMovement, ThePhysicsStepCutsTheVelocityToTwentyFourKeepingItsDirection) {
  struct Row {
    eng::Vec3 velocity, after;
  };
  // The first velocity is 30 long and gets scaled by 24 / 30 = 0.8 on both axes. Exactly 24 is
  // still allowed, and (10, 0, -20), about 22.4 long, stays as it is, so the limit applies to the
  // length and not to the sum of the axes.
  const Row rows[] = {{{18, 0, 24}, {14.4f, 0, 19.2f}},
                      {{0, 0, -30}, {0, 0, -24}},
                      {{0, 0, 24}, {0, 0, 24}},
                      {{10, 0, -20}, {10, 0, -20}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.velocity.z);
    PlayerScene scene;
    // Aligns the test with the physics clock, so the velocity set next goes through one whole step
    // before it is read.
    scene.UntilPhysicsStep();
    scene.fighter.body->SetVelocity(row.velocity);
    scene.UntilPhysicsStep();
    ExpectNear(scene.fighter.body->Velocity(), row.after, 1e-3f);
  }
}

// What the animator and the range indicator show in each frame of a fall.
struct FallRecord {
  int airFrames = 0;
  int takeOffs = 0;
  // A set, so a trick number redrawn during the fall would show as a second element, and an
  // unchanged one leaves a single element however many frames it lasts.
  std::set<int> tricks;
  bool rangeShownInTheAir = false;
};

// Starts as if the character had been on the ground, so a scene that is already airborne in the
// first recorded frame counts as one take-off. A take-off is a change of isAir from false to true,
// which is not the same as losing the ground: see the short hop, where the first never happens.
FallRecord RecordFall(PlayerScene& scene, int frames) {
  FallRecord record;
  bool wasAir = false;
  for (int i = 0; i < frames; ++i) {
    scene.Frames(1);
    const bool isAir = scene.fighter.animator->GetBool("isAir");
    if (isAir && !wasAir) {
      ++record.takeOffs;
      // Written again only once the character stands on the ground.
      scene.fighter.animator->SetBool("isMove", true);
    }
    if (isAir) {
      ++record.airFrames;
      record.tricks.insert(scene.fighter.animator->GetInteger("Trick"));
    }
    if (!scene.player->IsGrounded() && scene.fighter.range->ActiveSelf()) {
      record.rangeShownInTheAir = true;
    }
    wasAir = isAir;
  }
  return record;
}

TEST(PlayerMovement, AFallFromEightUnitsShowsOneTrickUntilItLands) {
  fixtures::FighterLayout layout;
  layout.position = {0, 8, 0};
  layout.useGravity = true;
  PlayerScene scene(layout);
  // Three seconds, long enough to include the landing, so the checks after it describe the
  // character standing again. That isMove is false by then proves it was rewritten, as RecordFall
  // had set it to true at the take-off.
  const FallRecord record = RecordFall(scene, 300);
  EXPECT_EQ(record.takeOffs, 1);
  EXPECT_GT(record.airFrames, 10);
  ASSERT_EQ(record.tricks.size(), 1u) << "one draw for the whole fall";
  EXPECT_GE(*record.tricks.begin(), 1);
  EXPECT_LE(*record.tricks.begin(), 6);
  EXPECT_FALSE(record.rangeShownInTheAir);
  EXPECT_TRUE(scene.player->IsGrounded());
  EXPECT_FALSE(scene.fighter.animator->GetBool("isAir"));
  EXPECT_FALSE(scene.fighter.animator->GetBool("isMove"));
  EXPECT_TRUE(scene.fighter.range->ActiveSelf());
}

// Two thresholds are at work. From a height of 2 the character is off the ground, which hides the
// indicator, but not high enough for isAir, so no trick number is drawn and Trick keeps its 0.
TEST(PlayerMovement, AShortHopHidesTheRangeIndicatorAndShowsNoTrick) {
  fixtures::FighterLayout layout;
  layout.position = {0, 2, 0};
  layout.useGravity = true;
  PlayerScene scene(layout);
  scene.Frames(1);
  EXPECT_FALSE(scene.player->IsGrounded());
  EXPECT_FALSE(scene.fighter.range->ActiveSelf());
  const FallRecord record = RecordFall(scene, 200);
  EXPECT_EQ(record.takeOffs, 0);
  EXPECT_EQ(scene.fighter.animator->GetInteger("Trick"), 0);
  EXPECT_TRUE(scene.player->IsGrounded());
  EXPECT_TRUE(scene.fighter.range->ActiveSelf());
}

TEST(PlayerMovement, WhileDeadOnlyTheAnimationIsUpdated) {
  PlayerScene scene;
  scene.Kill();
  scene.Stick({1, 0});
  const eng::Quat facing = scene.Root().Rotation();
  // Three outcomes can be told apart: an obeyed stick would turn the character to +x and set the
  // speed to 10, an unlimited body would keep 30, and the expected 24 means that the stick was
  // ignored while the physics step still applied its limit.
  scene.fighter.body->SetVelocity({30, 0, 0});
  scene.UntilPhysicsStep();
  ExpectSameRotation(scene.Root().Rotation(), facing);
  EXPECT_NEAR(scene.fighter.body->Velocity().x, 24.0f, 1e-3f) << "the limit still holds";
  EXPECT_TRUE(scene.fighter.animator->GetBool("isMove"));
}

// --- Combat and life ---

TEST(PlayerCombat, ADetectionFiresTheCurrentGunOnlyWhileAliveAndOnTheGround) {
  enum class Situation { kAlive, kInTheAir, kDead };
  struct Row {
    const char* label;
    Situation situation;
    int entries;
    std::size_t bullets;
  };
  // A shotgun volley is ten pellets of 10 damage each, and two raises without a frame between them
  // give two full volleys: the pause after a shot doesn't block the second.
  const Row rows[] = {{"one entry", Situation::kAlive, 1, 10},
                      {"two entries in one frame", Situation::kAlive, 2, 20},
                      {"in the air", Situation::kInTheAir, 1, 0},
                      {"dead", Situation::kDead, 1, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    PlayerScene scene;
    if (row.situation == Situation::kInTheAir) {
      scene.Place({0, 3, 0});
      // The character learns that it has left the ground during a frame, so without this one it
      // would still fire.
      scene.Frames(1);
    }
    // Sets the mark without the death steps, which is why the animator is expected in "Idle" and
    // not in "Die".
    if (row.situation == Situation::kDead) scene.player->SetIsDie(true);
    for (int i = 0; i < row.entries; ++i) scene.fighter.locator->EnemyDetection.Raise();
    const std::vector<Bullet*> bullets = scene.world.FindComponents<Bullet>();
    EXPECT_EQ(bullets.size(), row.bullets);
    for (const Bullet* bullet : bullets) {
      EXPECT_EQ(bullet->damage, 10);
      EXPECT_EQ(bullet->owner, scene.player);
    }
    EXPECT_EQ(scene.fighter.animator->CurrentState(), row.bullets > 0 ? "Long_Shot" : "Idle");
  }
}

// With the sensor under the range indicator, as the content has it, the first entry's shot
// hides the sensor while the step's other entries wait their turn: each must still fire.
TEST(PlayerCombat, FightersEnteringTheSensorTogetherDrawAVolleyEach) {
  for (const int entries : {2, 3}) {
    SCOPED_TRACE(std::to_string(entries) + " entries in one frame");
    fixtures::FighterLayout layout = Hovering();
    layout.sensorUnderRange = true;
    PlayerScene scene(layout);
    const eng::Vec3 spots[] = {{2, 0.5f, 0}, {-2, 0.5f, 0}, {0, 0.5f, 2}};
    std::vector<eng::Rigidbody*> visitors;
    for (int i = 0; i < entries; ++i) {
      visitors.push_back(&fixtures::BuildVisitor(scene.world, "Bot" + std::to_string(i)));
    }
    scene.Frames(2);
    // All visitors are moved before the same physics step, so the sensor reports their entries
    // together.
    for (int i = 0; i < entries; ++i) visitors[static_cast<std::size_t>(i)]->Teleport(spots[i]);
    scene.UntilPhysicsStep();
    const auto pellets = static_cast<std::size_t>(10 * entries);
    EXPECT_EQ(scene.Count<Bullet>(), pellets) << "when they enter";
    EXPECT_FALSE(scene.fighter.range->ActiveSelf());
    // The pellets fly their 7 units long before the indicator comes back; then everyone still
    // inside is reported anew, each with a volley again.
    for (int i = 0; i < 100 && !scene.fighter.range->ActiveSelf(); ++i) scene.Frames(1);
    ASSERT_TRUE(scene.fighter.range->ActiveSelf());
    ASSERT_EQ(scene.Count<Bullet>(), 0u);
    scene.UntilPhysicsStep();
    EXPECT_EQ(scene.Count<Bullet>(), pellets) << "when the indicator is back";
  }
}

TEST(PlayerCombat, TheRangeIndicatorIsHiddenForThePauseAfterAShot) {
  PlayerScene scene;
  // Set by hand so that the shot has something to clear.
  scene.fighter.animator->SetBool("isMove", true);
  scene.fighter.locator->EnemyDetection.Raise();
  EXPECT_FALSE(scene.fighter.range->ActiveSelf());
  EXPECT_FALSE(scene.fighter.animator->GetBool("isMove"));
  // Still hidden at 0.65 s and back at 0.75 s, which brackets the pause without depending on the
  // exact frame.
  scene.Frames(65);
  EXPECT_FALSE(scene.fighter.range->ActiveSelf());
  scene.Frames(10);
  EXPECT_TRUE(scene.fighter.range->ActiveSelf());
}

TEST(PlayerCombat, EverySecondKillEquipsTheNextGunUpToTheRocketGun) {
  PlayerScene scene;
  Player& player = *scene.player;
  std::vector<int> killsSeenByKillList;
  std::vector<std::pair<int, int>> seenByLevelList;  // (kills, gunLevel)
  player.EnemyKilledEvent.Subscribe([&] { killsSeenByKillList.push_back(player.kills); });
  player.LevelChangeEvent.Subscribe(
      [&] { seenByLevelList.emplace_back(player.kills, player.gunLevel); });

  for (int kill = 1; kill <= 13; ++kill) {
    SCOPED_TRACE(kill);
    // Levels are gained on kills 2, 4, 6, 8 and 10, and min(13 / 2, 5) keeps the level at 5
    // afterwards. From then on the kill counter is no longer reset, so kills 11, 12 and 13 read 1,
    // 2 and 3.
    const bool levels = kill % 2 == 0 && kill <= 10;
    const int level = std::min(kill / 2, 5);
    const eng::Vec3 cameraBefore = scene.CameraPosition();
    player.LevelUp();
    // Gives the camera time to finish its move, since the next round takes the position it has
    // reached as its starting point.
    scene.Frames(40);

    EXPECT_EQ(player.gunLevel, level);
    EXPECT_EQ(player.kills, kill <= 10 ? kill % 2 : kill - 10);
    ASSERT_EQ(killsSeenByKillList.size(), static_cast<std::size_t>(kill));
    // The kill list is raised before the counter is reset: at kill 4 its listeners see 2, while
    // player.kills reads 0 once LevelUp has returned. The level list is raised after the reset and
    // sees 0 together with the new level.
    EXPECT_EQ(killsSeenByKillList.back(), kill <= 10 ? 2 - kill % 2 : kill - 10);
    EXPECT_EQ(seenByLevelList.size(), static_cast<std::size_t>(level));
    EXPECT_NEAR(scene.CameraMovedBack(cameraBefore), levels ? 3.465f : 0.0f, 1e-2f);
    if (!levels) continue;
    EXPECT_EQ(seenByLevelList.back(), std::make_pair(0, level));
    EXPECT_TRUE(scene.fighter.models[static_cast<std::size_t>(level)]->ActiveSelf());
    EXPECT_FALSE(scene.fighter.models[static_cast<std::size_t>(level - 1)]->ActiveSelf());
  }
  EXPECT_EQ(player.rocketGun->GetShootFireParticle(), scene.fighter.muzzleFlashes[5]);
  EXPECT_EQ(scene.fighter.range->GetTransform().LocalScale(), eng::Vec3(50, 50, 245));
}

TEST(PlayerCombat, AKillCreditedWhileDeadChangesNothing) {
  PlayerScene scene;
  Player& player = *scene.player;
  // One real kill beforehand leaves the counter one short of a level, so if either credit below
  // were counted, the level would change as well.
  player.LevelUp();
  player.SetIsDie(true);
  Raises raises(player);
  player.LevelUp();
  player.LevelUp();
  EXPECT_EQ(player.kills, 1);
  EXPECT_EQ(player.gunLevel, 0);
  EXPECT_EQ(raises.enemyKilled, 0);
  EXPECT_EQ(raises.levelChange, 0);
}

// The damage and death notifications of the character, as its listeners see them.
struct Notifications {
  // The expectations inside the handlers run only when an event is raised, so a test of silence
  // must also check that the log is empty. They accept the scene's attacker as the sole source of
  // a blow, and a notified self-inflicted hit would fail here.
  explicit Notifications(PlayerScene& scene) {
    Player& player = *scene.player;
    player.PlayerGetDamageEvent().Subscribe(
        [&, this](IPlayer& target, IPlayer& owner, int curHp, int maxHp) {
          log.push_back("damage " + std::to_string(curHp) + "/" + std::to_string(maxHp));
          EXPECT_EQ(&target, &player);
          EXPECT_EQ(&owner, scene.attacker);
        });
    player.PlayerDeadEvent().Subscribe([&, this](IPlayer& target, IPlayer& killer) {
      // Raised after the character is marked dead and its indicator hidden, before its body is
      // retagged and the killer credited.
      log.push_back("dead");
      EXPECT_EQ(&target, &player);
      EXPECT_EQ(&killer, scene.attacker);
      EXPECT_TRUE(player.GetIsDie());
      EXPECT_FALSE(scene.fighter.range->ActiveSelf());
      tagsBefore.push_back(scene.fighter.main->Tag());
      killerCreditsBefore.push_back(scene.attacker->levelUps);
    });
  }
  std::vector<std::string> log;
  std::vector<std::string> tagsBefore;
  std::vector<int> killerCreditsBefore;
};

TEST(PlayerCombat, DamageThatLeavesHealthShowsAHitEffectAtTheStrikeTurnedLikeTheAttacker) {
  PlayerScene scene;
  Notifications notifications(scene);
  scene.player->GetDamage(30, *scene.attacker, {1, 2, 3});
  EXPECT_EQ(notifications.log, std::vector<std::string>{"damage 70/100"});
  EXPECT_EQ(scene.player->CurHp(), 70);
  const std::vector<HitEffect*> effects = scene.world.FindComponents<HitEffect>();
  ASSERT_EQ(effects.size(), 1u);
  // The strike was at (1, 2, 3), so the effect stands one unit above it. The 30 degrees come from
  // the attacker's rotation, not from the victim's.
  ExpectNear(effects[0]->GetTransform().Position(), {1, 3, 3});
  ExpectSameRotation(effects[0]->GetTransform().Rotation(), eng::Quat::Euler(0, 30, 0));
  EXPECT_FALSE(scene.player->GetIsDie());
  EXPECT_EQ(scene.attacker->levelUps, 0);
}

TEST(PlayerCombat, TheKillingBlowRunsTheDeathSteps) {
  PlayerScene scene;
  Notifications notifications(scene);
  scene.Kill();
  EXPECT_EQ(notifications.log, (std::vector<std::string>{"damage 0/100", "dead"}));
  EXPECT_EQ(notifications.killerCreditsBefore, std::vector<int>{0});
  EXPECT_EQ(notifications.tagsBefore, std::vector<std::string>{"Player"});
  EXPECT_TRUE(scene.player->GetIsDie());
  // The body leaves its tag and layer on death. The respawn test expects both back, as "Player"
  // and 8.
  EXPECT_EQ(scene.fighter.main->Tag(), "Untagged");
  EXPECT_EQ(scene.fighter.main->Layer(), 9);
  EXPECT_EQ(scene.attacker->levelUps, 1);
  EXPECT_EQ(scene.fighter.animator->CurrentState(), "Die");
  // A killing blow shows no hit effect; the death effect takes its place.
  EXPECT_EQ(scene.Count<HitEffect>(), 0u);
  scene.Frames(2);
  const std::vector<DeathEffect*> deaths = scene.world.FindComponents<DeathEffect>();
  ASSERT_EQ(deaths.size(), 1u);
  // Two up and one and a half along the facing (+z) from the root at (0, 0.5, 0).
  ExpectNear(deaths[0]->GetTransform().Position(), {0, 2.5f, 1.5f});
}

// Dead by a blow, or marked dead by a won match while still at full health: no later blow, from
// anybody, changes health, notifies, shows an effect or credits a kill.
TEST(PlayerCombat, ACharacterMarkedDeadTakesNoDamageAtAll) {
  for (const bool killed : {true, false}) {
    SCOPED_TRACE(killed ? "killed" : "marked dead by a win");
    PlayerScene scene;
    if (killed) {
      scene.Kill();
    } else {
      scene.player->SetIsDie(true);
    }
    const int hp = scene.player->CurHp();
    // Lets the death effect of the first case appear before it is counted. The listeners are
    // attached after that, so the first death isn't in their log.
    scene.Frames(2);
    const std::size_t deathEffects = scene.Count<DeathEffect>();
    Notifications notifications(scene);
    Raises raises(*scene.player);
    const int credits = scene.attacker->levelUps;
    // Covers a blow smaller than full health, a blow that would kill, and one from the character
    // itself. In the row marked dead by a win, health is still 100, so even the 5 would show.
    scene.player->GetDamage(5, *scene.attacker, {1, 2, 3});
    scene.player->GetDamage(Player::kMaxHp, *scene.attacker, {});
    scene.player->GetDamage(Player::kMaxHp, *scene.player, {});
    scene.Frames(2);
    EXPECT_TRUE(notifications.log.empty());
    EXPECT_EQ(scene.player->CurHp(), hp);
    EXPECT_EQ(scene.attacker->levelUps, credits);
    EXPECT_EQ(raises.enemyKilled, 0);
    EXPECT_EQ(scene.Count<HitEffect>(), 0u);
    EXPECT_EQ(scene.Count<DeathEffect>(), deathEffects);
    EXPECT_EQ(scene.fighter.main->Tag(), killed ? "Untagged" : "Player");
  }
}

TEST(PlayerCombat, KilledByItselfTheCharacterIsCreditedWithNothing) {
  PlayerScene scene;
  Raises raises(*scene.player);
  // The character is marked dead before the killer is credited, and a credit to a dead character
  // changes nothing, so its own death can't count as a kill.
  scene.player->GetDamage(100, *scene.player, {});
  EXPECT_TRUE(scene.player->GetIsDie());
  EXPECT_EQ(scene.player->kills, 0);
  EXPECT_EQ(raises.enemyKilled, 0);
}

// The pose drawn for a fighter lies down along the clock of the animator state "Die", so it
// stays a death pose only while that state holds and its clock runs on. The content's controller
// is used, with its transitions, and the corpse keeps being struck the way a flame burns it.
TEST(PlayerCombat, AfterAnyDeathTheDrawnPoseStaysADeathPose) {
  struct Row {
    const char* where;
    eng::Vec3 position;
    bool gravity;
    eng::Vec2 stick;
    int framesBefore;
  };
  // The frames beforehand put the character into the wanted state: 3 frames from a height of 2
  // leave it falling without a trick, 20 frames from 8 bring it into one, and 20 on the slope are
  // enough for the boost.
  const Row rows[] = {{"standing on the ground", Pads::kFloor, false, {0, 0}, 20},
                      {"running on the ground", Pads::kFloor, false, {0, 1}, 20},
                      {"in the air", {0, 2, 0}, true, {0, 1}, 3},
                      {"in a trick", {0, 8, 0}, true, {0, 0}, 20},
                      {"on a ramp", Pads::kSlope, false, {0, 0}, 20},
                      {"boosting", Pads::kSlope, false, {0, 1}, 20}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.where);
    fixtures::FighterLayout layout;
    layout.position = row.position;
    layout.useGravity = row.gravity;
    PlayerScene scene(layout);
    // The pads are built after the scene has run its first frame, so the slope rows begin with
    // nothing below them. Gravity is off in those rows, which keeps the character in place until
    // the slope exists.
    Pads pads(scene.world);
    eng::ResourceStore store(std::filesystem::path(GUNRUSH_CONTENT_DIR) / "resources");
    eng::RegisterAnimationResources(store);
    eng::Animator& animator = *scene.fighter.animator;
    animator.SetController(store.Load<eng::AnimatorController>("Animators/Fighter"));
    ASSERT_NE(animator.Controller(), nullptr);
    scene.Stick(row.stick);
    scene.Frames(row.framesBefore);
    // Without these two guards a row could pass while testing an ordinary death, should the trick
    // or the boost not have begun in time.
    if (std::string_view(row.where) == "in a trick") {
      ASSERT_EQ(animator.CurrentState().rfind("Trick", 0), 0u) << animator.CurrentState();
    }
    if (std::string_view(row.where) == "boosting") {
      ASSERT_TRUE(animator.GetBool("BoostSpeed"));
    }

    scene.Kill();
    float clock = animator.TimeInState();
    for (int frame = 0; frame < 200; ++frame) {
      // A blow in every fifth frame, 40 in all, against a dead character: none may restart the
      // fall or move the animator out of "Die".
      if (frame % 5 == 0) scene.player->GetDamage(5, *scene.attacker, {});
      scene.Frames(1);
      ASSERT_EQ(animator.CurrentState(), "Die") << "frame " << frame;
      ASSERT_GE(animator.TimeInState(), clock) << "the fall started over at frame " << frame;
      clock = animator.TimeInState();
    }
    // The 200 frames last two seconds. The check inside the loop accepts a clock that stands
    // still, and this one rules that out.
    EXPECT_GT(clock, 1.5f);
  }
}

// --- Respawn ---

TEST(PlayerRespawn, AtLevelZeroTheCharacterComesBackWithOneHealthPointAndItsLevel) {
  PlayerScene scene;
  Player& player = *scene.player;
  // One kill on the counter, so the 0 expected after the revival proves a reset. That reset is
  // also the single raise of the kill list counted below.
  player.LevelUp();
  scene.Kill();
  Raises raises(player);
  const eng::Vec3 cameraBefore = scene.CameraPosition();
  player.Respawn();

  // The respawn runs in three stages, each bracketed by a check shortly before and after: the
  // effect between 0.7 and 0.8 s, the revival at about 1.5 s and the release at about 2 s.
  scene.Frames(70);
  EXPECT_EQ(scene.Count<ResurrectionEffect>(), 0u);
  scene.Frames(10);
  const std::vector<ResurrectionEffect*> effects = scene.world.FindComponents<ResurrectionEffect>();
  ASSERT_EQ(effects.size(), 1u);
  ExpectNear(effects[0]->GetTransform().Position(), scene.Root().Position());
  ExpectSameRotation(effects[0]->GetTransform().Rotation(), eng::Quat::Euler(-90, 0, 0));

  scene.Frames(65);  // 1.45 s
  EXPECT_FALSE(scene.fighter.animator->GetBool("Respawn"));
  EXPECT_EQ(player.CurHp(), 0);
  scene.Frames(10);  // 1.55 s: revived, not yet released
  EXPECT_TRUE(scene.fighter.animator->GetBool("Respawn"));
  EXPECT_EQ(player.CurHp(), 1);
  EXPECT_EQ(player.kills, 0);
  EXPECT_EQ(raises.enemyKilled, 1);
  EXPECT_EQ(raises.levelChange, 0);
  EXPECT_EQ(scene.fighter.main->Tag(), "Player");
  EXPECT_EQ(scene.fighter.main->Layer(), 8);
  // For the half second between revival and release, health is back at 1 while the dead mark
  // stays, so the character can neither fire nor be struck.
  EXPECT_TRUE(player.GetIsDie());
  EXPECT_FALSE(scene.fighter.range->ActiveSelf());

  scene.Frames(40);  // 1.95 s
  EXPECT_TRUE(player.GetIsDie());
  scene.Frames(10);  // 2.05 s: released
  EXPECT_FALSE(player.GetIsDie());
  EXPECT_TRUE(scene.fighter.range->ActiveSelf());
  EXPECT_FALSE(scene.fighter.animator->GetBool("Respawn"));
  EXPECT_EQ(player.gunLevel, 0);
  EXPECT_NEAR(scene.CameraMovedBack(cameraBefore), 0.0f, 1e-4f);

  // One health point: any hit kills again.
  player.GetDamage(1, *scene.attacker, {});
  EXPECT_TRUE(player.GetIsDie());
}

TEST(PlayerRespawn, AtLevelThreeItComesBackWithTheCarabineAndTheCameraCloser) {
  PlayerScene scene;
  Player& player = *scene.player;
  for (int i = 0; i < 6; ++i) player.LevelUp();
  // The camera must have finished the moves of the three level-ups before its position is taken
  // below, or their remainder would mix with the move of the respawn.
  scene.Frames(50);
  ASSERT_EQ(player.gunLevel, 3);
  scene.Kill();
  Raises raises(player);
  const eng::Vec3 cameraBefore = scene.CameraPosition();
  player.Respawn();
  // Just past the release at two seconds, so the lost level, the weapon change and the camera move
  // have all taken place.
  scene.Frames(205);

  EXPECT_EQ(player.gunLevel, 2);
  EXPECT_EQ(raises.levelChange, 1);
  EXPECT_EQ(raises.enemyKilled, 1);
  EXPECT_EQ(scene.fighter.range->GetTransform().LocalScale(), eng::Vec3(20, 50, 85));
  EXPECT_EQ(player.carabine->GetShootFireParticle(), scene.fighter.muzzleFlashes[2]);
  const std::array<bool, 6> shown = {false, false, true, false, false, false};
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(scene.fighter.models[i]->ActiveSelf(), shown[i]) << "model " << i;
  }
  // Negative because the camera closes in, by the same 3.465 units that a gained level moves it
  // back.
  EXPECT_NEAR(scene.CameraMovedBack(cameraBefore), -3.465f, 1e-2f);
  EXPECT_FALSE(player.GetIsDie());
}

TEST(PlayerRespawn, AMatchWonDuringTheRespawnLeavesTheCharacterDead) {
  PlayerScene scene;
  Player& player = *scene.player;
  scene.Kill();
  player.Respawn();
  // One second in: the effect has been shown, but health hasn't been restored yet.
  scene.Frames(100);
  // What the match manager's win does to every fighter.
  scene.manager->isGameOver = true;
  // The character is dead already, so this call changes nothing by itself. It repeats the whole
  // win, and it is the match flag that has to keep the release from clearing the mark.
  player.SetIsDie(true);
  // Brings the total to 2.1 s, past the release. The remaining steps still run: health is 1, the
  // indicator is back and the Respawn flag is cleared. The dead mark alone is left standing.
  scene.Frames(110);
  EXPECT_TRUE(player.GetIsDie());
  EXPECT_TRUE(scene.fighter.range->ActiveSelf());
  EXPECT_FALSE(scene.fighter.animator->GetBool("Respawn"));
  EXPECT_EQ(player.CurHp(), 1);
}

}  // namespace
}  // namespace gunrush
