/*
 * Turns authored JSON into the settings of a ParticleSystem. RegisterParticleComponents ties each
 * field name to a codec or to one of the readers above it, and the nested objects go through
 * ReadObject, which looks up each key in a table of member readers. Readers return false with a
 * message on bad input, and each enclosing level puts its key or index in front, so the final text
 * gives the path to the mistake. Values are checked in locals or copies before they are stored.
 */
#include "engine/particles/particles.h"

#include <functional>
#include <map>
#include <string>

#include "engine/content/component_registry.h"
#include "engine/content/field_codec.h"

namespace eng {
namespace {

using nlohmann::json;

// Reads one JSON value into some member of S. On false the string holds the reason, without the
// key, which ReadObject adds.
template <typename S>
using MemberReader = std::function<bool(S&, const json&, std::string&)>;

// Reads a JSON object key by key into a copy of `out`, refusing unknown keys, so a typing slip in
// the content is an error instead of a silently ignored setting; `out` is untouched on failure.
template <typename S>
bool ReadObject(const json& in, S& out, const std::map<std::string, MemberReader<S>>& members,
                std::string& error) {
  // The comma expression stores the message and yields false; the readers below use the same form.
  if (!in.is_object()) return (error = "expected a JSON object", false);
  // Starting from the current value means that keys absent from the JSON keep what `out` already
  // held.
  S read = out;
  for (const auto& item : in.items()) {
    const auto member = members.find(item.key());
    if (member == members.end()) {
      error = "unknown key \"" + item.key() + "\" (known:";
      for (const auto& entry : members) error += " \"" + entry.first + "\"";
      error += ")";
      return false;
    }
    // Messages nest from the inside out: a negative count in the second burst comes out of
    // ReadEmission as "bursts": burst 1: "count": expected a count of 0 or more.
    std::string inner;
    if (!member->second(read, item.value(), inner)) {
      error = "\"" + item.key() + "\": " + inner;
      return false;
    }
  }
  // Reached once every key has been accepted, so a bad last key cannot leave the earlier ones
  // applied.
  out = std::move(read);
  return true;
}

// The minimum itself is accepted, and `out` is written only after the check.
bool ReadFloatAtLeast(const json& in, float minimum, float& out, std::string& error) {
  float value = 0.0f;
  if (!FieldCodec<float>::Read(in, value, error)) return false;
  if (value < minimum) return (error = "expected at least " + std::to_string(minimum), false);
  out = value;
  return true;
}

// A plain member read with its C++ type's codec.
template <typename S, typename M>
MemberReader<S> Plain(M S::*member) {
  // Writes straight into the member it is given. Inside ReadObject that member belongs to the
  // working copy, so a failed read does not reach the caller's object.
  return [member](S& s, const json& in, std::string& error) {
    return FieldCodec<M>::Read(in, s.*member, error);
  };
}

// A float member with an inclusive lower bound and no upper one; a setting that needs both, such
// as the cone angle, has its own lambda.
template <typename S>
MemberReader<S> AtLeast(float S::*member, float minimum) {
  return [member, minimum](S& s, const json& in, std::string& error) {
    return ReadFloatAtLeast(in, minimum, s.*member, error);
  };
}

// Accepts a plain number or a pair. A number sets both ends alike, which FloatRange treats as a
// constant that takes no random draw.
bool ReadRange(const json& in, FloatRange& out, std::string& error) {
  if (in.is_number()) {
    float constant = 0.0f;
    if (!FieldCodec<float>::Read(in, constant, error)) return false;
    out = FloatRange{constant};
    return true;
  }
  float ends[2] = {};
  // Replaces whatever ReadNumbers reported, since its message would not mention that a single
  // number is allowed too.
  if (!in.is_array() || !ReadNumbers(in, 2, 2, ends, error)) {
    return (error = "expected a number or [min, max]", false);
  }
  // Equal ends pass: [2, 2] gives the same range as the number 2, while [3, 2] is refused.
  if (ends[1] < ends[0]) return (error = "expected [min, max] with min <= max", false);
  out = FloatRange{ends[0], ends[1]};
  return true;
}

// The JSON type picks the form: an array is one colour, and anything else must be an object with
// "min" and "max".
bool ReadColorRange(const json& in, ColorRange& out, std::string& error) {
  if (in.is_array()) {
    Color constant;
    if (!FieldCodec<Color>::Read(in, constant, error)) return false;
    out = ColorRange{constant};
    return true;
  }
  // Begins from a default ColorRange, not from `out`, so an end left out of the object gets the
  // default Color instead of the component's current one.
  ColorRange read;
  if (!ReadObject<ColorRange>(
          in, read, {{"min", Plain(&ColorRange::min)}, {"max", Plain(&ColorRange::max)}}, error)) {
    return false;
  }
  out = read;
  return true;
}

// Keys must ascend within 0..1, and there may be 2 to 4 of them.
template <typename T>
bool CheckKeys(const std::vector<typename LifeKeys<T>::Key>& keys, std::string& error) {
  // Applies to authored key lists. The single key that the readers build for a constant is stored
  // without coming through here.
  if (keys.size() < 2 || keys.size() > LifeKeys<T>::kMaxKeys) {
    return (error = "expected 2 to " + std::to_string(LifeKeys<T>::kMaxKeys) + " keys", false);
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].time < 0.0f || keys[i].time > 1.0f) {
      return (error = "key " + std::to_string(i) + ": time outside 0..1", false);
    }
    // Equal neighbours are allowed, so times 0, 0.5, 0.5, 1 pass, while 0, 0.6, 0.5, 1 fails at
    // key 2.
    if (i > 0 && keys[i].time < keys[i - 1].time) {
      return (error = "key " + std::to_string(i) + ": times must ascend", false);
    }
  }
  return true;
}

