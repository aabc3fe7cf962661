#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace gunrush {

// `gunrush merge A.json B.json ... [--json] [--report FILE]`: reads the --json summaries of the
// shards of one run (--shard I/N, in any order) and prints the summary of the whole run, with
// the digest the whole run played in one go would have. Refused, exit 2: files of different runs,
// a chain missing or given twice, a shard that was stopped before its end, a damaged file.
int RunMerge(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace gunrush
