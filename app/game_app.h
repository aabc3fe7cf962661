#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/game_sound.h"
#include "engine/content/component_registry.h"
#include "engine/content/content_loader.h"
#include "engine/content/content_settings.h"
#include "engine/core/log.h"
#include "engine/platform/preference_store.h"
#include "engine/scene/world.h"
#include "game/presentation/presentation_hud_binder.h"

namespace gunrush {

struct GameAppOptions {
  std::filesystem::path contentRoot;
  // Where the nickname is kept; empty: the user's data folder.
  std::filesystem::path preferencesFile;
  // Where analytics lines go; empty: the user's state folder. Ignored when keepAnalyticsInMemory.
  std::filesystem::path analyticsFile;
  // Headless simulations keep their reports in memory instead of appending to the user's file.
  bool keepAnalyticsInMemory = false;
  // Headless simulations start each run from an empty preference store kept in memory.
  bool keepPreferencesInMemory = false;
  std::uint64_t seed = 1;
  // The game plays the same whichever is chosen; only what is heard differs.
  SoundOutput sound = SoundOutput::kNone;
};

// One running game: the registries, the content loader, the services the game expects (a
// preference store, analytics, the social platform) and the world, wired together. Every front
// end (headless, window, web page) builds one and drives its frames.
class GameApp {
 public:
  GameApp(GameAppOptions options, eng::Log& log);
  GameApp(const GameApp&) = delete;
  GameApp& operator=(const GameApp&) = delete;
  ~GameApp();

  // Reads the settings and loads the first scene (or `scene` when given). False, with the reason
  // in the log, when the content is broken.
  bool Start(const std::string& scene = {});

  eng::World& World() { return *world_; }
  const eng::ContentSettings& Settings() const { return settings_; }
  const eng::ContentLoader& Loader() const { return *loader_; }
  eng::PreferenceStore& Preferences() { return *preferences_; }

  // The content folder to use: $GUNRUSH_CONTENT when set, else the one the build was made from.
  static std::filesystem::path DefaultContentRoot();

 private:
  bool ApplySettings();
  void InstallServices();

  GameAppOptions options_;
  eng::Log& log_;
  eng::ComponentRegistry registry_;
  std::unique_ptr<eng::ContentLoader> loader_;
  std::unique_ptr<eng::PreferenceStore> preferences_;
  eng::ContentSettings settings_;
  // The match reaches the HUD through it; declared before the world, which uses it to the end.
  PresentationHudBinder hudBinder_;
  std::unique_ptr<eng::World> world_;
};

}  // namespace gunrush
