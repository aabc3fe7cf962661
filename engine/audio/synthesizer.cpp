/*
 * Renders a patch to samples by adding up its layers' strikes in one buffer. Synthesize takes the
 * clip's length from SilentClip, gives each layer its own seeded noise and has AddStrike mix in
 * the strikes; it then fades the end and scales the result to the patch's gain. Within a strike a
 * sample passes from the oscillator through drive, low-pass and high-pass to the envelope. The
 * phase, filter and decay states advance by one step a sample, so samples must be made in order.
 */
#include "engine/audio/synthesizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng {
namespace {

constexpr double kTau = 6.283185307179586;
// Every strike and the clip itself end with a short linear fade: a cut at a non-zero sample clicks.
constexpr double kFadeSeconds = 0.004;

// A xorshift generator whose output is mapped to -1..1. Zero is a state it could never leave,
// which is why a zero seed is swapped for a fixed non-zero one.
class NoiseSource {
 public:
  explicit NoiseSource(std::uint32_t seed) : state_(seed != 0 ? seed : 0x9e3779b9u) {}
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) / 2147483648.0f - 1.0f;
  }

 private:
  std::uint32_t state_;
};

// An FNV-1a hash of the name, mixed with the layer's place so that layers of one sound get
// different noise. The cast to unsigned char keeps the result the same whether or not plain char
// is signed.
std::uint32_t Seed(const std::string& name, std::size_t layer) {
  std::uint32_t hash = 2166136261u;
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash ^ static_cast<std::uint32_t>(layer * 0x85ebca6bu);
}

// The phase counts cycles, not radians, and just its fraction matters. The triangle, for instance,
// goes from -1 at 0 through 0 at 0.25 to 1 at 0.5 and back.
float Oscillator(Waveform wave, double phase, NoiseSource& noise) {
  const double cycle = phase - std::floor(phase);
  switch (wave) {
    case Waveform::kSine:
      return static_cast<float>(std::sin(kTau * cycle));
    case Waveform::kSquare:
      return cycle < 0.5 ? 1.0f : -1.0f;
    case Waveform::kSaw:
      return static_cast<float>(2.0 * cycle - 1.0);
    case Waveform::kTriangle:
      return static_cast<float>(cycle < 0.5 ? 4.0 * cycle - 1.0 : 3.0 - 4.0 * cycle);
    case Waveform::kNoise:
      return noise.Next();
  }
  return 0.0f;
}

// The envelope of one strike, sample by sample: a linear attack, a hold, then an exponential
// decay kept as a running product (one multiplication a sample instead of an exp), and the
// closing fade.
class Envelope {
 public:
  Envelope(const SoundLayer& layer, int sampleRate)
      : layer_(layer),
        decayStart_(static_cast<double>(layer.attack) + layer.hold),
        decayStep_(std::exp(-1.0 / (static_cast<double>(layer.decay) * sampleRate))) {}

  // Call with rising times one sample apart: once the decay has begun, every call multiplies the
  // level by another step. The first decaying sample uses exp because the hold may end between two
  // samples. An attack of 0 skips the first branch, and with it the division.
  float At(double t) {
    double level = 1.0;
    if (t < layer_.attack) {
      level = t / layer_.attack;
    } else if (t > decayStart_) {
      decayLevel_ = decayLevel_ < 0.0 ? std::exp(-(t - decayStart_) / layer_.decay)
                                      : decayLevel_ * decayStep_;
      level = decayLevel_;
    }
    const double untilEnd = layer_.length - t;
    if (untilEnd < kFadeSeconds) level *= std::max(0.0, untilEnd / kFadeSeconds);
    return static_cast<float>(level);
  }

 private:
  const SoundLayer& layer_;
  double decayStart_;
  double decayStep_;
  double decayLevel_ = -1.0;  // not yet decaying
};

// The one-pole smoothing factor for a cut-off; 1 passes everything.
float PoleFactor(float cutoff, int sampleRate) {
  // At 48000 frames per second a cut-off of 1000 Hz gives about 0.123: the filter closes that
  // share of the gap to its input at each sample.
  if (cutoff <= 0.0f) return 1.0f;
  return static_cast<float>(1.0 - std::exp(-kTau * cutoff / sampleRate));
}

