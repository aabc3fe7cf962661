#include "engine/platform/stand_in_social_platform.h"

#include <utility>

namespace eng {

void StandInSocialPlatform::Initialize(InitializedCallback onInitialized,
                                       VisibilityCallback onVisibilityChanged) {
  ++initializeCount_;
  onVisibilityChanged_ = std::move(onVisibilityChanged);
  isInitialized_ = !failInitialization_;
  if (onInitialized) onInitialized();
}

void StandInSocialPlatform::NotifyVisibility(bool shown) {
  if (shown == isShown_) return;
  isShown_ = shown;
  // A copy, so a callback that calls Initialize again does not destroy itself while it runs.
  if (const VisibilityCallback callback = onVisibilityChanged_) callback(shown);
}

}  // namespace eng
