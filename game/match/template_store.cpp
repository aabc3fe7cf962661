/*
 * Resolves a match's templates and tables by resource path, then runs the two tables through the
 * world's tuning. Loading goes on past a missing piece, so a returned store can hold null pointers
 * and its users have to expect them. Tuning must come last, because it starts from whichever
 * tables were loaded and swaps adjusted copies in their place.
 */
#include "game/match/template_store.h"

#include <string>
#include <string_view>

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/match/content_tuning.h"

namespace gunrush {
namespace {

template <typename T>
std::shared_ptr<const T> LoadPiece(eng::World& world, std::string_view what,
                                   std::string_view path) {
  // LastError is read straight after the failed load, so the message speaks of this path.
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

void ApplyWorldTuning(eng::World& world, TemplateStore& store) {
  const ContentTuning* tuning = world.FindModule<ContentTuning>();
  // With nothing to change, the loaded pointers stay as they are, and a missing table stays null.
  if (tuning == nullptr || tuning->changes.empty()) return;
  // The loaded tables are const and shared, so changes go into fresh copies and any other holder
  // keeps the original numbers.
  auto bots = std::make_shared<BotTuning>(store.botTuning ? *store.botTuning : BotTuning{});
  auto guns = std::make_shared<GunTable>(store.gunTable ? *store.gunTable : StandardGunTable());
  std::string error;
  // Failed tuning is only logged: the copies are stored either way, so both tables are non-null
  // from here on.
  if (!ApplyTuning(tuning->changes, *bots, *guns, error)) world.GetLog().Error(error);
  store.botTuning = std::move(bots);
  store.gunTable = std::move(guns);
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
  store.botTuning = LoadPiece<BotTuning>(world, "bots' numbers", kBotTuningPath);
  ApplyWorldTuning(world, store);
  return store;
}

}  // namespace gunrush
