/*
 * Builds the JSON summary of a run from its played chains, reads such a summary back, and prints
 * it as text. SummaryJson is the one place where the whole summary is put together; PrintSummary
 * works from the JSON alone and needs no chains. OptionsOfRun and ChainsOfSummary go the other way
 * and return nullopt with a reason when a field is missing or does not fit. Writers and readers
 * must agree on the field names and on levels, which count from 0 in memory and from 1 in the
 * JSON, while chain indexes count from 0 in both.
 */
#include "app/run_summary.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>

#include "app/headless_runner.h"
#include "app/lab/lab_summary.h"
#include "app/run_tuning.h"
#include "app/state_digest.h"
#include "game/match/level.h"

namespace gunrush {
namespace {

// What all matches played on one level add up to, whichever chain they belong to. The single
// values are kept, not running sums, because Spread needs the mean before it can add up the
// squares.
struct LevelSummary {
  int wins = 0;
  int losses = 0;
  int timeouts = 0;
  std::vector<double> times;
  std::vector<double> points;
  std::map<int, int> guns;  // gun level reached -> matches
  std::vector<double> botLevels;
};

// Players count levels from 1; the level counter counts from 0.
int ShownLevel(int counter) { return counter + 1; }

// 0 for an empty list, where the division would give NaN.
double Mean(const std::vector<double>& values) {
  if (values.empty()) return 0.0;
  double sum = 0.0;
  for (const double value : values) sum += value;
  return sum / static_cast<double>(values.size());
}

// The sample standard deviation, dividing by one less than the count: 10, 12 and 14 have the mean
// 12 and squares adding up to 8, so the spread is the root of 8 / 2, which is 2. Fewer than two
// values have no spread and would divide by zero, so they give 0.
double Spread(const std::vector<double>& values) {
  if (values.size() < 2) return 0.0;
  const double mean = Mean(values);
  double squares = 0.0;
  for (const double value : values) squares += (value - mean) * (value - mean);
  return std::sqrt(squares / static_cast<double>(values.size() - 1));
}

nlohmann::json LevelsJson(const std::vector<ChainResult>& chains) {
  // Keyed by the level counter, so the list comes out in level order and holds only levels that
  // were played.
  std::map<int, LevelSummary> levels;
  for (const ChainResult& chain : chains) {
    for (const PlayedMatch& match : chain.matches) {
      const MatchReport& report = match.report;
      LevelSummary& summary = levels[report.level];
      summary.wins += report.outcome == MatchOutcome::kWin ? 1 : 0;
      summary.losses += report.outcome == MatchOutcome::kLoss ? 1 : 0;
      summary.timeouts += report.outcome == MatchOutcome::kTimeout ? 1 : 0;
      summary.times.push_back(report.seconds);
      summary.points.push_back(report.points);
      ++summary.guns[report.gunLevel];
      // The bots of all matches go into one pool, so the mean below is per bot: a match with more
      // bots weighs more in it.
      summary.botLevels.insert(summary.botLevels.end(), report.botLevels.begin(),
                               report.botLevels.end());
    }
  }
  nlohmann::json list = nlohmann::json::array();
  for (const auto& [level, summary] : levels) {
    nlohmann::json guns = nlohmann::json::object();
    // JSON keys are text, so gun levels are sorted as text from here on: "10" comes before "2".
    for (const auto& [gun, count] : summary.guns) guns[std::to_string(gun)] = count;
    // An empty list has no largest element to point at, so it must not reach max_element's
    // dereference.
    const double maxBot = summary.botLevels.empty() ? 0.0
                                                    : *std::max_element(summary.botLevels.begin(),
                                                                        summary.botLevels.end());
    list.push_back({{"level", ShownLevel(level)},
                    {"wins", summary.wins},
                    {"losses", summary.losses},
                    {"timeouts", summary.timeouts},
                    {"meanMatchSeconds", Mean(summary.times)},
                    {"matchSecondsSpread", Spread(summary.times)},
                    {"meanKills", Mean(summary.points)},
                    {"gunsReached", guns},
                    {"meanBotLevel", Mean(summary.botLevels)},
                    {"maxBotLevel", static_cast<int>(maxBot)}});
  }
  return list;
}

// The match count here is the planned one; an interrupted chain may hold fewer. The digest is
// taken from the matches actually held, and ChainsOfSummary checks it when reading back.
nlohmann::json ChainJson(const ChainResult& chain) {
  return {{"chain", chain.plan.index},
          {"seed", chain.plan.seed},
          {"level", ShownLevel(chain.plan.level)},
          {"matches", chain.plan.matches},
          {"interrupted", chain.interrupted},
          {"digest", StateDigest::Hex(chain.Digest())}};
}

// "played as ..." and "shard ..." lines for a run of several chains; empty for one chain.
std::string ChainNotes(const nlohmann::json& summary) {
  const nlohmann::json& run = summary.at("run");
  std::string notes;
  const int chains = run.at("chains").get<int>();
  // Asked first, because a per-level run also has more than one chain and would otherwise get the
  // second wording.
  if (const int perLevel = run.at("perLevel").get<int>(); perLevel > 0) {
    notes += "played as " + std::to_string(perLevel) + " match(es) started on each level\n";
  } else if (chains > 1) {
    const int matches = run.at("matches").get<int>();
    // The same division as in PlanRun: 10 matches in 4 chains read "2 to 3", while 12 in 4 read
    // just "3".
    const int shortest = matches / chains;
    notes += "played as " + std::to_string(chains) + " chains of " + std::to_string(shortest) +
             (matches % chains != 0 ? " to " + std::to_string(shortest + 1) : "") + " matches\n";
  }
  const nlohmann::json& held = summary.at("chains");
  if (summary.contains("shard") && !held.empty()) {  // a shard stopped at once holds no chain
    const nlohmann::json& shard = summary.at("shard");
    // The first and last chain stand for the whole share, which works because a shard's chains are
    // consecutive and listed in order. They are shown counting from 1.
    notes += "shard " + shard.at("index").dump() + " of " + shard.at("count").dump() + ": chains " +
             std::to_string(held.front().at("chain").get<int>() + 1) + " to " +
             std::to_string(held.back().at("chain").get<int>() + 1) + " of " +
             std::to_string(chains) + "; gunrush merge joins the shards' --json summaries\n";
  }
  return notes;
}

}  // namespace

// The highest resident size this process has had so far. Worker processes are not in it; their
// peak comes to the summary through RunFigures. 0 when the system gives no answer.
double PeakMemoryMiB() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0.0;
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux reports kibibytes
}

