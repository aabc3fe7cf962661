/*
 * Joins the JSON summaries of a run's shards into the summary of the whole run. The arguments are
 * read first, then each file is parsed and checked, and its chains are collected, put in index
 * order and tested for duplicates and gaps. The run's description, which must be equal in all the
 * files, supplies the options for the new summary. The first problem found ends the merge with a
 * message and status 2, before anything is written to the output.
 */
#include "app/merge_command.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <sstream>

#include "app/headless_runner.h"
#include "app/lab/lab_report.h"
#include "app/run_summary.h"

namespace gunrush {
namespace {

struct MergeLine {
  std::vector<std::string> files;
  bool json = false;
  std::string reportFile;
};

std::optional<MergeLine> ReadMergeLine(const std::vector<std::string>& arguments,
                                       std::string& error) {
  MergeLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--json") {
      line.json = true;
    } else if (arguments[i] == "--report") {
      if (i + 1 >= arguments.size()) {
        error = "--report needs a file name";
        return std::nullopt;
      }
      // The next argument is taken as the file name whatever it looks like, and advancing i keeps
      // it from being read again as a summary file.
      line.reportFile = arguments[++i];
    } else if (arguments[i].starts_with("--")) {
      error = "unknown option \"" + arguments[i] + "\" (merge takes --json and --report)";
      return std::nullopt;
    } else {
      line.files.push_back(arguments[i]);
    }
  }
  if (line.files.empty()) {
    error = "merge needs the --json summaries of a run's shards (see gunrush --help)";
    return std::nullopt;
  }
  return line;
}

// Returns the parsed summary, or nullopt with the reason in error. An interrupted shard is refused
// here, while a summary without that entry counts as finished.
std::optional<nlohmann::json> ReadSummary(const std::string& file, std::string& error) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) {
    error = file + ": cannot be opened";
    return std::nullopt;
  }
  std::ostringstream bytes;
  bytes << stream.rdbuf();
  // Parsing without exceptions gives a discarded value for malformed text, which is not an object
  // and so fails the test below.
  nlohmann::json summary = nlohmann::json::parse(bytes.str(), nullptr, false);
  if (!summary.is_object() || !summary.contains("run") || !summary.contains("chains")) {
    error = file + ": not a run's --json summary";
    return std::nullopt;
  }
  if (summary.value("interrupted", false)) {
    error = file + ": that shard was stopped before its end, so its chains are incomplete";
    return std::nullopt;
  }
  return summary;
}

struct Merged {
  nlohmann::json run;
  std::vector<ChainResult> chains;
  RunFigures figures;
};

// Every file's chains, checked to be those of one run, each chain once and whole.
std::optional<Merged> MergeFiles(const std::vector<std::string>& files, std::string& error) {
  Merged merged;
  // Grows in step with merged.chains, so the same index finds a chain and its file. Neither may be
  // reordered alone, which is why the sort below works on indices.
  std::vector<std::string> sourceOf;  // the file each chain came from, by chain index
  for (const std::string& file : files) {
    const std::optional<nlohmann::json> summary = ReadSummary(file, error);
    if (!summary) return std::nullopt;
    // The first file sets the run that the others are compared with.
    if (merged.run.is_null()) merged.run = summary->at("run");
    if (summary->at("run") != merged.run) {
      error = file + " is a share of another run than " + files.front() + " (" +
              summary->at("run").dump() + " against " + merged.run.dump() + ")";
      return std::nullopt;
    }
    std::optional<std::vector<ChainResult>> chains = ChainsOfSummary(*summary, error);
    if (!chains) {
      error = file + ": " + error;
      return std::nullopt;
    }
    for (ChainResult& chain : *chains) {
      // A chain must hold all its planned matches, or the merged rates would rest on fewer matches
      // than the run claims. Messages number chains from 1, so index 0 is "chain 1".
      if (static_cast<int>(chain.matches.size()) != chain.plan.matches) {
        error = file + ": chain " + std::to_string(chain.plan.index + 1) + " holds " +
                std::to_string(chain.matches.size()) + " of its " +
                std::to_string(chain.plan.matches) + " matches";
        return std::nullopt;
      }
      merged.chains.push_back(std::move(chain));
      sourceOf.push_back(file);
    }
    // Wall time is added up over the shards, while the memory peaks and the job count are the
    // largest of any shard. Two shards of 10 and 15 seconds give 25.
    merged.figures.wallSeconds += summary->value("wallSeconds", 0.0);
    merged.figures.peakMemoryMiB =
        std::max(merged.figures.peakMemoryMiB, summary->value("peakMemoryMiB", 0.0));
    merged.figures.workerPeakMemoryMiB =
        std::max(merged.figures.workerPeakMemoryMiB, summary->value("workerPeakMemoryMiB", 0.0));
    merged.figures.jobs = std::max(merged.figures.jobs, summary->value("jobs", 1));
  }
  std::vector<std::size_t> order(merged.chains.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return merged.chains[a].plan.index < merged.chains[b].plan.index;
  });
  const int count = merged.run.at("chains").get<int>();
  std::vector<ChainResult> sorted;
  // Sorted indices must run 0, 1, 2 and so on. With 0, 1, 1 the third equals the last one kept and
  // is reported as a duplicate; with 0, 2 the second is not the expected 1, so the loop ends with
  // one chain kept.
  for (std::size_t k = 0; k < order.size(); ++k) {
    const ChainResult& chain = merged.chains[order[k]];
    if (k > 0 && chain.plan.index == sorted.back().plan.index) {
      error = "chain " + std::to_string(chain.plan.index + 1) + " is in both " +
              sourceOf[order[k - 1]] + " and " + sourceOf[order[k]];
      return std::nullopt;
    }
    if (chain.plan.index != static_cast<int>(sorted.size())) break;  // a gap: told below
    sorted.push_back(chain);
  }
  // The number kept is also the index of the first missing chain: with 0 and 2 out of 3, one is
  // kept and "chain 2 of 3" is reported. This catches chains missing at the end as well.
  if (static_cast<int>(sorted.size()) != count) {
    error = "chain " + std::to_string(sorted.size() + 1) + " of " + std::to_string(count) +
            " is in none of the files: a shard is missing";
    return std::nullopt;
  }
  merged.chains = std::move(sorted);
  return merged;
}

}  // namespace

int RunMerge(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  std::string error;
  const std::optional<MergeLine> line = ReadMergeLine(arguments, error);
  // Each step runs only if the one before it succeeded, so error still holds the message of the
  // step that failed, and testing options alone covers all three.
  const std::optional<Merged> merged = line ? MergeFiles(line->files, error) : std::nullopt;
  const std::optional<RunnerOptions> options =
      merged ? OptionsOfRun(merged->run, error) : std::nullopt;
  if (!options) {
    err << "gunrush merge: error: " << error << "\n";
    return 2;
  }
  const nlohmann::json summary = SummaryJson(merged->chains, *options, merged->figures, false);
  if (line->json) {
    out << summary.dump(2) << "\n";
  } else {
    PrintSummary(out, summary);
  }
  // The report is written in addition to the printed summary, and its status becomes that of the
  // command.
  if (!line->reportFile.empty()) return lab::WriteRunReport(summary, line->reportFile, err);
  return 0;
}

}  // namespace gunrush
