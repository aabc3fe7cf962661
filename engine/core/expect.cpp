#include "engine/core/expect.h"

#include <cstdio>
#include <cstdlib>

namespace eng {

void BreakRule(const char* rule, const char* condition, const char* file, int line) {
  // Plain stdio: the process is about to abort, and the message must not depend on any state
  // the broken rule may have left half-made.
  std::fprintf(stderr, "broken rule: %s\n  expected: %s\n  at %s:%d\n", rule, condition, file,
               line);
  std::fflush(stderr);
  std::abort();
}

}  // namespace eng
