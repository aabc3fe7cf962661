/*
 * Turns the JSON text of an animator controller into parameter, state and transition tables in
 * which names have become vector indices. ParseAnimatorController gets a JSON document and hands
 * it to ControllerReader, which checks it strictly and stops at the first fault. Parameters and
 * states are read before the default state and the transitions, because those are resolved through
 * FindParameter and FindState on the partly filled controller. The reader works on a local
 * controller that replaces the caller's only on success, so a failed read leaves no half-built
 * result.
 */
#include "engine/animation/animator_controller.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/content/plain_json_parser.h"

namespace eng {
namespace {

using nlohmann::json;

constexpr std::string_view kAnyStateName = "any";

// Converting a double outside the float range to float is undefined.
bool FitsInFloat(double value) {
  // Infinity and NaN are refused along with finite values that are too large: 1e39 fails because
  // the largest float is about 3.4e38.
  return std::isfinite(value) && std::abs(value) <= std::numeric_limits<float>::max();
}

// Each Read* returns false with `error` saying where, as a path into the document
// ("transitions[2].conditions[0]") followed by what is wrong.
class ControllerReader {
 public:
  explicit ControllerReader(std::string& error) : error_(&error) {}

  bool Read(const json& document, AnimatorController& out) {
    if (!document.is_object()) return Fail("", "expected an object");
    if (!OnlyKeys(document, "", {"parameters", "states", "defaultState", "transitions"})) {
      return false;
    }
    // The order matters: && stops at the first failure, and the last two readers look names up in
    // what the first two have stored.
    return ReadParameters(document, out) && ReadStates(document, out) &&
           ReadDefaultState(document, out) && ReadTransitions(document, out);
  }

 private:
  // Returns false every time so that a caller can report and leave in one statement. With an empty
  // `where`, used for faults of the document itself, the message stands without a path.
  bool Fail(const std::string& where, const std::string& what) {
    *error_ = where.empty() ? what : where + ": " + what;
    return false;
  }

  // Paths nest by passing one result on: At("transitions", 2) gives "transitions[2]", and adding
  // ".from" with index 1 gives "transitions[2].from[1]".
  static std::string At(const std::string& list, std::size_t index) {
    return list + "[" + std::to_string(index) + "]";
  }

  // Refuses unlisted keys so that a slip such as "lenght" is reported instead of quietly leaving
  // the state at its default length. Callers check first that the value is an object.
  bool OnlyKeys(const json& object, const std::string& where,
                std::initializer_list<std::string_view> allowed) {
    for (const auto& item : object.items()) {
      bool known = false;
      for (std::string_view key : allowed) known = known || item.key() == key;
      if (!known) return Fail(where, "unknown key \"" + item.key() + "\"");
    }
    return true;
  }

  bool ReadName(const json& object, const std::string& where, std::string& name) {
    const auto it = object.find("name");
    if (it == object.end() || !it->is_string() || it->get<std::string>().empty()) {
      return Fail(where, "\"name\" must be a non-empty string");
    }
    name = it->get<std::string>();
    return true;
  }

  // Fills out.parameters in document order; the position in the array becomes the index that
  // conditions and resets store. A missing list is valid and leaves the controller without
  // parameters.
  bool ReadParameters(const json& document, AnimatorController& out) {
    const auto list = document.find("parameters");
    if (list == document.end()) return true;
    if (!list->is_array()) return Fail("parameters", "expected an array");
    for (std::size_t i = 0; i < list->size(); ++i) {
      const json& item = (*list)[i];
      const std::string where = At("parameters", i);
      if (!item.is_object()) return Fail(where, "expected an object");
      if (!OnlyKeys(item, where, {"name", "type", "default"})) return false;
      AnimatorParameter parameter;
      if (!ReadName(item, where, parameter.name)) return false;
      if (out.FindParameter(parameter.name) >= 0) {
        return Fail(where, "parameter \"" + parameter.name + "\" is declared twice");
      }
      const auto type = item.find("type");
      if (type == item.end() || !type->is_string()) {
        return Fail(where, "\"type\" must be \"bool\", \"int\" or \"float\"");
      }
      const std::string typeName = type->get<std::string>();
      if (typeName == "bool") {
        // The literal's C++ type picks the variant's alternative, and that alternative is what
        // Type() reports from here on. Writing 0 for 0.0f in the float branch would declare an
        // int.
        parameter.defaultValue = false;
      } else if (typeName == "int") {
        parameter.defaultValue = 0;
      } else if (typeName == "float") {
        parameter.defaultValue = 0.0f;
      } else {
        return Fail(where,
                    "\"type\" must be \"bool\", \"int\" or \"float\", not \"" + typeName + "\"");
      }
      if (const auto value = item.find("default"); value != item.end()) {
        // Runs after the type is known, because the literal is checked against it. Type() is
        // derived from the very value being overwritten, but ReadValue takes the type by value.
        if (!ReadValue(*value, parameter.Type(), where + ".default", parameter.defaultValue)) {
          return false;
        }
      }
      out.parameters.push_back(std::move(parameter));
    }
    return true;
  }

