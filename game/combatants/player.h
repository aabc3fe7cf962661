#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/vec3.h"
#include "engine/scene/component.h"
#include "engine/sequence/sequence.h"
#include "game/combatants/fighter_core.h"

namespace gunrush {

class BoostParticle;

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
class Player : public eng::ComponentOf<Player>, public FighterCore {
 public:
  // In the air the steering force per horizontal axis is runSpeed divided by this.
  static constexpr float kAirSteeringDivisor = 3.0f;
  static constexpr float kAirDownwardForce = 2.0f;
  // No ground within this many units straight down makes room for an air trick.
  static constexpr float kTrickProbeLength = 7.0f;
  static constexpr int kFirstTrick = 1;
  static constexpr int kLastTrick = 6;

  static constexpr int kMaxKills = 2;
  static constexpr float kAngleToEnemy = 180.0f;
  static constexpr float kShotPause = 0.7f;
  // The tag the revive step gives the main child back: the player's own, which projectiles and
  // sensors already treat as a living fighter.
  static constexpr std::string_view kLivingTag = "Player";
  static constexpr std::string_view kNicknameKey = "Nickname";
  // A stored name shorter than this is replaced by "Player" and a number from the range below.
  static constexpr std::size_t kMinNickLength = 2;
  static constexpr int kNickNumberFirst = 1111;
  static constexpr int kNickNumberEnd = 9999;  // not included

  Player();
  // A copy keeps the authored axis names; everything else is built by its own start step.
  Player(const Player& other);
  ~Player() override;

  // Raised at every kill credited to the character and by the revive step.
  eng::Event<> EnemyKilledEvent;
  // Raised when the gun level changes, up or down; the camera draws back or closer at it.
  eng::Event<> LevelChangeEvent;

  // Joystick axis names.
  std::string horizontalAxis{"Horizontal"};
  std::string verticalAxis{"Vertical"};

  // The current level, 0 to 5, and the index of the equipped gun. The HUD reads it with kills
  // and maxKills.
  std::int32_t gunLevel = 0;

  // Counts a kill; every kMaxKills kills equips the next gun, up to the last. A dead character
  // is credited with nothing.
  void LevelUp() override;
  // Takes `damage` on behalf of `owner`; at 0 health or below the death steps run. A character
  // marked dead takes nothing at all.
  void GetDamage(int damage, IPlayer& owner, const eng::Vec3& colPos) override;

  // Brings a dead character back where it stands, one level lower, over 2 seconds. Nothing in
  // the game calls it; content may, for instance at the end of the death animation.
  void Respawn();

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
  void SetNick();

  // --- Movement ---
  void PlayerControl();
  void BoostParticle();

  // --- Combat and life ---
  void AutoShooting();
  void ShootFire();
  eng::Sequence ShotSequence();
  void RunDeathSteps(IPlayer& owner);
  void KillAllDebug();
  void Revive();
  void Release();

  float inputHorizontal_ = 0.0f;
  float inputVertical_ = 0.0f;
  double m_Angle_ = 0.0;
  bool canTrick_ = false;
  bool isBoostEnabled_ = false;
  // The boost effect objects, in hierarchy order; the first two are played and stopped. They
  // live below the character, as long as it does.
  std::vector<gunrush::BoostParticle*> boostParticle_;
};

}  // namespace gunrush
