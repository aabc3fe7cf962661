/*
 * Tests the animator as a state machine driven by named parameters, the parser that reads
 * controllers from JSON, and the loading of controllers as content. The fixture tests give an
 * animator a controller, write parameters or call Play, then advance time; parameter writes act at
 * the next animation step, Play at once. One test runs random controllers side by side with a
 * plain reference and demands the same choices. The last tests load controllers through resources,
 * first from a temporary folder and then from the game's content directory.
 */
#include "engine/animation/animator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/content/component_registry.h"
#include "engine/core/random.h"
#include "engine/scene/world.h"
#include "tests/scoped_temp_dir.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// Idle and Run by "isMove"; tricks 1 and 2 when airborne, consuming "Trick"; landing goes back
// to Run or Idle; a shot returns to Idle once played; "Hit" may interrupt anything.
constexpr std::string_view kFighter = R"({
  "parameters": [
    {"name": "isMove", "type": "bool"}, {"name": "isAir", "type": "bool"},
    {"name": "Trick", "type": "int"}, {"name": "Hurt", "type": "int"},
    {"name": "speed", "type": "float", "default": 1.5}
  ],
  "defaultState": "Idle",
  "states": [
    {"name": "Run", "length": 0.5, "loop": true},
    {"name": "Idle", "length": 1.0, "loop": true},
    {"name": "Trick1", "length": 0.5}, {"name": "Trick2", "length": 0.5},
    {"name": "Long_Shot", "length": 0.25}, {"name": "Hit", "length": 0.2}, {"name": "Die"}
  ],
  "transitions": [
    {"from": "any", "to": "Hit", "conditions": [{"param": "Hurt", "greater": 0}],
     "resetOnEnter": "Hurt"},
    {"from": "Hit", "to": "Idle", "exitTime": true},
    {"from": ["Idle", "Run"], "to": "Trick1", "resetOnEnter": ["Trick"],
     "conditions": [{"param": "isAir", "equals": true}, {"param": "Trick", "equals": 1}]},
    {"from": ["Idle", "Run"], "to": "Trick2", "resetOnEnter": ["Trick"],
     "conditions": [{"param": "isAir", "equals": true}, {"param": "Trick", "equals": 2}]},
    {"from": ["Trick1", "Trick2"], "to": "Run",
     "conditions": [{"param": "isAir", "equals": false}, {"param": "isMove", "equals": true}]},
    {"from": ["Trick1", "Trick2"], "to": "Idle", "conditions": [{"param": "isAir", "equals": false}]},
    {"from": "Idle", "to": "Run", "conditions": [{"param": "isMove", "equals": true}]},
    {"from": "Run", "to": "Idle", "conditions": [{"param": "isMove", "equals": false}]},
    {"from": "Long_Shot", "to": "Idle", "exitTime": true}
  ]
})";

// A parse failure is recorded as a non-fatal test failure with the parser's message, and the
// controller is returned all the same, so callers never get null.
std::shared_ptr<const AnimatorController> Parse(std::string_view json) {
  auto controller = std::make_shared<AnimatorController>();
  controller->name = "test";
  std::string error;
  EXPECT_TRUE(ParseAnimatorController(json, *controller, error)) << error;
  return controller;
}

// The member order matters: the log writes into logText_ and the world takes the log, so each is
// built before what uses it and destroyed after it.
class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() : world_(log_) {}

  // SetController puts the animator in the default state straight away, so tests can check "Idle"
  // before a frame has run.
  Animator& MakeAnimator(const std::string& name = "Fighter", std::string_view json = kFighter) {
    Animator& animator = world_.CreateObject(name).AddComponent<Animator>();
    animator.SetController(Parse(json));
    return animator;
  }
  // Each frame advances the animators by 1/60 s at normal time scale, so 6 frames make 0.1 s.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) world_.HeadlessFrame();
  }

  std::ostringstream logText_;
  Log log_{logText_};
  World world_;
};

// No frame runs here, so no transition can consume a value between the write and the read. "speed"
// declares its default of 1.5; the others start at false or 0.
TEST_F(AnimatorTest, ParametersReadBackWhatWasWrittenFromTheirDefaults) {
  Animator& animator = MakeAnimator();
  EXPECT_FALSE(animator.GetBool("isMove"));
  EXPECT_EQ(animator.GetInteger("Trick"), 0);
  EXPECT_FLOAT_EQ(animator.GetFloat("speed"), 1.5f);
  animator.SetBool("isAir", true);
  animator.SetInteger("Trick", 6);
  animator.SetFloat("speed", -2.0f);
  EXPECT_TRUE(animator.GetBool("isAir"));
  EXPECT_EQ(animator.GetInteger("Trick"), 6);
  EXPECT_FLOAT_EQ(animator.GetFloat("speed"), -2.0f);
  EXPECT_EQ(log_.WarningCount(), 0);
}