  // A literal of the given parameter type.
  bool ReadValue(const json& in, AnimatorParameterType type, const std::string& where,
                 AnimatorValue& out) {
    switch (type) {
      case AnimatorParameterType::kBool:
        if (!in.is_boolean()) return Fail(where, "expected true or false");
        out = in.get<bool>();
        return true;
      case AnimatorParameterType::kInt: {
        // Unsigned and signed JSON integers are held apart; read each in its own range.
        const bool fits = in.is_number_unsigned()
                              ? in.get<unsigned long long>() <=
                                    static_cast<unsigned long long>(std::numeric_limits<int>::max())
                              : in.is_number_integer() &&
                                    in.get<long long>() >= std::numeric_limits<int>::min() &&
                                    in.get<long long>() <= std::numeric_limits<int>::max();
        // A value such as 3.0 fails because JSON holds it as a floating-point number, and
        // 2147483648 fails by being one above the largest int. An unsigned 18446744073709551615
        // would turn into -1 if read as long long, which is why the unsigned branch compares
        // without a sign.
        if (!fits) return Fail(where, "expected a whole number that fits an int");
        out = in.get<int>();
        return true;
      }
      case AnimatorParameterType::kFloat:
        // Whole numbers are welcome for a float, so 2 is as good as 2.0. The range is tested as a
        // double before get<float>() narrows it.
        if (!in.is_number() || !FitsInFloat(in.get<double>())) {
          return Fail(where, "expected a number that fits a float");
        }
        out = in.get<float>();
        return true;
    }
    return Fail(where, "unknown parameter type");
  }

  // At least one state is required because defaultState starts at 0 and must index a real one.
  // Positions in this array become the state indices that transitions store.
  bool ReadStates(const json& document, AnimatorController& out) {
    const auto list = document.find("states");
    if (list == document.end() || !list->is_array() || list->empty()) {
      return Fail("states", "expected a non-empty array of states");
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
      const json& item = (*list)[i];
      const std::string where = At("states", i);
      if (!item.is_object()) return Fail(where, "expected an object");
      if (!OnlyKeys(item, where, {"name", "length", "loop"})) return false;
      AnimatorState state;
      if (!ReadName(item, where, state.name)) return false;
      // ReadStateName tests for the reserved word before it searches the states, so a state with
      // this name could not be picked as a source.
      if (state.name == kAnyStateName) {
        return Fail(where, "\"any\" is reserved for transitions from any state");
      }
      if (out.FindState(state.name) >= 0) {
        return Fail(where, "state \"" + state.name + "\" is declared twice");
      }
      if (const auto length = item.find("length"); length != item.end()) {
        if (!length->is_number() || !(length->get<double>() >= 0.0) ||
            !FitsInFloat(length->get<double>())) {
          return Fail(where, "\"length\" must be a number of seconds, 0 or more");
        }
        state.length = length->get<float>();
      }
      if (const auto loop = item.find("loop"); loop != item.end()) {
        if (!loop->is_boolean()) return Fail(where, "\"loop\" must be true or false");
        state.loop = loop->get<bool>();
      }
      out.states.push_back(std::move(state));
    }
    return true;
  }

