#pragma once

#include "engine/platform/haptics.h"

namespace eng::web {

// The phone's vibration through the page's navigator.vibrate. Browsers without it (desktop
// ones, most of those on iOS) ignore the call, so it is safe everywhere.
//
// A buzz asked for during a frame reaches the page when the frame ends (Flush): a call into
// navigator.vibrate costs more than most of a frame's work, a shotgun's pellets striking the
// player ask for one each, and since each buzz cuts the one before short, only the frame's last
// is felt anyway.
class WebHaptics : public Haptics {
 public:
  void Vibrate(int milliseconds) override;
  // Starts the latest buzz asked for since the last flush, if any.
  void Flush();

 private:
  int pendingMilliseconds_ = 0;
};

}  // namespace eng::web
