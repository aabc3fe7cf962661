/*
 * Plays a controller's state machine, keeping a live value for each parameter, the index of the
 * state playing and the time spent in it. Setting a controller, or creation, goes through Restart,
 * which fills the values and builds the transition lists that Step tests. Parameter writes only
 * change values and are acted on at the next Step, while Play enters a state at once. The
 * controller, the values and the transition lists refer to each other by index and pointer, so
 * they must be replaced together. A state index of -1 means that nothing is playing.
 */
#include "engine/animation/animator.h"

#include <cmath>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/animation/animation_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace eng {
namespace {
const std::string kNoState;
// Frame times summed in float land a hair short of a state's length; a pass that is due in this
// frame counts as done, so a 0.25 s state at 60 frames a second ends on frame 15, not 16.
constexpr float kPassTolerance = 1e-5f;
}  // namespace

// The copied transition lists point into the controller, and stay valid because the copy shares
// ownership of that same controller. `inSystem_` is not copied, as it records whether this very
// object is in the system's list.
Animator::Animator(const Animator& other)
    : ComponentOf<Animator>(other),
      controllerPath(other.controllerPath),
      controller_(other.controller_),
      values_(other.values_),
      fromAnyState_(other.fromAnyState_),
      fromState_(other.fromState_),
      state_(other.state_),
      previousState_(other.previousState_),
      timeInState_(other.timeInState_) {}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  // Must follow at once: until the lists are rebuilt they still point into the previous
  // controller, which the assignment may have destroyed.
  Restart();
}

void Animator::Restart() {
  values_.clear();
  state_ = -1;
  previousState_ = -1;
  timeInState_ = 0.0f;
  // Runs before the null check so that losing the controller also empties the transition lists.
  IndexTransitions();
  if (!controller_) return;
  for (const AnimatorParameter& parameter : controller_->parameters) {
    values_.push_back(parameter.defaultValue);
  }
  const int stateCount = static_cast<int>(controller_->states.size());
  if (stateCount > 0) {
    const int wanted = controller_->defaultState;
    // A default outside the list falls back to the first state: with 3 states, a default of 5
    // plays state 0. With no states at all, `state_` stays -1 and Step does nothing.
    state_ = wanted >= 0 && wanted < stateCount ? wanted : 0;
  }
}

void Animator::WarnOnce(const std::string& key, const std::string& message) const {
  // An animator whose object is in no world has no log to write to, so the message is dropped.
  if (World* world = GetGameObject().GetWorld()) world->GetLog().WarningOnce(key, message);
}

int Animator::MatchingParameter(std::string_view name, AnimatorParameterType type) const {
  if (!controller_) return -1;
  const int index = controller_->FindParameter(name);
  if (index >= 0 && index < static_cast<int>(values_.size()) &&
      controller_->parameters[index].Type() == type) {
    return index;
  }
  return -1;
}

int Animator::ResolveQuietly(AnimatorParameterHandle& parameter) const {
  // The search by name runs only when the handle was last resolved against another controller. A
  // miss is cached as -1 too. One handle used in turn on animators with different controllers is
  // searched for again at each switch.
  if (parameter.resolvedIn_ != controller_) {
    parameter.resolvedIn_ = controller_;
    parameter.index_ = MatchingParameter(parameter.name_, parameter.type_);
  }
  return parameter.index_;
}

int Animator::Resolve(AnimatorParameterHandle& parameter) const {
  if (const int index = ResolveQuietly(parameter); index >= 0) return index;
  // Missing: the search by name gives the warning, once, as a write by name would.
  return FindParameter(parameter.name_, parameter.type_);
}

