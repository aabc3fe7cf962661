#pragma once

namespace eng {

struct AdaptiveResolutionSettings {
  // A frame that took longer than this (from one frame's start to the next) missed: a 60 Hz
  // frame with some slack.
  double frameBudgetSeconds = 1.0 / 48.0;
  // Frames are judged a window at a time; a window in which more than `missedShare` of the
  // frames missed steps the ratio down.
  double windowSeconds = 1.0;
  double missedShare = 0.5;
  // A window in which at most `roomShare` of the frames missed has room (a stray late frame, a
  // collection or a notification, is no reason to stay coarse).
  double roomShare = 0.05;
  // Seconds of windows with room before the ratio steps back up; doubled (up to
  // `longestRoomSeconds`) each time a step up is followed at once by a step down, so a device
  // that sits on the edge stops flipping between two sizes.
  double roomSeconds = 4.0;
  double longestRoomSeconds = 32.0;
  // The change of the drawing buffer's pixels per CSS pixel at each step.
  float step = 0.25f;
};

// Chooses the drawing buffer's pixel ratio from how long frames take: a phone that cannot keep
// up with its full resolution draws fewer pixels (the picture gets softer, the game stays
// smooth), and gets its sharpness back once frames have room again. The ratio stays between
// the floor (1, or the device's own ratio when that is lower: never coarser than CSS pixels)
// and the device's pixel ratio. After each change a window is skipped: the first frames at a
// new size are not typical.
class AdaptiveResolution {
 public:
  explicit AdaptiveResolution(AdaptiveResolutionSettings settings = {});

  // The device's pixel ratio, the ceiling; a lower ceiling lowers the ratio at once, a higher
  // one is reached by steps.
  void SetDeviceRatio(float ratio);
  // One frame of `seconds`; true when Ratio() changed.
  bool AddFrame(double seconds);

  float Ratio() const { return ratio_; }
  float DeviceRatio() const { return deviceRatio_; }
  // How many times the ratio went down and up, for the page's debug view.
  int StepsDown() const { return stepsDown_; }
  int StepsUp() const { return stepsUp_; }

 private:
  float Floor() const;
  bool JudgeWindow();
  bool Change(float ratio);

  AdaptiveResolutionSettings settings_;
  float deviceRatio_ = 1.0f;
  bool hasDeviceRatio_ = false;
  float ratio_ = 1.0f;
  double windowTime_ = 0.0;
  int windowFrames_ = 0;
  int windowMisses_ = 0;
  double roomTime_ = 0.0;
  double roomNeeded_;
  bool skipWindow_ = false;
  // Windows since the last step up; a step down within two of them counts as a flip.
  int windowsSinceUp_ = 1000;
  int stepsDown_ = 0;
  int stepsUp_ = 0;
};

}  // namespace eng
