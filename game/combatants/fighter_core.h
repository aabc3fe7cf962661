#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animator_parameter_handle.h"
#include "engine/core/connection.h"
#include "engine/core/vec2.h"
#include "engine/core/vec3.h"
#include "engine/sequence/sequence.h"
#include "game/combatants/fighter_motion.h"
#include "game/combatants/i_player.h"
#include "game/weapons/arsenal.h"

namespace eng {
class Animator;
class Component;
class GameObject;
class Rigidbody;
class Text;
class Transform;
class World;
}  // namespace eng

namespace gunrush {

class AutomaticRifle;
class Carabine;
class FlameThrower;
class RocketGun;
class Shotgun;
class SubmachineGun;

// A typed view of one gun of a fighter's arsenal, for the fields that name each kind.
template <typename Gun>
class GunSlot {
 public:
  GunSlot& operator=(Gun* gun) {
    gun_ = gun;
    return *this;
  }
  // Named as the owning pointer these fields once were, so callers read them the same way.
  Gun* get() const { return gun_; }  // NOLINT(readability-identifier-naming)
  Gun* operator->() const { return gun_; }
  explicit operator bool() const { return gun_ != nullptr; }

 private:
  Gun* gun_ = nullptr;
};

// What the player's character and the bots do alike, written once: the interface's stored
// values, the health and the road of one blow, the arsenal built from the gun table and
// equipped by level, the common death and revive steps, the respawn's timing, the sensor
// wiring, the ground probes, the ramp boost and the animator requests both make.
//
// Each fighter class keeps what is its own: its start step, its LevelUp, the order of its death
// steps, its name, its steering and what a revive changes beyond the body.
//
// The core lives inside its fighter component (`self`) and calls back into it for the scene,
// the world and the timed sequences; `level` is the fighter's own level field.
class FighterCore : public IPlayer {
 public:
  struct Config {
    // Names the class in error lines: "Player", "Enemy".
    std::string_view className;
    // The main child's name: "PlayerMain", "EnemyMain".
    std::string_view mainName;
    ArsenalSide side;
    // The range of the "Trick" draw when "isAir" turns true.
    int firstTrick;
    int lastTrick;
    // The player's animator also gets its gun level with every "isMove".
    bool animatesLevel;
  };

  static constexpr int kMaxHp = 100;
  static constexpr int kLivingLayer = 8;
  static constexpr int kDeadLayer = 9;
  static constexpr int kRespawnHp = 1;
  static constexpr float kRespawnFirstWait = 0.75f;
  static constexpr float kRespawnSecondWait = 0.75f;
  static constexpr float kRespawnReleaseWait = 0.5f;
  // Units per second.
  static constexpr float kRunSpeed = fighter_motion::kRunSpeed;
  static constexpr float kBoostSpeed = fighter_motion::kBoostSpeed;
  // Just under the boost speed, so the step that ends a boost starts exactly one fade.
  static constexpr float kFadeStartSpeed = fighter_motion::kFadeStartSpeed;
  static constexpr float kFadeSeconds = fighter_motion::kFadeSeconds;
  static constexpr float kSpeedLimit = fighter_motion::kSpeedLimit;
  static constexpr float kTiltProbeLength = fighter_motion::kTiltProbeLength;
  static constexpr float kTiltRate = fighter_motion::kTiltRate;
  static constexpr float kSlopeThreshold = fighter_motion::kSlopeThreshold;
  static constexpr float kRunAnimationThreshold = fighter_motion::kRunAnimationThreshold;
  // Along the fighter's own down axis.
  static constexpr float kGroundProbeLength = 1.0f;
  // Child indices from the root to the weapon holder, through the character's rig.
  static constexpr int kWeaponChain[] = {0, 2, 0, 2, 0, 0, 2, 0, 0, 0, 1};

  FighterCore(eng::Component& self, std::int32_t& level, const Config& config);
  FighterCore(const FighterCore&) = delete;
  FighterCore& operator=(const FighterCore&) = delete;
  ~FighterCore() override;

  // The weapon holder: child i is the model of gun level i.
  eng::Transform* WeaponGroup = nullptr;
  // Kills credited since the last change of level, and the kills a level takes.
  std::int32_t kills = 0;
  std::int32_t maxKills = 0;
  // One gun of each kind, owned by the arsenal.
  GunSlot<Shotgun> shotgun;
  GunSlot<Carabine> carabine;
  GunSlot<SubmachineGun> submachineGun;
  GunSlot<AutomaticRifle> automaticRifle;
  GunSlot<FlameThrower> flamethrower;
  GunSlot<RocketGun> rocketGun;

  // --- IPlayer (LevelUp and GetDamage are each class's own) ---
  eng::Transform* GetSpawnBullet() const override { return spawnBullet_; }
  void SetSpawnBullet(eng::Transform* spawnBullet) override { spawnBullet_ = spawnBullet; }
  eng::Transform& GetRootTransform() const override;
  bool GetIsDie() const override { return isDie_; }
  void SetIsDie(bool isDie) override { isDie_ = isDie; }
  float GetAngleToEnemy() const override { return angleToEnemy_; }
  void SetAngleToEnemy(float angle) override { angleToEnemy_ = angle; }
  DamageEvent& PlayerGetDamageEvent() override { return playerGetDamageEvent_; }
  DeadEvent& PlayerDeadEvent() override { return playerDeadEvent_; }

