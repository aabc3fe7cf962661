/*
 * Compares two runs level by level, whether they are read from files or played on the spot. The
 * command line is sorted into files, options for both variants and changes for B alone; that
 * decides which of the two ways is taken. Each way ends in the same pair of run documents, so
 * comparing, printing and reporting do not depend on where the runs came from. The first error
 * stops the work and is printed once, with status 2.
 */
#include "app/lab/compare_command.h"

#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "app/command_line.h"
#include "app/lab/lab_report.h"
#include "app/lab/run_comparison.h"
#include "app/run_tuning.h"

namespace gunrush::lab {
namespace {

// Holds either two files or run options with at least one change for B; ReadCompareLine returns no
// other combination.
struct CompareLine {
  std::vector<std::string> files;
  std::vector<std::string> runArguments;
  std::optional<std::string> contentB;
  std::optional<Skill> skillB;
  // B's changes to the numbers, made after A's (so B's win where both change a key).
  TuningOverrides tuningB;
  // Kept apart from tuningB, so an override file that adds no entry still counts as a request to
  // play.
  bool tuningBGiven = false;
  std::string reportFile;
};

std::optional<CompareLine> ReadCompareLine(const std::vector<std::string>& arguments,
                                           std::string& error) {
  CompareLine line;
  std::size_t i = 0;
  // Files must come first: the first argument that starts with two dashes ends the list, and a
  // file name after it is treated as a run option.
  for (; i < arguments.size() && !arguments[i].starts_with("--"); ++i) {
    line.files.push_back(arguments[i]);
  }
  for (; i < arguments.size(); ++i) {
    const std::string& flag = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    if (flag == "--set-b" || flag == "--override-b") {
      if (!hasValue) {
        error = flag + " needs a value";
        return std::nullopt;
      }
      // Steps over the value, so the loop does not read it as a flag. Repeated options add to the
      // same list in the order given.
      const std::string& value = arguments[++i];
      const std::optional<std::string> fault = flag == "--set-b"
                                                   ? ReadSetOption(flag, value, line.tuningB)
                                                   : ReadOverrideFile(value, line.tuningB);
      if (fault) {
        error = *fault;
        return std::nullopt;
      }
      line.tuningBGiven = true;
    } else if (flag == "--content-b" || flag == "--skill-b" || flag == "--report") {
      if (!hasValue) {
        error = flag + " needs a value";
        return std::nullopt;
      }
      const std::string& value = arguments[++i];
      if (flag == "--content-b") line.contentB = value;
      if (flag == "--report") line.reportFile = value;
      if (flag == "--skill-b") {
        line.skillB = ParseSkill(value);
        if (!line.skillB) {
          error = "--skill-b needs one of novice, average, expert";
          return std::nullopt;
        }
      }
    } else {
      // Everything not known here is passed on word by word, values included: "--chains 4" becomes
      // two run arguments, which ParseCommandLine judges later.
      line.runArguments.push_back(flag);
    }
  }
  // B must differ from A in something, so run options without a change for B are refused below.
  const bool playing = line.contentB || line.skillB || line.tuningBGiven;
  if (line.files.size() == 2 && !playing && line.runArguments.empty()) return line;
  if (line.files.empty() && playing) return line;
  error = line.files.size() == 2
              ? "two run files take no run options (only --report)"
              : "compare needs two run files (A.json B.json), or run options with --content-b "
                "DIR, --skill-b NAME, --override-b FILE.json or --set-b KEY=VALUE (see gunrush "
                "--help)";
  return std::nullopt;
}

// Plays one variant and reads its printed JSON back, so a played run takes the same form as one
// read from a file. The options are taken by value because the output settings are changed here.
std::optional<LabRun> PlayVariant(RunnerOptions options, const std::string& label,
                                  std::ostream& err, std::string& error) {
  options.json = true;
  // A report asked for in the command belongs to the comparison, not to the single variants.
  options.reportFile.clear();
  std::ostringstream summary;
  err << "gunrush compare: playing variant " << label << "\n";
  if (RunHeadless(options, summary, err) != 0) {
    error = "variant " + label + " could not be played";
    return std::nullopt;
  }
  // A played variant is told apart by its options, which its description shows.
  return ReadRunDocument(nlohmann::json::parse(summary.str()), error);
}

}  // namespace

int RunCompare(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  std::string error;
  const std::optional<CompareLine> line = ReadCompareLine(arguments, error);
  std::optional<LabRun> a;
  std::optional<LabRun> b;
  if (line && line->files.size() == 2) {
    // B is read only if A could be read, so the error text stays that of the first failure.
    a = ReadRunFile(line->files[0], error);
    if (a) b = ReadRunFile(line->files[1], error);
  } else if (line) {
    CommandLine run = ParseCommandLine(line->runArguments);
    // Plain play mode is accepted too, since PlayVariant runs the options headless in any case.
    if (!run.error && (run.mode != Mode::kPlay && run.mode != Mode::kHeadless)) {
      run.error = "compare plays headless runs only";
    } else if (!run.error && (run.runner.input == RunnerOptions::Input::kReplay ||
                              !run.runner.recordFile.empty())) {
      run.error = "compare cannot --replay or --record: the variants play different sticks";
    }
    if (run.error) {
      error = *run.error;
    } else {
      // B starts as a full copy of A's options, seed and match count included, so the variants
      // differ only in what the next lines change.
      RunnerOptions optionsB = run.runner;
      if (line->contentB) optionsB.contentRoot = *line->contentB;
      if (line->skillB) optionsB.skill = *line->skillB;
      // Appended, not merged: if A sets a key to 1 and B sets it to 2, B's list holds both in that
      // order and the later 2 wins.
      optionsB.tuning.insert(optionsB.tuning.end(), line->tuningB.begin(), line->tuningB.end());
      // Both variants' changes are checked before A plays, so a bad key in B costs no run.
      TuningOverrides checkA = run.runner.tuning;
      // The checks get copies, so the lists that are played stay exactly as they were given. B is
      // checked against its own content folder, which may differ from A's.
      TuningOverrides checkB = optionsB.tuning;
      std::optional<std::string> fault = CheckRunTuning(run.runner.contentRoot, checkA);
      if (!fault) fault = CheckRunTuning(optionsB.contentRoot, checkB);
      if (fault) {
        error = *fault;
      } else {
        a = PlayVariant(run.runner, "A", err, error);
        if (a) b = PlayVariant(optionsB, "B", err, error);
      }
    }
  }
  // Each path that leaves a variant empty goes through here, including a command line that could
  // not be read, so line is used below only when it holds a value.
  if (!a || !b) {
    err << "gunrush compare: error: " << error << "\n";
    return 2;
  }
  const std::vector<LevelComparison> levels = CompareRuns(*a, *b);
  PrintComparison(out, *a, *b, levels);
  // The comparison is already printed by now; a failed report changes only the exit status.
  if (!line->reportFile.empty()) return WriteComparisonReport(*a, *b, line->reportFile, err);
  return 0;
}

}  // namespace gunrush::lab
