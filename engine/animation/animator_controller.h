#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng {

// A parameter's value; its alternative is the parameter's type (bool, int or float).
using AnimatorValue = std::variant<bool, int, float>;

enum class AnimatorParameterType { kBool, kInt, kFloat };

AnimatorParameterType TypeOf(const AnimatorValue& value);
std::string_view AnimatorParameterTypeName(AnimatorParameterType type);

struct AnimatorParameter {
  std::string name;
  // The value at the animator's creation, and after a transition resets it.
  AnimatorValue defaultValue = false;

  AnimatorParameterType Type() const { return TypeOf(defaultValue); }
};

struct AnimatorState {
  std::string name;
  // Seconds one pass takes; 0 for a state that is finished as soon as it begins.
  float length = 1.0f;
  // A looping state starts over when a pass ends; otherwise it holds its last pose.
  bool loop = false;
};

// One test of a parameter against a fixed value. Bools compare for (in)equality, ints with all
// four operations, floats only above or below (float equality is too fragile to author).
struct AnimatorCondition {
  enum class Op { kEquals, kNotEquals, kGreater, kLess };

  int parameter = 0;
  Op op = Op::kEquals;
  // Of the parameter's type.
  AnimatorValue value = false;

  bool Holds(const AnimatorValue& current) const;
};

// Every animator step tests these, so the test is inline.
inline bool AnimatorCondition::Holds(const AnimatorValue& current) const {
  if (current.index() != value.index()) return false;
  return std::visit(
      [this](auto actual) {
        const auto wanted = std::get<decltype(actual)>(value);
        switch (op) {
          case Op::kEquals:
            return actual == wanted;
          case Op::kNotEquals:
            return actual != wanted;
          case Op::kGreater:
            return actual > wanted;
          case Op::kLess:
            return actual < wanted;
        }
        return false;
      },
      current);
}

struct AnimatorTransition {
  // `from` for a transition that may leave any state.
  static constexpr int kAnyState = -1;

  int from = kAnyState;
  int to = 0;
  // All must hold; none means the transition waits only for its exit time (or is taken at once).
  std::vector<AnimatorCondition> conditions;
  // Taken only once the state has played one whole pass.
  bool exitTime = false;
  // Parameters put back to their defaults when the transition is taken, so a one-shot request
  // (a trick number) is consumed by the state it started.
  std::vector<int> resets;
};

// States, parameters and the transitions between them, read from content and shared read-only by
// every animator that uses it. Indices into the vectors identify parameters and states.
struct AnimatorController {
  // Where it came from, for messages: the file, or the name a test gave it.
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  // In priority order; see Animator for how they are chosen.
  std::vector<AnimatorTransition> transitions;
  int defaultState = 0;

  // Index of the named parameter or state; -1 when there is none.
  int FindParameter(std::string_view parameterName) const;
  int FindState(std::string_view stateName) const;
};

// Reads a controller from JSON:
//
//   {"parameters": [{"name": "isAir", "type": "bool"}, {"name": "Trick", "type": "int"}, ...],
//    "states": [{"name": "Idle", "length": 1.0, "loop": true}, ...],
//    "defaultState": "Idle",
//    "transitions": [{"from": ["Idle", "Run"], "to": "Trick1",
//                     "conditions": [{"param": "isAir", "equals": true},
//                                    {"param": "Trick", "equals": 1}],
//                     "resetOnEnter": ["Trick"]},
//                    {"from": "any", "to": "Idle", "exitTime": true}, ...]}
//
// A parameter's "default" is optional (false or 0); a state's "length" defaults to 1 and "loop"
// to false; "defaultState" defaults to the first state. "from" is a state name, a list of them or
// "any"; a condition names one operation: "equals", "notEquals", "greater" or "less". On failure
// returns false with a message that says where the fault is, and leaves `out` unchanged.
bool ParseAnimatorController(std::string_view json, AnimatorController& out, std::string& error);

}  // namespace eng
