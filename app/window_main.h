#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace gunrush {

struct WindowOptions {
  std::filesystem::path contentRoot;  // empty: the default content
  // The level counter before the first match, 0 to 3; unset: a fresh run starts at the first.
  std::optional<int> level;
  // The run's random source; unset: a new seed every run, from the clock.
  std::optional<std::uint64_t> seed;
  // The window's size in screen units at start; it can be resized freely afterwards.
  int width = 540;
  int height = 960;
  // The frame-rate readout shown from the start (F3 flips it).
  bool showFps = false;
};

// Exit status of RunWindowed when no window can be opened at all (no display, no GL): the
// caller may fall back to a headless run.
inline constexpr int kNoWindowStatus = 3;

// Plays the game in a desktop window until it is closed: the content's first scene (the front
// menu), the nickname typed with the keyboard (any letters, Cyrillic too), enter or the play
// button to start; in the match the arrows or WASD, the mouse dragged from anywhere in the lower
// half as a touch joystick, or a gamepad's left stick steer; enter also presses the button of a
// win or loss panel once it is up; Escape or P pauses the match, F3 shows the frame-rate readout,
// F11 toggles fullscreen. The nickname and the analytics go to the usual files.
// Returns the process exit status: 0 after the window was closed, 2 when the content did not
// load, kNoWindowStatus when no window could be opened.
int RunWindowed(const WindowOptions& options);

}  // namespace gunrush
