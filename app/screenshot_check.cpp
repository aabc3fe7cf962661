/*
 * Compares a rendered picture with the live scene behind it and gathers a line of text for each
 * mismatch. The entry point at the bottom picks the expectations for the requested screen and runs
 * them on one Checker, which takes a widget's rectangle from the UI, turns it into a pixel box and
 * measures what share of that box passes a colour test. Name plates stand in the world, so they
 * are projected through the game camera first. A failed expectation adds to a shared list and does
 * not stop the later ones. The contrast figures can be read only after the plate check has filled
 * them.
 */
#include "app/screenshot_check.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/combatants/enemy.h"
#include "game/combatants/player.h"
#include "game/match/game_manager.h"
#include "game/presentation/hp_viewer.h"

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
// The least contrast ratio (lighter luminance + 0.05 over darker + 0.05) between a name plate's
// glyphs and the pixels right around them: the level asked of large text on screens.
constexpr float kLeastPlateContrast = 3.0f;
// Glyph pixels of a plate needed before its contrast means anything.
constexpr int kLeastPlateGlyphPixels = 12;

// Channels run from 0 to 255 for colours; Hue() reuses the type for fractions of the channel sum,
// so the two kinds must not be mixed in one Distance() call.
struct Rgb {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
};

Rgb ToRgb(const Rgba8& pixel) {
  return {static_cast<float>(pixel.r), static_cast<float>(pixel.g), static_cast<float>(pixel.b)};
}

// Scales 0-1 channels to the picture's 0-255 range without rounding or clamping: 0.5 becomes
// 127.5.
Rgb ToRgb(const eng::Color& color) {
  return {color.r * 255.0f, color.g * 255.0f, color.b * 255.0f};
}

// Straight-line distance over the three channels. With the tolerance of 40, a pixel off by 20 in
// each channel still matches (34.6), while one off by 30 in two channels does not (42.4).
float Distance(const Rgb& a, const Rgb& b) {
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) +
                   (a.b - b.b) * (a.b - b.b));
}

// Plain mean of the channels on the 0-255 scale, not weighted for the eye. The thresholds 20, 25
// and 90 used further down are on this scale; contrast uses Luminance() instead.
float Brightness(const Rgb& c) { return (c.r + c.g + c.b) / 3.0f; }

// Relative luminance of an sRGB colour, 0 to 1.
float Luminance(const Rgb& c) {
  // Undoes the sRGB transfer curve, because luminance may only be summed and averaged in linear
  // light. A channel of 128 gives about 0.22, not 0.5.
  const auto linear = [](float channel) {
    const float v = channel / 255.0f;
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

// Dividing by the sum removes brightness: (120, 60, 20) and its half (60, 30, 10) both give (0.6,
// 0.3, 0.1). The floor of 1 on the sum keeps black from dividing by zero; it yields all zeros.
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

  // Also true for an inverted box, which is what clipping a rectangle that lies wholly outside the
  // picture can produce.
  bool IsEmpty() const { return right <= left || bottom <= top; }
  // Right and bottom are exclusive, so boxes that merely share an edge do not overlap: one ending
  // at 100 and one starting at 100 are clear of each other.
  bool Overlaps(const PixelBox& other) const {
    return !IsEmpty() && !other.IsEmpty() && left < other.right && other.left < right &&
           top < other.bottom && other.top < bottom;
  }
  bool IsInside(int width, int height) const {
    return left >= 0 && top >= 0 && right <= width && bottom <= height;
  }
};

std::string Describe(const PixelBox& box) {
  return "(" + std::to_string(box.left) + ", " + std::to_string(box.top) + ")-(" +
         std::to_string(box.right) + ", " + std::to_string(box.bottom) + ")";
}

// Flips y and clips to the picture. In a picture 1000 high, a rectangle from y 900 to 980 becomes
// rows 20 to 100. One wholly outside collapses to an empty box, and the clipping hides whether
// anything was cut off, so ExpectWhole() does its own conversion.
PixelBox BoxOf(const eng::UiRect& rect, const RgbaImage& image) {
  const auto clampTo = [](float value, int limit) {
    return std::clamp(static_cast<int>(std::lround(value)), 0, limit);
  };
  return {clampTo(rect.min.x, image.width), clampTo(image.height - rect.max.y, image.height),
          clampTo(rect.max.x, image.width), clampTo(image.height - rect.min.y, image.height)};
}

// The share of the box's pixels for which `test` holds.
float Share(const RgbaImage& image, const PixelBox& box, const std::function<bool(Rgb)>& test) {
  // Besides avoiding a division by zero, the 0 makes a widget that lies off the picture fail any
  // "at least" check with a positive limit.
  if (box.IsEmpty()) return 0.0f;
  int hits = 0;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) hits += test(ToRgb(image.At(x, y))) ? 1 : 0;
  }
  return static_cast<float>(hits) /
         static_cast<float>((box.right - box.left) * (box.bottom - box.top));
}

