#pragma once

#include <vector>

#include "engine/scene/component.h"
#include "game/presentation/bot_radar.h"

namespace eng {
class Canvas;
class GameObject;
class Image;
class RectLayout;
class Text;
}  // namespace eng

namespace gunrush {

// Where the bots are: the "bots left" count in the top panel, and an arrow at the screen's edge
// for each of the nearest living bots out of view (at most kMostArrows), pointing at it. Both
// follow the roster every frame; neither changes anything the match reads. The arrows go once
// the player is down or the match is won.
class EdgeArrows : public eng::ComponentOf<EdgeArrows> {
 public:
  static constexpr std::size_t kMostArrows = 3;
  // Canvas units between an arrow's centre and the screen's edge.
  static constexpr float kEdgeInset = 70.0f;
  // At the top: below the kill counter's and the points' boxes.
  static constexpr float kTopInset = 200.0f;

  EdgeArrows() = default;
  EdgeArrows(const EdgeArrows& other) : ComponentOf(other) {}

 protected:
  // Runs after the match manager's start step, so the roster is complete.
  void OnStart() override;
  void OnFrame() override;

 private:
  struct Arrow {
    eng::GameObject* object = nullptr;
    eng::Image* image = nullptr;
    eng::RectLayout* layout = nullptr;
  };

  void ShowCount(int alive);
  void PlaceArrows();
  void HideArrows(std::size_t from);

  std::vector<Arrow> arrows_;
  // Kept between frames for its storage.
  std::vector<RadarTarget> targets_;
  eng::Canvas* canvas_ = nullptr;
  eng::Text* count_ = nullptr;
  int shownCount_ = -1;
};

}  // namespace gunrush
