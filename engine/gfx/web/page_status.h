#pragma once

#include <string_view>

namespace eng::web {

// The page around the canvas (web/shell.html): its loading indicator goes away at the first
// frame drawn, and a message takes the canvas's place when the game cannot run here.
void MarkPageReady();
void ShowPageMessage(std::string_view message);

}  // namespace eng::web
