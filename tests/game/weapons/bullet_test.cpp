#include "game/weapons/bullet.h"

#include <gtest/gtest.h>

#include <string>

#include "game/combatants/enemy.h"
#include "weapons_scene.h"

namespace gunrush {
namespace {

using fixtures::StubFighter;
using weapons_test::WeaponsScene;

constexpr int kDamage = 12;
// At 100 frames per second a bullet of this speed moves exactly one unit per frame.
constexpr float kSpeed = 100.0f;

struct BulletScene : WeaponsScene {
  BulletScene() { MakeProjectileTemplate<Bullet>(*bulletTemplate, 0.1f); }

  // A bullet as a gun leaves it: cloned at the top level, its values written before its start.
  Bullet& Fire(IPlayer* owner, const eng::Vec3& from, float range,
               const eng::Quat& rotation = eng::Quat::Identity()) {
    eng::GameObject& clone = world.Clone(*bulletTemplate, from, rotation);
    Bullet& bullet = *clone.GetComponent<Bullet>();
    bullet.range = range;
    bullet.speed = kSpeed;
    bullet.damage = kDamage;
    bullet.owner = owner;
    return bullet;
  }

  std::size_t Bullets() { return world.FindComponents<Bullet>().size(); }
  std::size_t Puffs() const { return manager->smokePuffParticlesObjPull.size(); }
};

TEST(BulletFlight, PastItsRangeIsRemovedWithOnePuffButNotAtItsRange) {
  struct Row {
    eng::Quat rotation;
    float range;
    eng::Vec3 puffAt;
  };
  // Five frames take either bullet to its range, or to within float round-off of it, the sixth
  // past it. A turned bullet flies along its own forward axis.
  const Row rows[] = {{eng::Quat::Identity(), 5.0f, {0, 1, 6}},
                      {eng::Quat::Euler(0, 90, 0), 5.5f, {6, 1, 0}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.range);
    BulletScene scene;
    StubFighter& shooter = scene.Fighter("Shooter", {0, 0, -50});
    scene.Fire(&shooter, {0, 1, 0}, row.range, row.rotation);
    scene.Frames(5);
    EXPECT_EQ(scene.Bullets(), 1u);
    EXPECT_EQ(scene.Puffs(), 0u);
    scene.Frames(1);
    EXPECT_EQ(scene.Bullets(), 0u);
    ASSERT_EQ(scene.Puffs(), 1u);
    const eng::Vec3 puff = scene.manager->smokePuffParticlesObjPull[0]->GetTransform().Position();
    EXPECT_LT(eng::Vec3::Distance(puff, row.puffAt), 1e-4f);
    scene.Frames(50);
    EXPECT_EQ(scene.Puffs(), 1u);
  }
}

// Who fired the bullet that strikes a body tagged `tag`.
enum class Shooter {
  kStruckItself,
  kOtherFighter,
  kBotChasingSomeoneElse,
  kBotChasingTheStruck,
  kBotWithoutTarget,
};

TEST(BulletContact, FriendlyFireRules) {
  struct Row {
    std::string tag;
    Shooter shooter;
    bool damages;
    bool slowsDown;
    bool ignored;  // flies on as if nothing happened
  };
  const Row rows[] = {
      {"Enemy", Shooter::kStruckItself, false, false, true},
      {"Enemy", Shooter::kOtherFighter, true, true, false},
      {"Enemy", Shooter::kBotChasingSomeoneElse, true, true, false},
      {"Player", Shooter::kStruckItself, false, false, true},
      {"Player", Shooter::kOtherFighter, true, true, false},
      {"Player", Shooter::kBotChasingSomeoneElse, false, false, true},
      {"Player", Shooter::kBotChasingTheStruck, true, true, false},
      {"Player", Shooter::kBotWithoutTarget, true, true, false},
      {"Untagged", Shooter::kOtherFighter, false, true, false},
      {"Ramp", Shooter::kOtherFighter, false, false, false},
  };
  int index = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(index++);
    BulletScene scene;
    StubFighter& struck = scene.Fighter("Struck", {0, 0, 10}, row.tag);
    StubFighter& other = scene.Fighter("Other", {20, 0, 0});
    eng::GameObject& botObject = scene.world.CreateObject("Bot");
    botObject.SetActive(false);  // a bot's record only: it never runs
    Enemy& bot = botObject.AddComponent<Enemy>();
    IPlayer* owner = &other;
    switch (row.shooter) {
      case Shooter::kStruckItself:
        owner = &struck;
        break;
      case Shooter::kOtherFighter:
        break;
      case Shooter::kBotChasingSomeoneElse:
        bot.target = &other;
        owner = &bot;
        break;
      case Shooter::kBotChasingTheStruck:
        bot.target = &struck;
        owner = &bot;
        break;
      case Shooter::kBotWithoutTarget:
        owner = &bot;
        break;
    }
    Bullet& bullet = scene.Fire(owner, {0, 1.5f, 0}, 50.0f);
    const eng::Rigidbody& body = *bullet.GetGameObject().GetComponent<eng::Rigidbody>();

    scene.Frames(30);  // the body is struck after about 0.1 s
    ASSERT_EQ(struck.hits.size(), row.damages ? 1u : 0u);
    if (row.damages) {
      EXPECT_EQ(struck.hits[0].damage, kDamage);
      EXPECT_EQ(struck.hits[0].by, owner);
      EXPECT_EQ(struck.hits[0].at, struck.GetTransform().Position());
    }
    if (row.ignored) {
      // Flying on, it ends its flight by range, 50 units out.
      scene.Frames(30);
      EXPECT_EQ(scene.Bullets(), 0u);
      EXPECT_EQ(scene.Puffs(), 1u);
      continue;
    }
    EXPECT_EQ(body.UseGravity(), row.slowsDown);
    scene.Frames(170);  // 2.0 s after the shot, 1.9 s after the contact
    EXPECT_EQ(scene.Bullets(), 1u);
    scene.Frames(30);
    EXPECT_EQ(scene.Bullets(), 0u);
    EXPECT_EQ(scene.Puffs(), 0u) << "a contact shows no puff";
  }
}

TEST(BulletContact, FallingAfterAHitItHurtsTheNextFighterItTouches) {
  BulletScene scene;
  StubFighter& shooter = scene.Fighter("Shooter", {0, 0, -50});
  StubFighter& first = scene.Fighter("First", {0, 0, 10});
  // Below the first fighter's front face, where the bullet drops after striking it.
  StubFighter& second = scene.Fighter("Second", {0, -4, 9});
  scene.Fire(&shooter, {0, 1.5f, 0}, 50.0f);
  scene.Frames(150);
  ASSERT_EQ(first.hits.size(), 1u);
  ASSERT_EQ(second.hits.size(), 1u);
  EXPECT_EQ(second.hits[0].by, &shooter);
  EXPECT_EQ(second.hits[0].damage, kDamage);
  scene.Frames(100);
  EXPECT_EQ(scene.Bullets(), 0u);
  EXPECT_EQ(scene.Puffs(), 0u);
}

}  // namespace
}  // namespace gunrush
