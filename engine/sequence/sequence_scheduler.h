#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/sequence/sequence.h"

namespace eng {

class Component;

// Runs the timed sequences of one world. Sequences resume in the order in which they started;
// a sequence never resumes in the frame in which it began its wait. A stopped sequence's
// coroutine frame is destroyed at once, or, when it is the one running (it stopped itself), as
// soon as it suspends: nothing resumes after its host has gone.
class SequenceScheduler {
 public:
  SequenceScheduler() = default;
  SequenceScheduler(const SequenceScheduler&) = delete;
  SequenceScheduler& operator=(const SequenceScheduler&) = delete;
  ~SequenceScheduler();

  // Runs the first step now. `now` is the game time of the current frame.
  SequenceHandle Start(Component& host, Sequence routine, double now, std::int64_t frame);
  void ResumeDue(double now, std::int64_t frame);
  void StopAll(const Component& host);
  void StopEverything();

  std::size_t RunningCount() const;

 private:
  struct Entry {
    Sequence::Handle handle;
    const Component* host = nullptr;
    std::shared_ptr<const bool> alive = std::make_shared<const bool>(true);
    double dueTime = 0.0;
    std::int64_t beganFrame = 0;
    bool running = false;
    bool finished = false;
  };

  void Step(Entry& entry, double now, std::int64_t frame);
  static bool IsDue(const Entry& entry, double now, std::int64_t frame);
  void Finish(Entry& entry);
  void Sweep();

  std::vector<std::unique_ptr<Entry>> entries_;
  int resumeDepth_ = 0;
};

}  // namespace eng
