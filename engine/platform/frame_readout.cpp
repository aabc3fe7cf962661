/*
 * Sums frame times until half a second has gathered, then formats the averages into one line and
 * starts again from zero.
 */
#include "engine/platform/frame_readout.h"

#include <cstdio>

namespace eng {

void FrameReadout::AddFrame(double frameSeconds, double simulateSeconds, double drawSeconds) {
  ++frames_;
  elapsed_ += frameSeconds > 0.0 ? frameSeconds : 0.0;
  simulate_ += simulateSeconds;
  draw_ += drawSeconds;
  if (elapsed_ < kWindowSeconds) return;
  char line[96];
  // Here elapsed_ is at least 0.5 and frames_ at least 1, so no division is by zero.
  std::snprintf(line, sizeof line, "%.0f fps  sim %.1f ms  draw %.1f ms", frames_ / elapsed_,
                1000.0 * simulate_ / frames_, 1000.0 * draw_ / frames_);
  text_ = line;
  frames_ = 0;
  elapsed_ = simulate_ = draw_ = 0.0;
}

}  // namespace eng
