/*
 * Folds window visibility and pause into one shown state and tells the social platform when it
 * flips.
 */
#include "engine/platform/visibility.h"

#include "engine/platform/platform_services.h"
#include "engine/scene/world.h"

namespace eng {

void Visibility::SetWindowShown(bool shown) {
  // Must be read before the flag changes, since Update compares it with the new state.
  const bool wasShown = IsShown();
  isWindowShown_ = shown;
  Update(wasShown);
}

void Visibility::SetPaused(bool paused) {
  const bool wasShown = IsShown();
  isPaused_ = paused;
  Update(wasShown);
}

void Visibility::Update(bool wasShown) {
  if (IsShown() == wasShown) return;
  world_->Module<PlatformServices>().Social().NotifyVisibility(IsShown());
}

}  // namespace eng