void AddStrike(const SoundLayer& layer, int strike, NoiseSource& noise, int sampleRate,
               std::vector<float>& out) {
  const double start = layer.delay + strike * layer.interval;
  const auto first = static_cast<std::size_t>(std::llround(start * sampleRate));
  if (first >= out.size()) return;
  // A strike that runs past the end of the clip is cut there.
  const auto count = std::min(out.size() - first,
                              static_cast<std::size_t>(std::llround(layer.length * sampleRate)));
  // Twelve semitones double the pitch: with a pitchStep of 6, strike 2 sounds an octave above
  // strike 0.
  const double pitch = std::pow(2.0, strike * layer.pitchStep / 12.0);
  const double sweep = std::log(static_cast<double>(layer.frequencyEnd) / layer.frequency);
  const float lowFactor = PoleFactor(layer.lowpass, sampleRate);
  const float highFactor = layer.highpass > 0.0f ? PoleFactor(layer.highpass, sampleRate) : 0.0f;
  const float drive = 1.0f + layer.drive;
  // Brings a full-scale input back to full scale after the tanh, so drive changes the shape more
  // than the level.
  const float driveNorm = layer.drive > 0.0f ? 1.0f / std::tanh(drive) : 1.0f;
  // The sweep is exponential, so the phase step grows by the same factor every sample.
  double phaseStep = layer.frequency * pitch / sampleRate;
  // Spread over the full length, not `count`, so a strike cut short by the clip still sweeps at
  // its proper pace.
  const double stepGrowth = std::exp(sweep / (static_cast<double>(layer.length) * sampleRate));
  Envelope envelope(layer, sampleRate);
  double phase = 0.0;
  float low = 0.0f;
  float highLow = 0.0f;
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / sampleRate;
    float sample = Oscillator(layer.wave, phase, noise);
    phase += phaseStep;
    phaseStep *= stepGrowth;
    if (layer.drive > 0.0f) sample = std::tanh(sample * drive) * driveNorm;
    low += lowFactor * (sample - low);
    sample = low;
    if (layer.highpass > 0.0f) {
      // The high-pass is the signal minus its own low-passed copy.
      highLow += highFactor * (sample - highLow);
      sample -= highLow;
    }
    out[first + i] += sample * envelope.At(t) * layer.gain;
  }
}

}  // namespace

SoundClip SilentClip(const SoundPatch& patch, int sampleRate) {
  SoundClip clip;
  clip.sampleRate = sampleRate;
  clip.silentFrames = static_cast<std::size_t>(std::llround(patch.duration * sampleRate));
  return clip;
}

SoundClip Synthesize(const SoundPatch& patch, int sampleRate) {
  SoundClip clip = SilentClip(patch, sampleRate);
  clip.samples.assign(clip.silentFrames, 0.0f);
  for (std::size_t index = 0; index < patch.layers.size(); ++index) {
    const SoundLayer& layer = patch.layers[index];
    // Shared by the layer's strikes, which draw on from where the last one stopped and so differ
    // in their noise.
    NoiseSource noise(Seed(patch.name, index));
    for (int strike = 0; strike < layer.repeat; ++strike) {
      AddStrike(layer, strike, noise, sampleRate, clip.samples);
    }
  }
  const std::size_t fade =
      std::min(clip.samples.size(), static_cast<std::size_t>(kFadeSeconds * sampleRate));
  // A looping clip is not faded, as the dip would be heard at every repeat.
  if (!patch.loop) {
    for (std::size_t i = 0; i < fade; ++i) {
      clip.samples[clip.samples.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    }
  }
  // Measured after the fade so that the peak of the finished clip matches the gain. A clip of
  // zeroes is left alone, which avoids dividing by zero.
  const float peak = clip.Peak();
  if (peak > 0.0f) {
    const float scale = patch.gain / peak;
    for (float& sample : clip.samples) sample = std::clamp(sample * scale, -1.0f, 1.0f);
  }
  return clip;
}

}  // namespace eng
