/*
 * Runs the match HUD from events. The constructor looks up the widgets, loads the gun icons,
 * connects the handlers and then draws the starting kill count and icon. From then on the handlers
 * read the player's and manager's current state when an event is raised, and reach a fighter's
 * health bar through the manager's hpBarsList. The end panels appear after delays, in sequences
 * that the manager runs.
 */
#include "game/presentation/ui.h"

#include <algorithm>
#include <functional>
#include <string>

#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/combatants/i_player.h"
#include "game/combatants/player.h"
#include "game/match/game_manager.h"
#include "game/presentation/hp_viewer.h"

namespace gunrush {
namespace {

// The node at `path` below `parent`, inactive ones included; a missing one is
// named in the log. A missing parent was reported when it was looked up, so it
// is not reported again.
eng::Transform* FindBelow(eng::World& world, const eng::Transform* parent, std::string_view path) {
  if (parent == nullptr) return nullptr;
  eng::Transform* found = parent->Find(path);
  if (found == nullptr) {
    world.GetLog().Error("UI: no \"" + std::string(path) + "\" below \"" + parent->Owner().Name() +
                         "\"");
  }
  return found;
}

// Logs only a node that lacks the component, since FindBelow has already reported a missing node.
// `kind` serves just the wording of the log line.
template <typename Widget>
Widget* WidgetBelow(eng::World& world, const eng::Transform* parent, std::string_view path,
                    std::string_view kind) {
  eng::Transform* node = FindBelow(world, parent, path);
  if (node == nullptr) return nullptr;
  auto* widget = node->Owner().GetComponent<Widget>();
  if (widget == nullptr) {
    world.GetLog().Error("UI: \"" + std::string(path) + "\" holds no " + std::string(kind));
  }
  return widget;
}

// The label of a child of a health bar ("NickName"); null when the bar or label
// is missing.
eng::Transform* BarChild(const GameManager& gm, IPlayer& fighter, std::string_view child) {
  // Looked up on each call instead of being cached, so a change to the manager's map takes effect
  // at once.
  const auto bar = gm.hpBarsList.find(&fighter);
  if (bar == gm.hpBarsList.end() || bar->second == nullptr) return nullptr;
  return bar->second->GetTransform().Find(child);
}

}  // namespace

UI::UI(Player& player, GameManager& gm) : GM_(&gm), Player_(&player) {
  eng::World& world = gm.GetWorld();
  // This has to come before Subscribe, which connects the buttons only if they were found, and
  // before the first drawing below.
  FindWidgets(world);
  for (const std::shared_ptr<eng::Sprite>& icon :
       world.Resources().LoadAll<eng::Sprite>("GunIcons")) {
    // The position in this list is the gun level, so the order in which LoadAll returns the icons
    // must match the order of the guns.
    weaponList_.push_back(icon);
  }
  pointsCount_ = 0;
  Subscribe();
  // The starting state raises no event, so it is drawn by hand. The points label keeps its scene
  // text until the first kill.
  ShowKills();
  ShowCurrentGun();
}

UI::~UI() = default;

void UI::FindWidgets(eng::World& world) {
  eng::GameObject* canvas = world.FindObject("Canvas");
  if (canvas == nullptr) world.GetLog().Error("UI: no scene object \"Canvas\"");
  // Parents are looked up before their children; a null here passes down through the lookups
  // below, which then stay silent.
  Canvas_ = canvas != nullptr ? &canvas->GetTransform() : nullptr;
  TopPanel_ = FindBelow(world, Canvas_, "TopPanel");
  KillsCount_ = WidgetBelow<eng::Text>(world, TopPanel_, "Kills/Text_Kills", "text label");
  PointsCount_ = WidgetBelow<eng::Text>(world, TopPanel_, "Points/Text_Points", "text label");
  KillPanel_ = FindBelow(world, TopPanel_, "KillPanel");
  // The current gun's icon is shown in the image that sits beside the kill count.
  Weapon_ = WidgetBelow<eng::Image>(world, TopPanel_, "Kills/Image_Kills", "image");
  GameOverPanel_ = FindBelow(world, Canvas_, "GameOverPanel");
  WinGamePanel_ = FindBelow(world, Canvas_, "WinGamePanel");
  // Both buttons bear the name "Button_Retry"; each is taken only from below
  // its own panel.
  btnRetry_ = WidgetBelow<eng::Button>(world, GameOverPanel_, "Button_Retry", "button");
  btnNextLevel_ = WidgetBelow<eng::Button>(world, WinGamePanel_, "Button_Retry", "button");
  totalKills_ =
      WidgetBelow<eng::Text>(world, WinGamePanel_, "Panel_Murders/Text_TotalKills", "text label");
}

void UI::Subscribe() {
  // Every subscription ends with the HUD: a raise that outlives it (while the scene is torn
  // down) finds nothing to call instead of a freed object.
  auto handle = [this](auto handler) {
    // Passes on whatever the event raises, so a handler must accept all of its event's arguments
    // or the connection does not compile.
    return [this, handler](auto&&... args) { (this->*handler)(args...); };
  };
  const auto keep = [this](eng::Connection connection) {
    connections_.push_back(std::move(connection));
  };
  // ShowKills reads the player's own counter, so the player has to update it before raising this
  // event.
  keep(Player_->EnemyKilledEvent.Connect(handle(&UI::ShowKills)));
  keep(Player_->EnemyKilledEvent.Connect(handle(&UI::ShowPoints)));
  keep(Player_->LevelChangeEvent.Connect(handle(&UI::ShowNextGun)));
  // The roster is read once; a fighter added afterwards would update no health bar and add no line
  // to the kill feed.
  for (IPlayer* fighter : GM_->PlayerList) {
    if (fighter == nullptr) continue;
    keep(fighter->PlayerGetDamageEvent().Connect(handle(&UI::ShowCurrentHp)));
    keep(fighter->PlayerDeadEvent().Connect(handle(&UI::AddKillStatus)));
  }
  keep(GM_->GameOverEvent.Connect(handle(&UI::ShowGameOverPanel)));
  keep(GM_->GameWinEvent.Connect(handle(&UI::ShowGameWinPanel)));
  if (btnRetry_ != nullptr) keep(btnRetry_->onClick.Connect(handle(&UI::RetryGame)));
  if (btnNextLevel_ != nullptr) keep(btnNextLevel_->onClick.Connect(handle(&UI::NextLevel)));
}

void UI::ShowKills() {
  if (KillsCount_ == nullptr) return;
  KillsCount_->SetText(std::to_string(Player_->kills) + "/" + std::to_string(Player_->maxKills));
}

void UI::ShowCurrentGun() {
  const int level = Player_->gunLevel;
  // A level without an icon leaves the previous one showing: with five icons, level 5 still shows
  // the icon of level 4.
  if (Weapon_ == nullptr || level < 0 || level >= static_cast<int>(weaponList_.size())) return;
  Weapon_->sprite = weaponList_[static_cast<std::size_t>(level)];
}

void UI::ShowNextGun() {
  ShowCurrentGun();
  // The label also holds maxKills, so rewriting it here shows a goal that changed with the level
  // without waiting for the next kill.
  ShowKills();
}

void UI::ShowPoints() {
  // Counted even without a label, because the win panel shows the same number. It is separate from
  // Player_->kills.
  ++pointsCount_;
  if (PointsCount_ != nullptr) PointsCount_->SetText(std::to_string(pointsCount_));
}

void UI::ShowCurrentHp(IPlayer& player, IPlayer& /*owner*/, int curHp, int maxHp) {
  eng::Transform* fill = BarChild(*GM_, player, "Image_HpCur");
  if (fill == nullptr) return;
  hpCurTransform_ = fill;
  // A fighter without health has an empty bar rather than a bar of infinite
  // width.
  const float fraction =
      maxHp > 0 ? (1.0f / static_cast<float>(maxHp)) * static_cast<float>(std::max(curHp, 0))
                : 0.0f;
  // 30 of 120 health gives 0.25; health below zero counts as zero, so the scale cannot turn
  // negative and mirror the bar.
  hpCurTransform_->SetLocalScale({fraction, 1.0f, 1.0f});
}

std::string UI::NameOf(IPlayer& fighter) const {
  const eng::Transform* label = BarChild(*GM_, fighter, "NickName");
  const auto* text = label != nullptr ? label->Owner().GetComponent<eng::Text>() : nullptr;
  return text != nullptr ? text->GetText() : std::string();
}

void UI::AddKillStatus(IPlayer& target, IPlayer& killer) {
  const std::string killerName = NameOf(killer);
  const std::string targetName = NameOf(target);
  // The list is emptied when full, not scrolled: the fourth death leaves one entry, its own.
  if (killsPanelList_.size() >= kKillFeedLines) killsPanelList_.clear();
  killsPanelList_.push_back(killerName + " killed " + targetName);
  WriteKillFeed();
  const auto bar = GM_->hpBarsList.find(&target);
  if (bar != GM_->hpBarsList.end() && bar->second != nullptr) {
    // The bar is hidden but stays in the map, so the fighter's name can still be read if one of
    // its shots kills somebody later.
    bar->second->GetGameObject().SetActive(false);
  }
}

void UI::WriteKillFeed() const {
  if (KillPanel_ == nullptr) return;
  // Newest on line 0; lines past the entries keep whatever they showed.
  const std::size_t count = killsPanelList_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const eng::Transform* line = KillPanel_->Child(static_cast<int>(i));
    const eng::Transform* holder = line != nullptr ? line->Child(0) : nullptr;
    // The label is on the first child of each line, not on the line itself.
    auto* text = holder != nullptr ? holder->Owner().GetComponent<eng::Text>() : nullptr;
    if (text != nullptr) text->SetText(killsPanelList_[count - 1 - i]);
  }
}

