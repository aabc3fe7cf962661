#pragma once

#include <cstdint>
#include <vector>

namespace eng {

// Who plays on which of a fixed number of voices. A request names its kind of sound, how many of
// that kind may sound at once and its priority. It gets a free voice while its kind is under its
// limit; at the limit it takes the weakest voice of its own kind, and with every voice busy the
// weakest voice of all, but only from a voice of lower or equal priority (the older one loses a
// tie, so a fresh shot replaces a stale one). Otherwise the request is dropped. The caller stops
// whatever played on a voice it is handed.
class VoicePool {
 public:
  struct Request {
    int kind = 0;
    int limit = 1;
    int priority = 0;
  };

  explicit VoicePool(int voices);

  // The voice for the request, or -1 when it loses to every voice it could take.
  int Acquire(const Request& request);
  void Release(int voice);

  bool InUse(int voice) const { return slots_[static_cast<std::size_t>(voice)].inUse; }
  int KindOf(int voice) const { return slots_[static_cast<std::size_t>(voice)].kind; }
  int InUseCount() const;
  int CountOfKind(int kind) const;
  int Size() const { return static_cast<int>(slots_.size()); }

 private:
  struct Slot {
    bool inUse = false;
    int kind = 0;
    int priority = 0;
    std::uint64_t order = 0;  // when it was handed out: lower is older
  };
  // The lowest priority, oldest first, among the voices in use (of `kind`, when not negative).
  int Weakest(int kind) const;
  int Take(int voice, const Request& request);

  std::vector<Slot> slots_;
  std::uint64_t nextOrder_ = 1;
};

}  // namespace eng
