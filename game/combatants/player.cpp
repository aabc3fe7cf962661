#include "game/combatants/player.h"

#include <cmath>
#include <string>

#include "engine/animation/animator.h"
#include "engine/core/utf8.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/raycast_hit.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/input.h"
#include "engine/platform/preference_store.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "game/combatants/boost_particle.h"
#include "game/combatants/enemy_locator.h"
#include "game/combatants/fighter_motion.h"
#include "game/match/game_manager.h"
#include "game/presentation/camera_player.h"
#include "game/presentation/hp_viewer.h"
#include "game/weapons/automatic_rifle.h"
#include "game/weapons/carabine.h"
#include "game/weapons/flame_thrower.h"
#include "game/weapons/rocket_gun.h"
#include "game/weapons/shotgun.h"
#include "game/weapons/submachine_gun.h"

namespace gunrush {
namespace {

// One row of the arsenal: what each gun is built with. The damage of the first
// four is the player's; bots hit softer.
struct GunStats {
  float range;
  float speed;
  int damage;
  eng::Vec3 rangeIndicatorScale;
  const char* animationName;
};

constexpr GunStats kShotgunStats{7, 40, 10, {80, 50, 85}, "Long_Shot"};
constexpr GunStats kSubmachineGunStats{8, 80, 13, {40, 50, 90}, "Short_Shot"};
constexpr GunStats kCarabineStats{8, 50, 38, {20, 50, 85}, "Auto_Shot"};
constexpr GunStats kAutomaticRifleStats{15, 50, 15, {42.5f, 50, 170}, "Auto_Shot"};
// The flame's particles deal its damage; range, speed and damage are unused.
constexpr GunStats kFlameThrowerStats{0, 0, 0, {115, 50, 100}, "Fire_Shot"};
constexpr GunStats kRocketGunStats{20, 20, 100, {50, 50, 245}, "Rocket_Shot"};

template <typename Gun>
std::unique_ptr<Gun> MakeGun(const std::shared_ptr<const eng::GameObject>& bulletObj,
                             const GunStats& stats, IPlayer& owner) {
  return std::make_unique<Gun>(bulletObj, stats.range, stats.speed, stats.damage,
                               stats.rangeIndicatorScale, owner, std::string(stats.animationName));
}

const eng::Vec3 kHitEffectOffset{0, 1, 0};
constexpr float kDeathEffectUp = 2.0f;
constexpr float kDeathEffectForward = 1.5f;
const eng::Vec3 kResurrectionEuler{-90, 0, 0};
constexpr std::string_view kSpawnBulletPath = "PlayerMain/SpawnBullet";
constexpr std::string_view kRangePath = "PlayerMain/Range";
constexpr std::string_view kNickNameChild = "NickName";
constexpr std::string_view kNickPrefix = "Player";
constexpr double kRadiansToClockwiseDegrees = -57.29577951308232;

}  // namespace

Player::Player() = default;

Player::Player(const Player& other)
    : ComponentOf(other), horizontalAxis(other.horizontalAxis), verticalAxis(other.verticalAxis) {}

Player::~Player() = default;

// --- Setup ---

void Player::OnStart() {
  runSpeed_ = kRunSpeed;
  gunLevel = 0;
  kills = 0;
  maxKills = kMaxKills;
  curHp_ = kMaxHp;
  maxHp_ = kMaxHp;
  angleToEnemy_ = kAngleToEnemy;
  isDie_ = false;
  isGrounded_ = true;
  isRamp_ = false;
  canTrick_ = false;
  isBoostEnabled_ = false;

  for (gunrush::BoostParticle* effect :
       GetGameObject().GetComponentsInChildren<gunrush::BoostParticle>()) {
    boostParticle_.push_back(effect);
  }
  FindLayout();
  SubscribeSensor();
  BuildGuns();
  EquipWeapon();
  SetNick();
}

void Player::FindLayout() {
  const eng::Transform& root = GetTransform();
  animator_ = GetGameObject().GetComponentInChildren<eng::Animator>();
  if (animator_ == nullptr) ReportMissing("animator");
  spawnBullet_ = root.Find(kSpawnBulletPath);
  if (spawnBullet_ == nullptr) ReportMissing("muzzle point \"PlayerMain/SpawnBullet\"");
  eng::Transform* range = root.Find(kRangePath);
  rangeIndicator_ = range != nullptr ? &range->Owner() : nullptr;
  if (range == nullptr) ReportMissing("range indicator \"PlayerMain/Range\"");
  WeaponGroup = FindWeaponGroup();
  if (WeaponGroup == nullptr) ReportMissing("weapon holder at child chain 0,2,0,2,0,0,2,0,0,0,1");
  rb_ = GetGameObject().GetComponent<eng::Rigidbody>();
  if (rb_ == nullptr) ReportMissing("rigid body on the root");
  shootRangeIndicator_ = range;
}

eng::Transform* Player::FindWeaponGroup() const {
  eng::Transform* node = &GetTransform();
  for (const int index : kWeaponChain) {
    node = node->Child(index);
    if (node == nullptr) return nullptr;
  }
  return node;
}

void Player::SubscribeSensor() {
  auto* locator = GetGameObject().GetComponentInChildren<EnemyLocator>();
  if (locator == nullptr) {
    ReportMissing("EnemyLocator sensor");
    return;
  }
  // The sensor normally dies with the character; the reference keeps a sensor
  // that outlives it from calling into freed memory.
  locator->EnemyDetection.Subscribe([this, self = GetRef()] {
    if (self.Get() != nullptr) AutoShooting();
  });
}

void Player::BuildGuns() {
  const GameManager* manager = GameManager::instance;
  if (manager == nullptr) ReportMissing("match manager (the guns get no projectiles)");
  const auto bulletObj = manager != nullptr ? manager->bullet : nullptr;
  const auto sniperObj = manager != nullptr ? manager->SniperBullet : nullptr;
  const auto rocketObj = manager != nullptr ? manager->RocketBullet : nullptr;
  shotgun = MakeGun<Shotgun>(bulletObj, kShotgunStats, *this);
  submachineGun = MakeGun<SubmachineGun>(bulletObj, kSubmachineGunStats, *this);
  carabine = MakeGun<Carabine>(bulletObj, kCarabineStats, *this);
  automaticRifle = MakeGun<AutomaticRifle>(bulletObj, kAutomaticRifleStats, *this);
  flamethrower = MakeGun<FlameThrower>(sniperObj, kFlameThrowerStats, *this);
  rocketGun = MakeGun<RocketGun>(rocketObj, kRocketGunStats, *this);
  gunsList_ = {shotgun.get(),        submachineGun.get(), carabine.get(),
               automaticRifle.get(), flamethrower.get(),  rocketGun.get()};
}

void Player::EquipWeapon() {
  IGuns* gun = CurrentGun();
  if (gun == nullptr) return;
  eng::Transform* model = WeaponGroup != nullptr ? WeaponGroup->Child(gunLevel) : nullptr;
  eng::Transform* flash = model != nullptr ? model->Child(0) : nullptr;
  gun->SetShootFireParticle(flash != nullptr ? flash->Owner().GetComponent<eng::ParticleSystem>()
                                             : nullptr);
  if (shootRangeIndicator_ != nullptr) {
    shootRangeIndicator_->SetLocalScale(gun->GetRangeIndicatorScale());
  }
  if (gunLevel >= 1) SetModelShown(gunLevel - 1, false);
  SetModelShown(gunLevel, true);
}

void Player::SetNick() {
  const GameManager* manager = GameManager::instance;
  eng::Text* label = nullptr;
  if (manager != nullptr) {
    const auto bar = manager->hpBarsList.find(this);
    eng::Transform* nickName = bar != manager->hpBarsList.end() && bar->second != nullptr
                                   ? bar->second->GetTransform().Find(kNickNameChild)
                                   : nullptr;
    label = nickName != nullptr ? nickName->Owner().GetComponent<eng::Text>() : nullptr;
  }
  if (label == nullptr) {
    ReportMissing("name label \"NickName\" on a registered health bar");
    return;
  }
  eng::World& world = GetWorld();
  // Without a store (a test, a tool) the name is made up for this match only.
  eng::PreferenceStore* store = world.Service<eng::PreferenceStore>();
  const std::string stored = store != nullptr ? store->GetString(kNicknameKey) : std::string();
  // Counted in characters: one letter outside ASCII is still a one-letter name.
  if (eng::utf8::CountCodePoints(stored) >= kMinNickLength) {
    label->SetText(stored);
    return;
  }
  const int number = world.GetRandom().Range(kNickNumberFirst, kNickNumberEnd);
  label->SetText(std::string(kNickPrefix) + std::to_string(number));
  if (store == nullptr) return;
  store->SetString(kNicknameKey, label->GetText());
  // Saved now: a phone may end the app without a clean exit, and later matches
  // reuse the name.
  store->Save();
}

eng::GameObject* Player::MainChild() const {
  eng::Transform* main = GetTransform().Child(0);
  return main != nullptr ? &main->Owner() : nullptr;
}

void Player::ReportMissing(std::string_view piece) const {
  GetWorld().GetLog().Error("Player \"" + GetGameObject().Name() + "\": no " + std::string(piece));
}

IGuns* Player::CurrentGun() const {
  if (gunLevel < 0 || gunLevel >= static_cast<std::int32_t>(gunsList_.size())) return nullptr;
  return gunsList_[static_cast<std::size_t>(gunLevel)];
}

void Player::SetModelShown(int level, bool shown) {
  eng::Transform* model = WeaponGroup != nullptr ? WeaponGroup->Child(level) : nullptr;
  if (model != nullptr) model->Owner().SetActive(shown);
}

void Player::SetRangeIndicatorShown(bool shown) {
  if (rangeIndicator_ != nullptr) rangeIndicator_->SetActive(shown);
}

// --- Movement ---

void Player::OnFrame() {
  AnimatorController();
  if (isDie_) return;
  CheckGround();
  PlayerControl();
  BoostParticle();
}

void Player::OnPhysicsStep() { SpeedControl(); }

double Player::GetAngle(const eng::Vec2& me, const eng::Vec2& target) {
  return std::atan2(static_cast<double>(target.y) - me.y, static_cast<double>(target.x) - me.x) *
         kRadiansToClockwiseDegrees;
}

void Player::PlayerControl() {
  const auto& input = GetWorld().Module<eng::Input>();
  inputHorizontal_ = input.GetAxis(horizontalAxis);
  inputVertical_ = input.GetAxis(verticalAxis);
  // A centred stick leaves facing and velocity alone: the body coasts on its
  // contacts.
  if (inputVertical_ == 0.0f && inputHorizontal_ == 0.0f) return;
  m_Angle_ = GetAngle({0, 0}, {inputHorizontal_, inputVertical_});

  eng::Transform& root = GetTransform();
  eng::Vec3 euler = root.LocalEulerAngles();
  // Yaw 0 faces +z (stick up), 90 faces +x (stick right).
  euler.y = static_cast<float>(m_Angle_) + 90.0f;
  root.SetLocalEulerAngles(euler);
  if (rb_ == nullptr) return;

  const eng::Vec3 forward = root.Forward();
  if (isGrounded_) {
    rb_->SetVelocity(forward * runSpeed_);
    return;
  }
  const float steering = runSpeed_ / kAirSteeringDivisor;
  rb_->AddForce({forward.x * steering, -kAirDownwardForce, forward.z * steering},
                eng::ForceMode::kForce);
}

void Player::CheckGround() {
  const fighter_motion::GroundBelow below = fighter_motion::ProbeBelow(GetWorld(), GetTransform());
  ProbeGround(below);
  ProbeTilt(below);
  ProbeTrick(below);
}

void Player::ProbeGround(const fighter_motion::GroundBelow& below) {
  const bool onGround =
      fighter_motion::GroundAlongDownAxis(GetWorld(), GetTransform(), below, kGroundProbeLength);
  if (onGround == isGrounded_) return;
  isGrounded_ = onGround;
  // The range indicator shows only while the character could fire.
  SetRangeIndicatorShown(onGround);
}

void Player::ProbeTilt(const fighter_motion::GroundBelow& below) {
  fighter_motion::FollowGround(GetTransform(), below, GetWorld().GetTime().DeltaTime(), isRamp_);
}

// The lean just applied turns the character about its own position, so the ray straight down
// from it is the one the tilt probe cast.
void Player::ProbeTrick(const fighter_motion::GroundBelow& below) {
  canTrick_ = !below.Within(kTrickProbeLength);
}

void Player::AnimatorController() {
  if (isGrounded_) {
    AnimationState("isAir", false);
    AnimationState("isMove", fighter_motion::IsRunning(rb_));
    return;
  }
  // One trick per fall from high enough: "isAir" stays true until the character
  // lands.
  if (canTrick_ && animator_ != nullptr && !animator_->GetBool("isAir")) {
    AnimationState("isAir", true);
  }
}

void Player::AnimationState(std::string_view animName, bool state) {
  if (animator_ == nullptr) return;
  if (animName == "isMove") {
    animator_->SetBool("isMove", state);
    animator_->SetInteger("Level", gunLevel);
  }
  fighter_motion::AnimateSharedState(*animator_, animName, state, CurrentGun(),
                                     GetWorld().GetRandom(), kFirstTrick, kLastTrick);
}

void Player::BoostParticle() {
  const auto effect = [this](std::size_t index) -> eng::ParticleSystem* {
    if (index >= boostParticle_.size()) return nullptr;
    return boostParticle_[index]->GetGameObject().GetComponent<eng::ParticleSystem>();
  };
  eng::ParticleSystem* first = effect(0);
  eng::ParticleSystem* second = effect(1);
  if (isRamp_ && isGrounded_) {
    if (isBoostEnabled_) return;
    if (first != nullptr) first->Play();
    if (second != nullptr) second->Play();
    isBoostEnabled_ = true;
  } else if (isBoostEnabled_) {
    if (first != nullptr) first->Stop();
    if (second != nullptr) second->Stop();
    isBoostEnabled_ = false;
  }
}

void Player::SpeedControl() {
  const fighter_motion::BoostStep step = fighter_motion::StepBoost(isGrounded_, isRamp_, runSpeed_);
  AnimationState("BoostSpeed", step.boosted);
  if (step.startFade) FadingSpeed(kFadeStartSpeed, kRunSpeed);
  fighter_motion::LimitVelocity(rb_);
}

void Player::FadingSpeed(float startSpeed, float endSpeed) {
  StartSequence(fighter_motion::FadeSpeed(GetWorld().GetTime(), runSpeed_, startSpeed, endSpeed));
}

// --- Combat and life ---

void Player::AutoShooting() {
  if (!isDie_ && isGrounded_) StartSequence(ShotSequence());
}

void Player::ShootFire() { StartSequence(ShotSequence()); }

eng::Sequence Player::ShotSequence() {
  SetRangeIndicatorShown(false);
  AnimationState("Shooting", true);
  if (IGuns* gun = CurrentGun()) gun->Shoot();
  co_await eng::WaitSeconds(kShotPause);
  SetRangeIndicatorShown(true);
}

void Player::GetDamage(int damage, IPlayer& owner, const eng::Vec3& colPos) {
  // One death is counted once: a blow on the dead (or on everybody once the match is won) would
  // report a second loss and credit a second kill.
  if (isDie_) return;
  curHp_ -= damage;
  playerGetDamageEvent_.Raise(*this, owner, curHp_, maxHp_);
  if (curHp_ > 0) {
    const GameManager* manager = GameManager::instance;
    if (manager != nullptr && manager->hitParticle != nullptr) {
      GetWorld().Clone(*manager->hitParticle, colPos + kHitEffectOffset,
                       owner.GetRootTransform().Rotation());
    }
    return;
  }
  RunDeathSteps(owner);
}

void Player::RunDeathSteps(IPlayer& owner) {
  SetRangeIndicatorShown(false);
  isDie_ = true;
  playerDeadEvent_.Raise(*this, owner);
  const eng::Transform& root = GetTransform();
  if (GameManager* manager = GameManager::instance) {
    manager->DeathParticle(root.Position() + root.Up() * kDeathEffectUp +
                           root.Forward() * kDeathEffectForward);
  }
  if (eng::GameObject* main = MainChild()) {
    main->SetTag(std::string(eng::GameObject::kUntagged));
    main->SetLayer(kDeadLayer);
  }
  owner.LevelUp();
  AnimationState("Die", true);
}

void Player::KillAllDebug() { GetDamage(kMaxHp, *this, eng::Vec3::Zero()); }

void Player::LevelUp() {
  if (isDie_) return;
  ++kills;
  EnemyKilledEvent.Raise();
  if (gunLevel >= static_cast<std::int32_t>(gunsList_.size()) - 1 || kills != maxKills) return;
  ++gunLevel;
  EquipWeapon();
  ZoomCamera(false);
  kills = 0;
  LevelChangeEvent.Raise();
}

void Player::ZoomCamera(bool closer) {
  eng::Camera* camera = eng::Camera::Main(GetWorld());
  auto* follow = camera != nullptr ? camera->GetGameObject().GetComponent<CameraPlayer>() : nullptr;
  if (follow == nullptr) {
    // Not a piece of the character: the match goes on without the camera move.
    GetWorld().GetLog().WarningOnce("player-without-camera",
                                    "Player: no CameraPlayer on the main camera to zoom");
    return;
  }
  if (closer) {
    follow->ZoomOut();
  } else {
    follow->ZoomIn();
  }
}

void Player::Respawn() { StartSequence(RespawnSequence()); }

eng::Sequence Player::RespawnSequence() {
  co_await eng::WaitSeconds(kRespawnFirstWait);
  const GameManager* manager = GameManager::instance;
  if (manager != nullptr && manager->resurrectionParticle != nullptr) {
    GetWorld().Clone(*manager->resurrectionParticle, GetTransform().Position(),
                     eng::Quat::Euler(kResurrectionEuler));
  }
  co_await eng::WaitSeconds(kRespawnSecondWait);
  Revive();
  co_await eng::WaitSeconds(kRespawnReleaseWait);
  // A match won meanwhile has marked every fighter dead for good.
  manager = GameManager::instance;
  if (manager == nullptr || !manager->isGameOver) isDie_ = false;
  SetRangeIndicatorShown(true);
  AnimationState("Respawn", false);
}

void Player::Revive() {
  AnimationState("Respawn", true);
  curHp_ = kRespawnHp;
  kills = 0;
  if (gunLevel >= 1) {
    // Equipping shows this level's model and hides the one below; the model of
    // the level being lost would stay in the character's hands.
    SetModelShown(gunLevel, false);
    --gunLevel;
    LevelChangeEvent.Raise();
    EquipWeapon();
    ZoomCamera(true);
  }
  // Also when the level stays: the HUD's kill counter shows 0 again.
  EnemyKilledEvent.Raise();
  if (eng::GameObject* main = MainChild()) {
    main->SetTag(std::string(kLivingTag));
    main->SetLayer(kLivingLayer);
  }
}

}  // namespace gunrush
