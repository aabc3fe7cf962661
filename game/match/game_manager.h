#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/quat.h"
#include "engine/core/vec3.h"
#include "engine/scene/component.h"
#include "engine/sequence/sequence.h"
#include "game/combatants/bot_tuning.h"
#include "game/weapons/gun_table.h"

namespace eng {
class Camera;
class GameObject;
class ParticleSystem;
class Text;
class Transform;
}  // namespace eng

namespace gunrush {

class IPlayer;
class Player;
class HpViewer;
class UI;

// Runs one match in the match scene: finds the scene's parts, loads the shared templates, switches
// on the level's arena and bot group, keeps the roster, decides win and loss, and offers the
// pooled and delayed effects. Exactly one lives in the match scene, reachable through `instance`.
//
// A facade: the template store (TemplateStore), the roster and the win rule (Roster, win_rule)
// and the smoke-puff pool (SmokePuffPool) are small pieces of their own, each testable alone; the
// manager keeps their state in the public fields the rest of the game reads.
class GameManager : public eng::ComponentOf<GameManager> {
 public:
  GameManager();
  GameManager(const GameManager& other);
  ~GameManager() override;

  // Raised at every death of the player's fighter (a loss).
  eng::Event<> GameOverEvent;
  // Raised once, when the match is won.
  eng::Event<> GameWinEvent;
  // (match time in whole seconds, win)
  eng::Event<std::int32_t, bool> GameOverAnalyticsEvent;
  // (level number, level count, level loop), raised once in the start step.
  eng::Event<std::int32_t, std::int32_t, std::int32_t> GameStartAnalyticsEvent;
  // (where) A rocket's blast effect has just been placed: for what the player feels of it
  // (the view's shake); nothing of the match listens.
  eng::Event<eng::Vec3> BlastEvent;

  eng::Camera* cam = nullptr;
  // The manager of the loaded match scene; written in its creation step, cleared when it goes.
  static inline GameManager* instance = nullptr;
  std::unique_ptr<UI> ui;
  Player* player = nullptr;

  // Shared, read-only templates owned by the content store.
  std::shared_ptr<const eng::GameObject> RocketExplosion;
  std::shared_ptr<const eng::GameObject> bullet;
  std::shared_ptr<const eng::GameObject> RocketBullet;
  std::shared_ptr<const eng::GameObject> SniperBullet;
  std::shared_ptr<const eng::GameObject> boomParticle;
  std::shared_ptr<const eng::GameObject> hitParticle;
  std::shared_ptr<const eng::GameObject> deathParticle;
  std::shared_ptr<const eng::GameObject> smokePuffParticle;
  std::shared_ptr<const eng::GameObject> resurrectionParticle;
  std::shared_ptr<const eng::GameObject> confettiParticle;
  // The fighters' arsenal, from content/resources/Guns.json; null where the content has none (the
  // fighters then carry the standard guns).
  std::shared_ptr<const GunTable> gunTable;
  // The numbers the bots play by, from content/resources/Bots.json; null where the content has
  // none (the bots then keep the compiled-in numbers). Both carry the run's ContentTuning.
  std::shared_ptr<const BotTuning> botTuning;

  // The health bar of each fighter. Fighters live as long as the match scene, as does this map.
  std::map<IPlayer*, HpViewer*> hpBarsList;
  bool isGameOver = false;
  // The roster: the player's fighter first, then every bot of the match.
  std::vector<IPlayer*> PlayerList;
  // The smoke-puff pool; an instance whose object is inactive is free.
  std::vector<eng::ParticleSystem*> smokePuffParticlesObjPull;
  // The bot nickname pool; bots take names from it.
  std::vector<std::string> nickList;

  // Effects: a delayed death burst, a pooled smoke puff, a boom one unit up.
  void DieParticle(const eng::Vec3& position);
  void DeathParticle(const eng::Vec3& position);
  void CreateSmokePuffParticle(const eng::Vec3& position, const eng::Quat& rotation);

  float MatchTime() const { return time_; }
  // The "NickName" label of the health bar bound to `fighter`, or null: the fighters write their
  // names there and the kill feed reads them.
  eng::Text* NickNameLabel(const IPlayer& fighter) const;

  // Called by a bot at the end of its death steps, once it is marked dead. A death that leaves
  // no bot alive while the player's fighter lives wins the match, whoever dealt it: with nobody
  // left for the player to kill, the win check at the player's kills would never run again.
  void BotDied();

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnRemoved() override;

 private:
  void CheckWinStatus();
  void GameWin();
  void GameOver(IPlayer& player, IPlayer& owner);
  void StopAllPlayer();
  void SetNickList();
  void SetCanvasPlayer();
  eng::Sequence DeathParticleSequence(eng::Vec3 position);

  eng::Transform* enemiesGroup_ = nullptr;
  eng::Transform* mapGroup_ = nullptr;
  std::int32_t aliveCount_ = 0;
  float time_ = 0.0f;
};

}  // namespace gunrush
