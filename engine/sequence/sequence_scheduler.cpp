#include "engine/sequence/sequence_scheduler.h"

#include <algorithm>

namespace eng {
namespace {
// Game time is summed from float frame times in double; this absorbs the round-off so a wait of
// 0.05 s at 100 frames per second ends after exactly five frames.
constexpr double kTimeTolerance = 1e-6;
}  // namespace

SequenceScheduler::~SequenceScheduler() { StopEverything(); }

SequenceHandle SequenceScheduler::Start(Component& host, Sequence routine, double now,
                                        std::int64_t frame) {
  Sequence::Handle handle = routine.Release();
  if (!handle) return {};
  auto entry = std::make_unique<Entry>();
  entry->handle = handle;
  entry->host = &host;
  Entry& started = *entry;
  SequenceHandle result{std::weak_ptr<const bool>(entry->alive)};
  entries_.push_back(std::move(entry));
  Step(started, now, frame);
  Sweep();
  return result;
}

void SequenceScheduler::Step(Entry& entry, double now, std::int64_t frame) {
  auto& promise = entry.handle.promise();
  promise.wait = {};
  entry.running = true;
  ++resumeDepth_;
  entry.handle.resume();
  --resumeDepth_;
  entry.running = false;
  if (entry.finished) {  // stopped from inside its own step
    Finish(entry);
    return;
  }
  if (entry.handle.done()) {
    const std::exception_ptr failure = promise.failure;
    Finish(entry);
    if (failure) std::rethrow_exception(failure);
    return;
  }
  entry.beganFrame = frame;
  entry.dueTime = now + (promise.wait.kind == SequenceWait::Kind::kSeconds
                             ? static_cast<double>(promise.wait.seconds)
                             : 0.0);
}

bool SequenceScheduler::IsDue(const Entry& entry, double now, std::int64_t frame) {
  if (entry.finished || entry.running || frame <= entry.beganFrame) return false;
  const SequenceWait& wait = entry.handle.promise().wait;
  switch (wait.kind) {
    case SequenceWait::Kind::kSeconds:
      return now + kTimeTolerance >= entry.dueTime;
    case SequenceWait::Kind::kSequence:
      return wait.awaited.expired();
    case SequenceWait::Kind::kFrame:
    case SequenceWait::Kind::kNone:
      return true;
  }
  return true;
}

void SequenceScheduler::ResumeDue(double now, std::int64_t frame) {
  // Indexing: a resumed sequence may start others, which are appended (and not due this frame).
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& entry = *entries_[i];
    if (IsDue(entry, now, frame)) Step(entry, now, frame);
  }
  Sweep();
}

void SequenceScheduler::Finish(Entry& entry) {
  entry.finished = true;
  entry.alive.reset();  // awaiting sequences see the end at once
  if (!entry.running && entry.handle) {
    entry.handle.destroy();
    entry.handle = {};
  }
}

void SequenceScheduler::StopAll(const Component& host) {
  for (auto& entry : entries_) {
    if (entry->host == &host && !entry->finished) Finish(*entry);
  }
  Sweep();
}

void SequenceScheduler::StopEverything() {
  for (auto& entry : entries_) {
    if (!entry->finished) Finish(*entry);
  }
  Sweep();
}

void SequenceScheduler::Sweep() {
  if (resumeDepth_ > 0) return;  // a frame is on the stack; sweep once it has suspended
  std::erase_if(entries_, [](const std::unique_ptr<Entry>& entry) {
    if (!entry->finished) return false;
    if (entry->handle) entry->handle.destroy();
    return true;
  });
}

std::size_t SequenceScheduler::RunningCount() const {
  return static_cast<std::size_t>(std::count_if(
      entries_.begin(), entries_.end(), [](const auto& entry) { return !entry->finished; }));
}

}  // namespace eng
