/*
 * Keeps each finished hint as a nonzero integer under its own key; without a store, marking does
 * nothing.
 */
#include "game/presentation/hint_memory.h"

#include "engine/platform/preference_store.h"

namespace gunrush {

std::string HintMemory::KeyOf(std::string_view hint) { return "hints." + std::string(hint); }

bool HintMemory::IsDone(std::string_view hint) const {
  return store_ != nullptr && store_->GetInt(KeyOf(hint), 0) != 0;
}

void HintMemory::MarkDone(std::string_view hint) {
  if (store_ != nullptr) store_->SetInt(KeyOf(hint), 1);
}

}  // namespace gunrush