bool ReadCurve(const json& in, LifeCurve& out, std::string& error) {
  if (in.is_number()) {
    float constant = 0.0f;
    if (!FieldCodec<float>::Read(in, constant, error)) return false;
    // A constant is stored as one key at time 0, so code that reads the keys must cope with a
    // single one.
    out.keys = {{0.0f, constant}};
    return true;
  }
  if (!in.is_array()) return (error = "expected a number or [[time, value], ...]", false);
  // Collected aside and moved into `out` after CheckKeys, so a refused list leaves the old curve
  // in place.
  std::vector<LifeCurve::Key> keys;
  for (std::size_t i = 0; i < in.size(); ++i) {
    float pair[2] = {};
    std::string inner;
    if (!ReadNumbers(in[i], 2, 2, pair, inner)) {
      return (error = "key " + std::to_string(i) + ": expected [time, value]", false);
    }
    keys.push_back({pair[0], pair[1]});
  }
  if (!CheckKeys<float>(keys, error)) return false;
  out.keys = std::move(keys);
  return true;
}

bool ReadGradient(const json& in, LifeGradient& out, std::string& error) {
  if (!in.is_array()) return (error = "expected a colour or [{\"time\", \"color\"}, ...]", false);
  // A flat colour and a key list are both arrays, so the first element decides. An empty array
  // counts as a key list and is then refused by CheckKeys for having fewer than two keys.
  if (!in.empty() && in.front().is_number()) {
    Color constant;
    if (!FieldCodec<Color>::Read(in, constant, error)) return false;
    out.keys = {{0.0f, constant}};
    return true;
  }
  std::vector<LifeGradient::Key> keys;
  for (std::size_t i = 0; i < in.size(); ++i) {
    // A fresh key each time: one that omits "time" or "color" keeps the default of that member and
    // takes nothing from the key before it.
    LifeGradient::Key key;
    std::string inner;
    if (!ReadObject<LifeGradient::Key>(in[i], key,
                                       {{"time", Plain(&LifeGradient::Key::time)},
                                        {"color", Plain(&LifeGradient::Key::value)}},
                                       inner)) {
      return (error = "key " + std::to_string(i) + ": " + inner, false);
    }
    keys.push_back(key);
  }
  if (!CheckKeys<Color>(keys, error)) return false;
  out.keys = std::move(keys);
  return true;
}

