#include "game/weapons/rocket_bullet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "weapons_scene.h"

namespace gunrush {
namespace {

using fixtures::StubFighter;
using weapons_test::WeaponsScene;

constexpr int kDamage = 40;
// At 100 frames per second a rocket of this speed moves exactly one unit per frame.
constexpr float kSpeed = 100.0f;

struct RocketScene : WeaponsScene {
  RocketScene() { MakeProjectileTemplate<RocketBullet>(*rocketTemplate, 0.2f); }

  RocketBullet& Fire(IPlayer& owner, const eng::Vec3& from, float range) {
    eng::GameObject& clone = world.Clone(*rocketTemplate, from, eng::Quat::Identity());
    RocketBullet& rocket = *clone.GetComponent<RocketBullet>();
    rocket.range = range;
    rocket.speed = kSpeed;
    rocket.damage = kDamage;
    rocket.player = &owner;
    return rocket;
  }

  std::vector<eng::GameObject*> Explosions() { return TopLevel("RocketExplosion"); }
  std::size_t Rockets() { return world.FindComponents<RocketBullet>().size(); }
};

float BlastRadius(const RocketBullet& rocket) {
  return rocket.GetGameObject().GetComponent<eng::SphereCollider>()->Radius();
}

TEST(RocketBulletFlight, ExplodesOnceJustPastItsRangeAndGoesOnFor100Ms) {
  RocketScene scene;
  StubFighter& owner = scene.Fighter("Owner", {0, 0, -50});
  RocketBullet& rocket = scene.Fire(owner, {0, 1, 0}, 5.0f);
  scene.Frames(5);  // exactly at its range
  EXPECT_TRUE(scene.Explosions().empty());
  scene.Frames(1);
  const std::vector<eng::GameObject*> explosions = scene.Explosions();
  ASSERT_EQ(explosions.size(), 1u);
  EXPECT_LT(eng::Vec3::Distance(explosions[0]->GetTransform().Position(), {0, 1, 6}), 1e-4f);
  EXPECT_EQ(BlastRadius(rocket), 10.0f);
  scene.Frames(8);
  ASSERT_EQ(scene.Rockets(), 1u);
  EXPECT_LT(eng::Vec3::Distance(rocket.GetTransform().Position(), {0, 1, 14}), 1e-4f);
  scene.Frames(3);
  EXPECT_EQ(scene.Rockets(), 0u);
  EXPECT_EQ(scene.Explosions().size(), 1u);
}

// The owner, a fighter struck head-on, a bystander and a fighter named like the owner within the
// blast radius of where the rocket meets the struck fighter, and one fighter out of reach. Bodies
// float free, so a blast sphere that pushed them would show.
struct BlastScene : RocketScene {
  StubFighter& owner = Fighter("Owner", {0, 0, 0}, "Enemy", false);
  StubFighter& bystander = Fighter("Bystander", {6, 0, 8}, "Player", false);
  StubFighter& ownerNamesake = Fighter("Owner", {-6, 0, 8}, "Enemy", false);
  StubFighter& outOfReach = Fighter("Far", {0, 0, 30}, "Enemy", false);