int Animator::FindParameter(std::string_view name, AnimatorParameterType type) const {
  if (const int index = MatchingParameter(name, type); index >= 0) return index;
  const std::string typeName(AnimatorParameterTypeName(type));
  if (!controller_) {
    const std::string& objectName = GetGameObject().Name();
    // Without a controller there is no controller name to key on, so the object's name is used and
    // each object name warns separately.
    WarnOnce("animator-no-controller:" + objectName + ":" + std::string(name),
             "animator on \"" + objectName + "\" has no controller; " + typeName + " parameter \"" +
                 std::string(name) + "\" is ignored");
    return -1;
  }
  const int index = controller_->FindParameter(name);
  std::string message = "animator on \"" + GetGameObject().Name() + "\": controller \"" +
                        controller_->name + "\" has no " + typeName + " parameter \"" +
                        std::string(name) + "\"";
  // The name exists but with another type, so the message also says which type it has.
  if (index >= 0) {
    message += " (it is a " +
               std::string(AnimatorParameterTypeName(controller_->parameters[index].Type())) + ")";
  }
  // The wanted type is part of the key, so using one missing name as a bool and then as an int
  // gives two warnings.
  WarnOnce("animator-parameter:" + controller_->name + ":" + typeName + ":" + std::string(name),
           message + "; it is ignored");
  return -1;
}

void Animator::SetBool(std::string_view name, bool value) {
  const int index = FindParameter(name, AnimatorParameterType::kBool);
  if (index >= 0) values_[index] = value;
}

bool Animator::GetBool(std::string_view name) const {
  const int index = FindParameter(name, AnimatorParameterType::kBool);
  // The index check comes first: on a miss the `&&` stops before `values_` is read at -1. std::get
  // relies on the slot holding the declared type, which writes preserve by storing only after the
  // type has matched.
  return index >= 0 && std::get<bool>(values_[index]);
}

void Animator::SetInteger(std::string_view name, int value) {
  const int index = FindParameter(name, AnimatorParameterType::kInt);
  if (index >= 0) values_[index] = value;
}

int Animator::GetInteger(std::string_view name) const {
  const int index = FindParameter(name, AnimatorParameterType::kInt);
  return index >= 0 ? std::get<int>(values_[index]) : 0;
}

void Animator::SetFloat(std::string_view name, float value) {
  const int index = FindParameter(name, AnimatorParameterType::kFloat);
  if (index >= 0) values_[index] = value;
}

float Animator::GetFloat(std::string_view name) const {
  const int index = FindParameter(name, AnimatorParameterType::kFloat);
  return index >= 0 ? std::get<float>(values_[index]) : 0.0f;
}

// The handle is taken by non-const reference because resolving stores the found index in it.
void Animator::SetBool(AnimatorParameterHandle& parameter, bool value) {
  const int index = Resolve(parameter);
  if (index >= 0) values_[index] = value;
}

bool Animator::GetBool(AnimatorParameterHandle& parameter) const {
  const int index = Resolve(parameter);
  return index >= 0 && std::get<bool>(values_[index]);
}

bool Animator::PeekBool(AnimatorParameterHandle& parameter) const {
  const int index = ResolveQuietly(parameter);
  return index >= 0 && std::get<bool>(values_[index]);
}

void Animator::SetInteger(AnimatorParameterHandle& parameter, int value) {
  const int index = Resolve(parameter);
  if (index >= 0) values_[index] = value;
}

// Transition conditions and exit times are not consulted, and no parameters are reset; only a
// transition taken in Step does that.
void Animator::Play(std::string_view stateName) {
  const int state = controller_ ? controller_->FindState(stateName) : -1;
  if (state < 0) {
    const std::string where =
        controller_ ? "controller \"" + controller_->name + "\"" : "no controller";
    WarnOnce("animator-state:" + where + ":" + std::string(stateName),
             "animator on \"" + GetGameObject().Name() + "\" (" + where + "): no state \"" +
                 std::string(stateName) + "\" to play");
    return;
  }
  Enter(state);
}

void Animator::Enter(int state) {
  // Must be saved before `state_` is overwritten. Replaying the current state makes the previous
  // and current state the same.
  previousState_ = state_;
  state_ = state;
  timeInState_ = 0.0f;
}

const std::string& Animator::CurrentState() const {
  return state_ >= 0 ? controller_->states[state_].name : kNoState;
}

const std::string& Animator::PreviousState() const {
  return previousState_ >= 0 ? controller_->states[previousState_].name : kNoState;
}

