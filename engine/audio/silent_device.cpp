/*
 * Stands in for a sound output by counting time: a clip is kept only as its length, a started
 * voice gets that length, and Advance runs it down until the voice counts as finished.
 */
#include "engine/audio/silent_device.h"

namespace eng {

// A count of zero or less still gives one voice.
SilentDevice::SilentDevice(int voiceCount)
    : voices_(static_cast<std::size_t>(voiceCount > 0 ? voiceCount : 1)) {}

int SilentDevice::AddClip(const SoundClip& clip) {
  clipSeconds_.push_back(clip.Seconds());
  return static_cast<int>(clipSeconds_.size()) - 1;
}

void SilentDevice::StartVoice(int voice, int clip, const VoiceSettings& settings) {
  Voice& slot = voices_[static_cast<std::size_t>(voice)];
  slot.secondsLeft = clipSeconds_[static_cast<std::size_t>(clip)];
  slot.gain = settings.gain;
  slot.loop = settings.loop;
}

void SilentDevice::SetVoiceGain(int voice, float gain) {
  voices_[static_cast<std::size_t>(voice)].gain = gain;
}

void SilentDevice::StopVoice(int voice) { voices_[static_cast<std::size_t>(voice)] = Voice{}; }

bool SilentDevice::IsVoicePlaying(int voice) {
  const Voice& slot = voices_[static_cast<std::size_t>(voice)];
  // A loop's countdown passes below zero as well, so its flag alone keeps it playing.
  return slot.secondsLeft > 0.0f || slot.loop;
}

void SilentDevice::SetVoicePaused(int voice, bool paused) {
  voices_[static_cast<std::size_t>(voice)].paused = paused;
}

void SilentDevice::Advance(float seconds) {
  for (Voice& voice : voices_) {
    if (!voice.paused) voice.secondsLeft -= seconds;
  }
}

}  // namespace eng
