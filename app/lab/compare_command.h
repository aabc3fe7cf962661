#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace gunrush::lab {

// `gunrush compare`: either reads two runs' --json summaries (A.json B.json [--report FILE]),
// or plays two variants on the same seeds: A with the run options given, B the same but for
// --content-b DIR, --skill-b NAME and changes to the numbers (--override-b FILE.json,
// --set-b KEY=VALUE) made after A's own --set/--override. Prints the comparison per level; returns
// the exit status (2 for bad arguments or unreadable runs).
int RunCompare(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace gunrush::lab
