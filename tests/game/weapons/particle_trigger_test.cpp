/*
 * Checks that a flame burns the fighters it strikes in the name of the fighter holding it, first
 * by calling the strike handler directly and then through a jet of particles hitting a collider.
 * Both tests read the damage from the hits that the stub fighters record. The direct test settles
 * which objects burn; the jet test adds how often reports arrive and where the particles struck.
 */
#include "game/weapons/particle_trigger.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/particles/particle_system.h"
#include "weapons_scene.h"

namespace gunrush {
namespace {

using fixtures::StubFighter;
using weapons_test::WeaponsScene;

// A holder whose flame sits two levels below it (weapon model, flame), and what the flame may
// strike: another fighter's root, that fighter's tagged body child, and a wall.
struct FlameScene : WeaponsScene {
  StubFighter& holder = Fighter("Holder", {0, 0, 0});
  StubFighter& victim = Fighter("Victim", {0, 0, 3});
  eng::GameObject& wall = StaticBox("Wall", {5, 1, 0}, {1, 2, 4});
  // Members are initialised in the order they are declared, so each parent has to stand above its
  // child: holder, model, flame, then the flame's components.
  eng::GameObject& model = world.CreateObject("FlameThrower", &holder.GetTransform());
  eng::GameObject& flame = world.CreateObject("Flame", &model.GetTransform());
  eng::ParticleSystem& system = flame.AddComponent<eng::ParticleSystem>();
  ParticleTrigger& trigger = flame.AddComponent<ParticleTrigger>();

  FlameScene() {
    system.playOnAwake = false;
    Frames(1);  // start steps
  }
};

TEST(ParticleTriggerStrike, BurnsOnlyObjectsThatCarryAFighterInTheHoldersName) {
  struct Row {
    std::string struck;
    int victimDamage;
    int holderDamage;
  };
  // Damage for a single strike. The body child has the tag and the collider but no fighter
  // component, so it takes nothing; the holder's root does carry one and burns like the victim's.
  const Row rows[] = {
      {"victim's root", 5, 0},
      {"victim's body child", 0, 0},
      {"wall", 0, 0},
      {"holder's own root", 0, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.struck);
    FlameScene scene;
    eng::GameObject* struck = &scene.victim.GetGameObject();
    if (row.struck == "victim's body child") {
      // Child 0 is the tagged body, the first object that Fighter creates under the root.
      struck = &scene.victim.GetTransform().Child(0)->Owner();
    } else if (row.struck == "wall") {
      struck = &scene.wall;
    } else if (row.struck == "holder's own root") {
      struck = &scene.holder.GetGameObject();
    }
    scene.trigger.OnParticleStrike(*struck);
    scene.trigger.OnParticleStrike(*struck);  // every report burns again
    EXPECT_EQ(scene.victim.TotalDamage(), 2 * row.victimDamage);
    EXPECT_EQ(scene.holder.TotalDamage(), 2 * row.holderDamage);
    for (const StubFighter* burnt : {&scene.victim, &scene.holder}) {
      for (const StubFighter::Hit& hit : burnt->hits) {
        EXPECT_EQ(hit.by, &scene.holder);
        EXPECT_EQ(hit.at, struck->GetTransform().Position());
      }
    }
  }
}

TEST(ParticleTriggerStrike, ParticlesOfTheFlameBurnWhatTheyStrikeAndKeepTheirEvents) {
  FlameScene scene;
  EXPECT_EQ(scene.trigger.part, &scene.system);
  // A narrow jet from just in front of the holder's body at the height of a collider on the
  // victim's root, whose front lies 2.2 units ahead.
  scene.flame.GetTransform().SetLocalPosition({0, 1, 0.8f});
  // The sphere goes on the root because the body box sits on a child without a fighter component.
  // With the victim at z = 3, a radius of 0.8 puts the sphere's front at 2.2, ahead of the box's
  // front at 2.5.
  scene.victim.GetGameObject().AddComponent<eng::SphereCollider>().SetCenter({0, 1, 0});
  scene.victim.GetGameObject().GetComponent<eng::SphereCollider>()->SetRadius(0.8f);
  eng::ParticleSystem& jet = scene.system;
  jet.startSpeed = eng::FloatRange(20.0f);
  jet.startLifetime = eng::FloatRange(1.0f);
  jet.startSize = eng::FloatRange(0.1f);
  // Two particles per frame. They cover the 1.4 units from z = 0.8 to 2.2 in about 7 frames at 20
  // units per second, which leaves some 20 of the 30 frames for reports.
  jet.emission.rateOverTime = 200.0f;
  jet.shape.angle = 0.0f;
  jet.shape.radius = 0.01f;
  jet.simulationSpace = eng::SimulationSpace::kWorld;
  jet.collision.enabled = true;
  jet.collision.lifetimeLoss = 1.0f;
  jet.collision.sendCollisionMessages = true;
  jet.Play();
  int reportsSeen = 0;
  for (int frame = 0; frame < 30; ++frame) {
    const std::size_t before = scene.victim.hits.size();
    scene.Frames(1);
    if (scene.victim.hits.size() == before) continue;
    ++reportsSeen;
    EXPECT_EQ(scene.victim.hits.size(), before + 1) << "one report per struck object and update";
    // Fatal on failure, because front() of an empty list is undefined.
    ASSERT_FALSE(scene.trigger.collisionEvents.empty());
    EXPECT_NEAR(scene.trigger.collisionEvents.front().point.z, 2.2f, 0.05f);
  }
  EXPECT_GT(reportsSeen, 10);
  for (const StubFighter::Hit& hit : scene.victim.hits) {
    EXPECT_EQ(hit.damage, ParticleTrigger::kFlameDamage);
    EXPECT_EQ(hit.by, &scene.holder);
  }
  EXPECT_TRUE(scene.holder.hits.empty());
}

}  // namespace
}  // namespace gunrush