// The sequence uses this HUD's members after its wait, so the HUD must stay alive for as long as
// the manager runs it.
void UI::ShowGameOverPanel() { GM_->StartSequence(GameOverPanelSequence()); }

void UI::ShowGameWinPanel() { GM_->StartSequence(GameWinPanelSequence()); }

eng::Sequence UI::GameOverPanelSequence() {
  co_await eng::WaitSeconds(kGameOverPanelDelay);
  if (GameOverPanel_ != nullptr) GameOverPanel_->Owner().SetActive(true);
}

eng::Sequence UI::GameWinPanelSequence() {
  co_await eng::WaitSeconds(kConfettiDelay);
  // Tested after the wait, so the camera and the confetti template are those present when the
  // burst is due.
  if (GM_->cam != nullptr && GM_->confettiParticle) {
    eng::Transform& camera = GM_->cam->GetTransform();
    const eng::GameObject& confetti = *GM_->confettiParticle;
    // Under the camera, so the burst stays in view while the camera follows the
    // player.
    GM_->GetWorld().Clone(confetti, camera.Position() + camera.Forward() * kConfettiDistance,
                          confetti.GetTransform().LocalRotation(), &camera);
  }
  // The total is taken 0.5 s after the win; kills counted during the wait below do not reach it.
  if (totalKills_ != nullptr) totalKills_->SetText(std::to_string(pointsCount_));
  // The waits add up: the panel opens 1.5 s after the win event.
  co_await eng::WaitSeconds(kWinPanelDelay);
  if (WinGamePanel_ != nullptr) WinGamePanel_->Owner().SetActive(true);
}

// Retrying leads to the "Menu" scene; it is NextLevel that loads "Main".
void UI::RetryGame() { GM_->GetWorld().LoadScene("Menu"); }

void UI::NextLevel() { GM_->GetWorld().LoadScene("Main"); }

}  // namespace gunrush
