/*
 * Spreads a run's chains over worker processes and gathers their results on one thread that waits
 * in poll. Run starts the workers, sends each the run's settings and a first chain, then loops
 * over PassOnStop and Step until no worker is left. Step hands complete lines to Handle, which
 * stores matches and, on a finished chain, calls Dispatch for the next one; an ended output goes
 * to Ended, which tells a normal end from a failure. The settings go to a worker ahead of its
 * first chain request.
 */
#include "app/worker_pool.h"

#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/chain_worker.h"
#include "app/headless_runner.h"
#include "app/run_summary.h"
#include "app/stop_signals.h"
#include "app/worker_process.h"

namespace gunrush {
namespace {

constexpr int kPollMilliseconds = 100;  // how soon a stop signal is passed on

// A worker that is gone must fail a write rather than end this process with SIGPIPE.
class PipeSignalIgnored {
 public:
  PipeSignalIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous_);
  }
  ~PipeSignalIgnored() { sigaction(SIGPIPE, &previous_, nullptr); }
  PipeSignalIgnored(const PipeSignalIgnored&) = delete;
  PipeSignalIgnored& operator=(const PipeSignalIgnored&) = delete;

 private:
  struct sigaction previous_ {};
};

// One worker's place in the pool. An empty chain while ended is false means the worker was told to
// finish and its output has yet to close.
struct Slot {
  std::unique_ptr<WorkerProcess> process;
  std::optional<std::size_t> chain;  // place in the plan of the chain it plays
  bool ended = false;
};

class Pool {
 public:
  Pool(const std::vector<ChainPlan>& plan, const RunnerOptions& options, const MatchSink& onMatch,
       PoolResult& result)
      : plan_(plan), options_(options), onMatch_(onMatch), result_(result) {}