  // Without the key the index stays 0, the first state, which ReadStates has made sure exists. An
  // unknown name stores -1 before failing; that does no harm because the caller drops the whole
  // controller on failure.
  bool ReadDefaultState(const json& document, AnimatorController& out) {
    const auto name = document.find("defaultState");
    if (name == document.end()) return true;
    if (!name->is_string()) return Fail("defaultState", "expected a state name");
    out.defaultState = out.FindState(name->get<std::string>());
    if (out.defaultState < 0) {
      return Fail("defaultState", "no state named \"" + name->get<std::string>() + "\"");
    }
    return true;
  }

  bool ReadStateName(const json& in, const std::string& where, const AnimatorController& out,
                     bool allowAny, int& state) {
    if (!in.is_string()) return Fail(where, "expected a state name");
    const std::string name = in.get<std::string>();
    // Where `allowAny` is false, "any" falls through to the search and fails like an unknown name,
    // since ReadStates lets no state carry it.
    if (allowAny && name == kAnyStateName) {
      state = AnimatorTransition::kAnyState;
      return true;
    }
    state = out.FindState(name);
    if (state < 0) return Fail(where, "no state named \"" + name + "\"");
    return true;
  }

  // "from" is one name or a list; each becomes a transition of its own, in list order.
  bool ReadSources(const json& item, const std::string& where, const AnimatorController& out,
                   std::vector<int>& sources) {
    const auto from = item.find("from");
    if (from == item.end()) return Fail(where, "\"from\" is missing");
    if (!from->is_array()) {
      sources.resize(1);
      return ReadStateName(*from, where + ".from", out, true, sources[0]);
    }
    // An empty list would create no transition at all, and the entry would vanish without a
    // message.
    if (from->empty()) return Fail(where + ".from", "expected at least one state name");
    sources.resize(from->size());
    for (std::size_t i = 0; i < from->size(); ++i) {
      if (!ReadStateName((*from)[i], At(where + ".from", i), out, true, sources[i])) return false;
    }
    return true;
  }

  bool ReadCondition(const json& item, const std::string& where, const AnimatorController& out,
                     AnimatorCondition& condition) {
    if (!item.is_object()) return Fail(where, "expected an object");
    if (!OnlyKeys(item, where, {"param", "equals", "notEquals", "greater", "less"})) return false;
    const auto param = item.find("param");
    if (param == item.end() || !param->is_string()) {
      return Fail(where, "\"param\" must name a parameter");
    }
    condition.parameter = out.FindParameter(param->get<std::string>());
    if (condition.parameter < 0) {
      return Fail(where, "unknown parameter \"" + param->get<std::string>() + "\"");
    }
    static constexpr std::pair<std::string_view, AnimatorCondition::Op> kOps[] = {
        {"equals", AnimatorCondition::Op::kEquals},
        {"notEquals", AnimatorCondition::Op::kNotEquals},
        {"greater", AnimatorCondition::Op::kGreater},
        {"less", AnimatorCondition::Op::kLess}};
    const json* operand = nullptr;
    // The loop goes through the whole table instead of stopping at the first hit, so {"greater":
    // 1, "less": 5} is caught: one key sets `operand`, and the other then finds it set. A range
    // takes two conditions.
    for (const auto& [key, op] : kOps) {
      const auto it = item.find(key);
      if (it == item.end()) continue;
      if (operand != nullptr) return Fail(where, "expected exactly one comparison");
      operand = &*it;
      condition.op = op;
    }
    if (operand == nullptr) {
      return Fail(where, "expected one of \"equals\", \"notEquals\", \"greater\", \"less\"");
    }
    const AnimatorParameter& parameter = out.parameters[condition.parameter];
    const bool ordered = condition.op == AnimatorCondition::Op::kGreater ||
                         condition.op == AnimatorCondition::Op::kLess;
    if (parameter.Type() == AnimatorParameterType::kBool && ordered) {
      return Fail(where,
                  "bool parameter \"" + parameter.name + "\" compares with equals or notEquals");
    }
    if (parameter.Type() == AnimatorParameterType::kFloat && !ordered) {
      return Fail(where,
                  "float parameter \"" + parameter.name + "\" compares with greater or less");
    }
    // Reading the operand as the parameter's type keeps both variants on the same alternative;
    // AnimatorCondition::Holds returns false whenever they differ.
    return ReadValue(*operand, parameter.Type(), where, condition.value);
  }

