#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace gunrush {

struct ScreenshotOptions {
  // Where the run begins: the content's first scene (the front menu), the menu with its play
  // button pressed, or the match scene loaded directly.
  enum class Start { kFirstScene, kPressPlay, kMainScene };
  // Who holds the stick in the match. With the autopilot the picture also shows the touch
  // joystick, held the way the autopilot pushed it last.
  enum class Input { kAutopilot, kIdle };
  // What the picture must show; checked before the file is written, a miss fails the run.
  enum class Expect { kNothing, kMenu, kMatch, kWin, kLoss, kPause, kHint, kPlates };

  std::filesystem::path file;
  // Frames (each 1 / target frame rate of game time) run before the picture is taken: after
  // the start, or after the end panel came up when `untilEnd` is set.
  int frames = 300;
  Start start = Start::kFirstScene;
  Input input = Input::kAutopilot;
  // Play the match until an end panel shows: the win panel, or with an idle stick the loss
  // panel (the time limit passing fails the run).
  bool untilEnd = false;
  // Press the pause button once the frames have run, so the picture shows the pause overlay.
  bool pauseAtEnd = false;
  Expect expect = Expect::kNothing;
  double timeLimitSeconds = 300.0;
  int level = 0;  // the level counter before the first match, 0 to 3
  std::uint64_t seed = 1;
  std::filesystem::path contentRoot;  // empty: the default content
  int width = 540;
  int height = 960;
};

// The pictures CI takes, by name: "menu" (the front menu as it first comes up), "match" (play
// pressed, five seconds of the easiest level with the autopilot), "win" (the easiest level
// played by the autopilot until its win panel is up), "loss" (an idle fighter knocked out),
// "pause" (the pause overlay over a match), "hint" (the first seconds, with the joystick's hint),
// "arena1" to "arena4" (each arena with its name plates). Nullopt for any other name.
std::optional<ScreenshotOptions> ScreenshotPreset(std::string_view name);

// Runs the game headless (fixed frame time, preferences and analytics kept in memory), renders
// one frame offscreen through surfaceless EGL (no display needed) and writes it as a PNG.
// Prints one line saying what was taken; returns the process exit status: 0 written (and, with
// an expectation, checked), 1 written but the check failed or no win came, 2 not written.
int RunScreenshot(const ScreenshotOptions& options);

}  // namespace gunrush
