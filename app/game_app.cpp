/*
 * Builds a running game from its options and takes it down again. The constructor wires registry,
 * loader, preferences and world together; Start then applies the settings, hands the services to
 * the world, starts the sound and loads the first scene. The world works with objects that GameApp
 * owns, so it is the first to go at the end.
 */
#include "app/game_app.h"

#include <cstdlib>

#include "app/component_types.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/analytics_settings.h"
#include "engine/platform/file_analytics_client.h"
#include "engine/platform/memory_analytics_client.h"
#include "engine/platform/platform_services.h"

namespace gunrush {

GameApp::GameApp(GameAppOptions options, eng::Log& log) : options_(std::move(options)), log_(log) {
  if (options_.contentRoot.empty()) options_.contentRoot = DefaultContentRoot();
  RegisterAllComponents(registry_);
  loader_ = std::make_unique<eng::ContentLoader>(registry_, options_.contentRoot, log_);
  std::filesystem::path file;
  if (!options_.keepPreferencesInMemory) {
    // In-memory preferences leave the path empty, which is how the store is told to keep no file.
    file = options_.preferencesFile.empty()
               ? eng::PreferenceStore::DefaultDirectory() / eng::PreferenceStore::kFileName
               : options_.preferencesFile;
  }
  preferences_ = std::make_unique<eng::PreferenceStore>(file, log_);
  world_ = std::make_unique<eng::World>(log_);
  world_->GetRandom().Seed(options_.seed);
  loader_->Install(*world_);
  RegisterAllResources(world_->Resources());
}

GameApp::~GameApp() {
  // The world's components may still talk to the services while the scene unloads.
  world_.reset();
  // Saved after the world is gone, so that changes made while the scene unloads are written too.
  preferences_->Save();
}

std::filesystem::path GameApp::DefaultContentRoot() {
  // A variable that is set but empty counts as not set. The null test must come first.
  if (const char* fromEnvironment = std::getenv("GUNRUSH_CONTENT");
      fromEnvironment != nullptr && *fromEnvironment != '\0') {
    return fromEnvironment;
  }
  return GUNRUSH_CONTENT_DIR;
}

// The settings come first because they name the first scene; services and sound are ready before
// that scene's components load.
bool GameApp::Start(const std::string& scene) {
  if (!ApplySettings()) return false;
  InstallServices();
  StartGameSound(*world_, options_.sound, options_.contentRoot);
  const std::string first = scene.empty() ? settings_.firstScene : scene;
  return world_->LoadSceneNow(first);
}

bool GameApp::ApplySettings() {
  std::string error;
  std::optional<eng::ContentSettings> settings = loader_->LoadSettings(error);
  if (!settings) {
    log_.Error(error);
    return false;
  }
  settings_ = std::move(*settings);
  eng::ContentLoader::ApplySettings(settings_, *world_);
  eng::PhysicsSettings physics;
  if (!eng::ParsePhysicsSettings(settings_.physics, physics, error)) {
    log_.Error((options_.contentRoot / "settings.json").string() + ": physics: " + error);
    return false;
  }
  world_->Module<eng::PhysicsWorld>().ApplySettings(physics);
  return true;
}

void GameApp::InstallServices() {
  world_->ProvideService(preferences_.get());
  // The world gets plain pointers here and owns neither object.
  world_->ProvideService<HudBinder>(&hudBinder_);
  auto& services = world_->Module<eng::PlatformServices>();
  if (options_.keepAnalyticsInMemory) {
    services.SetAnalytics(std::make_unique<eng::MemoryAnalyticsClient>());
    return;
  }
  // The contains test avoids adding a null entry to the settings; a missing section is read as an
  // empty object.
  const auto section =
      settings_.raw.contains("analytics") ? settings_.raw["analytics"] : nlohmann::json::object();
  eng::AnalyticsSettings analytics = eng::ReadAnalyticsSettings(section, log_);
  // A file named in the options wins over the one from the settings.
  if (!options_.analyticsFile.empty()) analytics.file = options_.analyticsFile;
  services.SetAnalytics(eng::MakeAnalyticsClient(analytics, log_));
}

}  // namespace gunrush
