#pragma once

#include <string>
#include <string_view>

#include "engine/core/vec2.h"
#include "engine/ui/graphic.h"

namespace eng {

// A text label. Its text is always well-formed UTF-8: SetText replaces ill-formed bytes with
// U+FFFD, so whoever draws or measures it never meets a broken sequence.
class Text : public ComponentOf<Text, Graphic> {
 public:
  enum class HorizontalAlign { kLeft, kCenter, kRight };
  enum class VerticalAlign { kTop, kMiddle, kBottom };

  static constexpr float kDefaultFontSize = 36.0f;

  // Labels let pointers through unless told otherwise, so a caption never steals its button's
  // clicks.
  Text() : ComponentOf(false) {}

  const std::string& GetText() const { return text_; }
  void SetText(std::string_view text);

  // Canvas units: the height of a line before the canvas scale.
  float fontSize = kDefaultFontSize;
  HorizontalAlign horizontalAlign = HorizontalAlign::kLeft;
  VerticalAlign verticalAlign = VerticalAlign::kTop;
  // A rim drawn behind the glyphs so the label stays readable on any background (a name plate
  // over a white floor); none while its alpha is 0. The width is in canvas units, like fontSize.
  Color outlineColor{0.0f, 0.0f, 0.0f, 0.0f};
  float outlineWidth = 0.0f;

  // Where the text block sits in the rectangle, as a fraction of its size ((0, 0) bottom-left).
  Vec2 AlignmentFraction() const;

 private:
  std::string text_;
};

}  // namespace eng
