#pragma once

#include <cstdint>

namespace eng {

// The world's clock. Frame time is the elapsed real time, capped, times the time scale; a time
// scale of 0 stops frame time, physics steps and timed waits.
class Time {
 public:
  // Longest frame the clock accepts: a stalled frame must not turn into one giant step.
  static constexpr double kMaxFrameSeconds = 0.1;
  static constexpr float kDefaultFixedStep = 0.02f;
  static constexpr int kDefaultTargetFrameRate = 60;

  // Scaled seconds of this frame; inside a physics step, the fixed step instead.
  float DeltaTime() const { return inPhysicsStep_ ? fixedDeltaTime_ : deltaTime_; }
  float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
  // Scaled seconds since the world began, summed in double so long runs stay exact.
  double Now() const { return now_; }
  float TimeSinceStart() const { return static_cast<float>(now_); }
  std::int64_t FrameCount() const { return frameCount_; }

  float TimeScale() const { return timeScale_; }
  void SetTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }
  float FixedDeltaTime() const { return fixedDeltaTime_; }
  void SetFixedDeltaTime(float seconds) {
    fixedDeltaTime_ = seconds > 0.0f ? seconds : kDefaultFixedStep;
  }
  int TargetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int framesPerSecond) {
    targetFrameRate_ = framesPerSecond > 0 ? framesPerSecond : kDefaultTargetFrameRate;
  }
  bool InPhysicsStep() const { return inPhysicsStep_; }

  // Starts a frame that lasted `realSeconds`; returns the scaled frame time.
  float BeginFrame(double realSeconds) {
    const double capped =
        realSeconds < 0.0 ? 0.0 : (realSeconds > kMaxFrameSeconds ? kMaxFrameSeconds : realSeconds);
    unscaledDeltaTime_ = static_cast<float>(capped);
    deltaTime_ = static_cast<float>(capped * timeScale_);
    now_ += static_cast<double>(deltaTime_);
    ++frameCount_;
    return deltaTime_;
  }
  void SetInPhysicsStep(bool inStep) { inPhysicsStep_ = inStep; }

 private:
  double now_ = 0.0;
  float deltaTime_ = 0.0f;
  float unscaledDeltaTime_ = 0.0f;
  float timeScale_ = 1.0f;
  float fixedDeltaTime_ = kDefaultFixedStep;
  int targetFrameRate_ = kDefaultTargetFrameRate;
  std::int64_t frameCount_ = 0;
  bool inPhysicsStep_ = false;
};

}  // namespace eng
