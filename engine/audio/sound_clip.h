#pragma once

#include <vector>

namespace eng {

// One rendered sound: mono samples in [-1, 1] at `sampleRate` frames per second.
struct SoundClip {
  int sampleRate = 48000;
  std::vector<float> samples;

  float Seconds() const {
    return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate)
                          : 0.0f;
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