// Three frames first give Idle a time above 0, so the 0 after Play shows a real reset. Six more
// frames make 0.1 s, which is 0.1 / 0.25 = 0.4 of Long_Shot. Playing the state that is already
// current starts it again instead of being ignored.
TEST_F(AnimatorTest, PlayEntersTheStateAtOnceAndRestartsIt) {
  Animator& animator = MakeAnimator();
  EXPECT_EQ(animator.CurrentState(), "Idle");
  Frames(3);
  animator.Play("Long_Shot");
  EXPECT_EQ(animator.CurrentState(), "Long_Shot");
  EXPECT_EQ(animator.PreviousState(), "Idle");
  EXPECT_FLOAT_EQ(animator.TimeInState(), 0.0f);
  Frames(6);
  EXPECT_NEAR(animator.TimeInState(), 0.1f, 1e-5f);
  EXPECT_NEAR(animator.NormalizedTime(), 0.4f, 1e-4f);
  animator.Play("Long_Shot");
  EXPECT_FLOAT_EQ(animator.TimeInState(), 0.0f);
  animator.Play("Die");
  EXPECT_TRUE(animator.IsInState("Die"));
}

// After 14 frames the time is 14/60 = 0.233 s, short of 0.25 s. The 15th reaches it and the
// transition is taken in that same frame; the new state first advances in the frame after.
TEST_F(AnimatorTest, ExitTimeWaitsForOneWholePass) {
  Animator& animator = MakeAnimator();
  animator.Play("Long_Shot");  // 0.25 s: 15 frames of 1/60 s
  Frames(14);
  EXPECT_EQ(animator.CurrentState(), "Long_Shot");
  EXPECT_FALSE(animator.StateFinished());
  Frames(1);
  EXPECT_EQ(animator.CurrentState(), "Idle");
  EXPECT_FLOAT_EQ(animator.TimeInState(), 0.0f);
}

// For a loop the two answers differ: after 1.5 passes of Idle one pass is done, so the state
// counts as finished, yet the position within the pass is 0.5. Trick1 runs 1 s against a length of
// 0.5 s, and its position stays at 1 instead of reaching 2.
TEST_F(AnimatorTest, NormalizedTimeWrapsWhenLoopingAndHoldsWhenNot) {
  Animator& animator = MakeAnimator();
  Frames(90);  // 1.5 s of a 1 s looping Idle
  EXPECT_EQ(animator.CurrentState(), "Idle");
  EXPECT_NEAR(animator.NormalizedTime(), 0.5f, 1e-3f);
  EXPECT_TRUE(animator.StateFinished());
  animator.SetBool("isAir", true);  // holds Trick1, which lands when "isAir" is false
  animator.Play("Trick1");          // 0.5 s, not looping
  Frames(60);
  EXPECT_EQ(animator.CurrentState(), "Trick1");
  EXPECT_FLOAT_EQ(animator.NormalizedTime(), 1.0f);
}

TEST_F(AnimatorTest, TransitionsFollowTheParameters) {
  Animator& animator = MakeAnimator();
  animator.SetBool("isMove", true);
  EXPECT_EQ(animator.CurrentState(), "Idle") << "parameters act at the animation step";
  Frames(1);
  EXPECT_EQ(animator.CurrentState(), "Run");
  Frames(1);
  EXPECT_EQ(animator.CurrentState(), "Run");
  animator.SetBool("isMove", false);
  Frames(1);
  EXPECT_EQ(animator.CurrentState(), "Idle");
}

// Die has no transitions of its own, so the "any" entry alone can leave it.
TEST_F(AnimatorTest, AnyStateTransitionInterruptsButNeverReentersItsOwnTarget) {
  Animator& animator = MakeAnimator();
  animator.Play("Die");
  animator.SetInteger("Hurt", 1);
  Frames(1);
  EXPECT_EQ(animator.CurrentState(), "Hit");
  EXPECT_EQ(animator.GetInteger("Hurt"), 0) << "taken transition resets what it names";
  animator.SetInteger("Hurt", 2);
  Frames(5);
  EXPECT_EQ(animator.CurrentState(), "Hit");
  EXPECT_NEAR(animator.TimeInState(), 5.0f / 60.0f, 1e-5f) << "Hit must not restart itself";
  // While Hit is current its "any" transition is skipped, so "Hurt" still holds 2. Left so, it
  // would interrupt Idle again as soon as Hit ended. Hit lasts 0.2 s or 12 frames; 5 have passed,
  // and the next 10 go beyond its end.
  animator.SetInteger("Hurt", 0);
  Frames(10);
  EXPECT_EQ(animator.CurrentState(), "Idle");
}

