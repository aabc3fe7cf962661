#pragma once

#include <span>
#include <string>

#include "engine/audio/sound_clip.h"
#include "engine/core/vec3.h"

namespace eng {

// How one voice plays: in the world at `position` (panned by the listener) or straight to the
// output, at `gain` (distance fading is already in it: the device does none of its own).
struct VoiceSettings {
  Vec3 position;
  bool positional = false;
  float gain = 1.0f;
  bool loop = false;
};

// One voice's gain, for setting several at once.
struct VoiceGain {
  int voice = 0;
  float gain = 0.0f;
};

// What the mixer asks of a sound output: clips uploaded once, a fixed number of voices that
// each play one clip, a listener, and a pause for the whole output. Voice numbers run from 0 to
// VoiceCount() - 1; a clip number is what AddClip gave. Every call is cheap enough for each
// frame, and none of them fails loudly: a device that stops working says so through IsLost and
// otherwise ignores the calls.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  virtual std::string Name() const = 0;
  virtual int VoiceCount() const = 0;
  virtual int AddClip(const SoundClip& clip) = 0;
  virtual void StartVoice(int voice, int clip, const VoiceSettings& settings) = 0;
  virtual void SetVoiceGain(int voice, float gain) = 0;
  // The same as SetVoiceGain for each in turn; a device whose calls are costly each makes it one.
  virtual void SetVoiceGains(std::span<const VoiceGain> gains) {
    for (const VoiceGain& each : gains) SetVoiceGain(each.voice, each.gain);
  }
  virtual void StopVoice(int voice) = 0;
  // False once the voice's clip has played to its end (never, for a looping voice) or it stopped.
  virtual bool IsVoicePlaying(int voice) = 0;
  virtual void SetListener(const Vec3& position, const Vec3& forward, const Vec3& up) = 0;
  // Gain of the whole output, 0..1; 0 must give digital silence.
  virtual void SetMasterGain(float gain) = 0;
  // A paused voice keeps its place in its clip and goes on from there when resumed.
  virtual void SetVoicePaused(int voice, bool paused) = 0;
  // Real seconds that passed since the last call; devices without a clock of their own use it.
  virtual void Advance(float /*seconds*/) {}
  // The output went away (a device unplugged): nothing it plays is heard any more.
  virtual bool IsLost() { return false; }
};

}  // namespace eng
