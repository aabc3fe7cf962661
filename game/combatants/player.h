#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/vec2.h"
#include "engine/core/vec3.h"
#include "engine/scene/component.h"
#include "engine/sequence/sequence.h"
#include "game/combatants/fighter_motion.h"
#include "game/combatants/i_player.h"

namespace eng {
class Animator;
class GameObject;
class Rigidbody;
class Transform;
}  // namespace eng

namespace gunrush {

class AutomaticRifle;
class BoostParticle;
class Carabine;
class FlameThrower;
class GameManager;
class IGuns;
class RocketGun;
class Shotgun;
class SubmachineGun;

// The player's character: one component on the root of the character ("Player"), steered by the
// joystick, firing the gun of its level whenever another fighter enters its sensor, levelling up
// every second kill through six guns.
//
// Layout it expects below its root: child 0 "PlayerMain" (body collider, tag "Player", layer 8)
// with "SpawnBullet" (muzzle point) and "Range" (range indicator); the weapon holder at the child
// chain kWeaponChain, whose child i is the model of gun i with its muzzle flash on child 0; an
// EnemyLocator sensor, an animator, boost effects marked with BoostParticle, and a health bar
// registered with the match manager. A piece that is missing is named in one error line at the
// start step, and whatever needs it is skipped from then on.
class Player : public eng::ComponentOf<Player>, public IPlayer {
 public:
  // Units per second.
  static constexpr float kRunSpeed = fighter_motion::kRunSpeed;
  static constexpr float kBoostSpeed = fighter_motion::kBoostSpeed;
  // Just under the boost speed, so the physics step that ends a boost starts exactly one fade.
  static constexpr float kFadeStartSpeed = fighter_motion::kFadeStartSpeed;
  static constexpr float kFadeSeconds = fighter_motion::kFadeSeconds;
  static constexpr float kSpeedLimit = fighter_motion::kSpeedLimit;
  // In the air the steering force per horizontal axis is runSpeed divided by this.
  static constexpr float kAirSteeringDivisor = 3.0f;
  static constexpr float kAirDownwardForce = 2.0f;
  // Probe lengths in world units: along the character's own down, then straight down.
  static constexpr float kGroundProbeLength = 1.0f;
  static constexpr float kTiltProbeLength = fighter_motion::kTiltProbeLength;
  static constexpr float kTrickProbeLength = 7.0f;
  // Fraction of the remaining lean closed per second.
  static constexpr float kTiltRate = fighter_motion::kTiltRate;
  // A ground normal with a world x or z part at least this large is a slope (about 5.7 degrees).
  static constexpr float kSlopeThreshold = fighter_motion::kSlopeThreshold;
  // "isMove" holds above this speed along world x or z, in units per second.
  static constexpr float kRunAnimationThreshold = fighter_motion::kRunAnimationThreshold;
  static constexpr int kFirstTrick = 1;
  static constexpr int kLastTrick = 6;

  static constexpr int kMaxKills = 2;
  static constexpr int kMaxHp = 100;
  static constexpr float kAngleToEnemy = 180.0f;
  static constexpr float kShotPause = 0.7f;
  static constexpr int kLivingLayer = 8;
  static constexpr int kDeadLayer = 9;
  static constexpr float kRespawnFirstWait = 0.75f;
  static constexpr float kRespawnSecondWait = 0.75f;
  static constexpr float kRespawnReleaseWait = 0.5f;
  static constexpr int kRespawnHp = 1;
  // The tag the revive step gives the main child back: the player's own, which projectiles and
  // sensors already treat as a living fighter.
  static constexpr std::string_view kLivingTag = "Player";
  static constexpr std::string_view kNicknameKey = "Nickname";
  // A stored name shorter than this is replaced by "Player" and a number from the range below.
  static constexpr std::size_t kMinNickLength = 2;
  static constexpr int kNickNumberFirst = 1111;
  static constexpr int kNickNumberEnd = 9999;  // not included
  // Child indices from the root to the weapon holder, through the character's rig.
  static constexpr int kWeaponChain[] = {0, 2, 0, 2, 0, 0, 2, 0, 0, 0, 1};

  Player();
  // A copy keeps the authored axis names; everything else is built by its own start step.
  Player(const Player& other);
  ~Player() override;

  // Raised at every kill credited to the character and by the revive step.
  eng::Event<> EnemyKilledEvent;
  // Raised when the gun level changes, up or down.
  eng::Event<> LevelChangeEvent;

  // Joystick axis names.
  std::string horizontalAxis{"Horizontal"};
  std::string verticalAxis{"Vertical"};

  // The weapon holder: child i is the model of gun level i.
  eng::Transform* WeaponGroup = nullptr;
  // The current level, 0 to 5, and the index of the equipped gun. The HUD reads these three.
  std::int32_t gunLevel = 0;
  // Kills credited since the last change of level.
  std::int32_t kills = 0;
  std::int32_t maxKills = 0;

  // One gun of each kind, built at the start step and owned by the character.
  std::unique_ptr<Shotgun> shotgun;
  std::unique_ptr<Carabine> carabine;
  std::unique_ptr<SubmachineGun> submachineGun;
  std::unique_ptr<AutomaticRifle> automaticRifle;
  std::unique_ptr<FlameThrower> flamethrower;
  std::unique_ptr<RocketGun> rocketGun;

