#pragma once

#include <filesystem>
#include <iosfwd>

namespace gunrush {

// Loads the settings, both scenes and every resource under `contentRoot` with the game's real
// component registry, and checks what the game's code looks up in them: scene object names,
// widget paths, child indices, tags, layers, component kinds and counts, and resource paths.
// Every broken item is written to `out` as one line naming the file and the object path,
// followed by one summary line. Returns 0 when nothing is broken, 1 otherwise.
int CheckContent(const std::filesystem::path& contentRoot, std::ostream& out);

}  // namespace gunrush