// As the fighters do it: on leaving the ground a trick number is drawn, then "isAir" is set.
TEST_F(AnimatorTest, TrickDrawnOnBecomingAirborneIsShownUntilLanding) {
  Animator& animator = MakeAnimator();
  for (int fall = 0; fall < 8; ++fall) {
    // Even rounds land running, odd ones standing. "isMove" is set again at the top of each round,
    // which brings the animator to Run whichever way the last round ended.
    const bool runningOnLanding = fall % 2 == 0;
    animator.SetBool("isMove", true);
    Frames(1);
    ASSERT_EQ(animator.CurrentState(), "Run");
    // The upper bound is exclusive: the draw is 1 or 2, the two tricks that kFighter has.
    const int trick = world_.GetRandom().Range(1, 3);
    animator.SetInteger("Trick", trick);
    // The trick transitions need both values, so both are written before the same step.
    animator.SetBool("isAir", true);
    Frames(1);
    const std::string trickState = "Trick" + std::to_string(trick);
    EXPECT_EQ(animator.CurrentState(), trickState);
    EXPECT_EQ(animator.GetInteger("Trick"), 0);
    // "Trick" is already back at 0, so the state is held by the lack of a matching transition
    // while "isAir" is true, not by the number.
    Frames(20);
    EXPECT_EQ(animator.CurrentState(), trickState) << "stays while airborne";
    animator.SetBool("isAir", false);
    // With "isMove" true both landing transitions hold, as the one to Idle asks only for "isAir"
    // to be false. The one to Run wins because it is listed first, so their order in the JSON
    // matters.
    animator.SetBool("isMove", runningOnLanding);
    Frames(1);
    EXPECT_EQ(animator.CurrentState(), runningOnLanding ? "Run" : "Idle");
  }
}

// Warnings count distinct problems, not calls: two writes and a read of "Level" give one, two int
// writes to the bool "isMove" a second, and two plays of the missing "Jump" a third.
TEST_F(AnimatorTest, UnknownOrMistypedParameterWarnsOnceAndChangesNothing) {
  Animator& animator = MakeAnimator();
  animator.SetBool("isMove", true);
  animator.SetBool("Level", true);
  animator.SetBool("Level", false);
  EXPECT_FALSE(animator.GetBool("Level"));
  EXPECT_EQ(log_.WarningCount(), 1);
  EXPECT_NE(logText_.str().find("\"Level\""), std::string::npos) << logText_.str();
  animator.SetInteger("isMove", 0);  // a bool, not an int
  animator.SetInteger("isMove", 0);
  EXPECT_TRUE(animator.GetBool("isMove"));
  EXPECT_EQ(log_.WarningCount(), 2);
  animator.Play("Jump");
  animator.Play("Jump");
  EXPECT_EQ(animator.CurrentState(), "Idle");
  EXPECT_EQ(log_.WarningCount(), 3);
  Frames(1);
  EXPECT_EQ(animator.CurrentState(), "Run") << "the good write still counts";
}

// A handle must find its parameter in whichever controller the animator has now. In kFighter
// "isAir" and "Trick" sit at indices 1 and 2, in the second controller at 2 and 0. An index kept
// from the first would aim "isAir" at the float "Spin" and "Trick" at the bool "isAir".
TEST_F(AnimatorTest, HandlesFollowTheirControllerAndWarnAsWritesByName) {
  Animator& animator = MakeAnimator();
  AnimatorParameterHandle isAir("isAir", AnimatorParameterType::kBool);
  AnimatorParameterHandle trick("Trick", AnimatorParameterType::kInt);
  animator.SetBool(isAir, true);
  animator.SetInteger(trick, 2);
  EXPECT_TRUE(animator.GetBool("isAir"));
  EXPECT_TRUE(animator.GetBool(isAir));
  EXPECT_EQ(animator.GetInteger("Trick"), 2);

  // Another controller with the parameters in another order: the handles find them again.
  animator.SetController(Parse(R"({"parameters": [{"name": "Trick", "type": "int"},
      {"name": "Spin", "type": "float"}, {"name": "isAir", "type": "bool"}],
      "states": [{"name": "Idle"}]})"));
  EXPECT_FALSE(animator.GetBool(isAir)) << "a new controller starts from its defaults";
  animator.SetBool(isAir, true);
  animator.SetInteger(trick, 5);
  EXPECT_TRUE(animator.GetBool("isAir"));
  EXPECT_EQ(animator.GetInteger("Trick"), 5);
  EXPECT_EQ(log_.WarningCount(), 0);

  // Missing and mistyped names change nothing and warn once each, as writes by name do.
  AnimatorParameterHandle level("Level", AnimatorParameterType::kInt);
  // The name exists, but as an int, so a bool handle can neither read nor change it and "Trick"
  // keeps its 5. Three rounds of two refused writes give two warnings, one per handle.
  AnimatorParameterHandle trickAsFlag("Trick", AnimatorParameterType::kBool);
  for (int i = 0; i < 3; ++i) {
    animator.SetInteger(level, 4);
    animator.SetBool(trickAsFlag, true);
  }
  EXPECT_FALSE(animator.GetBool(trickAsFlag));
  EXPECT_EQ(animator.GetInteger("Trick"), 5);
  EXPECT_EQ(log_.WarningCount(), 2) << logText_.str();
  // Writes by handle and by name share the record of what has been reported, so the count stays at
  // 2.
  animator.SetInteger("Level", 4);
  EXPECT_EQ(log_.WarningCount(), 2) << "the handle's warning is the one the name gives";

  // Without a controller, nothing is written and the write warns as by name.
  animator.SetController(nullptr);
  // This handle worked a moment ago, so the check shows that it does not go on using what it found
  // in the controller now gone. The write adds the third warning; the read after it adds none.
  animator.SetBool(isAir, true);
  EXPECT_FALSE(animator.GetBool(isAir));
  EXPECT_EQ(log_.WarningCount(), 3) << logText_.str();
}

