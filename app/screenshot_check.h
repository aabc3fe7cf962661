#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/screenshot.h"
#include "engine/gfx/rgba_image.h"

namespace eng {
class World;
}

namespace gunrush {

// Looks at a picture of `world` for what it must show, finding each thing where the scene's own
// layout puts it (widget rectangles, the arena's floor colour, the joystick's place), so the
// checks follow the content instead of fixed pixel positions:
// - menu: the play button and the nickname field in their colours, each with its label drawn,
//   and the title whole and centred;
// - match: the arena's floor colour over most of the picture, the HUD's kill counter, gun icon
//   and points drawn in the top panel, the joystick ring where it is held, the top panel's boxes,
//   the drawn kill-feed rows and the hints clear of the player's name plate, and each edge arrow
//   that is up drawn on the picture;
// - win and loss: the panel's title, results and buttons drawn, whole and centred (the win panel
//   also dims the arena and shows its points);
// - pause: the overlay's title and its four buttons drawn, whole and centred;
// - hint: the joystick's hint drawn and whole, clear of the player's name plate;
// - plates: the contrast of the player's and the nearest bot's name plate, each at least 3:1
//   between its glyphs and the pixels around them, plus the match's layout and arrow checks.
// Returns what is missing, one line each; empty when all is there.
// How the miss begins when a picture of the name plates has no bot's plate in view.
inline constexpr std::string_view kNoBotPlateInView = "no living bot's name plate";

// Figures measured on the way (the name plates' contrast ratios) go to `notes` when given.
std::vector<std::string> CheckScreenshot(eng::World& world, const eng::gl::RgbaImage& image,
                                         ScreenshotOptions::Expect expect,
                                         std::vector<std::string>* notes = nullptr);

}  // namespace gunrush
