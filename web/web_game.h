#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/game_app.h"
#include "engine/core/log.h"
#include "engine/gfx/scene_renderer.h"
#include "engine/gfx/web/back_gesture.h"
#include "engine/gfx/web/local_storage.h"
#include "engine/gfx/web/main_loop.h"
#include "engine/gfx/web/page_events.h"
#include "engine/gfx/web/stored_file.h"
#include "engine/gfx/web/text_entry_box.h"
#include "engine/gfx/web/web_canvas.h"
#include "engine/gfx/web/web_haptics.h"
#include "engine/platform/adaptive_resolution.h"
#include "engine/platform/input_router.h"

namespace gunrush {

// Where the page's program finds the packed content and keeps its own files, and which
// elements of the page it uses (web/shell.html).
struct WebGameOptions {
  std::filesystem::path contentRoot = "/content";
  std::filesystem::path fontFile = "/assets/DejaVuSans.ttf";
  // On the in-memory file system, kept in local storage between visits.
  std::filesystem::path preferencesFile = "/gunrush/preferences.dat";
  std::filesystem::path analyticsFile = "/gunrush/analytics.jsonl";
  std::string storagePrefix = "gunrush:";
  std::string canvasSelector = "#canvas";
  std::string textEntryId = "text-entry";
  // The run's random source; unset: a new seed every visit, from the clock.
  std::optional<std::uint64_t> seed;
};

// The game on a web page: the same GameApp as every front end, drawn by the same renderer into
// the page's canvas, with the page's touches, mouse and keys going through the same InputRouter
// as the desktop window's (the first finger down in the lower half steers the joystick, taps go
// to the widgets first). On top, what only a page has:
// - the nickname typed in a real text box over the focused field (TextEntryBox);
// - the preference file kept in local storage ("gunrush:preferences") and analytics lines on
//   the console and in local storage ("gunrush:analytics"), sent to the settings' collector URL
//   when there is one;
// - the page hidden stops the game's clock through the social platform, as a minimised window
//   does;
// - the HUD and the joystick kept inside the page's safe area (notches, rounded corners), the
//   drawing buffer's pixel ratio lowered while frames miss their budget (AdaptiveResolution),
//   and the page told when a match starts or stops running, so it keeps the screen awake only
//   then;
// - a read-only view for tests and tools: Module.gunrushDebug() on the page gives the scene, the
//   player's position, the match time, the time scale and frame figures as an object, and
//   Module.gunrushWidgetRect(path) where a widget is on the page.
//
// Lives for the page's whole life (see RunMainLoop).
class WebGame {
 public:
  // Null, with the reason, when there is no WebGL 2, the content did not load or the renderer
  // could not start.
  static std::unique_ptr<WebGame> Create(const WebGameOptions& options, std::string& error);
  ~WebGame();
  WebGame(const WebGame&) = delete;
  WebGame& operator=(const WebGame&) = delete;

  // One frame of `timing.seconds` real time: the world's frame, the text box, the picture, the
  // preference file's copy in local storage. Its CPU time is counted from the frame's start.
  void Frame(const eng::web::FrameTiming& timing);

  // The debug view as JSON text; valid until the next call of either.
  const std::string& DebugState();
  // A screen widget's rectangle on the page in CSS pixels, {left, top, width, height} (null when
  // there is no such widget), so a test can tap it.
  const std::string& WidgetRect(std::string_view path);

 private:
  struct CreationKey {
    explicit CreationKey() = default;
  };

 public:
  WebGame(CreationKey, const WebGameOptions& options, std::unique_ptr<eng::web::WebCanvas> canvas);

 private:
  bool Start(const WebGameOptions& options, std::string& error);
  void InstallAnalytics();
  void Deliver(const eng::WindowEvent& event);
  void SyncSavedPreferences();
  void NoteSceneLoads();
  void FitCanvas(double seconds);
  void NoteMatchRunning();

  eng::Log log_;
  eng::web::LocalStorage storage_;
  // Before the app: the preference store reads the restored file when the app is built.
  eng::web::StoredFile preferences_;
  GameApp app_;
  // Before the renderer, whose GL objects belong to its context.
  std::unique_ptr<eng::web::WebCanvas> canvas_;
  std::unique_ptr<eng::gl::SceneRenderer> renderer_;
  // The app's platform services own it; the frame flushes its buzzes.
  eng::web::WebHaptics* haptics_ = nullptr;
  eng::InputRouter router_;
  eng::web::TextEntryBox textEntry_;
  // Last: its handlers reach everything above, so they go first.
  eng::web::PageEvents events_;
  // In a match the back gesture pauses (and resumes) instead of leaving the page.
  eng::web::BackGesture back_;

  eng::AdaptiveResolution resolution_;
  bool isMatchRunning_ = false;
  // The last frame's draw calls, and how often the buffer changed size or insets.
  int lastDrawCalls_ = 0;
  int canvasFits_ = 0;
  static constexpr int kFramesPerSync = 15;
  int framesSinceSync_ = 0;
  // The preference store's save count when its file was last synced.
  std::uint64_t syncedSaves_ = 0;
  std::uint64_t seenSceneLoads_ = 0;
  double sceneStartTime_ = 0.0;
  std::int64_t renderedFrames_ = 0;
  // Milliseconds spent in Frame, summed: the world's frame (with the events it handled) and
  // preparing and submitting the picture (the browser draws it afterwards, elsewhere).
  double simulateMilliseconds_ = 0.0;
  double drawMilliseconds_ = 0.0;
  std::string debugState_;
};

}  // namespace gunrush
