#pragma once

namespace eng::gl {

// What a frame cost the GPU front end, counted by the batches as they draw: the figure to watch
// is draw calls, since each costs far more than the instances it carries.
struct DrawStats {
  int drawCalls = 0;
  int instances = 0;

  void Count(int instanceCount) {
    ++drawCalls;
    instances += instanceCount;
  }
};

}  // namespace eng::gl