  std::vector<eng::Vec3> Positions() const {
    return {owner.GetTransform().Position(), bystander.GetTransform().Position(),
            ownerNamesake.GetTransform().Position(), outOfReach.GetTransform().Position()};
  }
};

TEST(RocketBulletContact, StrikingAFighterHurtsItAndBlastsEveryOtherBodyButTheOwners) {
  BlastScene scene;
  StubFighter& struck = scene.Fighter("Struck", {0, 0, 8}, "Enemy", false);
  const std::vector<eng::Vec3> before = scene.Positions();
  RocketBullet& rocket = scene.Fire(scene.owner, {0, 1.5f, 1}, 50.0f);
  scene.Frames(20);
  const std::vector<eng::GameObject*> explosions = scene.Explosions();
  ASSERT_EQ(explosions.size(), 2u);
  EXPECT_EQ(explosions[0]->GetTransform().Position(), struck.GetTransform().Position());
  EXPECT_NEAR(explosions[1]->GetTransform().Position().z, 7.3f, 0.25f);
  ASSERT_EQ(struck.hits.size(), 1u);
  EXPECT_EQ(struck.hits[0].by, &scene.owner);
  EXPECT_EQ(struck.hits[0].damage, kDamage);
  EXPECT_EQ(struck.hits[0].at, struck.GetTransform().Position());
  ASSERT_EQ(scene.bystander.hits.size(), 1u);
  EXPECT_EQ(scene.bystander.hits[0].by, &scene.owner);
  EXPECT_EQ(scene.bystander.hits[0].damage, kDamage);
  EXPECT_TRUE(scene.owner.hits.empty());
  EXPECT_TRUE(scene.ownerNamesake.hits.empty());
  EXPECT_TRUE(scene.outOfReach.hits.empty());
  EXPECT_EQ(scene.Positions(), before);
  EXPECT_EQ(scene.Rockets(), 0u);
  (void)rocket;
}

TEST(RocketBulletContact, StrikingUntaggedGroundHurtsOnlyThroughTheBlast) {
  BlastScene scene;
  scene.StaticBox("Wall", {0, 1, 8}, {4, 4, 1});
  const std::vector<eng::Vec3> before = scene.Positions();
  RocketBullet& rocket = scene.Fire(scene.owner, {0, 1.5f, 1}, 50.0f);
  scene.Frames(9);
  const std::vector<eng::GameObject*> explosions = scene.Explosions();
  ASSERT_EQ(explosions.size(), 1u);
  ASSERT_EQ(scene.Rockets(), 1u);
  const eng::Vec3 stoppedAt = rocket.GetTransform().Position();
  EXPECT_NEAR(stoppedAt.z, 7.3f, 0.25f);
  scene.Frames(3);
  EXPECT_LT(eng::Vec3::Distance(rocket.GetTransform().Position(), stoppedAt), 1e-3f)
      << "after a contact the rocket no longer flies";
  scene.Frames(20);
  EXPECT_EQ(scene.Explosions().size(), 1u);
  ASSERT_EQ(scene.bystander.hits.size(), 1u);
  EXPECT_EQ(scene.bystander.hits[0].by, &scene.owner);
  EXPECT_TRUE(scene.owner.hits.empty());
  EXPECT_TRUE(scene.ownerNamesake.hits.empty());
  EXPECT_TRUE(scene.outOfReach.hits.empty());
  EXPECT_EQ(scene.Positions(), before);
}

// The blast reaches 10 units from where the rocket explodes. A rocket crawling at one unit per
// second explodes at its range almost where it was fired and stays there for the blast; the
// bodies beside it, on either side, start a tenth of a unit inside and outside that reach.
TEST(RocketBulletContact, TheBlastReachesTenUnitsAndNoFurther) {
  RocketScene scene;
  StubFighter& owner = scene.Fighter("Owner", {0, 0, -40});
  // Body boxes reach half a unit to each side of the root.
  StubFighter& inside = scene.Fighter("Inside", {10.4f, 0, 0}, "Enemy", false);
  StubFighter& outside = scene.Fighter("Outside", {-10.6f, 0, 0}, "Player", false);
  RocketBullet& rocket = scene.Fire(owner, {0, 1, 0}, 0.05f);
  rocket.speed = 1.0f;
  scene.Frames(30);
  ASSERT_EQ(scene.Explosions().size(), 1u);
  EXPECT_EQ(scene.Rockets(), 0u);
  EXPECT_EQ(inside.hits.size(), 1u);
  EXPECT_TRUE(outside.hits.empty());
}

TEST(RocketBulletContact, FliesThroughItsOwnerAndForeignTagsKeepingItsExplosion) {
  struct Row {
    std::string obstacle;
    bool ownersBody;
  };
  const Row rows[] = {{"the owner's body", true}, {"a ramp", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.obstacle);
    RocketScene scene;
    StubFighter& owner = scene.Fighter("Owner", {0, 0, row.ownersBody ? 4.0f : -40.0f});
    if (!row.ownersBody) scene.StaticBox("Ramp", {0, 1, 4}, {4, 4, 1}, "Ramp");
    scene.Fire(owner, {0, 1.5f, 0}, 12.0f);
    scene.Frames(30);
    const std::vector<eng::GameObject*> explosions = scene.Explosions();
    ASSERT_EQ(explosions.size(), 1u);
    // Just past its range: within the one-unit step of a frame, less what the strike held it back.
    const eng::Vec3 at = explosions[0]->GetTransform().Position();
    EXPECT_GT(at.z, 12.0f);
    EXPECT_LE(at.z, 13.0f + 1e-3f);
    EXPECT_NEAR(at.y, 1.5f, 1e-4f);
    EXPECT_TRUE(owner.hits.empty());
  }
}

}  // namespace
}  // namespace gunrush