// Keeps one decimal below 10% so that small limits stay legible: 0.005 prints as "0.5%" and 0.6 as
// "60%".
std::string Percent(float share) {
  std::ostringstream text;
  text.precision(share < 0.1f ? 1 : 0);
  text << std::fixed << share * 100.0f << "%";
  return text.str();
}

// Holds the scene, its picture and the misses found so far. The scene must still be in the state
// the picture was taken in, since positions and colours are read from it at the time of each
// check.
class Checker {
 public:
  Checker(eng::World& world, const RgbaImage& image)
      : world_(world), image_(image), ui_(world.Module<eng::UiSystem>()) {}

  // Moves the list out, so call it once, after the last expectation.
  std::vector<std::string> TakeMisses() { return std::move(misses_); }

  // The widget at `path`, active; records a miss and returns null when it is not showing.
  eng::GameObject* Widget(std::string_view path) {
    eng::GameObject* object = world_.FindObject(path);
    if (object == nullptr) Miss(std::string(path) + " is not showing");
    return object;
  }

  PixelBox BoxOf(const eng::GameObject& widget) const {
    // The namespace is spelled out because this member's name hides the free function of the same
    // name inside the class.
    return gunrush::BoxOf(ui_.RectOf(widget.GetTransform()), image_);
  }

