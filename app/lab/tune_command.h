#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace gunrush::lab {

// `gunrush tune --target R1,R2,R3,R4 --param KEY=LOW..HIGH ... [--matches-per-level N]
// [--candidates N] [--out FILE.json] [--report FILE.html] [run options]`: searches the ranges
// for the setting whose per-level win rates come closest to the target (CoordinateSearch), each
// candidate playing the same matches on common seeds; writes the override file of the best
// setting with its measured rates, their 95% intervals and the target, and prints a summary.
// Returns the exit status: 0, 2 for bad arguments or a failed run, 128 + the signal's number
// when a signal stopped it (the best setting so far is still written).
int RunTune(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace gunrush::lab
