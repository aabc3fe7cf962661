/*
 * Carries out the steps that fighter classes share: setup, arming, blows, respawn and per-frame
 * motion. Setup runs in order: ResetCore, then FindLayout to cache scene pointers, then
 * BuildArsenal, and only then EquipWeapon, which needs both the guns and the weapon holder. Each
 * frame CheckGround refreshes isGrounded_ and isRamp_, which SpeedControl then reads. A blow goes
 * through TakeBlow, which only reports a fatal hit; the fighter class runs its own death steps and
 * sets isDie_. Missing scene pieces are logged and left null, so most steps test their pointer
 * first.
 */
#include "game/combatants/fighter_core.h"

#include <cmath>
#include <utility>

#include "engine/animation/animator.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "game/combatants/enemy_locator.h"
#include "game/match/game_manager.h"
#include "game/weapons/automatic_rifle.h"
#include "game/weapons/carabine.h"
#include "game/weapons/flame_thrower.h"
#include "game/weapons/rocket_gun.h"
#include "game/weapons/shotgun.h"
#include "game/weapons/submachine_gun.h"

namespace gunrush {
namespace {

const eng::Vec3 kHitEffectOffset{0, 1, 0};
constexpr float kDeathEffectUp = 2.0f;
constexpr float kDeathEffectForward = 1.5f;
const eng::Vec3 kResurrectionEuler{-90, 0, 0};
// Minus 180/pi: converts radians to degrees and flips atan2's counterclockwise sense in one
// multiplication.
constexpr double kRadiansToClockwiseDegrees = -57.29577951308232;

}  // namespace

// Only binds the references. The level field belongs to the derived fighter and is initialised
// after this base, so its value must not be read here.
FighterCore::FighterCore(eng::Component& self, std::int32_t& level, const Config& config)
    : self_(self), level_(level), config_(config) {}

FighterCore::~FighterCore() = default;

eng::Transform& FighterCore::GetRootTransform() const { return self_.GetTransform(); }

eng::World& FighterCore::World() const { return self_.GetWorld(); }

// From (0,0) to (0,1), atan2 gives pi/2 and the result is -90; to (1,0) it is 0.
double FighterCore::GetAngle(const eng::Vec2& me, const eng::Vec2& target) {
  const double dy = static_cast<double>(target.y) - static_cast<double>(me.y);
  const double dx = static_cast<double>(target.x) - static_cast<double>(me.x);
  return std::atan2(dy, dx) * kRadiansToClockwiseDegrees;
}

// --- Setup ---

void FighterCore::ResetCore() {
  // Takes the base speed as it stands, so a fighter with its own speed must set baseRunSpeed_
  // before this call, as Enemy::OnStart does.
  runSpeed_ = baseRunSpeed_;
  curHp_ = kMaxHp;
  maxHp_ = kMaxHp;
  isDie_ = false;
  // Starting as grounded means a fighter that spawns in the air counts as a change in the first
  // CheckGround, which then hides the range indicator.
  isGrounded_ = true;
  isRamp_ = false;
}

void FighterCore::FindLayout() {
  const eng::Transform& root = GetRootTransform();
  const std::string main(config_.mainName);
  animator_ = root.Owner().GetComponentInChildren<eng::Animator>();
  if (animator_ == nullptr) ReportMissing("animator");
  spawnBullet_ = root.Find(main + "/SpawnBullet");
  if (spawnBullet_ == nullptr) ReportMissing("muzzle point \"" + main + "/SpawnBullet\"");
  shootRangeIndicator_ = root.Find(main + "/Range");
  rangeIndicator_ = shootRangeIndicator_ != nullptr ? &shootRangeIndicator_->Owner() : nullptr;
  if (rangeIndicator_ == nullptr) ReportMissing("range indicator \"" + main + "/Range\"");
  WeaponGroup = FindWeaponGroup();
  if (WeaponGroup == nullptr) ReportMissing("weapon holder at child chain 0,2,0,2,0,0,2,0,0,0,1");
  rb_ = root.Owner().GetComponent<eng::Rigidbody>();
  if (rb_ == nullptr) ReportMissing("rigid body on the root");
  // MainChild goes by index and the paths above go by name, so the main child has to be the root's
  // first child and also bear the configured name.
  if (MainChild() == nullptr) ReportMissing("main child \"" + main + "\"");
}

eng::Transform* FighterCore::FindWeaponGroup() const {
  eng::Transform* node = &GetRootTransform();
  // Each index picks a child of the node found before it, so inserting or reordering children
  // anywhere along this rig path changes which node is found.
  for (const int index : kWeaponChain) {
    node = node->Child(index);
    if (node == nullptr) return nullptr;
  }
  return node;
}

void FighterCore::SubscribeSensor(std::function<void()> fire) {
  auto* locator = GetRootTransform().Owner().GetComponentInChildren<EnemyLocator>();
  if (locator == nullptr) {
    ReportMissing("EnemyLocator sensor");
    return;
  }
  // The sensor normally goes with its fighter; one that outlives it calls nobody, since the
  // subscription ends with the fighter.
  sensorConnection_ = locator->EnemyDetection.Connect(std::move(fire));
}

void FighterCore::BuildArsenal() {
  const GameManager* manager = GameManager::instance;
  if (manager == nullptr) ReportMissing("match manager (the guns get no projectiles)");
  ProjectileTemplates templates;
  if (manager != nullptr) {
    templates.bullet = manager->bullet;
    templates.rocket = manager->RocketBullet;
    templates.unused = manager->SniperBullet;
  }
  // Stays empty unless Build meets a kind it does not know, which is then logged without stopping
  // the setup.
  std::string unknownKind;
  const GunTable& table =
      manager != nullptr && manager->gunTable != nullptr ? *manager->gunTable : StandardGunTable();
  arsenal_.Build(table, templates, config_.side, *this, &unknownKind);
  if (!unknownKind.empty()) ReportMissing("gun kind \"" + unknownKind + "\"");
  // These slots are plain pointers into the arsenal, so they have to be refreshed after every
  // Build.
  shotgun = arsenal_.First<Shotgun>();
  submachineGun = arsenal_.First<SubmachineGun>();
  carabine = arsenal_.First<Carabine>();
  automaticRifle = arsenal_.First<AutomaticRifle>();
  flamethrower = arsenal_.First<FlameThrower>();
  rocketGun = arsenal_.First<RocketGun>();
}

// Enemy::SetNick leaves on null before it draws from the name pool, so a bot without a label uses
// up no name.
eng::Text* FighterCore::NameLabel() const {
  const GameManager* manager = GameManager::instance;
  eng::Text* label = manager != nullptr ? manager->NickNameLabel(*this) : nullptr;
  if (label == nullptr) ReportMissing("name label \"NickName\" on a registered health bar");
  return label;
}

void FighterCore::ReportMissing(std::string_view piece) const {
  World().GetLog().Error(std::string(config_.className) + " \"" + self_.GetGameObject().Name() +
                         "\": missing " + std::string(piece));
}

void FighterCore::EquipWeapon() {
  IGuns* gun = CurrentGun();
  if (gun == nullptr) return;
  // Level and child index are the same number: level 2 uses child 2, and that model's own first
  // child carries the muzzle flash.
  eng::Transform* model = WeaponGroup != nullptr ? WeaponGroup->Child(level_) : nullptr;
  eng::Transform* flash = model != nullptr ? model->Child(0) : nullptr;
  gun->SetShootFireParticle(flash != nullptr ? flash->Owner().GetComponent<eng::ParticleSystem>()
                                             : nullptr);
  if (shootRangeIndicator_ != nullptr) {
    shootRangeIndicator_->SetLocalScale(gun->GetRangeIndicatorScale());
  }
  // Just one model is hidden. Going from level 1 to 2 hides child 1 and shows child 2; going down,
  // the higher model must be hidden first, as Enemy::Revive does through HideModel.
  if (level_ >= 1) SetModelShown(level_ - 1, false);
  SetModelShown(level_, true);
}

// --- Life ---

bool FighterCore::TakeBlow(int damage, IPlayer& owner, const eng::Vec3& colPos) {
  // A corpse still burns and still stands in a blast, but one death is counted once: a blow on
  // the dead (or on everybody once the match is won) would report a second death and credit a
  // second kill.
  if (isDie_) return false;
  // Not clamped: 30 health minus 45 damage leaves -15, and listeners of the event below receive
  // that value.
  curHp_ -= damage;
  playerGetDamageEvent_.Raise(*this, owner, curHp_, maxHp_);
  // isDie_ is still false here. The caller must set it in its death steps, or the next blow would
  // count as fatal again.
  if (curHp_ <= 0) return true;
  const GameManager* manager = GameManager::instance;
  if (manager != nullptr && manager->hitParticle != nullptr) {
    World().Clone(*manager->hitParticle, colPos + kHitEffectOffset,
                  owner.GetRootTransform().Rotation());
  }
  return false;
}

void FighterCore::ShowDeathEffect() const {
  const eng::Transform& root = GetRootTransform();
  if (GameManager* manager = GameManager::instance) {
    manager->DeathParticle(root.Position() + root.Up() * kDeathEffectUp +
                           root.Forward() * kDeathEffectForward);
  }
}

// Changes the main child, not the root, since EnemyLocator reads the tag from the object of the
// collider that entered.
void FighterCore::MarkBodyDead() const {
  if (eng::GameObject* main = MainChild()) {
    main->SetTag(std::string(eng::GameObject::kUntagged));
    main->SetLayer(kDeadLayer);
  }
}

void FighterCore::MarkBodyAlive(std::string_view livingTag) const {
  if (eng::GameObject* main = MainChild()) {
    main->SetTag(std::string(livingTag));
    main->SetLayer(kLivingLayer);
  }
}

eng::Sequence FighterCore::RespawnSequence(std::function<void()> revive,
                                           std::function<void()> release) {
  // The waits add up to two seconds: effect at 0.75, revive at 1.5, release at 2.0. isDie_ stays
  // true for the half second after revive, so TakeBlow still ignores hits then.
  co_await eng::WaitSeconds(kRespawnFirstWait);
  const GameManager* manager = GameManager::instance;
  if (manager != nullptr && manager->resurrectionParticle != nullptr) {
    World().Clone(*manager->resurrectionParticle, GetRootTransform().Position(),
                  eng::Quat::Euler(kResurrectionEuler));
  }
  co_await eng::WaitSeconds(kRespawnSecondWait);
  revive();
  co_await eng::WaitSeconds(kRespawnReleaseWait);
  // A match won meanwhile has marked every fighter dead for good.
  manager = GameManager::instance;
  if (manager == nullptr || !manager->isGameOver) isDie_ = false;
  release();
}

// --- Motion ---

fighter_motion::GroundBelow FighterCore::CheckGround() {
  eng::Transform& root = GetRootTransform();
  const fighter_motion::GroundBelow below = fighter_motion::ProbeBelow(World(), root);
  const bool onGround =
      fighter_motion::GroundAlongDownAxis(World(), root, below, kGroundProbeLength);
  // Acting only on a change leaves alone what other steps do to the indicator, such as
  // Enemy::ShotSequence hiding it after a shot.
  if (onGround != isGrounded_) {
    isGrounded_ = onGround;
    // The range indicator shows only while the fighter could fire.
    SetRangeIndicatorShown(onGround);
  }
  fighter_motion::FollowGround(root, below, World().GetTime().DeltaTime(), isRamp_);
  return below;
}

// Must follow CheckGround in the frame, because the boost depends on the ground and ramp flags it
// has just set.
void FighterCore::SpeedControl() {
  const fighter_motion::BoostStep step = fighter_motion::StepBoost(isGrounded_, isRamp_, runSpeed_);
  SetAnimatorFlag(frameParameters_.boostSpeed, step.boosted);
  if (step.startFade) FadingSpeed(kFadeStartSpeed, baseRunSpeed_);
  fighter_motion::LimitVelocity(rb_);
}

void FighterCore::FadingSpeed(float startSpeed, float endSpeed) {
  // Runs as a sequence on the fighter component and writes runSpeed_ over later frames, so
  // stopping the fighter's sequences also ends a fade under way.
  self_.StartSequence(
      fighter_motion::FadeSpeed(World().GetTime(), runSpeed_, startSpeed, endSpeed));
}

void FighterCore::AnimatorController(bool mayTrick) {
  if (isGrounded_) {
    // Clearing the flag on landing is what allows a new trick on the next fall.
    SetAnimatorFlag(frameParameters_.isAir, false);
    SetMoving(fighter_motion::IsRunning(rb_));
    return;
  }
  // One trick per fall: "isAir" stays true until the fighter lands.
  if (mayTrick && animator_ != nullptr && !animator_->GetBool(frameParameters_.isAir)) {
    AnimationState("isAir", true);
  }
}

void FighterCore::AnimationState(std::string_view animName, bool state) {
  if (animator_ == nullptr) return;
  // SetMoving comes first so that a requested "isMove" also updates the gun level for fighters
  // that animate it.
  if (animName == "isMove") SetMoving(state);
  fighter_motion::AnimateSharedState(*animator_, animName, state, CurrentGun(), World().GetRandom(),
                                     config_.firstTrick, config_.lastTrick);
}

void FighterCore::SetAnimatorFlag(eng::AnimatorParameterHandle& parameter, bool value) {
  if (animator_ != nullptr) animator_->SetBool(parameter, value);
}

void FighterCore::SetMoving(bool moving) {
  if (animator_ == nullptr) return;
  animator_->SetBool(frameParameters_.isMove, moving);
  if (config_.animatesLevel) animator_->SetInteger(frameParameters_.level, level_);
}

// --- Helpers ---

void FighterCore::SetRangeIndicatorShown(bool shown) const {
  if (rangeIndicator_ != nullptr) rangeIndicator_->SetActive(shown);
}

void FighterCore::SetModelShown(int level, bool shown) const {
  // A level without a model yields null and is skipped, so the gun can still be equipped.
  eng::Transform* model = WeaponGroup != nullptr ? WeaponGroup->Child(level) : nullptr;
  if (model != nullptr) model->Owner().SetActive(shown);
}

eng::GameObject* FighterCore::MainChild() const {
  eng::Transform* main = GetRootTransform().Child(0);
  return main != nullptr ? &main->Owner() : nullptr;
}

}  // namespace gunrush
