#pragma once

#include <array>
#include <memory>
#include <span>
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
//
// The mixer sets the listener, the master gain and every voice's gain each frame, mostly to the
// values they already have. On the page each of those calls runs in JavaScript (moving the
// listener walks every source), so the device remembers what it last gave the library and
// passes on only changes; what is heard is the same.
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
  // On the page: every changed gain in one call.
  void SetVoiceGains(std::span<const VoiceGain> gains) override;
  void StopVoice(int voice) override;
  bool IsVoicePlaying(int voice) override;
  void SetListener(const Vec3& position, const Vec3& forward, const Vec3& up) override;
  void SetMasterGain(float gain) override;
  void SetVoicePaused(int voice, bool paused) override;
  // On the page: reads every source's playback state in one call, for the IsVoicePlaying
  // questions that follow (each answered from it once).
  void Advance(float seconds) override;
  bool IsLost() override;

  // Loopback devices only: mixes `frames` stereo frames of interleaved floats into `out`.
  bool RenderLoopback(float* out, int frames);

  struct Handles;

 private:
  struct CreationKey {};

 public:
  OpenAlDevice(CreationKey, std::unique_ptr<Handles> handles, std::string name, int voices);

 private:
  // What the library was last told about one source, once `known` (the first start sets it
  // all). `stopped` holds only while the source is sure to be stopped (stopped here, or seen
  // to have played to its end), so a second stop can be left out.
  struct SourceState {
    unsigned buffer = 0;
    float gain = 0.0f;
    std::array<float, 3> position{};
    bool relative = false;
    bool loop = false;
    bool stopped = false;
    bool known = false;
  };

  void MakeCurrent() const;
  // A source started, stopped or paused since Advance read it: the reading is out of date.
  void ForgetReadState(int voice);
  SourceState& StateOf(int voice) { return sourceStates_[static_cast<std::size_t>(voice)]; }

  std::unique_ptr<Handles> handles_;
  std::string name_;
  std::vector<unsigned> sources_;
  std::vector<SourceState> sourceStates_;
  std::vector<unsigned> buffers_;
  // The listener and the master gain as last set, once the flags say they were.
  std::array<float, 3> listenerPosition_{};
  std::array<float, 6> listenerOrientation_{};
  float masterGain_ = 0.0f;
  bool listenerSet_ = false;
  bool masterGainSet_ = false;
  // The sources' playback states as Advance read them, and which are still unused.
  std::vector<int> readStates_;
  std::vector<bool> readStateFresh_;
  bool hasReadStates_ = false;
  // The sources and gains of the changed voices, gathered by SetVoiceGains.
  std::vector<unsigned> gainSources_;
  std::vector<float> gainValues_;
};

}  // namespace eng