// The loop asks twice, so an answer remembered from the first pass is covered as well as a fresh
// lookup.
TEST_F(AnimatorTest, PeekedHandlesReadWhatTheControllerHasAndNeverWarn) {
  Animator& animator = MakeAnimator();
  AnimatorParameterHandle isAir("isAir", AnimatorParameterType::kBool);
  AnimatorParameterHandle boost("BoostSpeed", AnimatorParameterType::kBool);
  AnimatorParameterHandle trickAsFlag("Trick", AnimatorParameterType::kBool);
  animator.SetBool("isAir", true);
  animator.SetInteger("Trick", 1);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(animator.PeekBool(isAir));
    EXPECT_FALSE(animator.PeekBool(boost)) << "missing";
    EXPECT_FALSE(animator.PeekBool(trickAsFlag)) << "an int, not a bool";
  }
  // A controller that has the missing one, and the found one elsewhere: both follow it.
  animator.SetController(Parse(R"({"parameters": [{"name": "BoostSpeed", "type": "bool"},
      {"name": "isAir", "type": "bool"}], "states": [{"name": "Idle"}]})"));
  // "BoostSpeed" was looked up and not found under the first controller, and that result must not
  // stick. "isAir" is back at its default of false, so the two handles give different answers and
  // cannot be mistaken for each other.
  animator.SetBool("BoostSpeed", true);
  EXPECT_TRUE(animator.PeekBool(boost));
  EXPECT_FALSE(animator.PeekBool(isAir));
  animator.SetController(nullptr);
  EXPECT_FALSE(animator.PeekBool(boost));
  EXPECT_EQ(log_.WarningCount(), 0) << logText_.str();
}

