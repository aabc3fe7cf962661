/*
 * Turns a parsed JSON document into a checked SoundPatch, or into one line of error text.
 * ParseSoundPatch reads the sound's own fields, then calls ReadLayer for the entries of "layers";
 * both go through a FieldReader, which goes quiet after its first fault. That lets the callers
 * list their reads in a row and test Ok once at the end. Values left out of the document keep the
 * defaults of the structs, and the ranges enforced here are what the synthesizer's divisions and
 * logarithms rely on.
 */
#include "engine/audio/sound_patch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace eng {
namespace {

using nlohmann::json;

// Reads fields of one JSON object, remembering the first fault with the field's full name.
class FieldReader {
 public:
  // Keeps references to the object and the error text, so both must outlive the reader; the prefix
  // is its own copy.
  FieldReader(const json& object, std::string prefix, std::string& error)
      : object_(object), prefix_(std::move(prefix)), error_(error) {}

  bool Ok() const { return ok_; }

  // A number from `low` to `high`; a missing field keeps `out` unless it is required.
  void Number(const char* field, float low, float high, float& out, bool required = false) {
    if (!ok_) return;
    const auto found = object_.find(field);
    if (found == object_.end()) {
      if (required) Fail(field, "is missing");
      return;
    }
    // The type test comes first because get<double> throws on a value that is not a number. The
    // range is checked on the double, before narrowing to float.
    if (!found->is_number() || !std::isfinite(found->get<double>()) || found->get<double>() < low ||
        found->get<double>() > high) {
      return Fail(field, "expected a number from " + Text(low) + " to " + Text(high));
    }
    out = found->get<float>();
  }
  void Whole(const char* field, int low, int high, int& out) {
    if (!ok_) return;
    const auto found = object_.find(field);
    if (found == object_.end()) return;
    // A number written as 2.0 is refused, since JSON parsing stores it as floating point.
    // Comparing as long long catches values too big for an int before they are narrowed.
    if (!found->is_number_integer() || found->get<long long>() < low ||
        found->get<long long>() > high) {
      return Fail(field, "expected a whole number from " + std::to_string(low) + " to " +
                             std::to_string(high));
    }
    out = found->get<int>();
  }
  void Flag(const char* field, bool& out) {
    if (!ok_) return;
    const auto found = object_.find(field);
    if (found == object_.end()) return;
    if (!found->is_boolean()) return Fail(field, "expected true or false");
    out = found->get<bool>();
  }
  template <typename Enum, std::size_t N>
  void Choice(const char* field, const std::array<std::pair<const char*, Enum>, N>& choices,
              Enum& out, bool required = false) {
    if (!ok_) return;
    const auto found = object_.find(field);
    if (found == object_.end()) {
      if (required) Fail(field, "is missing");
      return;
    }
    if (found->is_string()) {
      for (const auto& [name, value] : choices) {
        if (found->get<std::string>() == name) {
          out = value;
          return;
        }
      }
    }
    // Reached by a value that is not a string as well as by an unknown name. For the groups the
    // text reads: expected one of "effects" "interface" "music".
    std::string expected = "expected one of";
    for (const auto& choice : choices) expected += std::string(" \"") + choice.first + "\"";
    Fail(field, expected);
  }
  // Every key must be one of `known`: a misspelt parameter would otherwise be quietly ignored.
  void OnlyKnown(std::initializer_list<std::string_view> known) {
    for (const auto& item : object_.items()) {
      const std::string& key = item.key();
      const auto isKey = [&key](std::string_view name) { return key == name; };
      if (std::find_if(known.begin(), known.end(), isKey) == known.end()) {
        return Fail(key, "is not a sound parameter");
      }
    }
  }
  void Fail(const std::string& field, const std::string& what) {
    // The first fault wins: a later one neither replaces the message nor clears the failed state.
    if (!ok_) return;
    ok_ = false;
    error_ = prefix_ + field + ": " + what;
  }

 private:
  // Shortens the six decimals of std::to_string for messages: "20.000000" loses its zeros, then
  // its point, and becomes "20"; "0.005000" becomes "0.005".
  static std::string Text(float value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
  }