float Animator::NormalizedTime() const {
  if (state_ < 0) return 0.0f;
  const AnimatorState& state = controller_->states[state_];
  // A state without length counts as complete, which also avoids dividing by zero.
  if (state.length <= 0.0f) return 1.0f;
  const float passes = timeInState_ / state.length;
  // Dropping the whole passes wraps the time: 1.25 s into a 0.5 s loop is 2.5 passes, which gives
  // 0.5.
  if (state.loop) return passes - std::floor(passes);
  return passes < 1.0f ? passes : 1.0f;
}

// Time in a looping state is never wrapped, so this stays true after its first pass, until a state
// is entered again. A state of zero length is finished at once.
bool Animator::StateFinished() const {
  if (state_ < 0) return false;
  return timeInState_ + kPassTolerance >= controller_->states[state_].length;
}

Animator::Check Animator::CheckFor(const AnimatorCondition& condition) {
  using Code = Check::Code;
  using Op = AnimatorCondition::Op;
  // The codes run through the value's types in the variant's order, each with the four
  // operations in their own order.
  static_assert(static_cast<int>(Op::kEquals) == 0 && static_cast<int>(Op::kLess) == 3);
  // These asserts pin only some positions. Anyone reordering the operations or the codes must keep
  // the two lists aligned by hand.
  static_assert(std::is_same_v<std::variant_alternative_t<0, AnimatorValue>, bool> &&
                std::is_same_v<std::variant_alternative_t<1, AnimatorValue>, int> &&
                std::is_same_v<std::variant_alternative_t<2, AnimatorValue>, float>);
  static_assert(static_cast<int>(Code::kIntEquals) == 4 &&
                static_cast<int>(Code::kFloatLess) == 11);
  Check check;
  check.parameter = condition.parameter;
  check.type = condition.value.index();
  // Four codes per type: an int (alternative 1) with kLess (3) gives 4 * 1 + 3 = 7, which is
  // kIntLess.
  check.code = static_cast<Code>(4 * check.type + static_cast<std::size_t>(condition.op));
  // Just one of these three matches; the other wanted fields keep their defaults and are not read
  // for this code.
  if (const auto* wanted = std::get_if<bool>(&condition.value)) check.wantedBool = *wanted;
  if (const auto* wanted = std::get_if<int>(&condition.value)) check.wantedInt = *wanted;
  if (const auto* wanted = std::get_if<float>(&condition.value)) check.wantedFloat = *wanted;
  return check;
}

// The same answers as AnimatorCondition::Holds.
bool Animator::Holds(const Check& check) const {
  using Code = Check::Code;
  // The index is used unchecked, so a condition's parameter must be a valid position in the
  // controller's parameter list.
  const AnimatorValue& current = values_[static_cast<std::size_t>(check.parameter)];
  // Besides answering false for a mismatch, this keeps the get_if calls below from returning null,
  // which they dereference.
  if (current.index() != check.type) return false;
  switch (check.code) {
    case Code::kBoolEquals:
      return *std::get_if<bool>(&current) == check.wantedBool;
    case Code::kBoolNotEquals:
      return *std::get_if<bool>(&current) != check.wantedBool;
    case Code::kBoolGreater:
      // False orders before true, so this holds only when the current value is true and the wanted
      // one false.
      return *std::get_if<bool>(&current) > check.wantedBool;
    case Code::kBoolLess:
      return *std::get_if<bool>(&current) < check.wantedBool;
    case Code::kIntEquals:
      return *std::get_if<int>(&current) == check.wantedInt;
    case Code::kIntNotEquals:
      return *std::get_if<int>(&current) != check.wantedInt;
    case Code::kIntGreater:
      return *std::get_if<int>(&current) > check.wantedInt;
    case Code::kIntLess:
      return *std::get_if<int>(&current) < check.wantedInt;
    case Code::kFloatEquals:
      // An exact comparison without tolerance, so a value built up by float arithmetic may miss it
      // narrowly.
      return *std::get_if<float>(&current) == check.wantedFloat;
    case Code::kFloatNotEquals:
      return *std::get_if<float>(&current) != check.wantedFloat;
    case Code::kFloatGreater:
      return *std::get_if<float>(&current) > check.wantedFloat;
    case Code::kFloatLess:
      return *std::get_if<float>(&current) < check.wantedFloat;
  }
  return false;
}

