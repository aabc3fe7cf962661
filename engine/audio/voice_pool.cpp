/*
 * Hands out voice numbers by scanning a small fixed array of slots. Acquire picks a free slot or
 * the weakest one it may take over, and Take records the new owner with a rising order number that
 * later settles ties by age. A slot counts as busy until Release is called or another request
 * takes it.
 */
#include "engine/audio/voice_pool.h"

namespace eng {

VoicePool::VoicePool(int voices) : slots_(static_cast<std::size_t>(voices > 0 ? voices : 1)) {}

int VoicePool::Acquire(const Request& request) {
  const bool atLimit = CountOfKind(request.kind) >= request.limit;
  int voice = -1;
  // A kind at its limit does not look for a free voice: with a limit of 2 and two playing, a third
  // request can just replace one of those two.
  if (!atLimit) {
    for (std::size_t i = 0; i < slots_.size() && voice < 0; ++i) {
      if (!slots_[i].inUse) voice = static_cast<int>(i);
    }
    if (voice >= 0) return Take(voice, request);
  }
  voice = Weakest(atLimit ? request.kind : -1);
  // Weakest gives -1 when the limit is zero or less and none of the kind is playing.
  if (voice < 0 || slots_[static_cast<std::size_t>(voice)].priority > request.priority) return -1;
  return Take(voice, request);
}

void VoicePool::Release(int voice) { slots_[static_cast<std::size_t>(voice)].inUse = false; }

int VoicePool::InUseCount() const {
  int count = 0;
  for (const Slot& slot : slots_) count += slot.inUse ? 1 : 0;
  return count;
}

int VoicePool::CountOfKind(int kind) const {
  int count = 0;
  for (const Slot& slot : slots_) count += slot.inUse && slot.kind == kind ? 1 : 0;
  return count;
}

int VoicePool::Weakest(int kind) const {
  int weakest = -1;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const Slot& slot = slots_[i];
    if (!slot.inUse || (kind >= 0 && slot.kind != kind)) continue;
    if (weakest < 0) {
      weakest = static_cast<int>(i);
      continue;
    }
    const Slot& best = slots_[static_cast<std::size_t>(weakest)];
    if (slot.priority < best.priority ||
        (slot.priority == best.priority && slot.order < best.order)) {
      weakest = static_cast<int>(i);
    }
  }
  return weakest;
}

int VoicePool::Take(int voice, const Request& request) {
  slots_[static_cast<std::size_t>(voice)] = {true, request.kind, request.priority, nextOrder_++};
  return voice;
}

}  // namespace eng