// Greater and less are strict: 0 is not greater than 0, and 0.5 is not less than 0.5. Floats have
// no equality rows and bools no ordering rows because the parser refuses those pairs.
TEST_F(AnimatorTest, ConditionOperatorsCompareByType) {
  struct Case {
    const char* type;
    const char* condition;
    const char* value;
    bool taken;
  };
  const Case cases[] = {
      {"int", R"("equals": 3)", "3", true},
      {"int", R"("equals": 3)", "4", false},
      {"int", R"("notEquals": 3)", "4", true},
      {"int", R"("notEquals": 3)", "3", false},
      {"int", R"("greater": 0)", "1", true},
      {"int", R"("greater": 0)", "0", false},
      {"int", R"("less": 0)", "-1", true},
      {"int", R"("less": 0)", "0", false},
      {"float", R"("greater": 0.5)", "0.6", true},
      {"float", R"("greater": 0.5)", "0.5", false},
      {"float", R"("less": 0.5)", "0.4", true},
      {"float", R"("less": 0.5)", "0.5", false},
      {"bool", R"("equals": false)", "false", true},
      {"bool", R"("notEquals": false)", "false", false},
  };
  for (const Case& c : cases) {
    // No "defaultState" is given, so the animator starts in the first state, A, and being in B
    // means that the transition was taken.
    const std::string json = std::string(R"({"parameters": [{"name": "p", "type": ")") + c.type +
                             R"("}], "states": [{"name": "A"}, {"name": "B"}],
        "transitions": [{"from": "A", "to": "B", "conditions": [{"param": "p", )" +
                             c.condition + "}]}]}";
    Animator& animator = MakeAnimator("case", json);
    const std::string type = c.type;
    if (type == "int") animator.SetInteger("p", std::stoi(c.value));
    if (type == "float") animator.SetFloat("p", std::stof(c.value));
    if (type == "bool") animator.SetBool("p", std::string(c.value) == "true");
    // Stepped directly and by no time: the transition has no exit time, so its condition alone
    // decides, and animators left in the world by earlier cases are not advanced.
    animator.Step(0.0f);
    EXPECT_EQ(animator.CurrentState(), c.taken ? "B" : "A")
        << c.type << " " << c.condition << " against " << c.value;
  }
}

// The documented step, written plainly with the controller's own condition test: the animator's
// prepared checks must choose exactly as it does.
struct ReferenceStep {
  const AnimatorController& controller;
  // One value per parameter, in the controller's order. It must be filled before the first Step,
  // as conditions and resets index into it.
  std::vector<AnimatorValue> values;
  int state = 0;
  float time = 0.0f;

  // An exit time needs one whole length to have passed, with 1e-5 of slack: summed floats may land
  // just under it, as five steps of 0.02 might against 0.1, and would then wait a step longer.
  // With neither exit time nor conditions a transition is always ready.
  bool Ready(const AnimatorTransition& t) const {
    if (t.exitTime && time + 1e-5f < controller.states[static_cast<std::size_t>(state)].length) {
      return false;
    }
    for (const AnimatorCondition& c : t.conditions) {
      if (!c.Holds(values[static_cast<std::size_t>(c.parameter)])) return false;
    }
    return true;
  }
  // Time is added before the choice, so the step that completes a length can also leave the state.
  // Transitions from any state are tried first, then those from the current one, each in list
  // order, and at most one is taken. An any-state transition into the current state is skipped,
  // while one from a state to itself is allowed and restarts its time.
  void Step(float dt) {
    time += dt;
    const AnimatorTransition* chosen = nullptr;
    for (const AnimatorTransition& t : controller.transitions) {
      if (t.from == AnimatorTransition::kAnyState && t.to != state && Ready(t)) {
        chosen = &t;
        break;
      }
    }
    for (const AnimatorTransition& t : controller.transitions) {
      if (chosen != nullptr) break;
      if (t.from == state && Ready(t)) chosen = &t;
    }
    if (chosen == nullptr) return;
    state = chosen->to;
    time = 0.0f;
    // Resets come after the choice, so they bear on the next step's conditions and not on this
    // one's.
    for (int p : chosen->resets) {
      values[static_cast<std::size_t>(p)] =
          controller.parameters[static_cast<std::size_t>(p)].defaultValue;
    }
  }
};

// The fixed seed makes a failing round and step repeatable. Each round builds one random
// controller, then gives the animator and the reference the same writes and time steps.
TEST_F(AnimatorTest, PreparedChecksChooseAsTheConditionsThemselves) {
  Random random(5);
  // Draws a bool, an int from -2 to 2, or a float from -1 to 1 in halves. With so few values,
  // equal ones come up often and conditions hold often enough to matter. The return type is
  // spelled out because the branches yield different types.
  const auto anyValue = [&](int type) -> AnimatorValue {
    if (type == 0) return random.Range(0, 2) == 1;
    if (type == 1) return random.Range(-2, 3);
    return static_cast<float>(random.Range(-2, 3)) * 0.5f;
  };
  const auto name = [](const char* prefix, int i) { return prefix + std::to_string(i); };
  int taken = 0;
  for (int round = 0; round < 40; ++round) {
    auto controller = std::make_shared<AnimatorController>();
    controller->name = "random";
    // The index sets the type: p0 and p3 are bools, p1 is an int and p2 a float. The p % 3 below
    // relies on the same rule to draw values of the right type.
    for (int p = 0; p < 4; ++p) controller->parameters.push_back({name("p", p), anyValue(p % 3)});
    for (int st = 0; st < 4; ++st) {
      // Lengths are 0, 0.05, 0.1 or 0.15 s, none looping. At length 0 an exit time is met in the
      // very first step.
      controller->states.push_back(
          {name("S", st), 0.05f * static_cast<float>(random.Range(0, 4)), false});
    }
    for (int t = 0; t < 10; ++t) {
      AnimatorTransition transition;
      transition.from = random.Range(-1, 4);
      transition.to = random.Range(0, 4);
      transition.exitTime = random.Range(0, 4) == 0;
      for (int c = random.Range(0, 3); c > 0; --c) {
        AnimatorCondition condition;
        condition.parameter = random.Range(0, 4);
        // Built directly and not parsed, so pairs that the parser refuses, such as equality on a
        // float, are compared too.
        condition.op = static_cast<AnimatorCondition::Op>(random.Range(0, 4));
        // Now and then of another type than the parameter's: such a condition never holds.
        const bool mistyped = random.Range(0, 5) == 0;
        // One condition in five draws its type afresh, and a third of those draws hit the right
        // type anyway, so about 2 in 15 end up mistyped.
        condition.value = anyValue(mistyped ? random.Range(0, 3) : condition.parameter % 3);
        transition.conditions.push_back(condition);
      }
      if (random.Range(0, 3) == 0) transition.resets.push_back(random.Range(0, 4));
      controller->transitions.push_back(transition);
    }
    Animator& animator = world_.CreateObject("random").AddComponent<Animator>();
    animator.SetController(controller);
    ReferenceStep reference{*controller, {}, controller->defaultState, 0.0f};
    for (const AnimatorParameter& p : controller->parameters) {
      reference.values.push_back(p.defaultValue);
    }
    for (int step = 0; step < 60; ++step) {
      const int p = random.Range(0, 4);
      const AnimatorValue value = anyValue(p % 3);
      reference.values[static_cast<std::size_t>(p)] = value;
      // The value holds one of the three types, so one of these writes is made, with the setter
      // that fits the parameter.
      if (const auto* b = std::get_if<bool>(&value)) animator.SetBool(name("p", p), *b);
      if (const auto* i = std::get_if<int>(&value)) animator.SetInteger(name("p", p), *i);
      if (const auto* f = std::get_if<float>(&value)) animator.SetFloat(name("p", p), *f);
      const int before = reference.state;
      reference.Step(0.02f);
      animator.Step(0.02f);
      // Counts changes of state; a transition from a state to itself leaves the index as it was
      // and is not counted.
      taken += reference.state != before ? 1 : 0;
      ASSERT_EQ(animator.CurrentState(), name("S", reference.state))
          << "round " << round << " step " << step;
      // Exact float equality holds only while both sides add the same steps in the same order and
      // restart from 0, so a change to how the animator sums time can fail here.
      ASSERT_EQ(animator.TimeInState(), reference.time);
      for (int q = 0; q < 4; ++q) {
        // Comparing the values after each step catches a missed reset even when it has not yet
        // altered a choice.
        const AnimatorValue& held = reference.values[static_cast<std::size_t>(q)];
        if (const auto* b = std::get_if<bool>(&held)) {
          ASSERT_EQ(animator.GetBool(name("p", q)), *b);
        }
        if (const auto* i = std::get_if<int>(&held)) {
          ASSERT_EQ(animator.GetInteger(name("p", q)), *i);
        }
        if (const auto* f = std::get_if<float>(&held)) {
          ASSERT_EQ(animator.GetFloat(name("p", q)), *f);
        }
      }
    }
  }
  // The fixture takes transitions often enough to tell a wrong choice.
  EXPECT_GT(taken, 300);
}

TEST_F(AnimatorTest, SystemStepsOnlyActiveEnabledAnimators) {
  Animator& running = MakeAnimator("running");
  Animator& disabled = MakeAnimator("disabled");
  Animator& hidden = MakeAnimator("hidden");
  Animator& removed = MakeAnimator("removed");
  disabled.SetEnabled(false);
  hidden.GetGameObject().SetActive(false);
  world_.Remove(removed.GetGameObject());
  Frames(1);  // the removal is carried out at the end of this frame
  // The disabled and hidden animators are still in the world but not in the count, which leaves
  // "running" alone. The removed one's reference must not be used from here on, as its object is
  // gone.
  EXPECT_EQ(world_.Module<AnimationSystem>().Count(), 1u);
  Frames(5);
  EXPECT_NEAR(running.TimeInState(), 6.0f / 60.0f, 1e-5f);
  EXPECT_FLOAT_EQ(disabled.TimeInState(), 0.0f);
  EXPECT_FLOAT_EQ(hidden.TimeInState(), 0.0f);
  // Switched back on, they go on from where they stood: 2 frames give 2/60 s, and the six missed
  // frames are not made up. "running" is at 8/60 s by then and keeps that through three frames at
  // time scale 0.
  disabled.SetEnabled(true);
  hidden.GetGameObject().SetActive(true);
  Frames(2);
  EXPECT_NEAR(disabled.TimeInState(), 2.0f / 60.0f, 1e-5f);
  EXPECT_NEAR(hidden.TimeInState(), 2.0f / 60.0f, 1e-5f);
  world_.GetTime().SetTimeScale(0.0f);
  Frames(3);
  EXPECT_NEAR(running.TimeInState(), 8.0f / 60.0f, 1e-5f) << "stopped time holds the pose";
}

TEST(AnimatorControllerParse, RefusesFaultsWithTheirPlace) {
  // The expected text is searched for within the message, so it need not be the whole of it.
  struct Case {
    const char* json;
    const char* expected;
  };
  // The default 18446744073709551615 is 2^64 - 1, a whole number too large for an int, and must be
  // refused rather than wrapped to -1. "lenght" is misspelt to serve as the unknown key. "any"
  // cannot name a state, so as a target it is looked up like other names and not found.
  const Case cases[] = {
      {R"({"states": [{"name": "A"}],)", "parse error"},
      {R"({"states": []})", "states: expected a non-empty array"},
      {R"({"states": [{"name": "A", "lenght": 1}]})", "states[0]: unknown key \"lenght\""},
      {R"({"states": [{"name": "A"}, {"name": "A"}]})", "states[1]: state \"A\" is declared twice"},
      {R"({"states": [{"name": "A", "length": -1}]})", "states[0]: \"length\""},
      {R"({"states": [{"name": "any"}]})", "states[0]: \"any\" is reserved"},
      {R"({"states": [{"name": "A"}], "defaultState": "B"})", "defaultState: no state named \"B\""},
      {R"({"parameters": [{"name": "p", "type": "string"}], "states": [{"name": "A"}]})",
       "parameters[0]: \"type\""},
      {R"({"parameters": [{"name": "p", "type": "int", "default": 1.5}], "states": [{"name": "A"}]})",
       "parameters[0].default: expected a whole number"},
      {R"({"parameters": [{"name": "p", "type": "int", "default": 18446744073709551615}],
           "states": [{"name": "A"}]})",
       "parameters[0].default: expected a whole number"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B"}]})",
       "transitions[0].to: no state named \"B\""},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": ["A", "C"], "to": "A"}]})",
       "transitions[0].from[1]: no state named \"C\""},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "any"}]})",
       "transitions[0].to: no state named \"any\""},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A",
           "conditions": [{"param": "q", "equals": 1}]}]})",
       "transitions[0].conditions[0]: unknown parameter \"q\""},
      {R"({"parameters": [{"name": "f", "type": "float"}], "states": [{"name": "A"}],
           "transitions": [{"from": "A", "to": "A", "conditions": [{"param": "f", "equals": 1}]}]})",
       "float parameter \"f\" compares with greater or less"},
      {R"({"parameters": [{"name": "b", "type": "bool"}], "states": [{"name": "A"}],
           "transitions": [{"from": "A", "to": "A", "conditions": [{"param": "b", "less": true}]}]})",
       "bool parameter \"b\" compares with equals or notEquals"},
      {R"({"parameters": [{"name": "i", "type": "int"}], "states": [{"name": "A"}],
           "transitions": [{"from": "A", "to": "A",
                            "conditions": [{"param": "i", "equals": 1, "less": 2}]}]})",
       "expected exactly one comparison"},
      {R"({"parameters": [{"name": "i", "type": "int"}], "states": [{"name": "A"}],
           "transitions": [{"from": "A", "to": "A", "conditions": [{"param": "i", "equals": true}]}]})",
       "transitions[0].conditions[0]: expected a whole number"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A",
           "resetOnEnter": "nope"}]})",
       "transitions[0].resetOnEnter: unknown parameter \"nope\""},
  };
  for (const Case& c : cases) {
    AnimatorController controller;
    // Starts with one state, so a parser that cleared the controller or appended to it before
    // failing would change the size checked below.
    controller.states.push_back({"kept", 1.0f, false});
    std::string error;
    EXPECT_FALSE(ParseAnimatorController(c.json, controller, error)) << c.json;
    EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
    ASSERT_EQ(controller.states.size(), 1u) << "a refused controller is left as it was";
  }
}