// Starts from the first chain's digest and adds those of the others in the order given, so a run
// of one chain adds nothing to its chain's digest. Callers must pass the chains in run order to
// get comparable values. Without chains it is the value of a fresh digest.
std::uint64_t RunDigest(const std::vector<ChainResult>& chains) {
  if (chains.empty()) return StateDigest().Value();
  StateDigest digest(chains.front().Digest());
  for (std::size_t c = 1; c < chains.size(); ++c) {
    // The cast only changes the type AddInt gets; the 64 bits stay the same.
    digest.AddInt(static_cast<std::int64_t>(chains[c].Digest()));
  }
  return digest.Value();
}

// MatchFromJson reads exactly these fields back, so the two must change together.
nlohmann::json MatchJson(const PlayedMatch& match) {
  return {{"chain", match.chain},
          {"level", ShownLevel(match.report.level)},
          {"result", OutcomeName(match.report.outcome)},
          {"seconds", match.report.seconds},
          {"frames", match.report.frames},
          {"kills", match.report.points},
          {"gunLevel", match.report.gunLevel},
          {"botLevels", match.report.botLevels},
          {"digest", StateDigest::Hex(match.digest)}};
}

// Undoes MatchJson. A missing field or one of the wrong type makes the JSON library throw, and the
// catch turns that into an error text; values of the right type that make no sense are refused by
// the explicit check.
std::optional<PlayedMatch> MatchFromJson(const nlohmann::json& entry, std::string& error) {
  try {
    PlayedMatch match;
    match.chain = entry.at("chain").get<int>();
    match.report.level = entry.at("level").get<int>() - 1;
    const auto outcome = OutcomeFromName(entry.at("result").get<std::string>());
    const auto digest = StateDigest::FromHex(entry.at("digest").get<std::string>());
    // Level 0 in the file has become -1 here and is refused, as is anything past the highest
    // level. The two optionals must be tested before they are dereferenced below.
    if (!outcome || !digest || match.report.level < 0 ||
        match.report.level > Level::kHighestLevel) {
      error = "a match with a bad level, result or digest: " + entry.dump();
      return std::nullopt;
    }
    match.report.outcome = *outcome;
    match.digest = *digest;
    match.report.seconds = entry.at("seconds").get<double>();
    match.report.frames = entry.at("frames").get<int>();
    match.report.points = entry.at("kills").get<int>();
    match.report.gunLevel = entry.at("gunLevel").get<int>();
    match.report.botLevels = entry.at("botLevels").get<std::vector<int>>();
    return match;
  } catch (const nlohmann::json::exception& failure) {
    error = std::string("a match entry is missing a field or has one of the wrong kind: ") +
            failure.what();
    return std::nullopt;
  }
}

