/*
 * Turns the program's arguments into one CommandLine value that says which mode to run and with
 * which settings. ParseCommandLine hands a subcommand such as compare or tune back at once with
 * its arguments unread, and walks other command lines from left to right, storing options as they
 * come. The number readers return a message when a text or its range is wrong, and the first
 * message ends the walk. Combinations of options are judged after the walk, when all flags are
 * known. A caller has to look at the error field before it uses the rest.
 */
#include "app/command_line.h"

#include <cstdint>
#include <limits>

#include "app/lab/skill_profile.h"
#include "app/number_text.h"
#include "app/run_plan.h"
#include "app/run_tuning.h"
#include "app/screenshot.h"
#include "game/match/level.h"

namespace gunrush {
namespace {

// Far beyond any machine's processors, but a bound that keeps a typo from starting thousands.
constexpr int kMostJobs = 1024;
// The run makes one chain per match and level, so the number of chains is N times the number of
// levels. Dividing first keeps that product inside an int: with 4 levels and a 32-bit int the
// bound is 536870911, and 4 times that is 2147483644, just below the limit of 2147483647.
constexpr int kMostPerLevel = std::numeric_limits<int>::max() / (Level::kHighestLevel + 1);

// "540x960": each side from 64 to 8192.
bool ParseSize(std::string_view text, int& width, int& height) {
  // The text is split at its first 'x': for "540x960" that is index 3, so the parts are "540" and
  // "960". A text without an 'x' has no second side and is refused.
  const std::size_t cross = text.find('x');
  if (cross == std::string_view::npos) return false;
  // The sides are read into locals first, so a refused text leaves the caller's width and height
  // as they were, even when its first half was a good number.
  int w = 0;
  int h = 0;
  if (ReadWholeNumber(text.substr(0, cross), w) != NumberText::kRead ||
      ReadWholeNumber(text.substr(cross + 1), h) != NumberText::kRead) {
    return false;
  }
  // Both ends are allowed: 64 and 8192 pass, 63 and 8193 do not. The lower bound also turns away
  // zero and negative sides.
  if (w < 64 || h < 64 || w > 8192 || h > 8192) return false;
  width = w;
  height = h;
  return true;
}

}  // namespace

// The result points at a string literal, so it stays valid for the whole run and must not be
// freed. The raw literal may hold quotes and line breaks as they are, but a closing parenthesis
// followed directly by a double quote would end it early. Its defaults and ranges are typed by
// hand: changing screenshotFrames from 300, the 64 to 8192 of ParseSize or a flag's name in the
// parser means changing them here too.
const char* UsageText() {
  return R"(usage: gunrush [options]

With no options the game opens its window. Without a display it starts the front menu headless,
presses play and plays one match with the autopilot, printing the result.

Modes:
  --headless           play matches without a window, as fast as the machine allows
  --check-content      load both scenes and every resource and report each broken piece
  --screenshot FILE    render to a PNG after --frames frames, offscreen (no display needed)
  --sound list         list the game's sounds
  --sound NAME --out FILE.wav
                       write one sound to a WAV file to listen to
  --help               show this text
  --list-keys          list the numbers --set and --override may change (see below)
  compare A.json B.json [--report FILE]
                       compare two runs' --json summaries level by level: win rates, match
                       time and kills with 95% intervals, and whether B differs from A
  compare [run options] [--content-b DIR] [--skill-b NAME] [--override-b FILE.json]
          [--set-b KEY=VALUE] [--report FILE]
                       play variant A (the run options) and variant B (A with B's content
                       folder or skill, or with more changed numbers) on the same seeds, and
                       compare them
  merge A.json B.json ... [--json] [--report FILE]
                       join the --json summaries of a run's shards (--shard) into the summary
                       and digest of the whole run
  tune --target R1,R2,R3,R4 --param KEY=LOW..HIGH ... [--matches-per-level N]
       [--candidates N] [--out FILE.json] [--report FILE] [run options]
                       search the ranges of the content's numbers (the keys of --set) for the
                       setting whose win rates on levels 1 to 4 come closest to the target: each
                       candidate plays N matches (default 40) started on each level, the same
                       seeded matches for every candidate, with --jobs workers; a compass search
                       one number at a time with halving steps, at most --candidates (default
                       40). A line per candidate on standard error; writes the best setting as
                       an override file for --override (default tuned.json) and beside it its
                       figures (tuned.tune.json: the target, the measured rates with their 95%
                       intervals, every candidate), and prints them. Ctrl-C keeps the best so far

Headless and screenshot options:
  --level N            the level of the first match, 1 to 4 as players count them (default 1);
                       the summaries count levels the same way
  --seed N             seed of the run's random source (default 1)
  --matches N          number of matches; consecutive wins advance the level (default 1)
  --chains K           deal the matches out to K chains, each playing on from a fresh start
                       (chain 1 on the run's seed, the others on seeds drawn from it); a chain's
                       wins advance its level. Default 1: one chain, as the matches always played
  --per-level N        N single matches started on each of the four levels (4N chains), so each
                       level's figures count the same number of matches
  --jobs N             play up to N chains side by side in worker processes (default: one per
                       core this process may use); the results are the same for any N. One chain
                       cannot be split: use --chains or --per-level to use the cores
  --shard I/N          play only the I-th of N shares of the run's chains (whole chains), as a
                       machine of N would; gunrush merge joins their --json summaries
  --time-limit S       game seconds per match before it counts as a timeout (default 300)
  --autopilot          the player is steered by the autopilot (default)
  --idle               the player's stick stays centred; the summary warns when it wins
  --skill NAME         how well the autopilot plays: novice (late, wobbly, sees walls late),
                       average (the default, as it always played) or expert (sees walls
                       earlier and runs where its target is going)
  --replay FILE        play back a recorded run (its seed, levels, nickname and sticks); a
                       damaged file or one whose header these options would refuse is refused
  --record FILE        write this run's seed, levels, nickname and sticks to FILE, which must
                       be writable before the first match starts
  --json               print the summary as one JSON document
  --report FILE        also write an HTML page with plots of the run (self-contained)
  --no-progress        no progress bar on standard error
  --frames N           frames to run before a screenshot (default 300)
  --shot NAME          a ready-made screenshot, checked for what it must show: menu, match
                       (play pressed, the autopilot steering), win (the first level played
                       until its win panel shows), loss, pause, hint, or arena1 to arena4 (the
                       name plates on each arena, with their contrast measured)
  --content DIR        the content folder (default: $GUNRUSH_CONTENT or the source tree's)

Changing the content's numbers for one run (headless runs and comparisons; the files stay as
they are):
  --set KEY=VALUE      set one number: bot.NAME for the bots' numbers (content/resources/
                       Bots.json, such as bot.scanRange=12), gun.KIND.FIELD for a gun's row of
                       Guns.json by its kind and the field's JSON name (gun.Shotgun.range=9,
                       gun.Carabine.damage.bot=20, gun.SubmachineGun.pattern.shots=12)
  --override FILE.json the same keys in one JSON object of numbers, flat ({"bot.scanRange": 12})
                       or nested ({"bot": {"scanRange": 12}}); any number of --set and
                       --override combine in the order given, a later value of a key winning
  --list-keys          list every key with its kind, range and value in the content
  An unknown key, a value that is not a number, a fraction for a whole number, a value out of
  the key's range, bad JSON or a missing file stop the run before its first match (exit 2).
  The summary (text and --json) lists each change with the shipped and the new value; worker
  processes and shards play with the same changes, and merge refuses shards with other ones.
  --record and --replay hold the shipped numbers only and take no --set or --override.

Window:
  --window WxH         the window's size at start (default 540x960; a screenshot's size too)
  --show-fps           start with the frame-rate readout shown
  Keys: arrows or WASD steer, Enter plays or presses an end panel's button, Escape or P pauses
  and resumes, F3 shows frames per second with the frame's simulation and drawing times, F11
  toggles fullscreen. The mouse dragged in the lower half is the joystick.

