/*
 * Serves chains of matches to a parent process over text streams, one JSON document a line.
 * RunChainWorker first reads the run's options, then answers request after request by playing the
 * chain and writing its matches and a closing line. It leaves the loop at the end of input, after
 * an interrupted chain or on an error.
 */
#include "app/chain_worker.h"

#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "app/chain_player.h"
#include "app/headless_runner.h"
#include "app/run_summary.h"
#include "app/stop_signals.h"
#include "engine/core/log.h"

namespace gunrush {
namespace {

// Null means the input has ended. Malformed text gives a discarded value instead, which is not
// null, so the request loop goes on to ChainOfRequest and its refusal rather than finishing
// quietly.
nlohmann::json ReadLine(std::istream& in) {
  std::string line;
  if (!std::getline(in, line)) return nullptr;
  return nlohmann::json::parse(line, nullptr, false);
}

}  // namespace

nlohmann::json ChainRequest(const ChainPlan& chain) {
  return {{"chain",
           {{"index", chain.index},
            {"seed", chain.seed},
            {"level", chain.level},
            {"matches", chain.matches}}}};
}

// A request that is no object, a missing field and a wrong type make the library throw; the single
// catch turns each of them into an empty result.
std::optional<ChainPlan> ChainOfRequest(const nlohmann::json& request) {
  try {
    const nlohmann::json& fields = request.at("chain");
    ChainPlan chain;
    chain.index = fields.at("index").get<int>();
    chain.seed = fields.at("seed").get<std::uint64_t>();
    chain.level = fields.at("level").get<int>();
    chain.matches = fields.at("matches").get<int>();
    return chain;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

int RunChainWorker(std::istream& in, std::ostream& out, std::ostream& err) {
  const nlohmann::json first = ReadLine(in);
  std::string error;
  const std::optional<RunnerOptions> options = first.is_object() && first.contains("run")
                                                   ? OptionsOfRun(first.at("run"), error)
                                                   : std::nullopt;
  if (!options) {
    err << "gunrush worker: error: no run to play " << error << "\n";
    return 2;
  }
  const StopSignals stopSignals;
  eng::Log log(err);
  log.SetQuiet(true);
  for (nlohmann::json request = ReadLine(in); !request.is_null(); request = ReadLine(in)) {
    const std::optional<ChainPlan> chain = ChainOfRequest(request);
    if (!chain) {
      err << "gunrush worker: error: not a chain to play: " << request.dump() << "\n";
      return 2;
    }
    const auto report = [&out](const PlayedMatch& match) {
      // Flushed line by line, since a reader on a pipe would otherwise see nothing until the
      // buffer fills.
      out << nlohmann::json{{"match", MatchJson(match)}}.dump() << "\n" << std::flush;
    };
    ChainResult result;
    if (!PlayChain(*chain, *options, nullptr, nullptr, log, report, result)) {
      out << nlohmann::json{{"failed", chain->index}}.dump() << "\n" << std::flush;
      return 2;
    }
    out << nlohmann::json{{"done", chain->index},
                          {"interrupted", result.interrupted},
                          {"peakMemoryMiB", PeakMemoryMiB()}}
               .dump()
        << "\n"
        << std::flush;
    if (result.interrupted) break;
  }
  return 0;
}

}  // namespace gunrush
