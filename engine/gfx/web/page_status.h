#pragma once

#include <string_view>

namespace eng::web {

// The page around the canvas (web/shell.html): its loading indicator goes away at the first
// frame drawn, and a message takes the canvas's place when the game cannot run here.
void MarkPageReady();
void ShowPageMessage(std::string_view message);
// Whether a match is under way and its clock running (not paused, not over): the page keeps the
// screen awake only then (Module.gunrushMatchState in web/page_app.js). Cheap; call it on each
// change.
void SetMatchRunning(bool running);

}  // namespace eng::web
