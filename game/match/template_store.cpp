#include "game/match/template_store.h"

#include <string>
#include <string_view>

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace gunrush {
namespace {

template <typename T>
std::shared_ptr<const T> LoadPiece(eng::World& world, std::string_view what,
                                   std::string_view path) {
  std::shared_ptr<const T> loaded = world.Resources().Load<T>(path);
  if (!loaded) {
    world.GetLog().Error("missing " + std::string(what) + " \"" + std::string(path) +
                         "\": " + world.Resources().LastError());
  }
  return loaded;
}

std::shared_ptr<const eng::GameObject> LoadTemplate(eng::World& world, std::string_view path) {
  return LoadPiece<eng::GameObject>(world, "template", path);
}

}  // namespace

TemplateStore TemplateStore::Load(eng::World& world) {
  TemplateStore store;
  store.rocketExplosion = LoadTemplate(world, "Particles/RocketExplosion");
  store.bullet = LoadTemplate(world, "bullet");
  store.rocket = LoadTemplate(world, "Rocket");
  store.unusedProjectile = LoadTemplate(world, "Sniper");
  store.boomParticle = LoadTemplate(world, "Particles/BoomParticle");
  store.hitParticle = LoadTemplate(world, "Particles/HitParticle");
  store.deathParticle = LoadTemplate(world, "Particles/deathParticle");
  store.smokePuffParticle = LoadTemplate(world, "Particles/SmokePuff");
  store.confettiParticle = LoadTemplate(world, "Particles/Confetti");
  store.resurrectionParticle = LoadTemplate(world, "Particles/Resurrection");
  store.gunTable = LoadPiece<GunTable>(world, "gun table", kGunTablePath);
  return store;
}

}  // namespace gunrush