  const json& object_;
  std::string prefix_;
  std::string& error_;
  bool ok_ = true;
};

constexpr std::array<std::pair<const char*, Waveform>, 5> kWaves{{{"sine", Waveform::kSine},
                                                                  {"square", Waveform::kSquare},
                                                                  {"saw", Waveform::kSaw},
                                                                  {"triangle", Waveform::kTriangle},
                                                                  {"noise", Waveform::kNoise}}};
constexpr std::array<std::pair<const char*, SoundGroup>, 3> kGroups{
    {{"effects", SoundGroup::kEffects},
     {"interface", SoundGroup::kInterface},
     {"music", SoundGroup::kMusic}}};

// Must stay above zero: rendering a strike takes the logarithm of frequencyEnd divided by
// frequency.
constexpr float kLowestHz = 20.0f;
constexpr float kHighestHz = 16000.0f;
constexpr int kMaxLayers = 6;

bool ReadLayer(const json& in, const std::string& prefix, SoundLayer& layer, std::string& error) {
  // The prefix ends in a dot meant for a field name; dropping it turns "layers[2]." into
  // "layers[2]".
  if (!in.is_object())
    return (error = prefix.substr(0, prefix.size() - 1) + ": expected an object", false);
  FieldReader read(in, prefix, error);
  // Checked before the reads so that a misspelt required key is reported by its own name, rather
  // than as the proper key missing.
  read.OnlyKnown({"wave", "frequency", "frequencyEnd", "gain", "delay", "attack", "hold", "decay",
                  "length", "lowpass", "highpass", "drive", "repeat", "interval", "pitchStep"});
  // Read before the frequency, whose being required depends on the wave.
  read.Choice("wave", kWaves, layer.wave, true);
  // Noise has no pitch; its colour comes from the filters.
  read.Number("frequency", kLowestHz, kHighestHz, layer.frequency, layer.wave != Waveform::kNoise);
  // Placed between the two reads on purpose: a layer that gives no end frequency holds its
  // starting pitch instead of sweeping to the struct's default of 440. With a frequency of 880
  // alone, both ends are 880.
  layer.frequencyEnd = layer.frequency;
  read.Number("frequencyEnd", kLowestHz, kHighestHz, layer.frequencyEnd);
  read.Number("gain", 0.0f, 1.0f, layer.gain);
  read.Number("delay", 0.0f, 4.0f, layer.delay);
  read.Number("attack", 0.0f, 2.0f, layer.attack);
  read.Number("hold", 0.0f, 4.0f, layer.hold);
  // The lower limits of decay and length are above zero because the envelope divides by the one
  // and the pitch sweep by the other.
  read.Number("decay", 0.001f, 10.0f, layer.decay);
  read.Number("length", 0.005f, 4.0f, layer.length, true);
  read.Number("lowpass", 0.0f, kHighestHz, layer.lowpass);
  read.Number("highpass", 0.0f, kHighestHz, layer.highpass);
  read.Number("drive", 0.0f, 10.0f, layer.drive);
  read.Whole("repeat", 1, 16, layer.repeat);
  read.Number("interval", 0.005f, 2.0f, layer.interval);
  read.Number("pitchStep", -24.0f, 24.0f, layer.pitchStep);
  return read.Ok();
}

}  // namespace

std::optional<SoundPatch> ParseSoundPatch(const json& document, std::string name,
                                          std::string& error) {
  if (!document.is_object()) return (error = "expected an object", std::nullopt);
  SoundPatch patch;
  patch.name = std::move(name);
  FieldReader read(document, "", error);
  read.OnlyKnown(
      {"duration", "gain", "group", "positional", "limit", "priority", "loop", "layers"});
  read.Number("duration", 0.02f, 4.0f, patch.duration, true);
  read.Number("gain", 0.05f, 1.0f, patch.gain);
  read.Choice("group", kGroups, patch.group);
  read.Flag("positional", patch.positional);
  read.Whole("limit", 1, 16, patch.limit);
  read.Whole("priority", 0, 100, patch.priority);
  read.Flag("loop", patch.loop);
  // Stops here so that a fault in the fields above is not overwritten by a complaint about the
  // layers, which write to `error` directly.
  if (!read.Ok()) return std::nullopt;
  const auto layers = document.find("layers");
  if (layers == document.end()) return (error = "layers: is missing", std::nullopt);
  if (!layers->is_array() || layers->empty() || layers->size() > kMaxLayers) {
    return (error = "layers: expected a list of 1 to " + std::to_string(kMaxLayers) + " layers",
            std::nullopt);
  }
  for (std::size_t i = 0; i < layers->size(); ++i) {
    SoundLayer layer;
    // Layers are numbered from zero in messages, so the second one is "layers[1].". One bad layer
    // rejects the whole patch.
    if (!ReadLayer((*layers)[i], "layers[" + std::to_string(i) + "].", layer, error)) {
      return std::nullopt;
    }
    patch.layers.push_back(layer);
  }
  return patch;
}

// The names match those the parser accepts for "group". Effects, and a value outside the enum,
// leave the switch and share the last return.
const char* SoundGroupName(SoundGroup group) {
  switch (group) {
    case SoundGroup::kInterface:
      return "interface";
    case SoundGroup::kMusic:
      return "music";
    case SoundGroup::kEffects:
      break;
  }
  return "effects";
}

}  // namespace eng
