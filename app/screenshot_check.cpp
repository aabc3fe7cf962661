#include "app/screenshot_check.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include "engine/platform/input.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace gunrush {
namespace {

using eng::gl::Rgba8;
using eng::gl::RgbaImage;

// A pixel within this distance (0-255 per channel, Euclidean) of a colour counts as that colour.
constexpr float kColourTolerance = 40.0f;
// Chromaticity (each channel over the sum) within this distance counts as the floor's hue, at
// any brightness the sun, the ambient and the HUD's dark panels give it.
constexpr float kHueTolerance = 0.06f;
// A label's glyphs cover a few percent of its rectangle; this much in its colour means its text
// is drawn, while an empty rectangle has none at all.
constexpr float kSomeText = 0.005f;

struct Rgb {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
};

Rgb ToRgb(const Rgba8& pixel) {
  return {static_cast<float>(pixel.r), static_cast<float>(pixel.g), static_cast<float>(pixel.b)};
}

Rgb ToRgb(const eng::Color& color) {
  return {color.r * 255.0f, color.g * 255.0f, color.b * 255.0f};
}

float Distance(const Rgb& a, const Rgb& b) {
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) +
                   (a.b - b.b) * (a.b - b.b));
}

float Brightness(const Rgb& c) { return (c.r + c.g + c.b) / 3.0f; }

Rgb Hue(const Rgb& c) {
  const float sum = std::max(c.r + c.g + c.b, 1.0f);
  return {c.r / sum, c.g / sum, c.b / sum};
}

// Pixel rows and columns of a surface rectangle (y up) in the image (rows from the top).
struct PixelBox {
  int left = 0;
  int top = 0;
  int right = 0;   // exclusive
  int bottom = 0;  // exclusive

  bool IsEmpty() const { return right <= left || bottom <= top; }
};

PixelBox BoxOf(const eng::UiRect& rect, const RgbaImage& image) {
  const auto clampTo = [](float value, int limit) {
    return std::clamp(static_cast<int>(std::lround(value)), 0, limit);
  };
  return {clampTo(rect.min.x, image.width), clampTo(image.height - rect.max.y, image.height),
          clampTo(rect.max.x, image.width), clampTo(image.height - rect.min.y, image.height)};
}

// The share of the box's pixels for which `test` holds.
float Share(const RgbaImage& image, const PixelBox& box, const std::function<bool(Rgb)>& test) {
  if (box.IsEmpty()) return 0.0f;
  int hits = 0;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) hits += test(ToRgb(image.At(x, y))) ? 1 : 0;
  }
  return static_cast<float>(hits) /
         static_cast<float>((box.right - box.left) * (box.bottom - box.top));
}

std::string Percent(float share) {
  std::ostringstream text;
  text.precision(share < 0.1f ? 1 : 0);
  text << std::fixed << share * 100.0f << "%";
  return text.str();
}

class Checker {
 public:
  Checker(eng::World& world, const RgbaImage& image)
      : world_(world), image_(image), ui_(world.Module<eng::UiSystem>()) {}

  std::vector<std::string> TakeMisses() { return std::move(misses_); }

  // The widget at `path`, active; records a miss and returns null when it is not showing.
  eng::GameObject* Widget(std::string_view path) {
    eng::GameObject* object = world_.FindObject(path);
    if (object == nullptr) Miss(std::string(path) + " is not showing");
    return object;
  }

  PixelBox BoxOf(const eng::GameObject& widget) const {
    return gunrush::BoxOf(ui_.RectOf(widget.GetTransform()), image_);
  }

  // At least `least` of the widget's pixels are its image's own colour.
  void ExpectFilledWithItsColour(std::string_view path, float least) {
    eng::GameObject* widget = Widget(path);
    if (widget == nullptr) return;
    const auto* image = widget->GetComponent<eng::Image>();
    if (image == nullptr) return Miss(std::string(path) + " has no image to look for");
    const Rgb colour = ToRgb(image->color);
    const float share = Share(image_, BoxOf(*widget), [&](Rgb pixel) {
      return Distance(pixel, colour) < kColourTolerance;
    });
    if (share < least) {
      Miss(std::string(path) + ": only " + Percent(share) + " of its rectangle in its colour (" +
           Percent(least) + " needed)");
    }
  }

