/*
 * Builds an SVG picture as one string. Each drawing call appends its element to body_, so later
 * shapes paint over earlier ones, and Finish wraps the result without changing it. Coordinates go
 * through Number, and text and colours from the caller through EscapeXml.
 */
#include "app/lab/svg_canvas.h"

#include "app/lab/text_format.h"

namespace gunrush::lab {
namespace {

// Rounds to a tenth of a picture unit: 12.34 is written as 12.3.
std::string Number(double value) { return Formatted("%.1f", value); }

}  // namespace

std::string EscapeXml(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  // One pass over the input means the ampersands of inserted entities are not escaped again. Bytes
  // of multi-byte UTF-8 characters match no case and are copied unchanged.
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

SvgCanvas::SvgCanvas(double width, double height, std::string_view title)
    : width_(width), height_(height), title_(title) {}

void SvgCanvas::Rect(double x, double y, double width, double height, std::string_view fill,
                     std::string_view tooltip) {
  body_ += "<rect x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" width=\"" + Number(width) +
           "\" height=\"" + Number(height) + "\" fill=\"" + EscapeXml(fill) + "\"";
  if (tooltip.empty()) {
    body_ += "/>";
  } else {
    // Browsers show a title child as the shape's tooltip, so this form needs a closing tag where
    // the plain one closes itself.
    body_ += "><title>" + EscapeXml(tooltip) + "</title></rect>";
  }
}

void SvgCanvas::Line(double x1, double y1, double x2, double y2, std::string_view stroke,
                     double strokeWidth, bool dashed) {
  body_ += "<line x1=\"" + Number(x1) + "\" y1=\"" + Number(y1) + "\" x2=\"" + Number(x2) +
           "\" y2=\"" + Number(y2) + "\" stroke=\"" + EscapeXml(stroke) + "\" stroke-width=\"" +
           Number(strokeWidth) + "\"" + (dashed ? " stroke-dasharray=\"4 3\"" : "") + "/>";
}

void SvgCanvas::Circle(double x, double y, double radius, std::string_view fill) {
  body_ += "<circle cx=\"" + Number(x) + "\" cy=\"" + Number(y) + "\" r=\"" + Number(radius) +
           "\" fill=\"" + EscapeXml(fill) + "\"/>";
}

void SvgCanvas::Text(double x, double y, std::string_view text, Anchor anchor, double size,
                     std::string_view fill, bool bold) {
  // Indexed by the value of Anchor, so the order must follow kStart, kMiddle, kEnd.
  static constexpr const char* kAnchors[] = {"start", "middle", "end"};
  body_ += "<text x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" text-anchor=\"" +
           kAnchors[static_cast<int>(anchor)] + "\" font-size=\"" + Number(size) + "\" fill=\"" +
           EscapeXml(fill) + "\"" + (bold ? " font-weight=\"600\"" : "") + ">" + EscapeXml(text) +
           "</text>";
}

// The caps are centred on x: with x 50 and capWidth 8 they run from 46 to 54. The two ends may
// come in either order.
void SvgCanvas::Whisker(double x, double y1, double y2, double capWidth, std::string_view stroke) {
  Line(x, y1, x, y2, stroke, 1.5);
  Line(x - capWidth / 2, y1, x + capWidth / 2, y1, stroke, 1.5);
  Line(x - capWidth / 2, y2, x + capWidth / 2, y2, stroke, 1.5);
}

// Here the caps are vertical and centred on y.
void SvgCanvas::HorizontalWhisker(double y, double x1, double x2, double capHeight,
                                  std::string_view stroke) {
  Line(x1, y, x2, y, stroke, 1.5);
  Line(x1, y - capHeight / 2, x1, y + capHeight / 2, stroke, 1.5);
  Line(x2, y - capHeight / 2, x2, y + capHeight / 2, stroke, 1.5);
}

// Only a viewBox is given, with no fixed width or height, which lets the page choose the size. The
// title appears both as the label for screen readers and as the title element.
std::string SvgCanvas::Finish() const {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + Number(width_) + " " +
         Number(height_) + "\" role=\"img\" aria-label=\"" + EscapeXml(title_) + "\"><title>" +
         EscapeXml(title_) + "</title>" + body_ + "</svg>";
}

}  // namespace gunrush::lab
