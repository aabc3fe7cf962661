#include "game/combatants/enemy.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/animation/animator.h"
#include "engine/core/quat.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/raycast_hit.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "game/combatants/enemy_locator.h"
#include "game/combatants/fighter_registry.h"
#include "game/combatants/player.h"
#include "game/match/game_manager.h"

namespace gunrush {
namespace {

constexpr std::string_view kPlayerName = "Player";
constexpr std::string_view kFallbackNick = "Bot";
constexpr std::string_view kLivingTag = "Enemy";
constexpr std::string_view kInvisibleZoneName = "InvisibleZone";
constexpr std::string_view kChargeProperty = "_TextScaller";

// Per-frame limit of the chase steering, in radians and in length; not scaled by frame time.
constexpr float kSteerRadians = 1.0f;
constexpr float kSteerLengthDelta = 1.0f;
// Fraction of the remaining turn towards the target closed per second.
constexpr float kSteerRate = 2.0f;
// Obstacle turns, in degrees, always in the same sense about the vertical axis.
constexpr float kWallTurnMin = 90.0f;
constexpr float kWallTurnMax = 200.0f;
constexpr float kZoneTurnMin = 150.0f;
constexpr float kZoneTurnMax = 250.0f;
// A normal whose horizontal parts add up to this belongs to a wall rather than a slope. A vertical
// face has exactly 1 along an axis, which round-off in its rotation may shave a little off.
constexpr float kWallNormal = 1.0f - 1e-4f;
// A wander step that cannot turn (a turn is running, or the bot is busy) tries again this late.
constexpr float kWanderRetry = 1.0f;
// Entries of the target list closer than this to the bot are the bot itself.
constexpr float kSelfDistance = 0.5f;

constexpr FighterCore::Config kBotConfig{"Enemy", "EnemyMain", ArsenalSide::kBot, 1, 3, false};

}  // namespace

const IPlayer* ChaseTargetOf(const IPlayer& fighter) {
  const Enemy* bot = fighter.GetRootTransform().Owner().GetComponent<Enemy>();
  return bot != nullptr ? bot->target : nullptr;
}

Enemy::Enemy() : FighterCore(*this, Level, kBotConfig) {}
Enemy::Enemy(const Enemy& other)
    : eng::ComponentOf<Enemy>(other), FighterCore(*this, Level, kBotConfig) {}
Enemy::~Enemy() = default;

// --- Setup and arsenal ---

void Enemy::OnEnabled() { GetWorld().Module<FighterRegistry>().Add(*this); }

void Enemy::OnDisabled() {
  if (auto* registry = GetWorld().FindModule<FighterRegistry>()) registry->Remove(*this);
}

void Enemy::OnStart() {
  const GameManager* manager = GameManager::instance;
  tuning_ = manager != nullptr && manager->botTuning != nullptr ? *manager->botTuning : BotTuning{};
  baseRunSpeed_ = tuning_.runSpeed;
  ResetCore();
  globalVision = false;
  scanTimer_ = -1.0f;
  chaseTimer_ = 0.0f;
  Level = 0;
  kills = 0;
  maxKills = kKillsPerLevel;
  target = nullptr;
  state_ = State::Walk;
  isRotate_ = false;

  FindLayout();
  SubscribeSensor([this] { AutoShooting(); });
  BuildArsenal();
  SetNick();
  EquipWeapon();
  SetEnemyList();
  StartSequence(BotRandomRotate());
}

void Enemy::SetNick() {
  eng::Text* text = NameLabel();
  if (text == nullptr) return;
  std::vector<std::string>& pool = GameManager::instance->nickList;
  if (pool.empty()) {
    // More bots than names: the bot's place in its group still tells it apart.
    text->SetText(std::string(kFallbackNick) + std::to_string(GetTransform().SiblingIndex() + 1));
    return;
  }
  const int index = GetWorld().GetRandom().Range(0, static_cast<int>(pool.size()));
  text->SetText(pool[static_cast<std::size_t>(index)]);
  pool.erase(pool.begin() + index);
}

void Enemy::LevelUp() {
  ++kills;
  NextKillEvent.Raise();
  if (Level >= static_cast<std::int32_t>(GunsList().size()) - 1) return;
  if (kills < maxKills) return;
  ++Level;
  EquipWeapon();
  kills = 0;
  LevelUpEvent.Raise();
}

// --- Movement ---

void Enemy::OnFrame() {
  AnimatorController(true);
  if (isDie_) return;
  scanTimer_ += DeltaTime();
  CheckGround();
  SpeedControl();
  BotEvadeObstacles();
  if (isGrounded_ && rb_ != nullptr) rb_->SetVelocity(GetTransform().Forward() * runSpeed_);
  // Each test reads the state anew, so a state set by the step before acts in this frame.
  if (state_ == State::Walk) ScanAround();
  if (state_ == State::Attack) AttackPlayer();
  if (state_ == State::Evade) Evade();
}

void Enemy::BotEvadeObstacles() {
  // A turn under way is never interrupted, so what the sweep would find could change nothing.
  if (isRotate_) return;
  const eng::Transform& transform = GetTransform();
  const eng::Vec3 forward = transform.Forward();
  // From one unit behind, so a wall the bot already touches is still in the sweep.
  const eng::Vec3 origin = transform.Position() - forward + transform.Up() / 3.0f;
  eng::RaycastHit hit;
  if (!GetWorld().Module<eng::PhysicsWorld>().SphereCast(origin, kEvadeRadius, forward, hit,
                                                         tuning_.evadeDistance, kObstacleMask)) {
    return;
  }
  eng::Random& random = GetWorld().GetRandom();
  if (std::abs(hit.normal.x) + std::abs(hit.normal.z) >= kWallNormal) {
    SmoothRotate(random.Range(kWallTurnMin, kWallTurnMax), tuning_.turnSpeed);
  } else if (hit.gameObject != nullptr && hit.gameObject->Name() == kInvisibleZoneName) {
    SmoothRotate(random.Range(kZoneTurnMin, kZoneTurnMax), tuning_.turnSpeed);
  }
}

void Enemy::SmoothRotate(float angle, float speed) {
  StartSequence(SmoothRotateSequence(angle, speed));
}

eng::Sequence Enemy::SmoothRotateSequence(float angle, float speed) {
  eng::Transform& transform = GetTransform();
  const eng::Vec3 start = transform.LocalEulerAngles();
  const eng::Vec3 end = start + eng::Vec3(0, angle, 0);
  isRotate_ = true;
  float progress = 0.0f;
  transform.SetLocalEulerAngles(start);
  for (;;) {
    co_await eng::NextFrame();
    progress += DeltaTime() * speed;
    // The last frame's angles stay: the end angles themselves are never written.
    if (progress >= 1.0f) {
      isRotate_ = false;
      co_return;
    }
    transform.SetLocalEulerAngles(eng::Vec3::Lerp(start, end, progress));
  }
}

eng::Sequence Enemy::BotRandomRotate() {
  if (!isRotate_ && state_ == State::Walk) {
    eng::Random& random = GetWorld().GetRandom();
    const float angle = random.Range(-tuning_.wanderAngle, tuning_.wanderAngle);
    const float speed = random.Range(tuning_.wanderTurnSpeedMin, tuning_.wanderTurnSpeedMax);
    SmoothRotate(angle, speed);
    co_await eng::WaitSeconds(random.Range(tuning_.wanderPauseMin, tuning_.wanderPauseMax));
  } else {
    co_await eng::WaitSeconds(kWanderRetry);
  }
  StartSequence(BotRandomRotate());
}

// --- Targeting and attack ---

void Enemy::SetEnemyList() {
  const eng::Vec3 own = GetTransform().Position();
  for (Enemy* bot : GetWorld().Module<FighterRegistry>().Bots()) {
    if (eng::Vec3::Distance(bot->GetTransform().Position(), own) < kSelfDistance) continue;
    enemyList_.push_back(bot);
  }
  if (IPlayer* player = FindPlayer()) {
    enemyList_.push_back(player);
  } else {
    ReportMissing("the player's character");
  }
}

IPlayer* Enemy::FindPlayer() const {
  const GameManager* manager = GameManager::instance;
  if (manager != nullptr && manager->player != nullptr) {
    return static_cast<IPlayer*>(manager->player);
  }
  // The manager found none of its own kind; whatever fighter stands as "Player" is the one.
  eng::GameObject* player = GetWorld().FindObject(kPlayerName);
  return player != nullptr ? player->GetComponent<IPlayer>() : nullptr;
}

void Enemy::ScanAround() {
  scanTimer_ += DeltaTime();
  if (scanTimer_ < tuning_.scanInterval || target != nullptr) return;
  const float range = globalVision ? tuning_.globalScanRange : tuning_.scanRange;
  const eng::Vec3 own = GetTransform().Position();
  for (IPlayer* candidate : enemyList_) {
    if (eng::Vec3::Distance(own, candidate->GetRootTransform().Position()) >= range) continue;
    if (candidate->GetIsDie()) continue;
    const Enemy* bot = candidate->GetRootTransform().Owner().GetComponent<Enemy>();
    if (bot == nullptr) {
      target = candidate;
      state_ = State::Attack;
      continue;
    }
    if (bot->target == static_cast<const IPlayer*>(this)) {
      if (bot->GetAngleToEnemy() < tuning_.aimedAtAngle) state_ = State::Evade;
      scanTimer_ = 0.0f;
      continue;
    }
    if (RandomChance(tuning_.botChancePercent)) {
      target = candidate;
      state_ = State::Attack;
      return;
    }
    scanTimer_ = 0.0f;
  }
  scanTimer_ = 0.0f;
}

void Enemy::AttackPlayer() {
  if (target == nullptr) {
    state_ = State::Walk;
    return;
  }
  if (target->GetIsDie()) {
    target = nullptr;
    return;
  }
  // Shared by consecutive chases: only a timeout clears it.
  chaseTimer_ += DeltaTime();
  if (chaseTimer_ > tuning_.chaseLimit) {
    target = nullptr;
    scanTimer_ = 0.0f;
    chaseTimer_ = 0.0f;
    return;
  }
  eng::Transform& transform = GetTransform();
  const eng::Vec3 toTarget = target->GetRootTransform().Position() - transform.Position();
  if (toTarget.Length() < tuning_.steerDistance) return;
  const eng::Vec3 forward = transform.Forward();
  angleToEnemy_ = eng::Vec3::Angle(toTarget, forward);
  const eng::Vec3 facing =
      eng::Vec3::RotateTowards(forward, toTarget, kSteerRadians, kSteerLengthDelta);
  const eng::Quat current = transform.Rotation();
  transform.SetRotation(eng::Quat::Lerp(current, eng::Quat::LookRotation(facing, eng::Vec3::Up()),
                                        kSteerRate * DeltaTime()));
}

void Enemy::Evade() {
  const bool left = GetWorld().GetRandom().Range(0, 2) == 1;
  SmoothRotate(left ? -tuning_.dodgeAngle : tuning_.dodgeAngle, tuning_.turnSpeed);
  state_ = State::Walk;
}

bool Enemy::RandomChance(int number) { return GetWorld().GetRandom().Range(1, 101) <= number; }

void Enemy::AutoShooting() {
  if (!isDie_ && isGrounded_) ShootFire();
}

void Enemy::ShootFire() { StartSequence(ShotSequence()); }

eng::Sequence Enemy::ShotSequence() {
  co_await StartSequence(ChangeColorIndicator());
  SetRangeIndicatorShown(false);
  AnimationState("Shooting", true);
  // The level is read at the pull: a kill during the charge fires the new gun.
  if (IGuns* gun = CurrentGun()) gun->Shoot();
  co_await eng::WaitSeconds(tuning_.pauseAfterShot);
  SetRangeIndicatorShown(true);
}

eng::Sequence Enemy::ChangeColorIndicator() {
  // The charge is only drawn; in a world that is not, the sequence keeps its timing alone.
  eng::Material* material = GetWorld().Drawn() ? IndicatorMaterial() : nullptr;
  float progress = 0.0f;
  if (material != nullptr) material->SetFloat(kChargeProperty, 0.0f);
  co_await eng::NextFrame();
  for (;;) {
    progress += tuning_.chargeRate * DeltaTime();
    if (progress >= 1.0f) {
      if (material != nullptr) material->SetFloat(kChargeProperty, 0.0f);
      co_return;
    }
    if (material != nullptr) material->SetFloat(kChargeProperty, progress);
    co_await eng::NextFrame();
  }
}

// --- Damage, death and respawn ---

void Enemy::GetDamage(int damage, IPlayer& owner, const eng::Vec3& colPos) {
  if (TakeBlow(damage, owner, colPos)) RunDeathSteps(owner);
}

void Enemy::RunDeathSteps(IPlayer& owner) {
  // Listeners of the death notice still see the bot alive; the killer's credit sees it dead.
  PlayerDeadEvent().Raise(*this, owner);
  StopAllSequences();
  curHp_ = 1;
  isDie_ = true;
  ShowDeathEffect();
  MarkBodyDead();
  owner.LevelUp();
  if (GameManager* manager = GameManager::instance) manager->BotDied();
  AnimationState("Die", true);
  SetRangeIndicatorShown(false);
}

void Enemy::Respawn() {
  StartSequence(RespawnSequence([this] { Revive(); }, [this] { Release(); }));
}

void Enemy::Revive() {
  if (Level >= 1) {
    HideModel(Level);
    --Level;
    EquipWeapon();
  }
  AnimationState("Respawn", true);
  curHp_ = kRespawnHp;
  kills = 0;
  MarkBodyAlive(kLivingTag);
}

void Enemy::Release() {
  AnimationState("Respawn", false);
  SetRangeIndicatorShown(true);
}

// --- Helpers ---

eng::Material* Enemy::IndicatorMaterial() const {
  eng::Transform* drawn =
      shootRangeIndicator_ != nullptr ? shootRangeIndicator_->Child(0) : nullptr;
  if (drawn == nullptr) return nullptr;
  if (auto* sprite = drawn->Owner().GetComponent<eng::SpriteRenderer>()) {
    return &sprite->GetMaterial();
  }
  if (auto* mesh = drawn->Owner().GetComponent<eng::MeshRenderer>()) return &mesh->GetMaterial();
  return nullptr;
}

float Enemy::DeltaTime() const { return GetWorld().GetTime().DeltaTime(); }

}  // namespace gunrush