  // --- IPlayer ---
  eng::Transform* GetSpawnBullet() const override { return spawnBullet_; }
  void SetSpawnBullet(eng::Transform* spawnBullet) override { spawnBullet_ = spawnBullet; }
  eng::Transform& GetRootTransform() const override { return GetTransform(); }
  bool GetIsDie() const override { return isDie_; }
  void SetIsDie(bool isDie) override { isDie_ = isDie; }
  float GetAngleToEnemy() const override { return angleToEnemy_; }
  void SetAngleToEnemy(float angle) override { angleToEnemy_ = angle; }
  // Counts a kill; every kMaxKills kills equips the next gun, up to the last. A dead character
  // is credited with nothing.
  void LevelUp() override;
  // Takes `damage` on behalf of `owner`; at 0 health or below the death steps run. A character
  // marked dead takes nothing at all.
  void GetDamage(int damage, IPlayer& owner, const eng::Vec3& colPos) override;
  DamageEvent& PlayerGetDamageEvent() override { return playerGetDamageEvent_; }
  DeadEvent& PlayerDeadEvent() override { return playerDeadEvent_; }

  // Equips the gun of the current level: its muzzle flash, the range indicator's scale, and the
  // models of this level and the one below.
  void EquipWeapon();
  // The angle of the vector from `me` to `target`, clockwise from +x, in degrees.
  static double GetAngle(const eng::Vec2& me, const eng::Vec2& target);
  // Brings a dead character back where it stands, one level lower, over 2 seconds. Nothing in
  // the game calls it; content may, for instance at the end of the death animation.
  void Respawn();

  // Run-time state, for the HUD and for tests.
  float RunSpeed() const { return runSpeed_; }
  std::int32_t CurHp() const { return curHp_; }
  std::int32_t MaxHp() const { return maxHp_; }
  bool IsGrounded() const { return isGrounded_; }
  bool IsRamp() const { return isRamp_; }
  bool CanTrick() const { return canTrick_; }
  bool IsBoostEnabled() const { return isBoostEnabled_; }

 protected:
  // Start step: writes the start values, finds the pieces of the layout, subscribes the firing to
  // the sensor, builds the six guns, equips the shotgun and writes the name into the health bar.
  // Runs after the match manager's creation step, which registered the health bar.
  void OnStart() override;
  // Frame step: the animation parameters (also while dead), then, while alive, the ground probes,
  // the joystick and the boost effects.
  void OnFrame() override;
  // Physics step, before the simulation: the ramp boost and the speed limit, also while dead.
  void OnPhysicsStep() override;

 private:
  // --- Setup ---
  void FindLayout();
  void SubscribeSensor();
  void BuildGuns();
  void SetNick();
  eng::Transform* FindWeaponGroup() const;
  // The main child "PlayerMain", which bears the tag and layer of a living or dead fighter.
  eng::GameObject* MainChild() const;
  void ReportMissing(std::string_view piece) const;

  // --- Movement ---
  void PlayerControl();
  void CheckGround();
  void ProbeGround(const fighter_motion::GroundBelow& below);
  void ProbeTilt(const fighter_motion::GroundBelow& below);
  void ProbeTrick(const fighter_motion::GroundBelow& below);
  void AnimatorController();
  void AnimationState(std::string_view animName, bool state);
  void BoostParticle();
  void SpeedControl();
  void FadingSpeed(float startSpeed, float endSpeed);

  // --- Combat and life ---
  void AutoShooting();
  void ShootFire();
  eng::Sequence ShotSequence();
  void RunDeathSteps(IPlayer& owner);
  void KillAllDebug();
  eng::Sequence RespawnSequence();
  void Revive();
  void ZoomCamera(bool closer);
  void SetRangeIndicatorShown(bool shown);
  void SetModelShown(int level, bool shown);
  IGuns* CurrentGun() const;

  DeadEvent playerDeadEvent_;
  DamageEvent playerGetDamageEvent_;
  eng::Animator* animator_ = nullptr;
  float inputHorizontal_ = 0.0f;
  float inputVertical_ = 0.0f;
  float runSpeed_ = 0.0f;
  double m_Angle_ = 0.0;
  eng::Rigidbody* rb_ = nullptr;
  eng::Transform* shootRangeIndicator_ = nullptr;
  eng::Transform* spawnBullet_ = nullptr;
  eng::GameObject* rangeIndicator_ = nullptr;
  bool isDie_ = false;
  bool isGrounded_ = false;
  bool isRamp_ = false;
  bool canTrick_ = false;
  bool isBoostEnabled_ = false;
  // Index = gun level; the guns are owned by the six fields above.
  std::vector<IGuns*> gunsList_;
  std::int32_t curHp_ = 0;
  std::int32_t maxHp_ = 0;
  float angleToEnemy_ = 0.0f;
  // The boost effect objects, in hierarchy order; the first two are played and stopped. They
  // live below the character, as long as it does.
  std::vector<gunrush::BoostParticle*> boostParticle_;
};

}  // namespace gunrush