bool ReadBurst(const json& in, ParticleBurst& out, std::string& error) {
  return ReadObject<ParticleBurst>(
      in, out,
      {{"time", AtLeast(&ParticleBurst::time, 0.0f)},
       {"count",
        [](ParticleBurst& burst, const json& value, std::string& inner) {
          // Read into a local so that a negative number is refused before it touches the burst.
          int count = 0;
          if (!FieldCodec<int>::Read(value, count, inner)) return false;
          if (count < 0) return (inner = "expected a count of 0 or more", false);
          burst.count = count;
          return true;
        }}},
      error);
}

bool ReadEmission(const json& in, ParticleEmission& out, std::string& error) {
  return ReadObject<ParticleEmission>(
      in, out,
      {{"rateOverTime", AtLeast(&ParticleEmission::rateOverTime, 0.0f)},
       {"bursts",
        [](ParticleEmission& emission, const json& value, std::string& inner) {
          if (!value.is_array()) return (inner = "expected an array of bursts", false);
          // The authored list replaces the old bursts as a whole, and each burst starts from its
          // defaults. Order is kept as written; nothing here sorts by time.
          std::vector<ParticleBurst> bursts(value.size());
          for (std::size_t i = 0; i < value.size(); ++i) {
            std::string itemError;
            if (!ReadBurst(value[i], bursts[i], itemError)) {
              return (inner = "burst " + std::to_string(i) + ": " + itemError, false);
            }
          }
          emission.bursts = std::move(bursts);
          return true;
        }}},
      error);
}

bool ReadShape(const json& in, EmissionShape& out, std::string& error) {
  return ReadObject<EmissionShape>(
      in, out,
      {{"type",
        [](EmissionShape& shape, const json& value, std::string& inner) {
          // Comparing the JSON value itself covers wrong types too: a number equals neither string
          // and ends in the error below. The match is case-sensitive.
          if (value == "Cone") {
            shape.kind = EmissionShapeKind::kCone;
          } else if (value == "Sphere") {
            shape.kind = EmissionShapeKind::kSphere;
          } else {
            return (inner = "expected \"Cone\" or \"Sphere\"", false);
          }
          return true;
        }},
       {"angle",
        [](EmissionShape& shape, const json& value, std::string& inner) {
          float angle = 0.0f;
          // The helper enforces the lower bound and the next line the upper one, so 0 and 90 are
          // both valid.
          if (!ReadFloatAtLeast(value, 0.0f, angle, inner)) return false;
          if (angle > 90.0f) return (inner = "expected an angle of 0 to 90 degrees", false);
          shape.angle = angle;
          return true;
        }},
       {"radius", AtLeast(&EmissionShape::radius, 0.0f)}},
      error);
}

// A mask (bit n for layer n) or a list of layer numbers.
bool ReadLayerMask(const json& in, std::uint32_t& out, std::string& error) {
  // A number is taken as the finished mask, so the 0 to 31 check below concerns lists only.
  if (in.is_number()) return FieldCodec<std::uint32_t>::Read(in, out, error);
  std::vector<int> layers;
  if (!in.is_array() || !FieldCodec<std::vector<int>>::Read(in, layers, error)) {
    return (error = "expected a layer mask or a list of layer numbers", false);
  }
  std::uint32_t mask = 0;
  for (const int layer : layers) {
    if (layer < 0 || layer > 31) return (error = "layer numbers run from 0 to 31", false);
    // Layers [0, 3] give 1 | 8 = 9. A repeated layer changes nothing, and an empty list gives the
    // mask 0. The unsigned 1 keeps the shift to bit 31 well defined.
    mask |= 1u << static_cast<unsigned>(layer);
  }
  out = mask;
  return true;
}

