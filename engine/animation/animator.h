#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animator_controller.h"
#include "engine/animation/animator_parameter_handle.h"
#include "engine/scene/component.h"

namespace eng {

// Drives a rig's pose from a controller's state machine: the game writes named parameters and
// plays states by name; a renderer reads the current state, the time spent in it and the
// parameters to pose the rig.
//
// Each animation step (after the timed sequences, in the order animators were switched on) adds
// the frame time to the current state, then takes at most one transition: the first, in the
// controller's order, whose conditions all hold and whose exit time (if it has one) has passed,
// looking first at transitions from any state, then at those from the current state. A
// transition from any state is never taken into the state already playing. Taking one enters its
// state at time 0 and resets the parameters it names.
//
// Writing or reading a parameter that the controller lacks, or with the wrong type, does nothing
// (reads give false or 0) and warns once per controller and name; so does playing an unknown
// state.
class Animator : public ComponentOf<Animator> {
 public:
  Animator() = default;
  // Copies the controller and its playback; the copy is not registered anywhere until it is
  // switched on.
  Animator(const Animator& other);

  // Authored: the controller's resource path ("Animators/Fighter"), loaded at the creation step.
  std::string controllerPath;

  // Replaces the controller and restarts: parameters at their defaults, the default state at
  // time 0. Null leaves the animator without one.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* Controller() const { return controller_.get(); }

  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  // The same through a handle, for what is written every frame.
  void SetBool(AnimatorParameterHandle& parameter, bool value);
  bool GetBool(AnimatorParameterHandle& parameter) const;
  void SetInteger(AnimatorParameterHandle& parameter, int value);
  // A read through a handle that never warns: false for a parameter the controller lacks or
  // has with another type, for readers that take whatever parameters a controller offers.
  bool PeekBool(AnimatorParameterHandle& parameter) const;

  // Enters the named state at once, at time 0, also when it is the state already playing.
  void Play(std::string_view stateName);

  // The state playing, or an empty name without a controller.
  const std::string& CurrentState() const;
  // The state left by the last change, or an empty name before any change; for blending.
  const std::string& PreviousState() const;
  bool IsInState(std::string_view stateName) const { return CurrentState() == stateName; }
  // Seconds since the current state was entered.
  float TimeInState() const { return timeInState_; }
  // How far through its pass the current state is, 0 to 1: a looping state wraps, a finished
  // one stays at 1.
  float NormalizedTime() const;
  // Whether the current state has played one whole pass.
  bool StateFinished() const;

  // Advances the playback by `deltaTime` seconds; the animation system calls it every frame.
  void Step(float deltaTime);

 protected:
  // Loads the controller named by `controllerPath`, if any; a path that cannot be loaded logs
  // one error naming it and leaves the animator without a controller.
  void OnCreate() override;
  // Joins and leaves the world's animation system.
  void OnEnabled() override;
  void OnDisabled() override;
  void OnRemoved() override;

 private:
  // The index of the named parameter of that type, or -1 after warning once.
  int FindParameter(std::string_view name, AnimatorParameterType type) const;
  // The same without the warning.
  int MatchingParameter(std::string_view name, AnimatorParameterType type) const;
  // The handle's index, found again if the controller changed, or -1 after warning once.
  int Resolve(AnimatorParameterHandle& parameter) const;
  // The same without the warning.
  int ResolveQuietly(AnimatorParameterHandle& parameter) const;
  void WarnOnce(const std::string& key, const std::string& message) const;
  void Restart();
  void Enter(int state);
  // A transition's conditions as a step tests them: the parameter, and one code for the type
  // and the operation together, with the wanted value as a number of that type. Every step tests
  // several, and a test of the variants themselves costs twice as much.
  struct Check {
    enum class Code : std::uint8_t {
      kBoolEquals,
      kBoolNotEquals,
      kBoolGreater,
      kBoolLess,
      kIntEquals,
      kIntNotEquals,
      kIntGreater,
      kIntLess,
      kFloatEquals,
      kFloatNotEquals,
      kFloatGreater,
      kFloatLess,
    };
    int parameter = 0;
    // The variant alternative the parameter must hold.
    std::size_t type = 0;
    Code code = Code::kBoolEquals;
    bool wantedBool = false;
    int wantedInt = 0;
    float wantedFloat = 0.0f;
  };
  // One transition of the controller's, with its checks.
  struct Candidate {
    const AnimatorTransition* transition = nullptr;
    std::vector<Check> checks;
  };
  static Check CheckFor(const AnimatorCondition& condition);
  bool Holds(const Check& check) const;
  bool Ready(const Candidate& candidate) const;
  // The first ready transition of those listed, or null.
  const AnimatorTransition* FirstReady(const std::vector<Candidate>& candidates,
                                       bool leavingAny) const;
  void IndexTransitions();
  void LeaveSystem();

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<AnimatorValue> values_;
  // The controller's transitions that leave any state, and those that leave each state, each
  // in priority order: a step looks only at the ones that can apply.
  std::vector<Candidate> fromAnyState_;
  std::vector<std::vector<Candidate>> fromState_;
  int state_ = -1;
  int previousState_ = -1;
  float timeInState_ = 0.0f;
  bool inSystem_ = false;
};

}  // namespace eng