  // Equips the gun of the current level: its muzzle flash, the range indicator's scale, and the
  // models of this level and the one below.
  void EquipWeapon();

  // Run-time state, for the HUD, tools and tests.
  const std::vector<IGuns*>& GunsList() const { return arsenal_.List(); }
  float RunSpeed() const { return runSpeed_; }
  std::int32_t CurHp() const { return curHp_; }
  std::int32_t MaxHp() const { return maxHp_; }
  bool IsGrounded() const { return isGrounded_; }
  bool IsRamp() const { return isRamp_; }

  // The direction from `me` to `target` in degrees, clockwise from +x (the sign reversed).
  static double GetAngle(const eng::Vec2& me, const eng::Vec2& target);

 protected:
  // --- Setup ---
  // The health and motion start values both fighters write at their start step.
  void ResetCore();
  // Finds the animator, the muzzle point, the range indicator, the weapon holder, the rigid body
  // and the main child; names each missing piece once.
  void FindLayout();
  // Makes `fire` run at every entry into the fighter's sensor, for as long as the fighter lives.
  void SubscribeSensor(std::function<void()> fire);
  // Builds the guns of the gun table with this fighter's damage, with the match manager's
  // templates.
  void BuildArsenal();
  // The "NickName" label of the health bar the match manager registered for this fighter, or
  // null (named once).
  eng::Text* NameLabel() const;
  void ReportMissing(std::string_view piece) const;

  // --- Life ---
  // The road of one blow: health, the damage notification and, while the fighter lives on, the
  // hit effect. True when the blow was fatal and the death steps must run. A fighter already
  // marked dead takes nothing: one death is counted once.
  bool TakeBlow(int damage, IPlayer& owner, const eng::Vec3& colPos);
  // The death burst 2 up and 1.5 ahead of the fighter.
  void ShowDeathEffect() const;
  // The main child's tag and layer: "Untagged" on layer 9 for a corpse.
  void MarkBodyDead() const;
  void MarkBodyAlive(std::string_view livingTag) const;
  // The respawn's timing: the resurrection effect after the first wait, `revive` after the
  // second, then the release after the third, which clears isDie unless the match was won and
  // hands over to `release`.
  eng::Sequence RespawnSequence(std::function<void()> revive, std::function<void()> release);
  // Hides the model of the level about to be lost: equipping only hides the one below.
  void HideModel(int level) { SetModelShown(level, false); }

  // --- Motion ---
  // The ground probes: grounded along the fighter's own down axis (the range indicator shows
  // only while grounded) and the lean and ramp flag from the ray straight down, which it gives
  // back for the fighter's own probes.
  fighter_motion::GroundBelow CheckGround();
  // The ramp boost, its fade and the speed limit.
  void SpeedControl();
  // Starts a fade of the running speed from `startSpeed` to `endSpeed` over kFadeSeconds.
  void FadingSpeed(float startSpeed, float endSpeed);
  // "isAir" and "isMove" from the ground and the body's speed; a new trick only when `mayTrick`.
  void AnimatorController(bool mayTrick);
  void AnimationState(std::string_view animName, bool state);

  IGuns* CurrentGun() const { return arsenal_.At(level_); }
  void SetRangeIndicatorShown(bool shown) const;
  eng::GameObject* MainChild() const;
  eng::World& World() const;

  eng::Animator* animator_ = nullptr;
  eng::Rigidbody* rb_ = nullptr;
  eng::Transform* shootRangeIndicator_ = nullptr;
  eng::GameObject* rangeIndicator_ = nullptr;
  float runSpeed_ = kRunSpeed;
  // The speed off ramps, which the start step and the end of a boost's fade come back to.
  float baseRunSpeed_ = kRunSpeed;
  bool isGrounded_ = true;
  bool isRamp_ = false;
  std::int32_t curHp_ = kMaxHp;
  std::int32_t maxHp_ = kMaxHp;
  float angleToEnemy_ = 0.0f;
  bool isDie_ = false;

 private:
  void SetModelShown(int level, bool shown) const;
  eng::Transform* FindWeaponGroup() const;
  // The frame's requests ("isAir" off, "isMove", "BoostSpeed"): the writes AnimationState makes
  // for them, through handles.
  void SetAnimatorFlag(eng::AnimatorParameterHandle& parameter, bool value);
  void SetMoving(bool moving);

  // The parameters the fighter writes every frame.
  struct FrameParameters {
    eng::AnimatorParameterHandle isMove{"isMove", eng::AnimatorParameterType::kBool};
    eng::AnimatorParameterHandle isAir{"isAir", eng::AnimatorParameterType::kBool};
    eng::AnimatorParameterHandle boostSpeed{"BoostSpeed", eng::AnimatorParameterType::kBool};
    eng::AnimatorParameterHandle level{"Level", eng::AnimatorParameterType::kInt};
  };

  eng::Component& self_;
  std::int32_t& level_;
  Config config_;
  DamageEvent playerGetDamageEvent_;
  DeadEvent playerDeadEvent_;
  eng::Transform* spawnBullet_ = nullptr;
  Arsenal arsenal_;
  eng::Connection sensorConnection_;
  FrameParameters frameParameters_;
};

}  // namespace gunrush