// Describes the run as a whole. The shard and the number of jobs are left out, so shards started
// with the same run options give the same description.
nlohmann::json RunJson(const RunnerOptions& options) {
  nlohmann::json run = {{"seed", options.seed},
                        {"matches", options.perLevel > 0 ? ChainCount(options) : options.matches},
                        {"chains", ChainCount(options)},
                        {"perLevel", options.perLevel},
                        {"level", ShownLevel(options.level)},
                        {"timeLimitSeconds", options.timeLimitSeconds},
                        {"input", lab::InputName(options.input)},
                        {"skill", lab::SkillName(options.skill)},
                        {"content", options.contentRoot.string()}};
  // Only a run with changes lists them, so the description of any other reads as it always has.
  if (!options.tuning.empty()) run["tuning"] = TuningJson(options.tuning);
  return run;
}

// Undoes RunJson, so that RunJson of the result describes the same run again. The shard is not
// part of the description and keeps its default, so a summary made from these options is one of
// the whole run.
std::optional<RunnerOptions> OptionsOfRun(const nlohmann::json& run, std::string& error) {
  try {
    RunnerOptions options;
    options.seed = run.at("seed").get<std::uint64_t>();
    options.matches = run.at("matches").get<int>();
    options.perLevel = run.at("perLevel").get<int>();
    // In a per-level run the chain count follows from perLevel: 20 chains at 5 per level come back
    // as perLevel 5 and chains 0, from which ChainCount makes 20 again.
    options.chains = options.perLevel > 0 ? 0 : run.at("chains").get<int>();
    options.level = run.at("level").get<int>() - 1;
    options.timeLimitSeconds = run.at("timeLimitSeconds").get<double>();
    const std::string input = run.at("input").get<std::string>();
    const auto skill = lab::ParseSkill(run.at("skill").get<std::string>());
    bool inputKnown = false;
    // Compared with the names InputName itself gives, so writing and reading share one spelling.
    // An input kind missing from this list would be written but refused here.
    for (const auto kind : {RunnerOptions::Input::kAutopilot, RunnerOptions::Input::kIdle,
                            RunnerOptions::Input::kReplay}) {
      if (input == lab::InputName(kind)) {
        options.input = kind;
        inputKnown = true;
      }
    }
    if (!inputKnown || !skill) {
      error = "the run's input or skill is unknown: " + run.dump();
      return std::nullopt;
    }
    options.skill = *skill;
    options.contentRoot = run.at("content").get<std::string>();
    if (run.contains("tuning")) {
      std::optional<TuningOverrides> tuning = TuningOfJson(run.at("tuning"), error);
      // TuningOfJson has put the reason into `error`.
      if (!tuning) return std::nullopt;
      options.tuning = std::move(*tuning);
    }
    return options;
  } catch (const nlohmann::json::exception& failure) {
    error = std::string("the run's description is incomplete: ") + failure.what();
    return std::nullopt;
  }
}

nlohmann::json SummaryJson(const std::vector<ChainResult>& chains, const RunnerOptions& options,
                           const RunFigures& figures, bool interrupted) {
  nlohmann::json matchList = nlohmann::json::array();
  nlohmann::json chainList = nlohmann::json::array();
  double simulated = 0.0;
  // Matches are listed chain by chain in playing order. ChainsOfSummary relies on this when it
  // puts each chain together again.
  for (const ChainResult& chain : chains) {
    for (const PlayedMatch& match : chain.matches) {
      matchList.push_back(MatchJson(match));
      simulated += match.report.seconds;
    }
    chainList.push_back(ChainJson(chain));
  }
  // The match count is that of the matches played, while the one inside "run" is the planned
  // number; an interrupted run can have fewer of the first.
  nlohmann::json summary = {{"seed", options.seed},
                            {"run", RunJson(options)},
                            {"matchCount", matchList.size()},
                            {"simulatedSeconds", simulated},
                            {"wallSeconds", figures.wallSeconds},
                            {"peakMemoryMiB", figures.peakMemoryMiB},
                            {"jobs", figures.jobs},
                            {"workerPeakMemoryMiB", figures.workerPeakMemoryMiB},
                            {"levels", LevelsJson(chains)},
                            {"matches", matchList},
                            {"chains", chainList},
                            {"interrupted", interrupted},
                            {"digest", StateDigest::Hex(RunDigest(chains))}};
  if (!options.tuning.empty()) summary["tuning"] = TuningJson(options.tuning);
  // Only a share of a run carries this field. ChainNotes takes its presence as the sign to print
  // the shard line.
  if (options.shard.count > 1) {
    summary["shard"] = {{"index", options.shard.index}, {"count", options.shard.count}};
  }
  // Called once the general fields are in place, so it adds to a filled summary.
  lab::AddLabFields(summary, options);
  return summary;
}

