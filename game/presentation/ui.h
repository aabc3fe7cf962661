#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/connection.h"
#include "engine/sequence/sequence.h"

namespace eng {
class Button;
class GameObject;
class Image;
class Text;
class Transform;
class World;
struct Sprite;
}  // namespace eng

namespace gunrush {

class GameManager;
class IPlayer;
class Player;

// The heads-up display of the match scene: the kill counter towards the next gun, the points,
// the current gun's icon, the kill feed, the health-bar fills, and the loss and win panels with
// their buttons. A plain object owned by the match manager; it reacts only to the callback lists
// its constructor subscribes, and its panel sequences run on the manager.
class UI {
 public:
  // The kill feed keeps this many lines; the next death starts it afresh.
  static constexpr std::size_t kKillFeedLines = 3;
  static constexpr float kGameOverPanelDelay = 1.0f;
  static constexpr float kConfettiDelay = 0.5f;
  static constexpr float kWinPanelDelay = 1.0f;
  // World units in front of the camera where the confetti bursts.
  static constexpr float kConfettiDistance = 5.0f;

  // Finds the widgets below "Canvas", loads the gun icons and subscribes to the player, to every
  // fighter of the manager's roster (which must be complete) and to the manager. A widget that
  // is missing is named in one error line and its updates are skipped.
  UI(Player& player, GameManager& gm);
  UI(const UI&) = delete;
  UI& operator=(const UI&) = delete;
  ~UI();

 private:
  void FindWidgets(eng::World& world);
  void Subscribe();

  void ShowKills();
  void ShowCurrentGun();
  void ShowNextGun();
  void ShowPoints();
  void ShowCurrentHp(IPlayer& player, IPlayer& owner, int curHp, int maxHp);
  void AddKillStatus(IPlayer& target, IPlayer& killer);
  void ShowGameOverPanel();
  void ShowGameWinPanel();
  void RetryGame();
  void NextLevel();

  eng::Sequence GameOverPanelSequence();
  eng::Sequence GameWinPanelSequence();
  // The name label of a fighter's health bar; empty when the fighter has no bar or label.
  std::string NameOf(IPlayer& fighter) const;
  void WriteKillFeed() const;

  GameManager* GM_;
  Player* Player_;
  eng::Transform* Canvas_ = nullptr;
  eng::Transform* TopPanel_ = nullptr;
  eng::Text* KillsCount_ = nullptr;
  eng::Text* PointsCount_ = nullptr;
  eng::Transform* KillPanel_ = nullptr;
  eng::Image* Weapon_ = nullptr;
  eng::Transform* GameOverPanel_ = nullptr;
  eng::Transform* WinGamePanel_ = nullptr;
  eng::Button* btnRetry_ = nullptr;
  eng::Button* btnNextLevel_ = nullptr;
  eng::Text* totalKills_ = nullptr;
  eng::Transform* hpCurTransform_ = nullptr;
  std::vector<std::shared_ptr<const eng::Sprite>> weaponList_;
  // Oldest first.
  std::vector<std::string> killsPanelList_;
  std::int32_t pointsCount_ = 0;
  // The HUD's subscriptions, ended when it goes.
  std::vector<eng::Connection> connections_;
};

}  // namespace gunrush
