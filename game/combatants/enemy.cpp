#include "game/combatants/enemy.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/animation/animator.h"
#include "engine/core/quat.h"
#include "engine/particles/particle_system.h"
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
#include "game/combatants/fighter_motion.h"
#include "game/combatants/fighter_registry.h"
#include "game/combatants/player.h"
#include "game/match/game_manager.h"
#include "game/presentation/hp_viewer.h"
#include "game/weapons/automatic_rifle.h"
#include "game/weapons/carabine.h"
#include "game/weapons/flame_thrower.h"
#include "game/weapons/rocket_gun.h"
#include "game/weapons/shotgun.h"
#include "game/weapons/submachine_gun.h"

namespace gunrush {
namespace {

// Child indices from the root to the weapon holder, through the character's rig.
constexpr int kWeaponChain[] = {0, 2, 0, 2, 0, 0, 2, 0, 0, 0, 1};
constexpr std::string_view kSpawnBulletPath = "EnemyMain/SpawnBullet";
constexpr std::string_view kRangePath = "EnemyMain/Range";
constexpr std::string_view kNickNameChild = "NickName";
constexpr std::string_view kPlayerName = "Player";
constexpr std::string_view kFallbackNick = "Bot";
constexpr std::string_view kLivingTag = "Enemy";
constexpr std::string_view kInvisibleZoneName = "InvisibleZone";
constexpr std::string_view kChargeProperty = "_TextScaller";

// Ground probes: along the bot's own down, then straight down in world space for the tilt.
constexpr float kGroundProbeLength = 1.0f;
// Per-frame limit of the chase steering, in radians and in length; not scaled by frame time.
constexpr float kSteerRadians = 1.0f;
constexpr float kSteerLengthDelta = 1.0f;
// Fraction of the remaining turn towards the target closed per second.
constexpr float kSteerRate = 2.0f;
constexpr float kDodgeAngle = 45.0f;
// Obstacle turns, in degrees, always in the same sense about the vertical axis.
constexpr float kWallTurnMin = 90.0f;
constexpr float kWallTurnMax = 200.0f;
constexpr float kZoneTurnMin = 150.0f;
constexpr float kZoneTurnMax = 250.0f;
// A normal whose horizontal parts add up to this belongs to a wall rather than a slope. A vertical
// face has exactly 1 along an axis, which round-off in its rotation may shave a little off.
constexpr float kWallNormal = 1.0f - 1e-4f;
// Wandering: a turn of up to 60 degrees either way at 2 to 6 progress per second, then a pause.
constexpr float kWanderAngle = 60.0f;
constexpr float kWanderSpeedMin = 2.0f;
constexpr float kWanderSpeedMax = 6.0f;
constexpr float kWanderPauseMin = 1.0f;
constexpr float kWanderPauseMax = 3.0f;
constexpr float kWanderRetry = 1.0f;
constexpr int kFirstTrick = 1;
constexpr int kLastTrick = 3;
// Entries of the target list closer than this to the bot are the bot itself.
constexpr float kSelfDistance = 0.5f;
constexpr double kNegatedRadToDeg = -57.29577951308232;

const eng::Vec3 kHitEffectRise{0, 1, 0};
constexpr float kDeathEffectUp = 2.0f;
constexpr float kDeathEffectForward = 1.5f;
constexpr float kRespawnFirstWait = 0.75f;
constexpr float kRespawnSecondWait = 0.75f;
constexpr float kRespawnReleaseWait = 0.5f;
constexpr int kRespawnHp = 1;
const eng::Vec3 kResurrectionAngles{-90, 0, 0};

// One gun as the bot builds it: bots hit softer than the player's character.
struct GunValues {
  float range;
  float speed;
  int damage;
  eng::Vec3 indicatorScale;
  const char* animation;
};
constexpr GunValues kShotgunValues{7, 40, 4, {80, 50, 85}, "Long_Shot"};
constexpr GunValues kSubmachineGunValues{8, 80, 6, {40, 50, 90}, "Short_Shot"};
constexpr GunValues kCarabineValues{8, 50, 15, {20, 50, 85}, "Auto_Shot"};
constexpr GunValues kAutomaticRifleValues{15, 50, 6, {42.5f, 50, 170}, "Auto_Shot"};
constexpr GunValues kFlameThrowerValues{0, 0, 0, {115, 50, 100}, "Fire_Shot"};
constexpr GunValues kRocketGunValues{20, 20, 100, {50, 50, 245}, "Rocket_Shot"};

template <typename Gun>
std::unique_ptr<Gun> MakeGun(std::shared_ptr<const eng::GameObject> bulletObj,
                             const GunValues& values, IPlayer& owner) {
  return std::make_unique<Gun>(std::move(bulletObj), values.range, values.speed, values.damage,
                               values.indicatorScale, owner, std::string(values.animation));
}

}  // namespace

Enemy::Enemy() = default;
// A copy is a fresh bot: everything it holds is built by its own start step.
Enemy::Enemy(const Enemy& other) : eng::ComponentOf<Enemy>(other) {}
Enemy::~Enemy() = default;

eng::Transform& Enemy::GetRootTransform() const { return GetTransform(); }

double Enemy::GetAngle(eng::Vec2 me, eng::Vec2 target) {
  const double dy = static_cast<double>(target.y) - static_cast<double>(me.y);
  const double dx = static_cast<double>(target.x) - static_cast<double>(me.x);
  return std::atan2(dy, dx) * kNegatedRadToDeg;
}

// --- Setup and arsenal ---

void Enemy::OnEnabled() { GetWorld().Module<FighterRegistry>().Add(*this); }

void Enemy::OnDisabled() {
  if (auto* registry = GetWorld().FindModule<FighterRegistry>()) registry->Remove(*this);
}

void Enemy::OnStart() {
  maxHp_ = kMaxHp;
  globalVision = false;
  scanTimer_ = -1.0f;
  chaseTimer_ = 0.0f;
  runSpeed_ = kRunSpeed;
  Level = 0;
  kills = 0;
  maxKills = kKillsPerLevel;
  curHp_ = kMaxHp;
  target = nullptr;
  state_ = State::Walk;
  isDie_ = false;
  isGrounded_ = true;
  isRamp_ = false;
  isRotate_ = false;

  FindLayout();
  SubscribeSensor();
  BuildGuns();
  SetNick();
  EquipWeapon();
  SetEnemyList();
  StartSequence(BotRandomRotate());
}

void Enemy::FindLayout() {
  eng::Transform& root = GetTransform();
  animator_ = GetGameObject().GetComponentInChildren<eng::Animator>();
  if (animator_ == nullptr) ReportMissing("an animator");
  spawnBullet_ = root.Find(kSpawnBulletPath);
  if (spawnBullet_ == nullptr) ReportMissing(kSpawnBulletPath);
  shootRangeIndicator_ = root.Find(kRangePath);
  rangeIndicator_ = shootRangeIndicator_ != nullptr ? &shootRangeIndicator_->Owner() : nullptr;
  if (rangeIndicator_ == nullptr) ReportMissing(kRangePath);
  WeaponGroup = &root;
  for (const int index : kWeaponChain) {
    WeaponGroup = WeaponGroup->Child(index);
    if (WeaponGroup == nullptr) break;
  }
  if (WeaponGroup == nullptr) ReportMissing("the weapon holder");
  rb_ = GetGameObject().GetComponent<eng::Rigidbody>();
  if (rb_ == nullptr) ReportMissing("a rigid body on the root");
  if (MainChild() == nullptr) ReportMissing("the main child");
}

void Enemy::SubscribeSensor() {
  auto* locator = GetGameObject().GetComponentInChildren<EnemyLocator>();
  if (locator == nullptr) {
    ReportMissing("an EnemyLocator");
    return;
  }
  // The sensor lives below this bot, so it never outlives the subscriber.
  locator->EnemyDetection.Subscribe([this] { AutoShooting(); });
}

void Enemy::BuildGuns() {
  const GameManager* manager = GameManager::instance;
  if (manager == nullptr) ReportMissing("a match manager");
  const auto templateOf = [manager](auto member) {
    return manager != nullptr ? manager->*member : std::shared_ptr<const eng::GameObject>();
  };
  // Each template is read as its gun is built, in arsenal order.
  shotgun = MakeGun<Shotgun>(templateOf(&GameManager::bullet), kShotgunValues, *this);
  submachineGun =
      MakeGun<SubmachineGun>(templateOf(&GameManager::bullet), kSubmachineGunValues, *this);
  carabine = MakeGun<Carabine>(templateOf(&GameManager::bullet), kCarabineValues, *this);
  automaticRifle =
      MakeGun<AutomaticRifle>(templateOf(&GameManager::bullet), kAutomaticRifleValues, *this);
  flamethrower =
      MakeGun<FlameThrower>(templateOf(&GameManager::SniperBullet), kFlameThrowerValues, *this);
  rocketGun = MakeGun<RocketGun>(templateOf(&GameManager::RocketBullet), kRocketGunValues, *this);
  gunsList_ = {shotgun.get(),        submachineGun.get(), carabine.get(),
               automaticRifle.get(), flamethrower.get(),  rocketGun.get()};
}

void Enemy::SetNick() {
  GameManager* manager = GameManager::instance;
  if (manager == nullptr) return;  // already reported by BuildGuns
  const auto bar = manager->hpBarsList.find(static_cast<IPlayer*>(this));
  eng::Transform* label = nullptr;
  if (bar != manager->hpBarsList.end() && bar->second != nullptr) {
    label = bar->second->GetTransform().Find(kNickNameChild);
  }
  auto* text = label != nullptr ? label->Owner().GetComponent<eng::Text>() : nullptr;
  if (text == nullptr) {
    ReportMissing("a health bar with a \"NickName\" label");
    return;
  }
  std::vector<std::string>& pool = manager->nickList;
  if (pool.empty()) {
    // More bots than names: the bot's place in its group still tells it apart.
    text->SetText(std::string(kFallbackNick) + std::to_string(GetTransform().SiblingIndex() + 1));
    return;
  }
  const int index = GetWorld().GetRandom().Range(0, static_cast<int>(pool.size()));
  text->SetText(pool[static_cast<std::size_t>(index)]);
  pool.erase(pool.begin() + index);
}

void Enemy::EquipWeapon() {
  IGuns* gun = CurrentGun();
  if (gun == nullptr) return;
  eng::Transform* model = WeaponGroup != nullptr ? WeaponGroup->Child(Level) : nullptr;
  eng::Transform* flash = model != nullptr ? model->Child(0) : nullptr;
  gun->SetShootFireParticle(flash != nullptr ? flash->Owner().GetComponent<eng::ParticleSystem>()
                                             : nullptr);
  if (shootRangeIndicator_ != nullptr) {
    shootRangeIndicator_->SetLocalScale(gun->GetRangeIndicatorScale());
  }
  if (Level >= 1) SetModelShown(Level - 1, false);
  SetModelShown(Level, true);
}

void Enemy::LevelUp() {
  ++kills;
  NextKillEvent.Raise();
  if (Level >= static_cast<int>(gunsList_.size()) - 1) return;
  if (kills < maxKills) return;
  ++Level;
  EquipWeapon();
  kills = 0;
  LevelUpEvent.Raise();
}

// --- Movement ---

void Enemy::OnFrame() {
  AnimatorController();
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

void Enemy::CheckGround() {
  eng::Transform& transform = GetTransform();
  const fighter_motion::GroundBelow below = fighter_motion::ProbeBelow(GetWorld(), transform);
  const bool touching =
      fighter_motion::GroundAlongDownAxis(GetWorld(), transform, below, kGroundProbeLength);
  if (touching && !isGrounded_) {
    isGrounded_ = true;
    SetRangeIndicatorShown(true);
  } else if (!touching && isGrounded_) {
    isGrounded_ = false;
    SetRangeIndicatorShown(false);
  }

  fighter_motion::FollowGround(transform, below, DeltaTime(), isRamp_);
}

void Enemy::SpeedControl() {
  const fighter_motion::BoostStep step = fighter_motion::StepBoost(isGrounded_, isRamp_, runSpeed_);
  AnimationState("BoostSpeed", step.boosted);
  if (step.startFade) FadingSpeed(kFadeStartSpeed, kRunSpeed);
  fighter_motion::LimitVelocity(rb_);
}

void Enemy::FadingSpeed(float startSpeed, float endSpeed) {
  StartSequence(fighter_motion::FadeSpeed(GetWorld().GetTime(), runSpeed_, startSpeed, endSpeed));
}

void Enemy::BotEvadeObstacles() {
  const eng::Transform& transform = GetTransform();
  const eng::Vec3 forward = transform.Forward();
  // From one unit behind, so a wall the bot already touches is still in the sweep.
  const eng::Vec3 origin = transform.Position() - forward + transform.Up() / 3.0f;
  eng::RaycastHit hit;
  if (!GetWorld().Module<eng::PhysicsWorld>().SphereCast(origin, kEvadeRadius, forward, hit,
                                                         kEvadeDistance, kObstacleMask)) {
    return;
  }
  if (isRotate_) return;
  eng::Random& random = GetWorld().GetRandom();
  if (std::abs(hit.normal.x) + std::abs(hit.normal.z) >= kWallNormal) {
    SmoothRotate(random.Range(kWallTurnMin, kWallTurnMax), kTurnSpeed);
  } else if (hit.gameObject != nullptr && hit.gameObject->Name() == kInvisibleZoneName) {
    SmoothRotate(random.Range(kZoneTurnMin, kZoneTurnMax), kTurnSpeed);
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
    const float angle = random.Range(-kWanderAngle, kWanderAngle);
    const float speed = random.Range(kWanderSpeedMin, kWanderSpeedMax);
    SmoothRotate(angle, speed);
    co_await eng::WaitSeconds(random.Range(kWanderPauseMin, kWanderPauseMax));
  } else {
    co_await eng::WaitSeconds(kWanderRetry);
  }
  StartSequence(BotRandomRotate());
}

void Enemy::AnimatorController() {
  if (isGrounded_) {
    AnimationState("isAir", false);
    AnimationState("isMove", fighter_motion::IsRunning(rb_));
  } else if (animator_ != nullptr && !animator_->GetBool("isAir")) {
    AnimationState("isAir", true);
  }
}

void Enemy::AnimationState(std::string_view animName, bool state) {
  if (animator_ == nullptr) return;
  if (animName == "isMove") animator_->SetBool("isMove", state);
  fighter_motion::AnimateSharedState(*animator_, animName, state, CurrentGun(),
                                     GetWorld().GetRandom(), kFirstTrick, kLastTrick);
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
  if (scanTimer_ < kScanInterval || target != nullptr) return;
  const float range = globalVision ? kGlobalScanRange : kScanRange;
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
      if (bot->GetAngleToEnemy() < kAimedAtAngle) state_ = State::Evade;
      scanTimer_ = 0.0f;
      continue;
    }
    if (RandomChance(kBotChancePercent)) {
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
  if (chaseTimer_ > kChaseLimit) {
    target = nullptr;
    scanTimer_ = 0.0f;
    chaseTimer_ = 0.0f;
    return;
  }
  eng::Transform& transform = GetTransform();
  const eng::Vec3 toTarget = target->GetRootTransform().Position() - transform.Position();
  if (toTarget.Length() < kSteerDistance) return;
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
  SmoothRotate(left ? -kDodgeAngle : kDodgeAngle, kTurnSpeed);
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
  co_await eng::WaitSeconds(kPauseAfterShot);
  SetRangeIndicatorShown(true);
}

eng::Sequence Enemy::ChangeColorIndicator() {
  eng::Material* material = IndicatorMaterial();
  float progress = 0.0f;
  if (material != nullptr) material->SetFloat(kChargeProperty, 0.0f);
  co_await eng::NextFrame();
  for (;;) {
    progress += kChargeRate * DeltaTime();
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
  // A corpse still burns and still stands in a blast, but one death is counted once.
  if (isDie_) return;
  curHp_ -= damage;
  playerGetDamageEvent_.Raise(*this, owner, curHp_, maxHp_);
  if (curHp_ > 0) {
    const GameManager* manager = GameManager::instance;
    if (manager != nullptr && manager->hitParticle) {
      GetWorld().Clone(*manager->hitParticle, colPos + kHitEffectRise,
                       owner.GetRootTransform().Rotation());
    }
    return;
  }
  RunDeathSteps(owner);
}

void Enemy::RunDeathSteps(IPlayer& owner) {
  // Listeners of the death notice still see the bot alive; the killer's credit sees it dead.
  playerDeadEvent_.Raise(*this, owner);
  StopAllSequences();
  curHp_ = 1;
  isDie_ = true;
  const eng::Transform& transform = GetTransform();
  if (GameManager* manager = GameManager::instance) {
    manager->DeathParticle(transform.Position() + transform.Up() * kDeathEffectUp +
                           transform.Forward() * kDeathEffectForward);
  }
  if (eng::GameObject* main = MainChild()) {
    main->SetTag(std::string(eng::GameObject::kUntagged));
    main->SetLayer(kDeadLayer);
  }
  owner.LevelUp();
  if (GameManager* manager = GameManager::instance) manager->BotDied();
  AnimationState("Die", true);
  SetRangeIndicatorShown(false);
}

void Enemy::Respawn() { StartSequence(RespawnSequence()); }

eng::Sequence Enemy::RespawnSequence() {
  co_await eng::WaitSeconds(kRespawnFirstWait);
  if (const GameManager* manager = GameManager::instance;
      manager && manager->resurrectionParticle) {
    GetWorld().Clone(*manager->resurrectionParticle, GetTransform().Position(),
                     eng::Quat::Euler(kResurrectionAngles));
  }
  co_await eng::WaitSeconds(kRespawnSecondWait);
  if (Level >= 1) {
    // Equipping shows the new level's model and hides the one below it; the model of the level
    // being lost would otherwise stay in the bot's hands.
    SetModelShown(Level, false);
    --Level;
    EquipWeapon();
  }
  AnimationState("Respawn", true);
  curHp_ = kRespawnHp;
  kills = 0;
  if (eng::GameObject* main = MainChild()) {
    main->SetTag(std::string(kLivingTag));
    main->SetLayer(kLivingLayer);
  }
  co_await eng::WaitSeconds(kRespawnReleaseWait);
  // A match won in the meantime keeps every fighter stopped.
  const GameManager* manager = GameManager::instance;
  if (manager == nullptr || !manager->isGameOver) isDie_ = false;
  AnimationState("Respawn", false);
  SetRangeIndicatorShown(true);
}

// --- Helpers ---

eng::GameObject* Enemy::MainChild() const {
  eng::Transform* main = GetTransform().Child(0);
  return main != nullptr ? &main->Owner() : nullptr;
}

IGuns* Enemy::CurrentGun() const {
  if (Level < 0 || Level >= static_cast<int>(gunsList_.size())) return nullptr;
  return gunsList_[static_cast<std::size_t>(Level)];
}

void Enemy::SetRangeIndicatorShown(bool shown) {
  if (rangeIndicator_ != nullptr) rangeIndicator_->SetActive(shown);
}

void Enemy::SetModelShown(int level, bool shown) {
  eng::Transform* model = WeaponGroup != nullptr ? WeaponGroup->Child(level) : nullptr;
  if (model != nullptr) model->Owner().SetActive(shown);
}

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

void Enemy::ReportMissing(std::string_view piece) const {
  GetWorld().GetLog().Error("Enemy \"" + GetGameObject().Name() + "\": missing " +
                            std::string(piece));
}

}  // namespace gunrush