  // At least `least` of the label's rectangle is drawn in the label's colour: its text shows.
  void ExpectTextDrawn(std::string_view path, float least) {
    eng::GameObject* widget = Widget(path);
    if (widget == nullptr) return;
    const auto* text = widget->GetComponent<eng::Text>();
    if (text == nullptr) return Miss(std::string(path) + " has no label to look for");
    const Rgb colour = ToRgb(text->color);
    const float share = Share(image_, BoxOf(*widget), [&](Rgb pixel) {
      return Distance(pixel, colour) < kColourTolerance;
    });
    if (share < least) {
      Miss(std::string(path) + " (\"" + text->GetText() + "\"): only " + Percent(share) +
           " of its rectangle in the label's colour (" + Percent(least) + " needed)");
    }
  }

  void ExpectFloorFillsTheView(float least) {
    const eng::Color floor = ActiveFloorColour();
    const Rgb hue = Hue(ToRgb(floor));
    const PixelBox whole{0, 0, image_.width, image_.height};
    const float share = Share(image_, whole, [&](Rgb pixel) {
      return Distance(Hue(pixel), hue) < kHueTolerance && Brightness(pixel) > 20.0f;
    });
    if (share < least) {
      Miss("the arena's floor colour covers only " + Percent(share) + " of the picture (" +
           Percent(least) + " needed)");
    }
  }

  // At least `least` of the image widget's rectangle differs from the panel behind it, sampled
  // just inside the panel's top-left corner: its sprite is drawn.
  void ExpectSpriteDrawn(std::string_view path, std::string_view panelPath, float least) {
    eng::GameObject* widget = Widget(path);
    eng::GameObject* panel = Widget(panelPath);
    if (widget == nullptr || panel == nullptr) return;
    const PixelBox panelBox = BoxOf(*panel);
    if (panelBox.IsEmpty()) return Miss(std::string(panelPath) + " has no room on the picture");
    const Rgb behind = ToRgb(image_.At(std::min(panelBox.left + 3, image_.width - 1),
                                       std::min(panelBox.top + 3, image_.height - 1)));
    const float share = Share(image_, BoxOf(*widget), [&](Rgb pixel) {
      return Distance(pixel, behind) > kColourTolerance;
    });
    if (share < least) {
      Miss(std::string(path) + ": only " + Percent(share) +
           " of its rectangle drawn over its panel (" + Percent(least) + " needed)");
    }
  }

  // The ring is brighter than the ground just outside it.
  void ExpectJoystickDrawn() {
    const eng::TouchJoystick& joystick = world_.Module<eng::Input>().Joystick();
    if (!joystick.IsHeld()) return Miss("the touch joystick is not held, so none is drawn");
    const eng::Vec2 centre = joystick.Centre();
    const float radius = joystick.Settings().radiusPixels;
    const float ring = MeanBrightnessInBand(centre, radius * 0.84f, radius * 0.95f);
    const float outside = MeanBrightnessInBand(centre, radius * 1.15f, radius * 1.35f);
    if (!(ring > outside + 25.0f)) {
      std::ostringstream text;
      text << "the joystick ring is not drawn: mean brightness " << std::lround(ring) << " on it, "
           << std::lround(outside) << " just outside";
      Miss(text.str());
    }
  }

  // Most of a strip down the left edge, clear of the panel's widgets, is darkened.
  void ExpectDimmed(float least) {
    const PixelBox strip{0, image_.height * 3 / 10, std::max(1, image_.width / 12),
                         image_.height * 7 / 10};
    const float share = Share(image_, strip, [](Rgb pixel) { return Brightness(pixel) < 90.0f; });
    if (share < least) {
      Miss("the win panel does not dim the arena: " + Percent(share) +
           " of the left edge is dark (" + Percent(least) + " needed)");
    }
  }