  // At least `least` of the widget's pixels are its image's own colour.
  void ExpectFilledWithItsColour(std::string_view path, float least) {
    eng::GameObject* widget = Widget(path);
    if (widget == nullptr) return;
    const auto* image = widget->GetComponent<eng::Image>();
    if (image == nullptr) return Miss(std::string(path) + " has no image to look for");
    // The expected colour is read from the widget at run time, so restyling a button does not
    // require a change here. The match is against the finished pixel, so a tint or overlay drawn
    // on top counts against the share.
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
    // Only pixels close to the full label colour count. Softened glyph edges blend with the
    // background and may fall outside the tolerance, one more reason the share asked for is small.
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
    // Comparing hue alone lets lit and shaded parts of the floor both count.
    const Rgb hue = Hue(ToRgb(floor));
    const PixelBox whole{0, 0, image_.width, image_.height};
    const float share = Share(image_, whole, [&](Rgb pixel) {
      // Very dark pixels are left out because rounding dominates their ratios: (3, 2, 1) already
      // has a hue of (0.5, 0.33, 0.17), which says little about the surface.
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
    // Both widgets are looked up before either is tested, so when both are absent both are
    // reported.
    eng::GameObject* widget = Widget(path);
    eng::GameObject* panel = Widget(panelPath);
    if (widget == nullptr || panel == nullptr) return;
    const PixelBox panelBox = BoxOf(*panel);
    // An empty box has no corner to sample, so this has to come before the pixel is read.
    if (panelBox.IsEmpty()) return Miss(std::string(panelPath) + " has no room on the picture");
    // The reference is the pixel as drawn, not the panel's nominal colour, so whatever shows
    // through the panel is taken into account. It works only while nothing else is drawn at that
    // corner. The limits keep the sample on the picture for a panel at the far edge: with a width
    // of 400 and left at 398, column 401 becomes 399.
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
    // Two separate bands are averaged, with a gap around the radius itself so that the ring's soft
    // edge falls in neither. For a radius of 100 pixels they span 84 to 95 and 115 to 135.
    const float ring = MeanBrightnessInBand(centre, radius * 0.84f, radius * 0.95f);
    const float outside = MeanBrightnessInBand(centre, radius * 1.15f, radius * 1.35f);
    // The ring must win by a clear margin, not just be brighter. With 80 outside, 105 on the ring
    // still fails and 106 passes. A ring band wholly off the picture averages 0 and fails as well.
    if (!(ring > outside + 25.0f)) {
      std::ostringstream text;
      text << "the joystick ring is not drawn: mean brightness " << std::lround(ring) << " on it, "
           << std::lround(outside) << " just outside";
      Miss(text.str());
    }
  }

  // Most of a strip down the left edge, clear of the panel's widgets, is darkened.
  void ExpectDimmed(float least) {
    // A twelfth of the width, over the middle 40% of the height: on a 1200 x 800 picture, columns
    // 0 to 100 and rows 240 to 560. The minimum of 1 keeps the strip from being empty on a picture
    // narrower than 12 pixels.
    const PixelBox strip{0, image_.height * 3 / 10, std::max(1, image_.width / 12),
                         image_.height * 7 / 10};
    const float share = Share(image_, strip, [](Rgb pixel) { return Brightness(pixel) < 90.0f; });
    if (share < least) {
      Miss("the win panel does not dim the arena: " + Percent(share) +
           " of the left edge is dark (" + Percent(least) + " needed)");
    }
  }

  void Miss(std::string what) { misses_.push_back(std::move(what)); }

  // The widget's whole rectangle lies on the picture: nothing of it is cut off.
  void ExpectWhole(std::string_view path) {
    eng::GameObject* widget = Widget(path);
    if (widget == nullptr) return;
    const eng::UiRect rect = ui_.RectOf(widget->GetTransform());
    // Not BoxOf(), whose clipping would make any widget look whole. This rounding forgives up to
    // half a pixel on each side: a left edge at -0.4 becomes 0 and passes, one at -0.6 becomes -1
    // and fails. On a width of 400, a right edge at 400.4 becomes 400 and one at 400.6 becomes
    // 401.
    const PixelBox box{static_cast<int>(std::floor(rect.min.x + 0.5f)),
                       static_cast<int>(std::floor(image_.height - rect.max.y + 0.5f)),
                       static_cast<int>(std::ceil(rect.max.x - 0.5f)),
                       static_cast<int>(std::ceil(image_.height - rect.min.y - 0.5f))};
    if (!box.IsInside(image_.width, image_.height)) {
      Miss(std::string(path) + " is cut off: it spans " + Describe(box) + " on a " +
           std::to_string(image_.width) + " x " + std::to_string(image_.height) + " picture");
    }
  }

  // The widget stands in the middle of the picture across, to the pixel.
  void ExpectCentredAcross(std::string_view path) {
    eng::GameObject* widget = Widget(path);
    if (widget == nullptr) return;
    const float centre = ui_.RectOf(widget->GetTransform()).Center().x;
    // One pixel of slack absorbs odd sizes, where the middle falls between pixels: a 401-pixel
    // picture has its middle at 200.5.
    if (std::abs(centre - image_.width * 0.5f) > 1.0f) {
      Miss(std::string(path) + " is off centre: its middle is at x " +
           std::to_string(std::lround(centre)) + " of " + std::to_string(image_.width));
    }
  }

  // The player's name plate is clear of the top panel's boxes, the pause button, the bots-left
  // count and every kill-feed row that is drawn.
  void ExpectPlateClearOfTopPanel() {
    const std::optional<PixelBox> plate = PlayerPlate();
    // PlayerPlate() has already recorded why there is no plate, so nothing is added here.
    if (!plate) return;
    for (const std::string& path : TopPanelPaths()) {
      eng::GameObject* widget = world_.FindObject(path);
      // A widget that is not found cannot cover the plate, so here its absence is no miss, unlike
      // in Widget().
      if (widget == nullptr) continue;
      const PixelBox box = BoxOf(*widget);
      if (box.Overlaps(*plate)) {
        Miss(path + " " + Describe(box) + " lies over the player's name plate " + Describe(*plate));
      }
    }
  }

  // What the HUD draws at the top: the boxes, the pause button, the count and the drawn rows.
  std::vector<std::string> TopPanelPaths() {
    // These are candidates only: the fixed paths are listed whether or not the widgets exist, and
    // the callers look each one up and skip those not found.
    std::vector<std::string> paths = {"Canvas/TopPanel/Kills", "Canvas/TopPanel/Points",
                                      "Canvas/TopPanel/Button_Pause",
                                      "Canvas/TopPanel/Text_BotsLeft"};
    // Kill-feed rows vary in number, so they are read from the scene. A row counts only when it is
    // active and its background image is enabled; an undrawn row keeps its rectangle and would
    // otherwise give false overlaps.
    if (eng::GameObject* feed = world_.FindObject("Canvas/TopPanel/KillPanel")) {
      const eng::Transform& rows = feed->GetTransform();
      for (int i = 0; i < rows.ChildCount(); ++i) {
        const eng::GameObject& row = rows.Child(i)->Owner();
        const auto* box = row.GetComponent<eng::Image>();
        if (row.ActiveInHierarchy() && box != nullptr && box->Enabled()) {
          paths.push_back("Canvas/TopPanel/KillPanel/" + row.Name());
        }
      }
    }
    // The hints are not part of the top panel but can cover a plate just the same.
    for (const char* hint :
         {"Canvas/Hints/Hint_Drag", "Canvas/Hints/Hint_Fire", "Canvas/Hints/Hint_NextGun"}) {
      paths.emplace_back(hint);
    }
    return paths;
  }

  // Whether a HUD widget that is drawn covers part of `box`.
  bool IsUnderHud(const PixelBox& box) {
    for (const std::string& path : TopPanelPaths()) {
      eng::GameObject* widget = world_.FindObject(path);
      if (widget != nullptr && BoxOf(*widget).Overlaps(box)) return true;
    }
    return false;
  }

  // The player's name plate and the nearest bot's whose plate is whole on the picture stand out
  // from what is right around their glyphs.
  void ExpectPlatesReadable() {
    GameManager* gm = GameManager::instance;
    if (gm == nullptr || gm->player == nullptr) return Miss("no match with a player's fighter");
    // The player goes first, so when both plates are measured the first recorded ratio is the
    // player's and the second the bot's.
    ExpectPlateContrast(*gm->player, "the player's");
    const eng::Vec3 from = gm->player->GetTransform().Position();
    IPlayer* nearest = nullptr;
    float best = 0.0f;
    for (IPlayer* fighter : gm->PlayerList) {
      // Dead fighters are skipped, and so is the player, who would otherwise be nearest at
      // distance 0.
      if (fighter == nullptr || fighter == gm->player || fighter->GetIsDie()) continue;
      const std::optional<PixelBox> plate = PlateOf(*fighter);
      // The whole plate has to be visible and uncovered, because a cut or hidden label would
      // measure something other than its own contrast. A farther bot with a clear plate is
      // therefore chosen over a nearer one without.
      if (!plate || !plate->IsInside(image_.width, image_.height) || IsUnderHud(*plate)) continue;
      const float distance = (fighter->GetRootTransform().Position() - from).Length();
      // The null test lets the first candidate in; best starts at 0, which no distance could beat.
      if (nearest == nullptr || distance < best) {
        nearest = fighter;
        best = distance;
      }
    }
    // The text starts with the constant from the header, so a caller can tell this miss, which
    // depends on where the bots stand, from a real drawing fault.
    if (nearest == nullptr) return Miss(std::string(kNoBotPlateInView) + " is on the picture");
    ExpectPlateContrast(*nearest, "the nearest bot's");
  }

  // Each edge arrow that is up shows its sprite, and stands on the picture.
  void ExpectArrowsDrawn() {
    eng::GameObject* holder = world_.FindObject("Canvas/EdgeArrows");
    // Having no arrow holder, or no arrow up, is not a miss.
    if (holder == nullptr) return;
    const eng::Transform& arrows = holder->GetTransform();
    for (int i = 0; i < arrows.ChildCount(); ++i) {
      const eng::GameObject& arrow = arrows.Child(i)->Owner();
      if (!arrow.ActiveInHierarchy()) continue;
      const PixelBox box = BoxOf(arrow);
      // Unlike the other colour checks this one uses a fixed range of strong red and green with
      // little blue, so it has to be changed together with the arrows' colour. An arrow wholly off
      // the picture has an empty box, so its share is 0 and it is reported.
      const float share = Share(image_, box, [](Rgb pixel) {
        return pixel.r > 200.0f && pixel.g > 150.0f && pixel.b < 120.0f;
      });
      if (share < 0.1f || !box.IsInside(image_.width, image_.height)) {
        Miss("edge arrow " + arrow.Name() + " " + Describe(box) + ": only " + Percent(share) +
             " of it in the arrow's colour");
      }
    }
  }

 private:
  // The pixels of the fighter's "NickName" label where the camera shows it; nullopt when the
  // fighter has no bar or the label is behind the camera.
  std::optional<PixelBox> PlateOf(IPlayer& fighter) {
    const GameManager* gm = GameManager::instance;
    const auto bar = gm != nullptr ? gm->hpBarsList.find(&fighter) : gm->hpBarsList.end();
    if (gm == nullptr || bar == gm->hpBarsList.end() || bar->second == nullptr) return std::nullopt;
    const eng::Transform* label = bar->second->GetTransform().Find("NickName");
    const eng::Camera* camera = gm->cam;
    if (label == nullptr || camera == nullptr || !label->Owner().ActiveInHierarchy()) {
      return std::nullopt;
    }
    const eng::WidgetPlacement placement = eng::ComputePlacement(*label, ui_.ScreenSize());
    if (placement.canvas == nullptr) return std::nullopt;
    const eng::UiRect rect = placement.SurfaceRect();
    const eng::Transform& eye = camera->GetTransform();
    // The draw offset is added because the picture is projected from the shifted position; without
    // it the box would slide off the drawn label whenever the offset is not zero.
    const eng::Vec3 origin = eye.Position() + camera->drawOffset;
    const eng::Quat rotation = eye.Rotation();
    // The field of view is vertical and in degrees; dividing by 360 rather than 180 halves the
    // angle on the way to radians. For 60 degrees this is 1 / tan(30) = 1.732.
    const float focal = 1.0f / std::tan(camera->fieldOfView * 3.14159265f / 360.0f);
    const float aspect = static_cast<float>(image_.width) / static_cast<float>(image_.height);
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    // All four corners are needed: when the plate is tilted towards the camera, perspective can
    // make any of them the outermost.
    for (const eng::Vec2 corner : {rect.min, rect.max, eng::Vec2{rect.min.x, rect.max.y},
                                   eng::Vec2{rect.max.x, rect.min.y}}) {
      const eng::Vec3 local =
          rotation.Inverse() * (placement.canvas->PlaneToWorld(corner) - origin);
      // Dividing by a depth near zero or below it would throw the point far away or mirror it. One
      // such corner is enough to give up on the plate.
      if (local.z <= 0.01f) return std::nullopt;
      // Maps -1..1 to pixels. On a 1600 x 900 picture with focal 1.732, a point at (1, 0, 10)
      // gives 1.732 / 1.778 * 0.1 = 0.097, so x is about 878; y is flipped, and height 0 lands on
      // row 450.
      const float x = (focal / aspect * local.x / local.z + 1.0f) * 0.5f * image_.width;
      const float y = (1.0f - (focal * local.y / local.z + 1.0f) * 0.5f) * image_.height;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
    // Rounds outwards so that partly covered pixels belong to the box.
    return PixelBox{static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)),
                    static_cast<int>(std::ceil(right)), static_cast<int>(std::ceil(bottom))};
  }

  std::optional<PixelBox> PlayerPlate() {
    GameManager* gm = GameManager::instance;
    if (gm == nullptr || gm->player == nullptr) {
      Miss("no match with a player's fighter");
      return std::nullopt;
    }
    std::optional<PixelBox> plate = PlateOf(*gm->player);
    if (!plate) Miss("the player's name plate is not in view");
    return plate;
  }

  void ExpectPlateContrast(IPlayer& fighter, const std::string& whose) {
    const std::optional<PixelBox> found = PlateOf(fighter);
    if (!found) return Miss(whose + " name plate is not in view");
    // PlateOf() does not clip, so this must happen before pixels are read. A plate wholly to the
    // right, say columns 450 to 500 on a width of 400, becomes 450 to 400, which counts as empty.
    const PixelBox plate{std::max(found->left, 0), std::max(found->top, 0),
                         std::min(found->right, image_.width),
                         std::min(found->bottom, image_.height)};
    if (plate.IsEmpty()) return Miss(whose + " name plate is off the picture");
    // Glyph pixels: near the label's own white. The ring: every other pixel touching a glyph
    // pixel, which is what the glyphs are read against.
    const Rgb white{255.0f, 255.0f, 255.0f};
    const int width = plate.right - plate.left;
    const int height = plate.bottom - plate.top;
    // One flag per plate pixel, row by row. The glyphs are marked in a first pass of their own
    // because the ring test below also looks at neighbours to the right and underneath.
    std::vector<char> glyph(static_cast<std::size_t>(width * height), 0);
    double glyphLight = 0.0;
    int glyphs = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const Rgb pixel = ToRgb(image_.At(plate.left + x, plate.top + y));
        // A grey of 225 is 52 away from white and counts as glyph; 220 is 60.6 away and does not.
        if (Distance(pixel, white) >= 60.0f) continue;
        glyph[static_cast<std::size_t>(y * width + x)] = 1;
        glyphLight += Luminance(pixel);
        ++glyphs;
      }
    }
    double ringLight = 0.0;
    int ring = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (glyph[static_cast<std::size_t>(y * width + x)]) continue;
        bool isNear = false;
        for (int dy = -1; dy <= 1 && !isNear; ++dy) {
          for (int dx = -1; dx <= 1 && !isNear; ++dx) {
            const int nx = x + dx;
            const int ny = y + dy;
            // The bounds are tested before the flag is read, since neighbours of a border pixel
            // can lie outside the array. The ring therefore never extends beyond the plate's box.
            isNear = nx >= 0 && ny >= 0 && nx < width && ny < height &&
                     glyph[static_cast<std::size_t>(ny * width + nx)];
          }
        }
        if (!isNear) continue;
        ringLight += Luminance(ToRgb(image_.At(plate.left + x, plate.top + y)));
        ++ring;
      }
    }
    // Also guards the two divisions below: without glyphs there is no mean, and a plate that is
    // white throughout has no ring.
    if (glyphs < kLeastPlateGlyphPixels || ring == 0) {
      return Miss(whose + " name plate " + Describe(plate) + " shows only " +
                  std::to_string(glyphs) + " glyph pixels");
    }
    const double light = glyphLight / glyphs;
    const double dark = ringLight / ring;
    // Taking the larger over the smaller keeps the ratio at 1 or more whichever side is lighter.
    // Means of 0.9 and 0.2 give 0.95 / 0.25 = 3.8, which passes; 0.9 and 0.3 give 2.7, which is a
    // miss.
    const double ratio = (std::max(light, dark) + 0.05) / (std::min(light, dark) + 0.05);
    // Stored before the comparison so that failing ratios are reported too. A plate with too few
    // glyph pixels returned earlier and leaves no entry.
    contrasts_.push_back(ratio);
    if (ratio < kLeastPlateContrast) {
      std::ostringstream text;
      text.precision(2);
      text << std::fixed << whose << " name plate " << Describe(plate) << " has a contrast of "
           << ratio << " against its surroundings (" << kLeastPlateContrast << " needed)";
      Miss(text.str());
    }
  }

 public:
  const std::vector<double>& Contrasts() const { return contrasts_; }

 private:
  std::vector<double> contrasts_;

  eng::Color ActiveFloorColour() {
    eng::GameObject* map = world_.FindObject("Map");
    if (map != nullptr) {
      const eng::Transform& layouts = map->GetTransform();
      for (int i = 0; i < layouts.ChildCount(); ++i) {
        const eng::GameObject& layout = layouts.Child(i)->Owner();
        // The first active layout that has a floor with a mesh decides; an active one without it
        // is passed over.
        if (!layout.ActiveSelf()) continue;
        if (const eng::Transform* floor = layout.GetTransform().Find("Floor")) {
          if (const auto* mesh = floor->Owner().GetComponent<eng::MeshRenderer>()) {
            return mesh->GetMaterial().BaseColor();
          }
        }
      }
    }
    Miss("no active arena with a \"Floor\" mesh under \"Map\"");
    // The caller goes on with a default colour, so a second miss about floor coverage may follow
    // this one.
    return {};
  }

  // Window positions have y down, as the joystick keeps them.
  float MeanBrightnessInBand(eng::Vec2 centre, float inner, float outer) const {
    double sum = 0.0;
    int count = 0;
    // Walks the square that encloses the outer circle and keeps the pixels whose distance lies in
    // the band. Pixels off the picture are left out of the mean rather than counted as dark, so a
    // joystick near the edge is judged by its visible part.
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
    // Returns 0 when no pixel of the band is on the picture.
    return count > 0 ? static_cast<float>(sum / count) : 0.0f;
  }

  // The world, picture and UI system are borrowed, so they must outlive the checker.
  eng::World& world_;
  const RgbaImage& image_;
  eng::UiSystem& ui_;
  std::vector<std::string> misses_;
};

}  // namespace