// Controllers from files, through the world's resources, as content names them.
class AnimatorResourceTest : public AnimatorTest {
 protected:
  // root_ is initialised from folder_, so folder_ must stay declared before it.
  AnimatorResourceTest() : root_(folder_.Path()) {
    fs::create_directories(root_ / "Animators");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before a test loads it. Content names it without the extension, as "Animators/Fighter".
    std::ofstream(root_ / "Animators" / "Fighter.json") << kFighter;
    world_.Resources().SetRoot(root_);
    RegisterAnimationResources(world_.Resources());
    RegisterAnimationComponents(registry_);
  }

  // An Animator made the way the content loader makes one, with its "controller" field.
  std::unique_ptr<Component> Authored(const std::string& path) {
    const ComponentRegistry::TypeInfo* type = registry_.Find("Animator");
    EXPECT_NE(type, nullptr);
    std::unique_ptr<Component> made = type->make();
    std::string error;
    // The setter is handed the path but no resources, so a missing file is no error here; it shows
    // up once the component joins a world.
    EXPECT_TRUE(type->fields.at("controller")(*made, path, error)) << error;
    return made;
  }

  ScopedTempDir folder_;
  fs::path root_;
  ComponentRegistry registry_;
};

TEST_F(AnimatorResourceTest, AuthoredControllerIsLoadedOnceAndSharedByClones) {
  GameObject prototype("Bot");  // a template: no world, no callbacks
  prototype.AddComponent(Authored("Animators/Fighter"));
  // The prototype has no world to load from, so the controller is fetched when a clone enters this
  // one. Both clones name the same path and must get the same pointer.
  GameObject& first = world_.Clone(prototype);
  GameObject& second = world_.Clone(prototype);
  auto* a = first.GetComponent<Animator>();
  auto* b = second.GetComponent<Animator>();
  ASSERT_NE(a->Controller(), nullptr) << logText_.str();
  EXPECT_EQ(a->Controller(), b->Controller());
  EXPECT_EQ(a->CurrentState(), "Idle");
  a->SetBool("isMove", true);
  Frames(1);
  EXPECT_EQ(a->CurrentState(), "Run");
  EXPECT_EQ(b->CurrentState(), "Idle") << "parameters belong to each animator";
  // Cloned from an animator that is in Run with "isMove" true: neither may come along, though the
  // controller does, or there would be no "Idle" to show.
  GameObject& third = world_.Clone(first);
  EXPECT_EQ(third.GetComponent<Animator>()->CurrentState(), "Idle") << "a clone starts afresh";
  EXPECT_FALSE(third.GetComponent<Animator>()->GetBool("isMove"));
  EXPECT_EQ(log_.ErrorCount(), 0);
}

