#include "app/command_line.h"

#include <charconv>
#include <cmath>

#include "app/screenshot.h"

namespace gunrush {
namespace {

template <typename T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  const auto [stop, failure] = std::from_chars(text.data(), end, out);
  return failure == std::errc{} && stop == end;
}

bool ParseSeconds(const std::string& text, double& out) {
  try {
    std::size_t used = 0;
    out = std::stod(text, &used);
    return used == text.size() && std::isfinite(out) && out > 0.0;
  } catch (const std::exception&) {
    return false;
  }
}

// "540x960": each side from 64 to 8192.
bool ParseSize(const std::string& text, int& width, int& height) {
  const std::size_t cross = text.find('x');
  return cross != std::string::npos && ParseNumber(text.substr(0, cross), width) &&
         ParseNumber(text.substr(cross + 1), height) && width >= 64 && height >= 64 &&
         width <= 8192 && height <= 8192;
}

}  // namespace

const char* UsageText() {
  return R"(usage: gunrush [options]

With no options the game opens its window. Without a display it starts the front menu headless,
presses play and plays one match with the autopilot, printing the result.

Modes:
  --headless           play matches without a window, as fast as the machine allows
  --check-content      load both scenes and every resource and report each broken piece
  --screenshot FILE    render to a PNG after --frames frames, offscreen (no display needed)
  --help               show this text

Headless and screenshot options:
  --level N            level counter before the first match, 0 to 3 (default 0)
  --seed N             seed of the run's random source (default 1)
  --matches N          number of matches; consecutive wins advance the level (default 1)
  --time-limit S       game seconds per match before it counts as a timeout (default 300)
  --autopilot          the player is steered by the autopilot (default)
  --idle               the player's stick stays centred
  --replay FILE        play back a recorded run (its seed, levels, nickname and sticks)
  --record FILE        write this run's seed, levels, nickname and sticks to FILE
  --json               print the summary as one JSON document
  --no-progress        no progress bar on standard error
  --frames N           frames to run before a screenshot (default 300)
  --shot NAME          a ready-made screenshot, checked for what it must show: menu, match
                       (play pressed, the autopilot steering), win (the first level played
                       until its win panel shows), loss, pause, hint, or arena1 to arena4 (the
                       name plates on each arena, with their contrast measured)
  --content DIR        the content folder (default: $GUNRUSH_CONTENT or the source tree's)

Window:
  --window WxH         the window's size at start (default 540x960; a screenshot's size too)
  --show-fps           start with the frame-rate readout shown
  Keys: arrows or WASD steer, Enter plays or presses an end panel's button, Escape or P pauses
  and resumes, F3 shows frames per second with the frame's simulation and drawing times, F11
  toggles fullscreen. The mouse dragged in the lower half is the joystick.

Where things are kept: the nickname and the other preferences (sound, vibration, hints, best
points) in $XDG_DATA_HOME/gunrush/preferences.dat (else ~/.local/share/gunrush/); analytics
lines in $XDG_STATE_HOME/gunrush/analytics.jsonl (else ~/.local/state/gunrush/). The web page
keeps both in the browser's local storage under "gunrush:".
)";
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  const auto fail = [&line](std::string message) {
    line.error = std::move(message);
    return line;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& flag = arguments[i];
    const auto value = [&](std::string& out) {
      if (i + 1 >= arguments.size()) return false;
      out = arguments[++i];
      return true;
    };
    std::string text;
    if (flag == "--help" || flag == "-h") {
      line.mode = Mode::kHelp;
    } else if (flag == "--headless") {
      line.mode = Mode::kHeadless;
    } else if (flag == "--check-content") {
      line.mode = Mode::kCheckContent;
    } else if (flag == "--screenshot") {
      if (!value(line.screenshotFile)) return fail("--screenshot needs a file name");
      line.mode = Mode::kScreenshot;
    } else if (flag == "--frames") {
      if (!value(text) || !ParseNumber(text, line.screenshotFrames) || line.screenshotFrames < 1) {
        return fail("--frames needs a whole number of at least 1");
      }
      line.framesGiven = true;
    } else if (flag == "--shot") {
      if (!value(line.shotPreset) || !ScreenshotPreset(line.shotPreset)) {
        return fail("--shot needs one of menu, match, win, loss, pause, hint, arena1 to arena4");
      }
    } else if (flag == "--level") {
      if (!value(text) || !ParseNumber(text, line.runner.level) || line.runner.level < 0 ||
          line.runner.level > 3) {
        return fail("--level needs a level number from 0 to 3");
      }
      line.levelGiven = true;
    } else if (flag == "--seed") {
      if (!value(text) || !ParseNumber(text, line.runner.seed)) {
        return fail("--seed needs a whole number from 0 to 18446744073709551615");
      }
      line.seedGiven = true;
    } else if (flag == "--matches") {
      if (!value(text) || !ParseNumber(text, line.runner.matches) || line.runner.matches < 1) {
        return fail("--matches needs a whole number of at least 1");
      }
    } else if (flag == "--time-limit") {
      if (!value(text) || !ParseSeconds(text, line.runner.timeLimitSeconds)) {
        return fail("--time-limit needs a number of seconds above 0");
      }
      line.timeLimitGiven = true;
    } else if (flag == "--autopilot") {
      line.runner.input = RunnerOptions::Input::kAutopilot;
      line.inputGiven = true;
    } else if (flag == "--idle") {
      line.runner.input = RunnerOptions::Input::kIdle;
      line.inputGiven = true;
    } else if (flag == "--replay") {
      if (!value(text)) return fail("--replay needs a file name");
      line.runner.input = RunnerOptions::Input::kReplay;
      line.runner.replayFile = text;
    } else if (flag == "--record") {
      if (!value(text)) return fail("--record needs a file name");
      line.runner.recordFile = text;
    } else if (flag == "--json") {
      line.runner.json = true;
    } else if (flag == "--no-progress") {
      line.runner.progress = false;
    } else if (flag == "--window") {
      if (!value(text) || !ParseSize(text, line.windowWidth, line.windowHeight)) {
        return fail("--window needs a size such as 960x540 (each side 64 to 8192)");
      }
    } else if (flag == "--show-fps") {
      line.showFps = true;
    } else if (flag == "--content") {
      if (!value(text)) return fail("--content needs a folder");
      line.runner.contentRoot = text;
    } else {
      return fail("unknown option \"" + flag + "\" (see gunrush --help)");
    }
  }
  if (line.runner.input == RunnerOptions::Input::kReplay && !line.runner.recordFile.empty() &&
      line.runner.recordFile == line.runner.replayFile) {
    return fail("--record and --replay name the same file");
  }
  return line;
}

}  // namespace gunrush
