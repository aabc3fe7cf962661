#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/vec3.h"
#include "engine/scene/component.h"
#include "engine/sequence/sequence.h"
#include "game/combatants/bot_tuning.h"
#include "game/combatants/fighter_core.h"

namespace eng {
class Material;
}  // namespace eng

namespace gunrush {

// A computer-driven fighter: runs forward and wanders, turns away from walls, chases a target it
// picked (favouring the player's character), dodges when aimed at, and fires whenever a fighter
// enters its sensor. Every second kill brings the next of its six guns.
class Enemy : public eng::ComponentOf<Enemy>, public FighterCore {
 public:
  enum class State : std::int32_t { Walk = 0, Attack = 1, Evade = 2 };

  static constexpr int kKillsPerLevel = 2;
  // Obstacle sweep: a sphere from one unit behind the bot along its facing, on layer 10. The
  // sweep's reach and the other numbers a bot plays by are its BotTuning.
  static constexpr float kEvadeRadius = 0.5f;
  static constexpr std::uint32_t kObstacleMask = 1u << 10u;

  Enemy();
  // A copy is a fresh bot: everything it holds is built by its own start step.
  Enemy(const Enemy& other);
  ~Enemy() override;

  eng::Event<> NextKillEvent;
  eng::Event<> LevelUpEvent;

  std::int32_t Level = 0;
  bool globalVision = false;
  // The fighter being chased; bullets fired by this bot read it.
  IPlayer* target = nullptr;

  void LevelUp() override;
  void GetDamage(int damage, IPlayer& owner, const eng::Vec3& colPos) override;

  // Read-only views for tests and tools.
  State CurrentState() const { return state_; }
  bool IsRotating() const { return isRotate_; }
  float ScanTimer() const { return scanTimer_; }
  float ChaseTimer() const { return chaseTimer_; }
  const std::vector<IPlayer*>& EnemyList() const { return enemyList_; }
  // The numbers this bot plays by: the match's (content/resources/Bots.json with the run's
  // changes), else the compiled-in ones; taken in the start step.
  const BotTuning& Tuning() const { return tuning_; }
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
  void BotEvadeObstacles();
  void SmoothRotate(float angle, float speed);
  eng::Sequence SmoothRotateSequence(float angle, float speed);
  eng::Sequence BotRandomRotate();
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
  void SetNick();
  void RunDeathSteps(IPlayer& owner);
  void Revive();
  void Release();
  // The own material of the renderer that draws the range indicator's charge.
  eng::Material* IndicatorMaterial() const;
  float DeltaTime() const;

  float scanTimer_ = -1.0f;
  float chaseTimer_ = 0.0f;
  bool isRotate_ = false;
  std::vector<IPlayer*> enemyList_;
  State state_ = State::Walk;
  BotTuning tuning_;
};

}  // namespace gunrush
