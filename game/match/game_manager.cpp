/*
 * Drives a match from the loading of its scene to the win or loss. OnCreate finds the scene's
 * objects, takes over the templates and switches on the level's groups; OnStart then fills the
 * roster and subscribes to the player's events, so the roster is empty until that step. From there
 * events decide: a kill by the player leads to CheckWinStatus, a bot's death to BotDied, the
 * player's death to GameOver. Roster and SmokePuffPool are short-lived views, made for a call over
 * lists that stay in the manager.
 */
#include "game/match/game_manager.h"

#include <cmath>
#include <utility>

#include "engine/particles/particle_system.h"
#include "engine/render/camera.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "game/combatants/enemy.h"
#include "game/combatants/player.h"
#include "game/match/effects_pool.h"
#include "game/match/level.h"
#include "game/match/nickname_pool.h"
#include "game/match/roster.h"
#include "game/match/template_store.h"
#include "game/match/win_rule.h"
#include "game/presentation/hp_viewer.h"
#include "game/presentation/ui.h"

namespace gunrush {
namespace {

constexpr int kMatchFrameRate = 100;
const eng::Vec3 kBoomOffset{0, 1, 0};

}  // namespace

// The constructors and the destructor are defined here, where UI is a complete type; the header
// only declares it, and unique_ptr cannot delete an incomplete type.
GameManager::GameManager() = default;
// A copy is a fresh manager: run-time state is built by the creation and start steps.
GameManager::GameManager(const GameManager& other) : eng::ComponentOf<GameManager>(other) {}
GameManager::~GameManager() = default;

void GameManager::OnCreate() {
  eng::World& world = GetWorld();
  world.GetTime().SetTargetFrameRate(kMatchFrameRate);
  time_ = 0.0f;
  cam = eng::Camera::Main(world);
  if (eng::GameObject* playerObject = world.FindObject("Player")) {
    player = playerObject->GetComponent<Player>();
  }
  eng::GameObject* enemies = world.FindObject("Enemies");
  eng::GameObject* map = world.FindObject("Map");
  enemiesGroup_ = enemies != nullptr ? &enemies->GetTransform() : nullptr;
  mapGroup_ = map != nullptr ? &map->GetTransform() : nullptr;

  TemplateStore store = TemplateStore::Load(world);
  RocketExplosion = std::move(store.rocketExplosion);
  bullet = std::move(store.bullet);
  RocketBullet = std::move(store.rocket);
  SniperBullet = std::move(store.unusedProjectile);
  boomParticle = std::move(store.boomParticle);
  hitParticle = std::move(store.hitParticle);
  deathParticle = std::move(store.deathParticle);
  smokePuffParticle = std::move(store.smokePuffParticle);
  confettiParticle = std::move(store.confettiParticle);
  resurrectionParticle = std::move(store.resurrectionParticle);
  gunTable = std::move(store.gunTable);
  botTuning = std::move(store.botTuning);

  // Templates, gun table and `instance` are in place before the level's groups are switched on, so
  // whatever runs as their objects wake can already read them.
  instance = this;
  isGameOver = false;
  const int level = Level::LevelNumber();
  if (enemiesGroup_ != nullptr) {
    if (eng::Transform* group = enemiesGroup_->Child(level)) group->Owner().SetActive(true);
  }
  if (mapGroup_ != nullptr) {
    if (eng::Transform* layout = mapGroup_->Child(level)) layout->Owner().SetActive(true);
  }
  SetCanvasPlayer();
  SetNickList();
}

void GameManager::OnStart() {
  eng::World& world = GetWorld();
  // Without a player nothing below runs: no roster, no HUD, no subscriptions and no start event.
  if (player == nullptr) {
    world.GetLog().Error(
        "missing player: no \"Player\" object with a Player; the match stays idle");
    return;
  }
  PlayerList.push_back(player);
  for (Enemy* bot : world.FindComponents<Enemy>()) PlayerList.push_back(bot);
  ui = std::make_unique<UI>(*player, *this);
  player->EnemyKilledEvent.Subscribe([this] { CheckWinStatus(); });
  player->PlayerDeadEvent().Subscribe(
      [this](IPlayer& target, IPlayer& killer) { GameOver(target, killer); });
  GameStartAnalyticsEvent.Raise(Level::LevelNumber(), Level::levelCount, Level::levelLoop);
}

void GameManager::OnFrame() { time_ += GetWorld().GetTime().DeltaTime(); }

void GameManager::OnRemoved() {
  // Another manager may have taken over `instance` by now, and its pointer must not be cleared.
  if (instance == this) instance = nullptr;
}

void GameManager::CheckWinStatus() {
  const Roster roster(PlayerList);
  aliveCount_ = roster.CountLivingBots();
  switch (win_rule::Judge(aliveCount_)) {
    case win_rule::AfterPlayersKill::kNothing:
      return;
    case win_rule::AfterPlayersKill::kGlobalVision:
      roster.GiveGlobalVision();
      return;
    case win_rule::AfterPlayersKill::kWin:
      GameWin();
      return;
  }
}

void GameManager::BotDied() {
  // At the player's last kill the win has already come, through CheckWinStatus.
  const Roster roster(PlayerList);
  // A missing player counts as not alive.
  const bool playerAlive = player != nullptr && !player->GetIsDie();
  if (win_rule::WinsAtBotDeath(isGameOver, playerAlive, roster.CountBots(),
                               roster.CountLivingBots())) {
    GameWin();
  }
}

// The level moves on before GameWinEvent, so its listeners already read the next level's number;
// after level 3 that is 0. The fighters are stopped after the event, and analytics gets the time
// without its fraction, 75.9 seconds being reported as 75.
void GameManager::GameWin() {
  Level::SetLevelNumber(Level::LevelNumber() + 1);
  isGameOver = true;
  GameWinEvent.Raise();
  StopAllPlayer();
  GameOverAnalyticsEvent.Raise(static_cast<std::int32_t>(std::trunc(time_)), true);
}

// Leaves isGameOver, the level number and the roster as they are, so a loss costs no progress and
// a later death raises both events again.
void GameManager::GameOver(IPlayer& /*player*/, IPlayer& /*owner*/) {
  GameOverEvent.Raise();
  GameOverAnalyticsEvent.Raise(static_cast<std::int32_t>(std::trunc(time_)), false);
}

void GameManager::StopAllPlayer() { Roster(PlayerList).StopAll(); }

void GameManager::SetNickList() {
  for (const std::string_view name : kNicknames) nickList.emplace_back(name);
}

void GameManager::SetCanvasPlayer() {
  eng::World& world = GetWorld();
  const std::vector<HpViewer*> bars = world.FindComponents<HpViewer>();
  eng::GameObject* hp = world.FindObject("HP");
  // A bar starts two levels below its fighter's object, and that parent chain is how its owner is
  // found. The lookup has to come before the move under "HP", which breaks the chain.
  for (HpViewer* bar : bars) {
    eng::Transform& barTransform = bar->GetTransform();
    eng::Transform* middle = barTransform.Parent();
    eng::Transform* root = middle != nullptr ? middle->Parent() : nullptr;
    IPlayer* fighter = root != nullptr ? root->Owner().GetComponent<IPlayer>() : nullptr;
    if (fighter == nullptr) continue;
    hpBarsList[fighter] = bar;
    bar->player = fighter;
    if (hp != nullptr) barTransform.SetParent(hp->GetTransform());
  }
}

eng::Text* GameManager::NickNameLabel(const IPlayer& fighter) const {
  // The map is keyed by non-const pointers, so the cast just serves the lookup; nothing is written
  // through it.
  const auto bar = hpBarsList.find(const_cast<IPlayer*>(&fighter));
  if (bar == hpBarsList.end() || bar->second == nullptr) return nullptr;
  eng::Transform* label = bar->second->GetTransform().Find("NickName");
  return label != nullptr ? label->Owner().GetComponent<eng::Text>() : nullptr;
}

// --- Effects ---

void GameManager::DeathParticle(const eng::Vec3& position) {
  StartSequence(DeathParticleSequence(position));
}

// Takes the position by value: the coroutine goes on after the caller has returned, when a
// reference could dangle.
eng::Sequence GameManager::DeathParticleSequence(eng::Vec3 position) {
  co_await eng::WaitSeconds(0.0f);
  if (deathParticle) GetWorld().Clone(*deathParticle, position, eng::Quat::Identity());
}

void GameManager::CreateSmokePuffParticle(const eng::Vec3& position, const eng::Quat& rotation) {
  SmokePuffPool(smokePuffParticlesObjPull).Puff(GetWorld(), smokePuffParticle, position, rotation);
}

void GameManager::DieParticle(const eng::Vec3& position) {
  if (boomParticle) GetWorld().Clone(*boomParticle, position + kBoomOffset, eng::Quat::Identity());
}

}  // namespace gunrush
