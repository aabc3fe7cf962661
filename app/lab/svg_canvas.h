#pragma once

#include <string>
#include <string_view>

namespace gunrush::lab {

// Text that is safe inside an HTML or SVG element or a quoted attribute.
std::string EscapeXml(std::string_view text);

// Builds one inline SVG picture out of a few primitives; coordinates are in the picture's own
// units, which the page scales to its width.
class SvgCanvas {
 public:
  SvgCanvas(double width, double height, std::string_view title);

  enum class Anchor { kStart, kMiddle, kEnd };

  void Rect(double x, double y, double width, double height, std::string_view fill,
            std::string_view tooltip = {});
  void Line(double x1, double y1, double x2, double y2, std::string_view stroke,
            double strokeWidth = 1.0, bool dashed = false);
  void Circle(double x, double y, double radius, std::string_view fill);
  void Text(double x, double y, std::string_view text, Anchor anchor = Anchor::kStart,
            double size = 12.0, std::string_view fill = "#333", bool bold = false);
  // A confidence bar: a vertical line from y1 to y2 with caps `capWidth` wide.
  void Whisker(double x, double y1, double y2, double capWidth, std::string_view stroke);
  void HorizontalWhisker(double y, double x1, double x2, double capHeight, std::string_view stroke);

  std::string Finish() const;

 private:
  std::string body_;
  double width_;
  double height_;
  std::string title_;
};

}  // namespace gunrush::lab