// The float settings have a floor of 0 but no ceiling, so a "dampen" or "bounce" above 1 is
// accepted as written.
bool ReadCollision(const json& in, ParticleCollision& out, std::string& error) {
  return ReadObject<ParticleCollision>(
      in, out,
      {{"enabled", Plain(&ParticleCollision::enabled)},
       {"layers",
        [](ParticleCollision& collision, const json& value, std::string& inner) {
          return ReadLayerMask(value, collision.layerMask, inner);
        }},
       {"dampen", AtLeast(&ParticleCollision::dampen, 0.0f)},
       {"bounce", AtLeast(&ParticleCollision::bounce, 0.0f)},
       {"lifetimeLoss", AtLeast(&ParticleCollision::lifetimeLoss, 0.0f)},
       {"radiusScale", AtLeast(&ParticleCollision::radiusScale, 0.0f)},
       {"sendCollisionMessages", Plain(&ParticleCollision::sendCollisionMessages)}},
      error);
}

// Adapts a reader of one nested value to a field of the component.
template <typename M>
std::function<bool(ParticleSystem&, const json&, std::string&)> Nested(M ParticleSystem::*member,
                                                                       bool (*read)(const json&, M&,
                                                                                    std::string&)) {
  // The readers passed in below write their target only on success, so a refused field leaves the
  // component's value as it was. For those built on ReadObject, omitted inner keys also keep the
  // component's current settings.
  return [member, read](ParticleSystem& system, const json& in, std::string& error) {
    return read(in, system.*member, error);
  };
}

}  // namespace

void RegisterParticleComponents(ComponentRegistry& registry) {
  registry.Register<ParticleSystem>("ParticleSystem")
      .CustomField("duration",
                   [](ParticleSystem& system, const json& in, std::string& error) {
                     // The floor of 0.01 keeps the duration above zero.
                     return ReadFloatAtLeast(in, 0.01f, system.duration, error);
                   })
      .Field("looping", &ParticleSystem::looping)
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .CustomField("startLifetime", Nested(&ParticleSystem::startLifetime, &ReadRange))
      .CustomField("startSpeed", Nested(&ParticleSystem::startSpeed, &ReadRange))
      .CustomField("startSize", Nested(&ParticleSystem::startSize, &ReadRange))
      .CustomField("startColor", Nested(&ParticleSystem::startColor, &ReadColorRange))
      .CustomField("sizeOverLifetime", Nested(&ParticleSystem::sizeOverLifetime, &ReadCurve))
      .CustomField("colorOverLifetime", Nested(&ParticleSystem::colorOverLifetime, &ReadGradient))
      .Field("gravityModifier", &ParticleSystem::gravityModifier)
      .EnumField("simulationSpace", &ParticleSystem::simulationSpace,
                 {{"Local", SimulationSpace::kLocal}, {"World", SimulationSpace::kWorld}})
      .CustomField("maxParticles",
                   [](ParticleSystem& system, const json& in, std::string& error) {
                     // Zero is a valid limit; only negative numbers are refused.
                     int count = 0;
                     if (!FieldCodec<int>::Read(in, count, error)) return false;
                     if (count < 0) return (error = "expected 0 or more", false);
                     system.maxParticles = count;
                     return true;
                   })
      .CustomField("emission", Nested(&ParticleSystem::emission, &ReadEmission))
      .CustomField("shape", Nested(&ParticleSystem::shape, &ReadShape))
      .CustomField("collision", Nested(&ParticleSystem::collision, &ReadCollision))
      .EnumField("stopAction", &ParticleSystem::stopAction,
                 {{"None", ParticleStopAction::kNone},
                  {"Remove", ParticleStopAction::kRemove},
                  {"Disable", ParticleStopAction::kDisable}});
}

}  // namespace eng
