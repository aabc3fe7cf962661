#pragma once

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
class Material;
class Rigidbody;
class Transform;
}  // namespace eng

namespace gunrush {

class IGuns;
class Shotgun;
class Carabine;
class SubmachineGun;
class AutomaticRifle;
class FlameThrower;
class RocketGun;

// A computer-driven fighter: runs forward and wanders, turns away from walls, chases a target it
// picked (favouring the player's character), dodges when aimed at, and fires whenever a fighter
// enters its sensor. Every second kill brings the next of its six guns.
class Enemy : public eng::ComponentOf<Enemy>, public IPlayer {
 public:
  enum class State : std::int32_t { Walk = 0, Attack = 1, Evade = 2 };

  // Health, kills and levels.
  static constexpr int kMaxHp = 100;
  static constexpr int kKillsPerLevel = 2;
  // Movement.
  static constexpr float kRunSpeed = fighter_motion::kRunSpeed;
  static constexpr float kBoostSpeed = fighter_motion::kBoostSpeed;
  static constexpr float kFadeStartSpeed = fighter_motion::kFadeStartSpeed;
  static constexpr float kSpeedLimit = fighter_motion::kSpeedLimit;
  static constexpr float kTiltRate = fighter_motion::kTiltRate;
  static constexpr float kSlopeThreshold = fighter_motion::kSlopeThreshold;
  static constexpr float kRunAnimationThreshold = fighter_motion::kRunAnimationThreshold;
  // Obstacle sweep: a sphere from one unit behind the bot along its facing, on layer 10.
  static constexpr float kEvadeRadius = 0.5f;
  static constexpr float kEvadeDistance = 5.0f;
  static constexpr std::uint32_t kObstacleMask = 1u << 10u;
  static constexpr float kTurnSpeed = 4.0f;
  // Targeting.
  static constexpr float kScanRange = 15.0f;
  static constexpr float kGlobalScanRange = 10000.0f;
  static constexpr float kScanInterval = 3.0f;
  static constexpr float kChaseLimit = 6.0f;
  static constexpr float kSteerDistance = 5.0f;
  static constexpr float kAimedAtAngle = 10.0f;
  static constexpr int kBotChancePercent = 10;
  // Firing.
  static constexpr float kChargeRate = 1.2f;
  static constexpr float kPauseAfterShot = 1.0f;
  // Life.
  static constexpr int kDeadLayer = 9;
  static constexpr int kLivingLayer = 8;

  Enemy();
  Enemy(const Enemy& other);
  ~Enemy() override;

  eng::Event<> NextKillEvent;
  eng::Event<> LevelUpEvent;

  eng::Transform* WeaponGroup = nullptr;
  int Level = 0;
  int kills = 0;
  int maxKills = kKillsPerLevel;
  bool globalVision = false;
  // The fighter being chased; bullets fired by this bot read it.
  IPlayer* target = nullptr;

  std::unique_ptr<Shotgun> shotgun;
  std::unique_ptr<Carabine> carabine;
  std::unique_ptr<SubmachineGun> submachineGun;
  std::unique_ptr<AutomaticRifle> automaticRifle;
  std::unique_ptr<FlameThrower> flamethrower;
  std::unique_ptr<RocketGun> rocketGun;

  // IPlayer
  eng::Transform* GetSpawnBullet() const override { return spawnBullet_; }
  void SetSpawnBullet(eng::Transform* spawnBullet) override { spawnBullet_ = spawnBullet; }
  eng::Transform& GetRootTransform() const override;
  bool GetIsDie() const override { return isDie_; }
  void SetIsDie(bool isDie) override { isDie_ = isDie; }
  float GetAngleToEnemy() const override { return angleToEnemy_; }
  void SetAngleToEnemy(float angle) override { angleToEnemy_ = angle; }
  void LevelUp() override;
  void GetDamage(int damage, IPlayer& owner, const eng::Vec3& colPos) override;
  DamageEvent& PlayerGetDamageEvent() override { return playerGetDamageEvent_; }
  DeadEvent& PlayerDeadEvent() override { return playerDeadEvent_; }

  void EquipWeapon();
  // The direction from `me` to `target` in degrees, clockwise from +x (the sign reversed).
  static double GetAngle(eng::Vec2 me, eng::Vec2 target);

  // Read-only views for tests and tools.
  State CurrentState() const { return state_; }
  int CurHp() const { return curHp_; }
  float RunSpeed() const { return runSpeed_; }
  bool IsGrounded() const { return isGrounded_; }
  bool IsRamp() const { return isRamp_; }
  bool IsRotating() const { return isRotate_; }
  float ScanTimer() const { return scanTimer_; }
  float ChaseTimer() const { return chaseTimer_; }
  const std::vector<IPlayer*>& EnemyList() const { return enemyList_; }
  const std::vector<IGuns*>& GunsList() const { return gunsList_; }
  // Starts the respawn sequence. Nothing in the game calls it; content or tools may.
  void Respawn();

 protected:
  // Joins and leaves the world's FighterRegistry.
  void OnEnabled() override;
  void OnDisabled() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  // Movement
  void CheckGround();
  void SpeedControl();
  void BotEvadeObstacles();
  void AnimatorController();
  void SmoothRotate(float angle, float speed);
  eng::Sequence SmoothRotateSequence(float angle, float speed);
  eng::Sequence BotRandomRotate();
  void FadingSpeed(float startSpeed, float endSpeed);
  void AnimationState(std::string_view animName, bool state);
  // Targeting and attack
  void SetEnemyList();
  IPlayer* FindPlayer() const;
  void ScanAround();
  void AttackPlayer();
  void Evade();
  bool RandomChance(int number);
  void AutoShooting();
  void ShootFire();
  eng::Sequence ShotSequence();
  eng::Sequence ChangeColorIndicator();
  // Setup and life
  void FindLayout();
  void SubscribeSensor();
  void SetNick();
  void BuildGuns();
  void RunDeathSteps(IPlayer& owner);
  eng::Sequence RespawnSequence();
  // The main child "EnemyMain", which bears the tag and layer of a living or dead bot.
  eng::GameObject* MainChild() const;
  IGuns* CurrentGun() const;
  void SetRangeIndicatorShown(bool shown);
  void SetModelShown(int level, bool shown);
  // The own material of the renderer that draws the range indicator's charge.
  eng::Material* IndicatorMaterial() const;
  float DeltaTime() const;
  void ReportMissing(std::string_view piece) const;

  DamageEvent playerGetDamageEvent_;
  DeadEvent playerDeadEvent_;
  eng::Animator* animator_ = nullptr;
  float scanTimer_ = -1.0f;
  float chaseTimer_ = 0.0f;
  float runSpeed_ = kRunSpeed;
  eng::Transform* spawnBullet_ = nullptr;
  int curHp_ = kMaxHp;
  int maxHp_ = kMaxHp;
  eng::Rigidbody* rb_ = nullptr;
  eng::Transform* shootRangeIndicator_ = nullptr;
  eng::GameObject* rangeIndicator_ = nullptr;
  bool isDie_ = false;
  bool isGrounded_ = true;
  bool isRamp_ = false;
  bool isRotate_ = false;
  std::vector<IPlayer*> enemyList_;
  std::vector<IGuns*> gunsList_;
  State state_ = State::Walk;
  float angleToEnemy_ = 0.0f;
};

}  // namespace gunrush