  void Miss(std::string what) { misses_.push_back(std::move(what)); }

 private:
  eng::Color ActiveFloorColour() {
    eng::GameObject* map = world_.FindObject("Map");
    if (map != nullptr) {
      const eng::Transform& layouts = map->GetTransform();
      for (int i = 0; i < layouts.ChildCount(); ++i) {
        const eng::GameObject& layout = layouts.Child(i)->Owner();
        if (!layout.ActiveSelf()) continue;
        if (const eng::Transform* floor = layout.GetTransform().Find("Floor")) {
          if (const auto* mesh = floor->Owner().GetComponent<eng::MeshRenderer>()) {
            return mesh->GetMaterial().BaseColor();
          }
        }
      }
    }
    Miss("no active arena with a \"Floor\" mesh under \"Map\"");
    return {};
  }

  // Window positions have y down, as the joystick keeps them.
  float MeanBrightnessInBand(eng::Vec2 centre, float inner, float outer) const {
    double sum = 0.0;
    int count = 0;
    const int reach = static_cast<int>(std::ceil(outer));
    for (int dy = -reach; dy <= reach; ++dy) {
      for (int dx = -reach; dx <= reach; ++dx) {
        const float distance = std::sqrt(static_cast<float>(dx * dx + dy * dy));
        const int x = static_cast<int>(centre.x) + dx;
        const int y = static_cast<int>(centre.y) + dy;
        if (distance < inner || distance > outer || x < 0 || y < 0 || x >= image_.width ||
            y >= image_.height) {
          continue;
        }
        sum += Brightness(ToRgb(image_.At(x, y)));
        ++count;
      }
    }
    return count > 0 ? static_cast<float>(sum / count) : 0.0f;
  }

  eng::World& world_;
  const RgbaImage& image_;
  eng::UiSystem& ui_;
  std::vector<std::string> misses_;
};

}  // namespace

std::vector<std::string> CheckScreenshot(eng::World& world, const RgbaImage& image,
                                         ScreenshotOptions::Expect expect) {
  Checker check(world, image);
  switch (expect) {
    case ScreenshotOptions::Expect::kNothing:
      break;
    case ScreenshotOptions::Expect::kMenu:
      check.ExpectFilledWithItsColour("Canvas/Button", 0.6f);
      check.ExpectTextDrawn("Canvas/Button/Text", kSomeText);
      check.ExpectFilledWithItsColour("Canvas/InputField", 0.6f);
      check.ExpectTextDrawn("Canvas/InputField/Text Area/Text", kSomeText);
      check.ExpectTextDrawn("Canvas/Title", kSomeText);
      break;
    case ScreenshotOptions::Expect::kMatch:
      check.ExpectFloorFillsTheView(0.5f);
      check.ExpectTextDrawn("Canvas/TopPanel/Kills/Text_Kills", kSomeText);
      check.ExpectSpriteDrawn("Canvas/TopPanel/Kills/Image_Kills", "Canvas/TopPanel/Kills", 0.1f);
      check.ExpectTextDrawn("Canvas/TopPanel/Points/Text_Points", kSomeText);
      check.ExpectTextDrawn("Canvas/TopPanel/Points/Label_Points", kSomeText);
      check.ExpectJoystickDrawn();
      break;
    case ScreenshotOptions::Expect::kWin:
      check.ExpectDimmed(0.7f);
      check.ExpectTextDrawn("Canvas/WinGamePanel/Text_Title", kSomeText);
      check.ExpectTextDrawn("Canvas/WinGamePanel/Panel_Murders/Text_TotalKills", kSomeText);
      check.ExpectFilledWithItsColour("Canvas/WinGamePanel/Button_Retry", 0.6f);
      check.ExpectTextDrawn("Canvas/WinGamePanel/Button_Retry/Text", kSomeText);
      break;
  }
  return check.TakeMisses();
}

}  // namespace gunrush
