#include "game/combatants/player.h"

#include <string>

#include "engine/animation/animator.h"
#include "engine/core/utf8.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/input.h"
#include "engine/platform/preference_store.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "game/combatants/boost_particle.h"

namespace gunrush {
namespace {

constexpr FighterCore::Config kPlayerConfig{
    "Player", "PlayerMain", ArsenalSide::kPlayer, Player::kFirstTrick, Player::kLastTrick, true};
constexpr std::string_view kNickPrefix = "Player";

}  // namespace

Player::Player() : FighterCore(*this, gunLevel, kPlayerConfig) {}

Player::Player(const Player& other)
    : ComponentOf(other),
      FighterCore(*this, gunLevel, kPlayerConfig),
      horizontalAxis(other.horizontalAxis),
      verticalAxis(other.verticalAxis) {}

Player::~Player() = default;

// --- Setup ---

void Player::OnStart() {
  ResetCore();
  gunLevel = 0;
  kills = 0;
  maxKills = kMaxKills;
  angleToEnemy_ = kAngleToEnemy;
  canTrick_ = false;
  isBoostEnabled_ = false;

  for (gunrush::BoostParticle* effect :
       GetGameObject().GetComponentsInChildren<gunrush::BoostParticle>()) {
    boostParticle_.push_back(effect);
  }
  FindLayout();
  SubscribeSensor([this] { AutoShooting(); });
  BuildArsenal();
  EquipWeapon();
  SetNick();
}

void Player::SetNick() {
  eng::Text* label = NameLabel();
  if (label == nullptr) return;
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

// --- Movement ---

void Player::OnFrame() {
  AnimatorController(canTrick_);
  if (isDie_) return;
  const fighter_motion::GroundBelow below = CheckGround();
  // The lean just applied turns the character about its own position, so the ray straight down
  // from it is the one the tilt probe cast.
  canTrick_ = !below.Within(kTrickProbeLength);
  PlayerControl();
  BoostParticle();
}

void Player::OnPhysicsStep() { SpeedControl(); }

void Player::PlayerControl() {
  const auto& input = GetWorld().Module<eng::Input>();
  const eng::Vec2 axes = input.GetAxes(horizontalAxis, verticalAxis);
  inputHorizontal_ = axes.x;
  inputVertical_ = axes.y;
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

void Player::BoostParticle() {
  const bool boosting = isRamp_ && isGrounded_;
  // Most frames change nothing; the effects are looked up only for a change.
  if (boosting == isBoostEnabled_) return;
  const auto effect = [this](std::size_t index) -> eng::ParticleSystem* {
    if (index >= boostParticle_.size()) return nullptr;
    return boostParticle_[index]->GetGameObject().GetComponent<eng::ParticleSystem>();
  };
  eng::ParticleSystem* first = effect(0);
  eng::ParticleSystem* second = effect(1);
  if (boosting) {
    if (first != nullptr) first->Play();
    if (second != nullptr) second->Play();
  } else {
    if (first != nullptr) first->Stop();
    if (second != nullptr) second->Stop();
  }
  isBoostEnabled_ = boosting;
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
  if (TakeBlow(damage, owner, colPos)) RunDeathSteps(owner);
}

void Player::RunDeathSteps(IPlayer& owner) {
  SetRangeIndicatorShown(false);
  isDie_ = true;
  PlayerDeadEvent().Raise(*this, owner);
  ShowDeathEffect();
  MarkBodyDead();
  owner.LevelUp();
  AnimationState("Die", true);
}

void Player::KillAllDebug() { GetDamage(kMaxHp, *this, eng::Vec3::Zero()); }

void Player::LevelUp() {
  if (isDie_) return;
  ++kills;
  EnemyKilledEvent.Raise();
  if (gunLevel >= static_cast<std::int32_t>(GunsList().size()) - 1 || kills != maxKills) return;
  ++gunLevel;
  EquipWeapon();
  kills = 0;
  LevelChangeEvent.Raise();
}

void Player::Respawn() {
  StartSequence(RespawnSequence([this] { Revive(); }, [this] { Release(); }));
}

void Player::Revive() {
  AnimationState("Respawn", true);
  curHp_ = kRespawnHp;
  kills = 0;
  if (gunLevel >= 1) {
    HideModel(gunLevel);
    --gunLevel;
    LevelChangeEvent.Raise();
    EquipWeapon();
  }
  // Also when the level stays: the HUD's kill counter shows 0 again.
  EnemyKilledEvent.Raise();
  MarkBodyAlive(kLivingTag);
}

void Player::Release() {
  SetRangeIndicatorShown(true);
  AnimationState("Respawn", false);
}

}  // namespace gunrush
