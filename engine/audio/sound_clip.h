#pragma once

#include <cstddef>
#include <vector>

namespace eng {

// One sound at `sampleRate` frames per second: rendered, its mono samples in [-1, 1]; silent, only
// its length. An output that only keeps time reads nothing but the length, and writing out a long
// clip's zeroes cost more than all the rest of loading its bank.
struct SoundClip {
  int sampleRate = 48000;
  std::vector<float> samples;
  // The length of a clip without samples; unused once it has some.
  std::size_t silentFrames = 0;

  std::size_t Frames() const { return samples.empty() ? silentFrames : samples.size(); }
  float Seconds() const {
    return sampleRate > 0 ? static_cast<float>(Frames()) / static_cast<float>(sampleRate) : 0.0f;
  }
  // The largest absolute sample; 0 for a silent or empty clip.
  float Peak() const {
    float peak = 0.0f;
    for (const float sample : samples)
      peak = sample > peak ? sample : (-sample > peak ? -sample : peak);
    return peak;
  }
};

}  // namespace eng
