#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/quat.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/combatants/i_player.h"
#include "game/fixtures/stub_fighter.h"
#include "game/match/game_manager.h"

namespace gunrush::weapons_test {

using fixtures::StubFighter;

// A world at 100 frames per second with physics and a match manager that hosts bursts and makes
// smoke puffs and explosions from the templates below. The manager's start step never runs: it
// would build a roster from a scene that has none.
struct WeaponsScene {
  std::ostringstream logText;
  eng::Log log{logText};
  eng::World world{log};
  eng::PhysicsWorld& physics = world.Module<eng::PhysicsWorld>();
  GameManager* manager = nullptr;
  // Templates, outside the scene.
  std::shared_ptr<eng::GameObject> bulletTemplate = std::make_shared<eng::GameObject>("bullet");
  std::shared_ptr<eng::GameObject> rocketTemplate = std::make_shared<eng::GameObject>("Rocket");
  std::shared_ptr<eng::GameObject> explosionTemplate =
      std::make_shared<eng::GameObject>("RocketExplosion");
  std::shared_ptr<eng::GameObject> puffTemplate = std::make_shared<eng::GameObject>("SmokePuff");

  WeaponsScene() {
    world.GetTime().SetTargetFrameRate(100);
    auto made = std::make_unique<GameManager>();
    made->SetEnabled(false);
    manager = made.get();
    world.CreateObject("GameManager").AddComponent(std::move(made));
    GameManager::instance = manager;
    manager->bullet = bulletTemplate;
    manager->RocketBullet = rocketTemplate;
    manager->RocketExplosion = explosionTemplate;
    // A puff that stays switched on, so that every puff adds one instance to the pool.
    puffTemplate->AddComponent<eng::ParticleSystem>().emission.rateOverTime = 0.0f;
    manager->smokePuffParticle = puffTemplate;
  }
  ~WeaponsScene() {
    if (GameManager::instance == manager) GameManager::instance = nullptr;
  }
  WeaponsScene(const WeaponsScene&) = delete;
  WeaponsScene& operator=(const WeaponsScene&) = delete;

  // Projectile templates as the content makes them: a small solid sphere on a fast body that
  // flies level. `Projectile` is Bullet or RocketBullet.
  template <typename Projectile>
  static void MakeProjectileTemplate(eng::GameObject& projectile, float radius) {
    projectile.AddComponent<Projectile>();
    projectile.AddComponent<eng::SphereCollider>().SetRadius(radius);
    eng::Rigidbody& body = projectile.AddComponent<eng::Rigidbody>();
    body.SetUseGravity(false);
    body.SetFast(true);
  }

  // A fighter laid out as the content lays one out: the root carries the fighter and its body
  // (kinematic, or free and floating); child 0, the main child, carries the tagged 1 x 2 x 1 body
  // box; a muzzle point "SpawnBullet" 1 unit up, looking along the root's forward axis.
  StubFighter& Fighter(const std::string& name, const eng::Vec3& position,
                       const std::string& tag = "Enemy", bool kinematic = true) {
    eng::GameObject& root = world.CreateObject(name);
    root.GetTransform().SetPosition(position);
    StubFighter& fighter = root.AddComponent<StubFighter>();
    eng::Rigidbody& body = root.AddComponent<eng::Rigidbody>();
    body.SetKinematic(kinematic);
    body.SetUseGravity(false);
    body.SetMass(70.0f);
    eng::GameObject& main = world.CreateObject(name + "Main", &root.GetTransform());
    main.SetTag(tag);
    main.SetLayer(8);
    eng::BoxCollider& box = main.AddComponent<eng::BoxCollider>();
    box.SetSize({1, 2, 1});
    box.SetCenter({0, 1, 0});
    eng::GameObject& muzzle = world.CreateObject("SpawnBullet", &main.GetTransform());
    muzzle.GetTransform().SetLocalPosition({0, 1, 0});
    fighter.SetSpawnBullet(&muzzle.GetTransform());
    return fighter;
  }

  eng::GameObject& StaticBox(const std::string& name, const eng::Vec3& center,
                             const eng::Vec3& size, const std::string& tag = "Untagged") {
    eng::GameObject& object = world.CreateObject(name);
    object.GetTransform().SetPosition(center);
    object.SetTag(tag);
    object.AddComponent<eng::BoxCollider>().SetSize(size);
    return object;
  }

  // The top-level objects of a name, in the order they were made.
  std::vector<eng::GameObject*> TopLevel(const std::string& name) {
    std::vector<eng::GameObject*> found;
    const eng::Transform& root = world.SceneRoot().GetTransform();
    for (int i = 0; i < root.ChildCount(); ++i) {
      eng::GameObject& object = root.Child(i)->Owner();
      if (object.Name() == name && !object.IsBeingRemoved()) found.push_back(&object);
    }
    return found;
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) world.HeadlessFrame();
  }
};

}  // namespace gunrush::weapons_test