TEST_F(AnimatorResourceTest, UnknownControllerPathLogsOneErrorNamingIt) {
  GameObject& object = world_.CreateObject("Bot");
  object.AddComponent(Authored("Animators/Missing"));
  // The error is logged as the component is added, before a frame runs. From then on the animator
  // has no controller: its state is the empty string, writes are dropped and frames pass without
  // effect.
  EXPECT_EQ(log_.ErrorCount(), 1);
  EXPECT_NE(logText_.str().find("Animators/Missing"), std::string::npos) << logText_.str();
  auto* animator = object.GetComponent<Animator>();
  EXPECT_EQ(animator->Controller(), nullptr);
  EXPECT_EQ(animator->CurrentState(), "");
  animator->SetBool("isMove", true);
  Frames(1);
  EXPECT_FALSE(animator->GetBool("isMove"));
}

// Writes to a missing or mistyped parameter change nothing and just warn, so renaming one in the
// content would quietly stop its animation. This test turns that into a failure. FindParameter
// gives a negative index for a missing name, and the ASSERT stops the test before that could be
// used as an index.
TEST(AnimatorContent, FighterControllerCarriesTheGameVocabulary) {
  ResourceStore store(fs::path(GUNRUSH_CONTENT_DIR) / "resources");
  RegisterAnimationResources(store);
  const auto controller = store.Load<AnimatorController>("Animators/Fighter");
  ASSERT_NE(controller, nullptr) << store.LastError();
  for (const char* name : {"isMove", "isAir", "BoostSpeed", "Respawn"}) {
    const int index = controller->FindParameter(name);
    ASSERT_GE(index, 0) << name;
    EXPECT_EQ(controller->parameters[index].Type(), AnimatorParameterType::kBool) << name;
  }
  for (const char* name : {"Level", "Trick"}) {
    const int index = controller->FindParameter(name);
    ASSERT_GE(index, 0) << name;
    EXPECT_EQ(controller->parameters[index].Type(), AnimatorParameterType::kInt) << name;
  }
  // Play on an unknown name keeps the current state, so these names must stay in step with the
  // content as well.
  for (const char* name :
       {"Die", "Long_Shot", "Short_Shot", "Auto_Shot", "Fire_Shot", "Rocket_Shot"}) {
    EXPECT_GE(controller->FindState(name), 0) << name;
  }
}

