#pragma once

#include <vector>

#include "engine/audio/audio_device.h"

namespace eng {

// An output that plays nothing but keeps time: a voice ends when its clip's length of unpaused
// time has passed, so the voice pool behaves as it would with a real device. Used headless, in
// tests, and wherever no real output opens.
class SilentDevice : public AudioDevice {
 public:
  explicit SilentDevice(int voiceCount = 32);

  std::string Name() const override { return "silent"; }
  int VoiceCount() const override { return static_cast<int>(voices_.size()); }
  int AddClip(const SoundClip& clip) override;
  void StartVoice(int voice, int clip, const VoiceSettings& settings) override;
  void SetVoiceGain(int voice, float gain) override;
  void StopVoice(int voice) override;
  bool IsVoicePlaying(int voice) override;
  void SetListener(const Vec3&, const Vec3&, const Vec3&) override {}
  void SetMasterGain(float gain) override { masterGain_ = gain; }
  void SetVoicePaused(int voice, bool paused) override;
  void Advance(float seconds) override;

  float VoiceGain(int voice) const { return voices_[static_cast<std::size_t>(voice)].gain; }
  float MasterGain() const { return masterGain_; }

 private:
  struct Voice {
    float secondsLeft = 0.0f;
    float gain = 0.0f;
    bool loop = false;
    bool paused = false;
  };
  std::vector<float> clipSeconds_;
  std::vector<Voice> voices_;
  float masterGain_ = 1.0f;
};

}  // namespace eng
