#pragma once

#include "engine/platform/haptics.h"

namespace eng::web {

// The phone's vibration through the page's navigator.vibrate. Browsers without it (desktop
// ones, most of those on iOS) ignore the call, so it is safe everywhere.
class WebHaptics : public Haptics {
 public:
  void Vibrate(int milliseconds) override;
};

}  // namespace eng::web