// Every trick number a fighter can draw leads to a trick of its own and back to the ground.
TEST(AnimatorContent, FighterShowsEachTrickAndLands) {
  std::ostringstream logText;
  Log log(logText);
  World world(log);
  world.Resources().SetRoot(fs::path(GUNRUSH_CONTENT_DIR) / "resources");
  RegisterAnimationResources(world.Resources());
  Animator& animator = world.CreateObject("Player").AddComponent<Animator>();
  animator.SetController(world.Resources().Load<AnimatorController>("Animators/Fighter"));
  ASSERT_NE(animator.Controller(), nullptr);
  // Each round begins in Idle, where the last one landed. One frame is enough each way, as the
  // step that follows a write already sees it.
  for (int trick = 1; trick <= 6; ++trick) {
    animator.SetInteger("Trick", trick);
    animator.SetBool("isAir", true);
    world.HeadlessFrame();
    EXPECT_EQ(animator.CurrentState(), "Trick" + std::to_string(trick));
    animator.SetBool("isAir", false);
    world.HeadlessFrame();
    EXPECT_EQ(animator.CurrentState(), "Idle");
  }
  animator.Play("Die");
  animator.SetBool("isAir", true);
  world.HeadlessFrame();
  EXPECT_EQ(animator.CurrentState(), "Die") << "the dead show no trick";
  // A count of 0 also shows that Play found Die and that "Trick" and "isAir" have the types
  // written here, since a refused call would have warned.
  EXPECT_EQ(log.WarningCount(), 0) << logText.str();
}

}  // namespace
}  // namespace eng