// Goes through the summary in three passes: the listed chains, then the matches, each put into its
// chain, and last the digests, which can only be compared once a chain has all its matches.
std::optional<std::vector<ChainResult>> ChainsOfSummary(const nlohmann::json& summary,
                                                        std::string& error) {
  try {
    std::vector<ChainResult> chains;
    // A chain's index is not its place in the list: a shard holding chains 3 to 5 has chain 3 in
    // place 0.
    std::map<int, std::size_t> slotOf;  // chain index -> place in `chains`
    for (const nlohmann::json& entry : summary.at("chains")) {
      ChainResult chain;
      chain.plan.index = entry.at("chain").get<int>();
      chain.plan.seed = entry.at("seed").get<std::uint64_t>();
      chain.plan.level = entry.at("level").get<int>() - 1;
      chain.plan.matches = entry.at("matches").get<int>();
      chain.interrupted = entry.at("interrupted").get<bool>();
      // The size before the push is the place this chain is about to take. emplace leaves an
      // existing entry alone and reports it, which is how a chain listed twice is found.
      if (!slotOf.emplace(chain.plan.index, chains.size()).second) {
        error = "chain " + std::to_string(chain.plan.index + 1) + " is listed twice";
        return std::nullopt;
      }
      chains.push_back(std::move(chain));
    }
    for (const nlohmann::json& entry : summary.at("matches")) {
      std::optional<PlayedMatch> match = MatchFromJson(entry, error);
      if (!match) return std::nullopt;
      const auto slot = slotOf.find(match->chain);
      if (slot == slotOf.end()) {
        error = "a match of chain " + std::to_string(match->chain + 1) + ", which is not listed";
        return std::nullopt;
      }
      // Appended in the order of the file, which must be the order of play for the digest to come
      // out the same.
      chains[slot->second].matches.push_back(std::move(*match));
    }
    for (const ChainResult& chain : chains) {
      // Every listed chain was pushed in turn, so its place in `chains` is also its place in the
      // JSON list.
      const nlohmann::json& listed = summary.at("chains").at(slotOf.at(chain.plan.index));
      if (StateDigest::Hex(chain.Digest()) != listed.at("digest").get<std::string>()) {
        error = "chain " + std::to_string(chain.plan.index + 1) +
                "'s matches do not give the digest it lists";
        return std::nullopt;
      }
    }
    return chains;
  } catch (const nlohmann::json::exception& failure) {
    error = std::string("not a run's --json summary: ") + failure.what();
    return std::nullopt;
  }
}

// Expects a complete summary as SummaryJson makes it; a missing field throws. Number formats set
// on the stream stay in force until the next change, so the order of the output matters.
void PrintSummary(std::ostream& out, const nlohmann::json& summary) {
  const double simulated = summary.at("simulatedSeconds").get<double>();
  const double wall = summary.at("wallSeconds").get<double>();
  // The rate is simulated time over wall time: 300 s played in 1.5 s show as 200. A wall time of 0
  // shows 0 instead of dividing.
  out << "gunrush headless: " << summary.at("matchCount").get<int>() << " match(es), " << std::fixed
      << std::setprecision(1) << simulated << " s simulated in " << std::setprecision(2) << wall
      << " s (" << std::setprecision(0) << (wall > 0 ? simulated / wall : 0.0)
      << " simulated s per s), peak " << std::setprecision(1)
      << summary.at("peakMemoryMiB").get<double>() << " MiB resident";
  if (const int jobs = summary.at("jobs").get<int>(); jobs > 1) {
    // Printed with the one decimal still set for the peak memory above.
    out << ", " << jobs << " workers of up to " << summary.at("workerPeakMemoryMiB").get<double>()
        << " MiB";
  }
  out << "\n";
  for (const nlohmann::json& level : summary.at("levels")) {
    out << "level " << level.at("level").get<int>() << ": " << level.at("wins").get<int>()
        << " won, " << level.at("losses").get<int>() << " lost, " << level.at("timeouts").get<int>()
        << " timed out; match time " << std::setprecision(1)
        << level.at("meanMatchSeconds").get<double>() << " s +/- "
        << level.at("matchSecondsSpread").get<double>() << "; kills per match "
        << level.at("meanKills").get<double>() << "; guns reached";
    for (const auto& [gun, count] : level.at("gunsReached").items()) {
      out << " " << gun << ":" << count.get<int>();
    }
    out << "; bot levels mean " << std::setprecision(2) << level.at("meanBotLevel").get<double>()
        << " max " << level.at("maxBotLevel").get<int>() << "\n";
  }
  // The notes come as finished text, empty where they do not apply, so the digest stays on the
  // last line.
  out << ChainNotes(summary) << TuningNotes(summary) << lab::SummaryNotes(summary) << "digest "
      << summary.at("digest").get<std::string>() << "\n";
}

}  // namespace gunrush
