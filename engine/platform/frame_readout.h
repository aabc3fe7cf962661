#pragma once

#include <string>

namespace eng {

// The frame-rate readout: frames per second and the average time of a frame's simulation and
// drawing, over windows of about half a second of real time, as one line of text. While hidden
// it still counts, so it shows figures at once when it is switched on.
class FrameReadout {
 public:
  // Real seconds of the window over which figures are averaged.
  static constexpr double kWindowSeconds = 0.5;

  bool IsShown() const { return isShown_; }
  void SetShown(bool shown) { isShown_ = shown; }
  void Toggle() { isShown_ = !isShown_; }

  // One frame: the real time since the last frame began, and the parts of it spent simulating
  // and drawing. All in seconds.
  void AddFrame(double frameSeconds, double simulateSeconds, double drawSeconds);

  // "60 fps  sim 1.2 ms  draw 3.4 ms" for the last complete window; empty before the first.
  const std::string& Text() const { return text_; }

 private:
  bool isShown_ = false;
  int frames_ = 0;
  double elapsed_ = 0.0;
  double simulate_ = 0.0;
  double draw_ = 0.0;
  std::string text_;
};

}  // namespace eng
