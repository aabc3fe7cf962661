/*
 * Plays one match in a scene that is already loaded and reports how it ended. PlayMatch asks the
 * stick source for a value before each frame, rounds it, shows it to the observer and feeds it to
 * the game through the scripted input, then reads points, gun and bot levels from the scene. The
 * outcome names convert both ways, and PressPlay gets from the menu to a match.
 */
#include "app/match_session.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/platform/input.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/combatants/enemy.h"
#include "game/combatants/player.h"
#include "game/match/level.h"

namespace gunrush {
namespace {

constexpr float kAxisSteps = 32767.0f;

bool PanelShowing(eng::World& world, std::string_view path) {
  return world.FindObject(path) != nullptr;
}

// A missing label, a label without text and text that is no number or overflows an int all count
// as 0 points, so a report can still be made.
int ReadPoints(eng::World& world) {
  eng::GameObject* label = world.FindObject("Canvas/TopPanel/Points/Text_Points");
  const eng::Text* text = label != nullptr ? label->GetComponent<eng::Text>() : nullptr;
  if (text == nullptr) return 0;
  try {
    return std::stoi(text->GetText());
  } catch (const std::exception&) {
    return 0;
  }
}

// Without a player the gun level keeps its default of 0.
void ReadFighters(eng::World& world, MatchReport& report) {
  if (eng::GameObject* object = world.FindObject("Player")) {
    if (const Player* player = object->GetComponent<Player>()) report.gunLevel = player->gunLevel;
  }
  for (const Enemy* bot : world.FindComponents<Enemy>()) report.botLevels.push_back(bot->Level);
}

}  // namespace

const char* OutcomeName(MatchOutcome outcome) {
  switch (outcome) {
    case MatchOutcome::kWin:
      return "win";
    case MatchOutcome::kLoss:
      return "loss";
    case MatchOutcome::kTimeout:
      return "timeout";
  }
  return "timeout";
}

// Compares with OutcomeName, so both directions share one set of names. A new outcome must be
// added to this list too, or its name won't be recognised.
std::optional<MatchOutcome> OutcomeFromName(std::string_view name) {
  for (const MatchOutcome outcome :
       {MatchOutcome::kWin, MatchOutcome::kLoss, MatchOutcome::kTimeout}) {
    if (name == OutcomeName(outcome)) return outcome;
  }
  return std::nullopt;
}

eng::Vec2 QuantizeStick(eng::Vec2 stick) {
  const auto quantize = [](float value) {
    // Infinities and NaN become a centred stick; clamp would let a NaN through.
    if (!std::isfinite(value)) return 0.0f;
    // For example 0.5 * 32767 = 16383.5 rounds to 16384, giving about 0.500015. Quantising that
    // again changes nothing.
    return std::round(std::clamp(value, -1.0f, 1.0f) * kAxisSteps) / kAxisSteps;
  };
  return {quantize(stick.x), quantize(stick.y)};
}

MatchReport PlayMatch(eng::World& world, const StickSource& stick, double timeLimitSeconds,
                      const StickObserver& observe, const StopRequest& stopRequested) {
  MatchReport report;
  report.level = Level::LevelNumber();
  eng::Vec2 next;
  eng::Input& input = world.Module<eng::Input>();
  // The script holds a reference to the local variable next, so it must be cleared before this
  // function returns.
  input.Scripted().SetScript([&next](std::int64_t) { return next; });
  const double start = world.GetTime().Now();
  const std::string scene = world.SceneName();
  while (true) {
    // The panels are checked before the clock, so a win or loss reached on the last frame still
    // counts. The stop request comes last, so a finished match is not marked interrupted.
    if (PanelShowing(world, "Canvas/WinGamePanel")) {
      report.outcome = MatchOutcome::kWin;
      break;
    }
    if (PanelShowing(world, "Canvas/GameOverPanel")) {
      report.outcome = MatchOutcome::kLoss;
      break;
    }
    // Leaving the match scene also ends the match as a timeout, since its panels can no longer be
    // waited for.
    if (world.GetTime().Now() - start >= timeLimitSeconds || world.SceneName() != scene) {
      report.outcome = MatchOutcome::kTimeout;
      break;
    }
    if (stopRequested && stopRequested()) {
      report.interrupted = true;
      break;
    }
    // The stick is chosen for the frame about to run, hence the + 1.
    next = QuantizeStick(stick(world, world.GetTime().FrameCount() + 1));
    if (observe) observe(next);
    world.HeadlessFrame();
    ++report.frames;
  }
  input.Scripted().Clear();
  report.seconds = world.GetTime().Now() - start;
  report.points = ReadPoints(world);
  ReadFighters(world, report);
  return report;
}

bool PressPlay(eng::World& world) {
  eng::GameObject* object = world.FindObject("Canvas/Button");
  eng::Button* button = object != nullptr ? object->GetComponent<eng::Button>() : nullptr;
  return button != nullptr && button->Click();
}

}  // namespace gunrush