// Each case lists what one screen must show. The order of the calls sets the order of the reported
// lines, and an expectation of nothing returns an empty list.
std::vector<std::string> CheckScreenshot(eng::World& world, const RgbaImage& image,
                                         ScreenshotOptions::Expect expect,
                                         std::vector<std::string>* notes) {
  Checker check(world, image);
  switch (expect) {
    case ScreenshotOptions::Expect::kNothing:
      break;
    case ScreenshotOptions::Expect::kMenu:
      check.ExpectWhole("Canvas/Title");
      check.ExpectCentredAcross("Canvas/Title");
      check.ExpectWhole("Canvas/InputField");
      check.ExpectWhole("Canvas/Button");
      // The 0.6 leaves up to 40% of the button for its label and other pixels that are not in its
      // own colour.
      check.ExpectFilledWithItsColour("Canvas/Button", 0.6f);
      check.ExpectTextDrawn("Canvas/Button/Text", kSomeText);
      check.ExpectFilledWithItsColour("Canvas/InputField", 0.6f);
      check.ExpectTextDrawn("Canvas/InputField/Text Area/Text", kSomeText);
      check.ExpectTextDrawn("Canvas/Title", kSomeText);
      break;
    case ScreenshotOptions::Expect::kMatch:
      // Half the picture is enough, which leaves room for fighters, walls and the HUD in front of
      // the floor.
      check.ExpectFloorFillsTheView(0.5f);
      check.ExpectTextDrawn("Canvas/TopPanel/Kills/Text_Kills", kSomeText);
      check.ExpectSpriteDrawn("Canvas/TopPanel/Kills/Image_Kills", "Canvas/TopPanel/Kills", 0.1f);
      check.ExpectTextDrawn("Canvas/TopPanel/Points/Text_Points", kSomeText);
      check.ExpectTextDrawn("Canvas/TopPanel/Points/Label_Points", kSomeText);
      check.ExpectJoystickDrawn();
      check.ExpectPlateClearOfTopPanel();
      check.ExpectArrowsDrawn();
      break;
    case ScreenshotOptions::Expect::kPlates:
      check.ExpectPlatesReadable();
      // Has to follow ExpectPlatesReadable(), which fills the ratios. If no plate could be
      // measured, the note is still added, without figures.
      if (notes != nullptr) {
        std::ostringstream text;
        text.precision(1);
        text << std::fixed << "name-plate contrast";
        for (const double ratio : check.Contrasts()) text << " " << ratio;
        text << " (least " << kLeastPlateContrast << ")";
        notes->push_back(text.str());
      }
      check.ExpectPlateClearOfTopPanel();
      check.ExpectArrowsDrawn();
      break;
    case ScreenshotOptions::Expect::kHint:
      check.ExpectTextDrawn("Canvas/Hints/Hint_Drag/Text", kSomeText);
      check.ExpectWhole("Canvas/Hints/Hint_Drag");
      check.ExpectPlateClearOfTopPanel();
      break;
    case ScreenshotOptions::Expect::kPause:
      check.ExpectTextDrawn("Canvas/PausePanel/Text_Title", kSomeText);
      for (const char* button :
           {"Canvas/PausePanel/Button_Resume", "Canvas/PausePanel/Button_Sound",
            "Canvas/PausePanel/Button_Vibration", "Canvas/PausePanel/Button_Menu"}) {
        check.ExpectFilledWithItsColour(button, 0.6f);
        // Relies on each button keeping its label in a child named "Text".
        check.ExpectTextDrawn(std::string(button) + "/Text", kSomeText);
        check.ExpectWhole(button);
      }
      check.ExpectWhole("Canvas/PausePanel/Text_Title");
      check.ExpectCentredAcross("Canvas/PausePanel/Text_Title");
      check.ExpectCentredAcross("Canvas/PausePanel/Button_Resume");
      break;
    case ScreenshotOptions::Expect::kLoss:
      check.ExpectTextDrawn("Canvas/GameOverPanel/Text_Title", kSomeText);
      check.ExpectWhole("Canvas/GameOverPanel/Text_Title");
      check.ExpectTextDrawn("Canvas/GameOverPanel/Panel_Results/Text_Results", kSomeText);
      check.ExpectTextDrawn("Canvas/GameOverPanel/Panel_Results/Text_Best", kSomeText);
      check.ExpectWhole("Canvas/GameOverPanel/Panel_Results");
      check.ExpectCentredAcross("Canvas/GameOverPanel/Text_Title");
      check.ExpectCentredAcross("Canvas/GameOverPanel/Panel_Results");
      for (const char* button :
           {"Canvas/GameOverPanel/Button_Retry", "Canvas/GameOverPanel/Button_PlayAgain"}) {
        check.ExpectFilledWithItsColour(button, 0.6f);
        check.ExpectTextDrawn(std::string(button) + "/Text", kSomeText);
        check.ExpectWhole(button);
      }
      break;
    case ScreenshotOptions::Expect::kWin:
      check.ExpectDimmed(0.7f);
      check.ExpectTextDrawn("Canvas/WinGamePanel/Text_Title", kSomeText);
      check.ExpectTextDrawn("Canvas/WinGamePanel/Panel_Murders/Text_TotalKills", kSomeText);
      check.ExpectFilledWithItsColour("Canvas/WinGamePanel/Button_Retry", 0.6f);
      check.ExpectTextDrawn("Canvas/WinGamePanel/Button_Retry/Text", kSomeText);
      check.ExpectTextDrawn("Canvas/WinGamePanel/Panel_Results/Text_Results", kSomeText);
      check.ExpectTextDrawn("Canvas/WinGamePanel/Panel_Results/Text_Best", kSomeText);
      for (const char* whole :
           {"Canvas/WinGamePanel/Text_Title", "Canvas/WinGamePanel/Panel_Murders",
            "Canvas/WinGamePanel/Panel_Results", "Canvas/WinGamePanel/Button_Retry"}) {
        check.ExpectWhole(whole);
        check.ExpectCentredAcross(whole);
      }
      break;
  }
  // The checker is finished at this point, so handing over its list leaves nothing that still
  // needs it.
  return check.TakeMisses();
}

}  // namespace gunrush
