#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"

namespace eng {

// Sound through OpenAL: the system's default output on the desktop, Web Audio on the page, or a
// loopback device that mixes only when asked (RenderLoopback), for tests without a sound card.
//
// The engine's world is left-handed (x right, y up, z forward) and OpenAL's right-handed, so z
// is mirrored on the way in. Sources do no distance fading of their own (the mixer sets each
// voice's gain), and clips are uploaded as 16-bit samples, which every OpenAL has.
class OpenAlDevice : public AudioDevice {
 public:
  static constexpr int kDefaultVoices = 24;

  // Null, with the reason, when there is no output (no sound card, no server).
  static std::unique_ptr<OpenAlDevice> OpenDefault(std::string& error, int voices = kDefaultVoices);
  // Null, with the reason, where the loopback extension is missing (the page's OpenAL).
  static std::unique_ptr<OpenAlDevice> OpenLoopback(int sampleRate, std::string& error,
                                                    int voices = kDefaultVoices);
  ~OpenAlDevice() override;
  OpenAlDevice(const OpenAlDevice&) = delete;
  OpenAlDevice& operator=(const OpenAlDevice&) = delete;

  std::string Name() const override { return name_; }
  int VoiceCount() const override { return static_cast<int>(sources_.size()); }
  int AddClip(const SoundClip& clip) override;
  void StartVoice(int voice, int clip, const VoiceSettings& settings) override;
  void SetVoiceGain(int voice, float gain) override;
  void StopVoice(int voice) override;
  bool IsVoicePlaying(int voice) override;
  void SetListener(const Vec3& position, const Vec3& forward, const Vec3& up) override;
  void SetMasterGain(float gain) override;
  void SetVoicePaused(int voice, bool paused) override;
  bool IsLost() override;

  // Loopback devices only: mixes `frames` stereo frames of interleaved floats into `out`.
  bool RenderLoopback(float* out, int frames);

  struct Handles;

 private:
  struct CreationKey {};

 public:
  OpenAlDevice(CreationKey, std::unique_ptr<Handles> handles, std::string name, int voices);

 private:
  void MakeCurrent() const;

  std::unique_ptr<Handles> handles_;
  std::string name_;
  std::vector<unsigned> sources_;
  std::vector<unsigned> buffers_;
};

}  // namespace eng
