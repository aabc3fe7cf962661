#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace eng {

// The game-wide settings read from `settings.json` at the content root. The loader checks the
// keys it knows; every other section is kept in `raw` for the module that owns it.
struct ContentSettings {
  // The scene the program opens first; a plain scene name.
  std::string firstScene;
  // Seconds of scaled time per physics step.
  float fixedTimestep = 0.02f;
  // Frames per second a headless run simulates, and the rate a window asks for.
  int targetFrameRate = 60;
  // The physics section, read by the physics module; an empty object when absent.
  nlohmann::json physics = nlohmann::json::object();
  // The whole document.
  nlohmann::json raw;
};

}  // namespace eng