  bool Run(int jobs, std::string& error) {
    const std::string program =
        options_.workerProgram.empty() ? "/proc/self/exe" : options_.workerProgram.string();
    const std::string runLine = nlohmann::json{{"run", RunJson(options_)}}.dump();
    // No more workers than chains, and at least one job: 2 chains with 8 jobs start 2 workers, 16
    // chains with 0 jobs start 1. An empty plan starts none and succeeds at once.
    const std::size_t count = std::min(plan_.size(), static_cast<std::size_t>(std::max(jobs, 1)));
    for (std::size_t w = 0; w < count; ++w) {
      Slot slot;
      slot.process = WorkerProcess::Start(program, error);
      if (!slot.process) return false;
      slot.process->Send(runLine);  // a worker gone at once shows as its end, below
      slots_.push_back(std::move(slot));
      Dispatch(slots_.back());
    }
    result_.jobs = static_cast<int>(count);
    while (std::any_of(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.ended; })) {
      PassOnStop();
      if (!Step(error)) return false;
    }
    // The map is ordered by place in the plan, so the results come out in that order whichever
    // chain finished first. A failed run never gets here and leaves result.chains empty.
    for (auto& [place, chain] : started_) result_.chains.push_back(std::move(chain));
    return true;
  }

 private:
  // Gives the slot's worker the next chain, or, with none left or a stop asked for, the end of
  // its input.
  void Dispatch(Slot& slot) {
    if (stopping_ || next_ >= plan_.size()) {
      slot.process->CloseInput();
      return;
    }
    // Recorded whether or not Send succeeds: if the worker is already gone, Ended finds the chain
    // here and names it in the error.
    slot.chain = next_;
    started_[next_].plan = plan_[next_];
    slot.process->Send(ChainRequest(plan_[next_]).dump());
    ++next_;
  }

  void PassOnStop() {
    if (stopping_ || StopSignals::Received() == 0) return;
    // Set once, so a worker gets SIGTERM from here a single time and Dispatch gives out no more
    // chains.
    stopping_ = true;
    for (Slot& slot : slots_) {
      if (slot.ended) continue;
      if (slot.chain) slot.process->Signal(SIGTERM);
      slot.process->CloseInput();
    }
  }

  bool Step(std::string& error) {
    std::vector<pollfd> fds;
    std::vector<Slot*> polled;
    for (Slot& slot : slots_) {
      if (slot.ended) continue;
      fds.push_back({slot.process->OutputFd(), POLLIN, 0});
      polled.push_back(&slot);
    }
    // A timeout returns to Run too, which checks for a stop before polling again; this covers a
    // signal that arrives just before poll begins to wait.
    if (poll(fds.data(), fds.size(), kPollMilliseconds) <= 0) return true;  // EINTR: a signal
    for (std::size_t i = 0; i < fds.size(); ++i) {
      // Any event counts, not only POLLIN: a closed pipe can report POLLHUP alone, and only
      // reading it finds the end.
      if (fds[i].revents == 0) continue;
      Slot& slot = *polled[i];
      std::vector<std::string> lines;
      const bool open = slot.process->ReadLines(lines);
      for (const std::string& line : lines) {
        if (!Handle(slot, line, error)) return false;
      }
      if (!open && !Ended(slot, error)) return false;
    }
    return true;
  }

  // "chain 3 of 16 (seed 42, from level 2, 12 matches)"
  std::string Describe(std::size_t place) const {
    const ChainPlan& chain = plan_[place];
    return "chain " + std::to_string(chain.index + 1) + " of " +
           std::to_string(ChainCount(options_)) + " (seed " + std::to_string(chain.seed) +
           ", from level " + std::to_string(chain.level + 1) + ", " +
           std::to_string(chain.matches) + " matches)";
  }

  // Builds the command that repeats one chain without the pool. Optional settings are added only
  // where they differ from the defaults, and the stored level counts from 0: level 1 becomes
  // --level 2.
  std::string AloneCommand(std::size_t place) const {
    const ChainPlan& chain = plan_[place];
    std::string command = "gunrush --headless --seed " + std::to_string(chain.seed) + " --level " +
                          std::to_string(chain.level + 1) + " --matches " +
                          std::to_string(chain.matches);
    const nlohmann::json run = RunJson(options_);
    if (options_.timeLimitSeconds != RunnerOptions{}.timeLimitSeconds) {
      command += " --time-limit " + run.at("timeLimitSeconds").dump();
    }
    if (options_.input == RunnerOptions::Input::kIdle) command += " --idle";
    if (options_.skill != RunnerOptions{}.skill) {
      command += " --skill " + run.at("skill").get<std::string>();
    }
    if (!options_.contentRoot.empty()) command += " --content " + options_.contentRoot.string();
    return command;
  }

  bool Handle(Slot& slot, const std::string& line, std::string& error) {
    // With exceptions off, bad JSON gives a discarded value, which is not an object and is refused
    // below.
    const nlohmann::json message = nlohmann::json::parse(line, nullptr, false);
    const auto refuse = [&] {
      error = "the worker playing " + (slot.chain ? Describe(*slot.chain) : "no chain") +
              " wrote a line that is not a result: " + line.substr(0, 120);
      return false;
    };
    if (!message.is_object() || !slot.chain) return refuse();
    ChainResult& chain = started_[*slot.chain];
    if (message.contains("match")) {
      std::string why;
      std::optional<PlayedMatch> match = MatchFromJson(message.at("match"), why);
      // The match must carry the number of the chain this worker was given, or it would be filed
      // under the wrong one.
      if (!match || match->chain != chain.plan.index) return refuse();
      chain.matches.push_back(std::move(*match));
      if (onMatch_) onMatch_(chain.matches.back());
      return true;
    }
    if (message.contains("failed")) {
      error = Describe(*slot.chain) + " could not be played: its content did not load";
      return false;
    }
    if (!message.contains("done") || message.at("done") != chain.plan.index) return refuse();
    chain.interrupted = message.value("interrupted", false);
    // The largest single worker's peak, not a sum: 90 and then 120 give 120.
    result_.workerPeakMemoryMiB =
        std::max(result_.workerPeakMemoryMiB, message.value("peakMemoryMiB", 0.0));
    // Cleared before Dispatch, which sets it again only if another chain is left; otherwise a
    // worker that then exits normally would look as if it had died during a chain.
    slot.chain.reset();
    Dispatch(slot);
    return true;
  }

  // The worker's output has ended: fine once it has no chain left, or when a stop cut it.
  bool Ended(Slot& slot, std::string& error) {
    const std::string how = slot.process->Wait();
    slot.ended = true;
    // After a stop, a clean exit and death by the SIGTERM passed on are both expected; a crash
    // still fails the run.
    const bool stopped =
        stopping_ && (slot.process->EndedCleanly() || slot.process->KilledBy(SIGTERM));
    if (slot.chain && stopped) {
      started_[*slot.chain].interrupted = true;
      return true;
    }
    if (slot.chain) {
      error = "the worker playing " + Describe(*slot.chain) + " " + how +
              " before the chain ended; to play that chain alone: " + AloneCommand(*slot.chain);
      return false;
    }
    if (!slot.process->EndedCleanly() && !stopped) {
      error = "a worker " + how + " after its last chain";
      return false;
    }
    return true;
  }

  const std::vector<ChainPlan>& plan_;
  const RunnerOptions& options_;
  const MatchSink& onMatch_;
  PoolResult& result_;
  // Declared before slots_, so destroyed after it: SIGPIPE stays ignored until the workers are
  // gone.
  const PipeSignalIgnored pipeSignal_;
  std::vector<Slot> slots_;
  std::map<std::size_t, ChainResult> started_;  // by place in the plan
  std::size_t next_ = 0;
  bool stopping_ = false;
};

}  // namespace

bool PlayInWorkers(const std::vector<ChainPlan>& plan, const RunnerOptions& options, int jobs,
                   const MatchSink& onMatch, PoolResult& result, std::string& error) {
  result = {};
  Pool pool(plan, options, onMatch, result);
  return pool.Run(jobs, error);
}

}  // namespace gunrush
