/*
 * Stores a label's text, repairing ill-formed UTF-8 on the way in, and turns its alignment
 * settings into a point inside the rectangle.
 */
#include "engine/ui/text.h"

#include "engine/core/utf8.h"

namespace eng {

void Text::SetText(std::string_view text) {
  if (utf8::IsValid(text)) {
    text_.assign(text);
  } else {
    text_ = utf8::Sanitized(text);
  }
}

Vec2 Text::AlignmentFraction() const {
  Vec2 fraction;
  switch (horizontalAlign) {
    case HorizontalAlign::kLeft:
      fraction.x = 0.0f;
      break;
    case HorizontalAlign::kCenter:
      fraction.x = 0.5f;
      break;
    case HorizontalAlign::kRight:
      fraction.x = 1.0f;
      break;
  }
  // Rectangles have y growing upwards, so top is 1 and bottom is 0.
  switch (verticalAlign) {
    case VerticalAlign::kTop:
      fraction.y = 1.0f;
      break;
    case VerticalAlign::kMiddle:
      fraction.y = 0.5f;
      break;
    case VerticalAlign::kBottom:
      fraction.y = 0.0f;
      break;
  }
  return fraction;
}

}  // namespace eng
