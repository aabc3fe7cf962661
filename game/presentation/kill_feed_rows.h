#pragma once

#include <memory>
#include <vector>

#include "engine/scene/component.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

namespace gunrush {

// Draws a kill-feed row's box only while the row's label holds a line, so an empty feed shows
// nothing rather than three dark bars. The HUD writes the labels at each death; this looks at
// them right after it, and once at the start.
class KillFeedRows : public eng::ComponentOf<KillFeedRows> {
 public:
  KillFeedRows() = default;
  KillFeedRows(const KillFeedRows& other) : ComponentOf(other) {}

  void Refresh() const;

 protected:
  // Runs after the match manager's start step (the scene places this after it), so the roster
  // is complete and the HUD has subscribed first.
  void OnStart() override;

 private:
  struct Row {
    eng::Image* box = nullptr;
    const eng::Text* label = nullptr;
  };

  std::vector<Row> rows_;
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace gunrush
