#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace eng {

// The mixer groups a sound plays in; each has its own volume.
enum class SoundGroup { kEffects, kInterface, kMusic };
inline constexpr int kSoundGroupCount = 3;

enum class Waveform { kSine, kSquare, kSaw, kTriangle, kNoise };

// One voice of the synthesizer: an oscillator (or noise) with a pitch sweep, an envelope, a
// one-pole low-pass and high-pass filter and a soft-clipping drive. A layer can strike several
// times (`repeat` strikes `interval` seconds apart, each `pitchStep` semitones above the last),
// which makes rattles out of one click and jingles out of one note.
struct SoundLayer {
  Waveform wave = Waveform::kSine;
  float frequency = 440.0f;     // Hz at the start of each strike
  float frequencyEnd = 440.0f;  // Hz at the end of the strike (an exponential sweep)
  float gain = 1.0f;            // 0..1, the layer's share of the mix
  float delay = 0.0f;           // seconds before the first strike
  float attack = 0.002f;        // seconds from 0 to full level
  float hold = 0.0f;            // seconds at full level
  float decay = 0.1f;           // seconds for the level to fall to 1/e after the hold
  float length = 0.3f;          // seconds each strike sounds (ends with a short fade)
  float lowpass = 0.0f;         // cut-off in Hz; 0 leaves the layer unfiltered
  float highpass = 0.0f;        // cut-off in Hz; 0 leaves the layer unfiltered
  float drive = 0.0f;           // 0 clean .. 10 heavily clipped
  int repeat = 1;               // strikes, 1..16
  float interval = 0.1f;        // seconds between strikes
  float pitchStep = 0.0f;       // semitones added at each further strike, -24..24
};

// Everything about one sound that a designer tunes in its content file: how it sounds (layers),
// how loud it ends up (its peak after rendering equals `gain`), where it plays and how many of it
// may sound at once.
struct SoundPatch {
  std::string name;
  float duration = 0.5f;  // seconds rendered, 0.02..4
  float gain = 0.8f;      // peak of the rendered clip, 0.05..1
  SoundGroup group = SoundGroup::kEffects;
  bool positional = true;  // placed in the world and fading with distance, or heard as-is
  int limit = 4;           // voices of this sound at once, 1..16
  int priority = 50;       // 0..100; a higher one takes a voice from a lower one
  bool loop = false;
  std::vector<SoundLayer> layers;  // 1..6
};

// Reads one sound's parameters. On bad input gives nullopt and, in `error`, the field and what is
// wrong with it ("layers[1].frequency: expected a number from 20 to 16000").
std::optional<SoundPatch> ParseSoundPatch(const nlohmann::json& document, std::string name,
                                          std::string& error);

const char* SoundGroupName(SoundGroup group);

}  // namespace eng
