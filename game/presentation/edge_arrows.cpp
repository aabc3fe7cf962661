/*
 * Keeps the label of living bots current and, on drawn frames, places arrows along the screen's
 * border. The widgets are looked up once at start. Each frame then builds a view and a target
 * list, ChooseEdgeArrows picks the bots to point at, and EdgePoint turns each direction into a
 * border position. Chosen arrows fill the pool from the front, so the unused ones are hidden by
 * index.
 */
#include "game/presentation/edge_arrows.h"

#include <cmath>
#include <string>

#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/combatants/i_player.h"
#include "game/combatants/player.h"
#include "game/match/game_manager.h"
#include "game/presentation/bot_radar.h"

namespace gunrush {
namespace {

constexpr float kRadiansToDegrees = 180.0f / 3.14159265f;

int LivingBots(const GameManager& gm) {
  int alive = 0;
  for (const IPlayer* fighter : gm.PlayerList) {
    if (fighter != nullptr && fighter != gm.player && !fighter->GetIsDie()) ++alive;
  }
  return alive;
}

}  // namespace

void EdgeArrows::OnStart() {
  eng::World& world = GetWorld();
  eng::GameObject* canvas = world.FindObject("Canvas");
  if (canvas == nullptr) return;
  canvas_ = canvas->GetComponent<eng::Canvas>();
  const eng::Transform& root = canvas->GetTransform();
  if (const eng::Transform* label = root.Find("TopPanel/Text_BotsLeft")) {
    count_ = label->Owner().GetComponent<eng::Text>();
  }
  if (const eng::Transform* holder = root.Find("EdgeArrows")) {
    // The pool holds as many arrows as the content offers, up to kMostArrows; its size later caps
    // how many targets are chosen.
    for (int i = 0; i < holder->ChildCount() && arrows_.size() < kMostArrows; ++i) {
      eng::GameObject& arrow = holder->Child(i)->Owner();
      arrows_.push_back(
          {&arrow, arrow.GetComponent<eng::Image>(), arrow.GetComponent<eng::RectLayout>()});
    }
  }
}

void EdgeArrows::OnFrame() {
  const GameManager* gm = GameManager::instance;
  if (gm == nullptr) return;
  ShowCount(LivingBots(*gm));
  // Only the arrows depend on drawing: the count is kept up in an undrawn world too.
  if (GetWorld().Drawn()) PlaceArrows();
}

void EdgeArrows::ShowCount(int alive) {
  // shownCount_ starts at -1, which no count equals, so the first frame writes the label even for
  // 0 bots.
  if (count_ == nullptr || alive == shownCount_) return;
  shownCount_ = alive;
  count_->SetText(alive == 1 ? "1 bot left" : std::to_string(alive) + " bots left");
}

void EdgeArrows::PlaceArrows() {
  // Relies on OnFrame having checked the instance for null.
  const GameManager& gm = *GameManager::instance;
  if (gm.cam == nullptr || gm.player == nullptr || canvas_ == nullptr || gm.isGameOver ||
      gm.player->GetIsDie()) {
    return HideArrows(0);
  }
  const eng::Vec2 screen = GetWorld().Module<eng::UiSystem>().ScreenSize();
  if (screen.x <= 0.0f || screen.y <= 0.0f) return HideArrows(0);
  const eng::Transform& eye = gm.cam->GetTransform();
  const RadarView view{eye.Position(), eye.Rotation(), gm.cam->fieldOfView, screen.x / screen.y};
  targets_.clear();
  for (const IPlayer* fighter : gm.PlayerList) {
    // Skipped entries shift the positions, so an EdgeArrow's target index counts within targets_,
    // not within PlayerList.
    if (fighter == nullptr || fighter == gm.player) continue;
    targets_.push_back({fighter->GetRootTransform().Position(), !fighter->GetIsDie()});
  }
  const std::vector<EdgeArrow> chosen =
      ChooseEdgeArrows(view, gm.player->GetTransform().Position(), targets_, arrows_.size());
  const float scale = canvas_->ScaleFactor(screen);
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    const Arrow& arrow = arrows_[i];
    if (arrow.layout == nullptr || arrow.image == nullptr) continue;
    // EdgePoint works in pixels and anchoredPosition in canvas units, so the insets are multiplied
    // by the scale and the result is divided by it. At scale 2 the side inset of 70 units is 140
    // pixels here and 70 units again below.
    const eng::Vec2 at =
        EdgePoint(chosen[i].direction, screen, kEdgeInset * scale, kTopInset * scale);
    arrow.layout->anchoredPosition = at * (1.0f / scale);
    // A direction of (1, 0) gives 0 degrees, and (0, 1) gives 90.
    arrow.image->rotationDegrees =
        std::atan2(chosen[i].direction.y, chosen[i].direction.x) * kRadiansToDegrees;
    if (!arrow.object->ActiveSelf()) arrow.object->SetActive(true);
  }
  // With one arrow chosen from a pool of three, this hides arrows 1 and 2.
  HideArrows(chosen.size());
}

void EdgeArrows::HideArrows(std::size_t from) {
  for (std::size_t i = from; i < arrows_.size(); ++i) {
    if (arrows_[i].object->ActiveSelf()) arrows_[i].object->SetActive(false);
  }
}

}  // namespace gunrush