  bool ReadResets(const json& item, const std::string& where, const AnimatorController& out,
                  std::vector<int>& resets) {
    const auto list = item.find("resetOnEnter");
    if (list == item.end()) return true;
    // A single name is wrapped in an array so that one loop serves both forms; an empty array
    // means no resets.
    const json names = list->is_array() ? *list : json::array({*list});
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (!names[i].is_string()) return Fail(where + ".resetOnEnter", "expected parameter names");
      const int parameter = out.FindParameter(names[i].get<std::string>());
      if (parameter < 0) {
        return Fail(where + ".resetOnEnter",
                    "unknown parameter \"" + names[i].get<std::string>() + "\"");
      }
      resets.push_back(parameter);
    }
    return true;
  }

  bool ReadTransitions(const json& document, AnimatorController& out) {
    const auto list = document.find("transitions");
    if (list == document.end()) return true;
    if (!list->is_array()) return Fail("transitions", "expected an array");
    for (std::size_t i = 0; i < list->size(); ++i) {
      const json& item = (*list)[i];
      const std::string where = At("transitions", i);
      if (!item.is_object()) return Fail(where, "expected an object");
      if (!OnlyKeys(item, where, {"from", "to", "conditions", "exitTime", "resetOnEnter"})) {
        return false;
      }
      std::vector<int> sources;
      if (!ReadSources(item, where, out, sources)) return false;
      AnimatorTransition transition;
      const auto to = item.find("to");
      if (to == item.end()) return Fail(where, "\"to\" is missing");
      if (!ReadStateName(*to, where + ".to", out, false, transition.to)) return false;
      if (const auto conditions = item.find("conditions"); conditions != item.end()) {
        if (!conditions->is_array()) return Fail(where + ".conditions", "expected an array");
        transition.conditions.resize(conditions->size());
        for (std::size_t c = 0; c < conditions->size(); ++c) {
          if (!ReadCondition((*conditions)[c], At(where + ".conditions", c), out,
                             transition.conditions[c])) {
            return false;
          }
        }
      }
      if (const auto exitTime = item.find("exitTime"); exitTime != item.end()) {
        if (!exitTime->is_boolean()) return Fail(where, "\"exitTime\" must be true or false");
        transition.exitTime = exitTime->get<bool>();
      }
      if (!ReadResets(item, where, out, transition.resets)) return false;
      // Copies the finished transition once per source: "from": ["Idle", "Run"] gives two
      // neighbouring entries that differ only in `from`.
      for (int source : sources) {
        transition.from = source;
        out.transitions.push_back(transition);
      }
    }
    return true;
  }

  // Belongs to the caller, must outlive the reader and is written only when a check fails.
  std::string* error_;
};

}  // namespace

// Relies on the enumerators standing in the same order as the variant's alternatives: bool is 0,
// int 1, float 2. Change one list and the other must follow.
AnimatorParameterType TypeOf(const AnimatorValue& value) {
  return static_cast<AnimatorParameterType>(value.index());
}

std::string_view AnimatorParameterTypeName(AnimatorParameterType type) {
  switch (type) {
    case AnimatorParameterType::kBool:
      return "bool";
    case AnimatorParameterType::kInt:
      return "int";
    case AnimatorParameterType::kFloat:
      return "float";
  }
  return "unknown";
}

int AnimatorController::FindParameter(std::string_view parameterName) const {
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i].name == parameterName) return static_cast<int>(i);
  }
  return -1;
}

int AnimatorController::FindState(std::string_view stateName) const {
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (states[i].name == stateName) return static_cast<int>(i);
  }
  return -1;
}

bool ParseAnimatorController(std::string_view text, AnimatorController& out, std::string& error) {
  json document;
  try {
    // The library's parser runs only when PlainJsonParser returns false, and then its exception
    // supplies the error text.
    if (!PlainJsonParser::Parse(text, document)) document = json::parse(text);
  } catch (const json::parse_error& failure) {
    // The parser's message carries the line and column.
    error = failure.what();
    return false;
  }
  AnimatorController parsed;
  // The name is carried over because it does not come from the document: the reader has no "name"
  // key at the top level and would refuse one.
  parsed.name = out.name;
  if (!ControllerReader(error).Read(document, parsed)) return false;
  out = std::move(parsed);
  return true;
}

}  // namespace eng
