#pragma once

#include <iosfwd>

#include "app/headless_runner.h"

namespace gunrush {

// The game without a display: the front menu comes up headless, play is pressed, and one match
// is played with the autopilot until it ends; the result is printed.
int RunMenuDemo(const RunnerOptions& options, std::ostream& out, std::ostream& err);

}  // namespace gunrush
