/*
 * Provides a fighter whose state is set directly by a test and whose events reach the listeners
 * under test. The setters only store values; taking damage is the one path that raises events, and
 * it does so synchronously, before the call returns.
 */
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/transform.h"
#include "game/combatants/i_player.h"

namespace gunrush::presentation_test {

// The smallest fighter: plain fields behind the interface, for tests of what listens to
// fighters.
class TestFighter : public eng::ComponentOf<TestFighter>, public IPlayer {
 public:
  eng::Transform* GetSpawnBullet() const override { return spawnBullet_; }
  void SetSpawnBullet(eng::Transform* spawnBullet) override { spawnBullet_ = spawnBullet; }
  eng::Transform& GetRootTransform() const override { return GetTransform(); }
  bool GetIsDie() const override { return isDie_; }
  void SetIsDie(bool isDie) override { isDie_ = isDie; }
  float GetAngleToEnemy() const override { return angleToEnemy_; }
  void SetAngleToEnemy(float angle) override { angleToEnemy_ = angle; }
  void LevelUp() override { ++levelUps; }
  // Health is not held at zero: 100 less 130 is reported as -30. The damage event comes before the
  // death event, so listeners see the final health first. isDie_ is left alone; a test that needs
  // it sets it.
  void GetDamage(int damage, IPlayer& player, const eng::Vec3& /*colPos*/) override {
    curHp -= damage;
    damageEvent_.Raise(*this, player, curHp, maxHp);
    if (curHp <= 0) deadEvent_.Raise(*this, player);
  }
  DamageEvent& PlayerGetDamageEvent() override { return damageEvent_; }
  DeadEvent& PlayerDeadEvent() override { return deadEvent_; }

  int curHp = 100;
  int maxHp = 100;
  int levelUps = 0;

 private:
  eng::Transform* spawnBullet_ = nullptr;
  bool isDie_ = false;
  float angleToEnemy_ = 0.0f;
  DamageEvent damageEvent_;
  DeadEvent deadEvent_;
};

}  // namespace gunrush::presentation_test