// A transition with no conditions and no exit time is ready at the first step that looks at it.
bool Animator::Ready(const Candidate& candidate) const {
  if (candidate.transition->exitTime && !StateFinished()) return false;
  for (const Check& check : candidate.checks) {
    if (!Holds(check)) return false;
  }
  return true;
}

const AnimatorTransition* Animator::FirstReady(const std::vector<Candidate>& candidates,
                                               bool leavingAny) const {
  for (const Candidate& candidate : candidates) {
    // A transition from any state does not re-enter the state it leads to.
    if (leavingAny && candidate.transition->to == state_) continue;
    if (Ready(candidate)) return candidate.transition;
  }
  return nullptr;
}

void Animator::IndexTransitions() {
  fromAnyState_.clear();
  fromState_.clear();
  if (!controller_) return;
  // One list per state, possibly empty, lets Step index directly by `state_`.
  fromState_.resize(controller_->states.size());
  for (const AnimatorTransition& transition : controller_->transitions) {
    // Points into the controller's own transition list, which `controller_` keeps alive.
    Candidate candidate{&transition, {}};
    for (const AnimatorCondition& condition : transition.conditions) {
      candidate.checks.push_back(CheckFor(condition));
    }
    const int from = transition.from;
    if (from == AnimatorTransition::kAnyState) {
      fromAnyState_.push_back(std::move(candidate));
    } else if (from >= 0 && from < static_cast<int>(fromState_.size())) {
      fromState_[static_cast<std::size_t>(from)].push_back(std::move(candidate));
    }
  }
}

void Animator::Step(float deltaTime) {
  if (state_ < 0) return;
  // Time is added before the transitions are tested, so a pass that ends within this frame can
  // trigger an exit now.
  timeInState_ += deltaTime;
  const AnimatorTransition* chosen = FirstReady(fromAnyState_, true);
  if (chosen == nullptr && state_ < static_cast<int>(fromState_.size())) {
    chosen = FirstReady(fromState_[static_cast<std::size_t>(state_)], false);
  }
  if (chosen == nullptr) return;
  // Time beyond the end of the old state is not carried over: 0.2 s into a 0.25 s state, a step of
  // 0.1 s leaves at 0.3 s and the next state starts at 0.
  Enter(chosen->to);
  // Resets come after the choice, so the conditions saw the values as written. A bool that fired
  // this transition and is listed here returns to its default, and must be set again to fire once
  // more.
  for (int parameter : chosen->resets) {
    values_[parameter] = controller_->parameters[parameter].defaultValue;
  }
}

void Animator::OnCreate() {
  // A controller set from code is kept when there is no path, but its playback and parameters
  // start afresh.
  if (controllerPath.empty()) {
    Restart();
    return;
  }
  World& world = GetWorld();
  auto loaded = world.Resources().Load<AnimatorController>(controllerPath);
  if (!loaded) {
    world.GetLog().Error("animator on \"" + GetGameObject().Name() +
                         "\": cannot load controller \"" + controllerPath +
                         "\": " + world.Resources().LastError());
  }
  // After a failed load this passes null, which also clears any controller set earlier.
  SetController(std::move(loaded));
}

void Animator::OnEnabled() {
  GetWorld().Module<AnimationSystem>().Add(*this);
  inSystem_ = true;
}

void Animator::OnDisabled() { LeaveSystem(); }

void Animator::OnRemoved() { LeaveSystem(); }

void Animator::LeaveSystem() {
  // Being disabled and then removed calls this twice; the flag makes the second call do nothing.
  if (!inSystem_) return;
  inSystem_ = false;
  if (auto* system = GetWorld().FindModule<AnimationSystem>()) system->Remove(*this);
}

}  // namespace eng