Where things are kept: the nickname and the other preferences (sound, vibration, hints, best
points) in $XDG_DATA_HOME/gunrush/preferences.dat (else ~/.local/share/gunrush/); analytics
lines in $XDG_STATE_HOME/gunrush/analytics.jsonl (else ~/.local/state/gunrush/). The web page
keeps both in the browser's local storage under "gunrush:".

SIGINT, SIGTERM or SIGHUP stop a headless run after its current frame: it prints the summary of
the matches finished, records those, and exits with 130, 143 or 129 (128 + the signal's number).
A second signal ends it at once. With worker processes (--jobs) the stop is passed on to them and
the summary holds every match they finished. A worker that dies ends the run with an error that
names its chain and how to play that chain alone. Bad options and failed runs exit with 2.
)";
}

// Returns the settings read so far together with an error when something is wrong, so a filled
// error makes the other fields incomplete. Flags that write the same field overrule each other and
// the last one wins: "--headless --help" ends in kHelp. An error still beats a mode, as "--help
// --nonsense" comes back with the unknown option's message.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  // A subcommand counts only as the very first argument. What follows it is left unread here,
  // because its own reader knows flags that the loop below would refuse. Anywhere else the word
  // falls through to the unknown option message, as in "--seed 5 compare".
  if (!arguments.empty() && arguments.front() == "compare") {
    line.mode = Mode::kCompare;
    return line;
  }
  if (!arguments.empty() && arguments.front() == "merge") {
    line.mode = Mode::kMerge;
    return line;
  }
  if (!arguments.empty() && arguments.front() == "tune") {
    line.mode = Mode::kTune;
    return line;
  }
  // The worker flag has to stand alone. With anything beside it the line goes through the loop,
  // which does not know the flag and refuses it.
  if (arguments.size() == 1 && arguments.front() == "--run-worker") {
    line.mode = Mode::kWorker;
    return line;
  }
  // Captures the result by reference and returns a copy of it, so "return fail(...)" leaves the
  // parser in one step with the message set and the earlier flags still filled in.
  const auto fail = [&line](std::string message) {
    line.error = std::move(message);
    return line;
  };
  // A number in line.runner does not tell whether it was typed or is the default. These two
  // remember it for the --per-level check after the loop; the level has such a flag in CommandLine
  // itself.
  bool matchesGiven = false;
  bool chainsGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& flag = arguments[i];
    // Takes the next argument as the flag's value and moves the loop's index past it, so it is not
    // read again as a flag. The argument is taken whatever it looks like, even with leading
    // dashes. At the end of the line it returns false and leaves both the index and the output
    // alone. The flag reference stays on its own element, so messages still name the right option
    // afterwards.
    const auto value = [&](std::string& out) {
      if (i + 1 >= arguments.size()) return false;
      out = arguments[++i];
      return true;
    };
    // Fresh for each flag, which the number options depend on: they ignore the result of value()
    // and let an empty text be refused. Were the string shared between rounds, "--seed 3 --level"
    // would read the 3 again and start on level 3.
    std::string text;
    std::optional<std::string> bad;
    if (flag == "--help" || flag == "-h") {
      line.mode = Mode::kHelp;
    } else if (flag == "--headless") {
      line.mode = Mode::kHeadless;
    } else if (flag == "--check-content") {
      line.mode = Mode::kCheckContent;
    } else if (flag == "--screenshot") {
      if (!value(line.screenshotFile)) return fail("--screenshot needs a file name");
      line.mode = Mode::kScreenshot;
    } else if (flag == "--sound") {
      // The name is not looked up here, since the sounds are not loaded yet. RunSoundTool does
      // that, and it also asks for --out, which "list" can do without.
      if (!value(line.sound)) return fail("--sound needs a sound's name or \"list\"");
      line.mode = Mode::kSound;
    } else if (flag == "--out") {
      if (!value(line.soundOut)) return fail("--out needs a file name");
    } else if (flag == "--frames") {
      value(text);  // a missing value reads as empty, which the reader refuses
      bad = ReadWholeOption(flag, text, 1, std::numeric_limits<int>::max(), line.screenshotFrames);
      // The given flag below is set after this return, so it stands for a number that was read and
      // accepted, not just for a flag that was seen.
      if (bad) return fail(*bad);
      line.framesGiven = true;
    } else if (flag == "--shot") {
      // Only the name is checked and kept; none of the preset's settings are merged here. That is
      // why "--shot win --level 2" and "--level 2 --shot win" give the same result. The test for a
      // value comes first, so the lookup is not made without a name.
      if (!value(line.shotPreset) || !ScreenshotPreset(line.shotPreset)) {
        return fail("--shot needs one of menu, match, win, loss, pause, hint, arena1 to arena4");
      }
    } else if (flag == "--level") {
      // Players count levels from 1; the level counter underneath counts from 0.
      int shown = 0;
      value(text);
      // The upper bound is in the players' count, one above the highest counter value: a typed 4
      // is accepted and stored as 3, and a typed 0 is refused before it could become -1.
      bad = ReadWholeOption(flag, text, 1, Level::kHighestLevel + 1, shown);
      if (bad) return fail(*bad);
      line.runner.level = shown - 1;
      line.levelGiven = true;
    } else if (flag == "--seed") {
      value(text);
      // A seed may be any 64-bit value, zero included. The lower bound is spelled as std::uint64_t
      // so that both bounds have the seed's own type.
      bad = ReadWholeOption(flag, text, std::uint64_t{0}, std::numeric_limits<std::uint64_t>::max(),
                            line.runner.seed);
      if (bad) return fail(*bad);
      line.seedGiven = true;
    } else if (flag == "--matches") {
      value(text);
      bad = ReadWholeOption(flag, text, 1, std::numeric_limits<int>::max(), line.runner.matches);
      if (bad) return fail(*bad);
      matchesGiven = true;
    } else if (flag == "--chains") {
      value(text);
      bad = ReadWholeOption(flag, text, 1, std::numeric_limits<int>::max(), line.runner.chains);
      if (bad) return fail(*bad);
      chainsGiven = true;
    } else if (flag == "--per-level") {
      value(text);
      // The lowest accepted number is 1, so a perLevel above 0 can stand for "the option was
      // given" in the check after the loop.
      bad = ReadWholeOption(flag, text, 1, kMostPerLevel, line.runner.perLevel);
      if (bad) return fail(*bad);
    } else if (flag == "--jobs") {
      value(text);
      bad = ReadWholeOption(flag, text, 1, kMostJobs, line.runner.jobs);
      if (bad) return fail(*bad);
      line.runner.jobsGiven = true;
    } else if (flag == "--shard") {
      // ParseShard runs only when there is a value. Without one the shard is empty too, and the
      // message then quotes an empty text.
      const auto shard = value(text) ? ParseShard(text) : std::nullopt;
      if (!shard) {
        return fail("--shard needs I/N, whole numbers with 1 <= I <= N, such as 2/4; \"" + text +
                    "\" is not that");
      }
      line.runner.shard = *shard;
    } else if (flag == "--time-limit") {
      value(text);
      bad = ReadSecondsOption(flag, text, line.runner.timeLimitSeconds);
      if (bad) return fail(*bad);
      line.timeLimitGiven = true;
    } else if (flag == "--autopilot") {
      // --autopilot, --idle and --replay write the same field, so the last of them decides who
      // steers. The checks after the loop ask for this field and not for a replay file name.
      line.runner.input = RunnerOptions::Input::kAutopilot;
      line.inputGiven = true;
    } else if (flag == "--idle") {
      line.runner.input = RunnerOptions::Input::kIdle;
      line.inputGiven = true;
    } else if (flag == "--replay") {
      if (!value(text)) return fail("--replay needs a file name");
      line.runner.input = RunnerOptions::Input::kReplay;
      line.runner.replayFile = text;
    } else if (flag == "--record") {
      if (!value(text)) return fail("--record needs a file name");
      line.runner.recordFile = text;
    } else if (flag == "--skill") {
      const auto skill = value(text) ? lab::ParseSkill(text) : std::nullopt;
      if (!skill) return fail("--skill needs one of novice, average, expert");
      line.runner.skill = *skill;
    } else if (flag == "--report") {
      if (!value(text)) return fail("--report needs a file name");
      line.runner.reportFile = text;
    } else if (flag == "--json") {
      line.runner.json = true;
    } else if (flag == "--no-progress") {
      line.runner.progress = false;
    } else if (flag == "--window") {
      if (!value(text) || !ParseSize(text, line.windowWidth, line.windowHeight)) {
        return fail("--window needs a size such as 960x540 (each side 64 to 8192)");
      }
    } else if (flag == "--show-fps") {
      line.showFps = true;
    } else if (flag == "--set") {
      if (!value(text)) return fail("--set needs KEY=VALUE, such as bot.scanRange=12");
      // The changes pile up in one tuning object in the order of the flags, shared with
      // --override. That order matters, because a later value of a key replaces an earlier one.
      bad = ReadSetOption(flag, text, line.runner.tuning);
      if (bad) return fail(*bad);
    } else if (flag == "--override") {
      if (!value(text)) return fail("--override needs a JSON file of keys and numbers");
      // The file is read during parsing, so a missing file or bad JSON is reported like any other
      // wrong option, before a match starts.
      bad = ReadOverrideFile(text, line.runner.tuning);
      if (bad) return fail(*bad);
    } else if (flag == "--list-keys") {
      line.mode = Mode::kListKeys;
    } else if (flag == "--content") {
      if (!value(text)) return fail("--content needs a folder");
      line.runner.contentRoot = text;
    } else {
      return fail("unknown option \"" + flag + "\" (see gunrush --help)");
    }
  }
  // Recording into the file that is being played back would overwrite the run while it is still
  // needed. The two names are compared as they were typed.
  if (line.runner.input == RunnerOptions::Input::kReplay && !line.runner.recordFile.empty() &&
      line.runner.recordFile == line.runner.replayFile) {
    return fail("--record and --replay name the same file");
  }
  // Tested after the loop so that both orders are caught, "--set" before "--record" as well as
  // after it. A recording has no place for changed numbers, so playing it back would give another
  // run.
  if (!line.runner.tuning.empty() &&
      (line.runner.input == RunnerOptions::Input::kReplay || !line.runner.recordFile.empty())) {
    return fail(
        "--record and --replay hold the shipped numbers only: they take no --set or --override");
  }
  // A comparison reads its run options as a line without a mode (kPlay); main refuses a window
  // or menu played with changes.
  if (!line.runner.tuning.empty() && line.mode != Mode::kHeadless && line.mode != Mode::kPlay) {
    // Reached by lines such as "--set bot.scanRange=12 --screenshot a.png", and also by
    // --list-keys or --help beside a change.
    return fail("--set and --override change the numbers of a headless run (--headless) only");
  }
  // The option already fixes the starting levels and the number of matches, so a second source for
  // either would contradict it. Even "--matches 1" is refused, as what counts is that it was
  // typed.
  if (line.runner.perLevel > 0 && (matchesGiven || chainsGiven || line.levelGiven)) {
    return fail(
        "--per-level plays a set number of matches on every level: it takes no --matches, "
        "--chains or --level");
  }
  // Needs the finished runner options, so it comes last. When it finds nothing, the error stays
  // empty and the line is ready for use.
  if (const std::optional<std::string> fault = RunShapeFault(line.runner)) return fail(*fault);
  return line;
}

}  // namespace gunrush
