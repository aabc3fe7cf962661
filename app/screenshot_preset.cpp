/*
 * Translates a preset's name into the full set of options for taking one kind of screenshot: where
 * to start, who steers, how long to run and what the picture is then checked for. Names outside
 * the fixed set give no value, so the caller can tell a typing error from a preset.
 */
#include <string>

#include "app/screenshot.h"

namespace gunrush {

std::optional<ScreenshotOptions> ScreenshotPreset(std::string_view name) {
  using Start = ScreenshotOptions::Start;
  using Input = ScreenshotOptions::Input;
  using Expect = ScreenshotOptions::Expect;
  // Fields a branch does not set, such as the seed, keep the defaults of the struct.
  ScreenshotOptions options;
  options.level = 0;
  if (name == "menu") {
    options.start = Start::kFirstScene;
    options.input = Input::kIdle;
    options.frames = 30;
    options.expect = Expect::kMenu;
  } else if (name == "match") {
    options.start = Start::kPressPlay;
    options.input = Input::kAutopilot;
    options.frames = 500;
    options.expect = Expect::kMatch;
  } else if (name == "win") {
    options.start = Start::kMainScene;
    options.input = Input::kAutopilot;
    options.untilEnd = true;
    options.frames = 40;
    options.expect = Expect::kWin;
  } else if (name == "loss") {
    // An idle fighter is soon knocked out on the first level.
    options.start = Start::kMainScene;
    options.input = Input::kIdle;
    options.seed = 3;
    options.untilEnd = true;
    options.frames = 150;
    options.expect = Expect::kLoss;
  } else if (name == "pause") {
    options.start = Start::kPressPlay;
    options.input = Input::kAutopilot;
    options.frames = 300;
    options.pauseAtEnd = true;
    options.expect = Expect::kPause;
  } else if (name == "hint") {
    // Nobody has steered yet: the joystick's hint is up.
    options.start = Start::kPressPlay;
    options.input = Input::kIdle;
    options.frames = 60;
    // The length is tested first, so reading the sixth character is in bounds. "arena3" gives
    // level 2, as levels count from 0; "arena5" and "arena12" are refused.
    options.expect = Expect::kHint;
  } else if (name.size() == 6 && name.substr(0, 5) == "arena" && name[5] >= '1' && name[5] <= '4') {
    options.start = Start::kMainScene;
    options.input = Input::kAutopilot;
    options.level = name[5] - '1';
    options.frames = 240;
    options.expect = Expect::kPlates;
  } else {
    return std::nullopt;
  }
  return options;
}

}  // namespace gunrush
