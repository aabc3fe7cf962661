/*
 * Runs the game inside a browser page. Create opens the canvas and Start brings up content,
 * renderer and input wiring; after that the page drives the game through Frame, called by the main
 * loop, and Deliver, called for page events. Both feed the same input router, text box and
 * preference file. Within a frame the canvas is fitted first, then the world advances, then the
 * picture is drawn, so input, layout and drawing agree on one buffer size. The exported C
 * functions let page scripts read state as JSON.
 */
#include "web/web_game.h"

#include <emscripten.h>

#include <chrono>
#include <iostream>
#include <nlohmann/json.hpp>

#include "app/game_rendering.h"
#include "app/match_session.h"
#include "engine/audio/audio_system.h"
#include "engine/gfx/web/page_status.h"
#include "engine/gfx/web/web_analytics_client.h"
#include "engine/gfx/web/web_audio.h"
#include "engine/gfx/web/web_haptics.h"
#include "engine/platform/analytics_settings.h"
#include "engine/platform/input.h"
#include "engine/platform/platform_services.h"
#include "engine/platform/visibility.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input_field.h"
#include "engine/ui/ui_system.h"
#include "game/menu/menu.h"
#include "game/presentation/pause_menu.h"

extern "C" {
// The pointer leads into the game's debugState_, which the next call of either export overwrites,
// so the caller has to copy the text at once.
EMSCRIPTEN_KEEPALIVE const char* gunrush_debug_state(void* game) {
  return static_cast<gunrush::WebGame*>(game)->DebugState().c_str();
}
EMSCRIPTEN_KEEPALIVE const char* gunrush_debug_widget_rect(void* game, const char* path) {
  return static_cast<gunrush::WebGame*>(game)->WidgetRect(path).c_str();
}
}

namespace gunrush {
namespace {

// clang-format off
EM_JS(void, InstallDebugHook, (void* game), {
  Module.gunrushDebug = function() {
    return JSON.parse(UTF8ToString(_gunrush_debug_state(game)));
  };
  Module.gunrushWidgetRect = function(path) {
    // lengthBytesUTF8 leaves out the terminating zero, hence the extra byte: "Canvas/InputField"
    // is 17 bytes and needs 18.
    var size = lengthBytesUTF8(path) + 1;
    var text = _malloc(size);
    stringToUTF8(path, text, size);
    var rect = JSON.parse(UTF8ToString(_gunrush_debug_widget_rect(game, text)));
    // Freed only after the call has used the path; the answer was already copied and parsed, and
    // never pointed into this buffer.
    _free(text);
    return rect;
  };
});
// clang-format on

GameAppOptions AppOptions(const WebGameOptions& options) {
  GameAppOptions app;
  app.contentRoot = options.contentRoot;
  app.preferencesFile = options.preferencesFile;
  app.analyticsFile = options.analyticsFile;
  // An explicit seed of 0 is kept, because the optional tells "no seed" apart from zero.
  app.seed = options.seed.value_or(
      static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  app.sound = SoundOutput::kDevice;
  return app;
}

bool IsPointer(eng::WindowEvent::Type type) {
  using Type = eng::WindowEvent::Type;
  return type == Type::kPointerDown || type == Type::kPointerUp || type == Type::kPointerCancel;
}

// Enter plays, as in the desktop window: it starts the match from the menu, and presses the
// button of an end-of-match panel once it is up.
void PressEnter(eng::World& world) {
  if (world.SceneName() == "Menu") {
    PressPlay(world);
    return;
  }
  // The first path that yields a button takes the click and ends the search, so one Enter never
  // presses two.
  for (const std::string_view path :
       {"Canvas/WinGamePanel/Button_Retry", "Canvas/GameOverPanel/Button_Retry"}) {
    eng::GameObject* object = world.FindObject(path);
    auto* button = object != nullptr ? object->GetComponent<eng::Button>() : nullptr;
    if (button != nullptr) {
      button->Click();
      return;
    }
  }
}

}  // namespace

// The constructor cannot report failure, so everything that can fail after the canvas sits in
// Start; when that returns false the half-started game is destroyed here and the caller gets only
// the reason.
std::unique_ptr<WebGame> WebGame::Create(const WebGameOptions& options, std::string& error) {
  std::unique_ptr<eng::web::WebCanvas> canvas =
      eng::web::WebCanvas::Create(options.canvasSelector, error);
  if (canvas == nullptr) return nullptr;
  auto game = std::make_unique<WebGame>(CreationKey{}, options, std::move(canvas));
  if (!game->Start(options, error)) return nullptr;
  return game;
}

// The event handler captures this, so the object must stay at one address: it lives behind a
// pointer and cannot be copied. Members are built in the header's order, whatever the order
// written here.
WebGame::WebGame(CreationKey, const WebGameOptions& options,
                 std::unique_ptr<eng::web::WebCanvas> canvas)
    : log_(std::cerr),
      storage_(options.storagePrefix),
      preferences_(storage_, "preferences", options.preferencesFile, log_),
      app_(AppOptions(options), log_),
      canvas_(std::move(canvas)),
      router_(app_.World()),
      textEntry_(app_.World(), options.textEntryId),
      events_(options.canvasSelector, [this](const eng::WindowEvent& event) { Deliver(event); }) {}

WebGame::~WebGame() = default;

// Both failures return before InstallDebugHook, so the page never holds a pointer to a game that
// Create then destroys.
bool WebGame::Start(const WebGameOptions& options, std::string& error) {
  if (!app_.Start()) {
    error = "the game's content did not load (see the console)";
    return false;
  }
  InstallAnalytics();
  eng::gl::SceneRendererOptions rendering = GameRendering(eng::gl::ShaderDialect::kEs300);
  rendering.fontFile = options.fontFile;
  renderer_ = eng::gl::SceneRenderer::Create(rendering, error);
  if (renderer_ == nullptr) {
    error = "the renderer could not start: " + error;
    return false;
  }
  const eng::web::PageLayout layout = canvas_->ReadLayout();
  // The order matters: the device ratio feeds the limit, the limit must be set before the fit, and
  // size, insets and pixel ratio are read only once the fit has settled them.
  resolution_.SetDeviceRatio(layout.deviceRatio);
  canvas_->LimitPixelRatio(resolution_.Ratio());
  canvas_->FitToPage(layout);
  const eng::gl::Viewport size = canvas_->Size();
  router_.SetSafeInsets(canvas_->SafeInsets());
  router_.SetScreenSize({static_cast<float>(size.width), static_cast<float>(size.height)});
  events_.SetPixelRatio(canvas_->PixelRatio());
  eng::World& world = app_.World();
  router_.onKeyPressed.Subscribe([&world](eng::Key key) {
    if (key == eng::Key::kEnter) PressEnter(world);
    if (key == eng::Key::kEscape || key == eng::Key::kP) PauseMenu::Toggle(world);
  });
  // Submitting the text box counts as Enter, so confirming a nickname in the menu starts the
  // match.
  textEntry_.onSubmitted.Subscribe([&world] { PressEnter(world); });
  // Picks up a scene loaded during start-up, so the match time has its origin before the first
  // frame.
  NoteSceneLoads();
  InstallDebugHook(this);
  eng::web::InstallWebAudio(world);
  return true;
}

void WebGame::InstallAnalytics() {
  const nlohmann::json& raw = app_.Settings().raw;
  // Indexing a const JSON object with a missing key is undefined behaviour, so the key is checked
  // first; without the section the reader gets a JSON null.
  const nlohmann::json section = raw.contains("analytics") ? raw["analytics"] : nlohmann::json();
  const eng::AnalyticsSettings settings = eng::ReadAnalyticsSettings(section, log_);
  app_.World().Module<eng::PlatformServices>().SetAnalytics(
      std::make_unique<eng::web::WebAnalyticsClient>(storage_, settings.collectorUrl, log_));
  auto haptics = std::make_unique<eng::web::WebHaptics>();
  // Taken before the move below, which leaves the local pointer empty.
  haptics_ = haptics.get();
  app_.World().Module<eng::PlatformServices>().SetHaptics(std::move(haptics));
}

void WebGame::Deliver(const eng::WindowEvent& event) {
  router_.Handle(event);
  // Inside the tap's own handler: a text box focused now brings up the phone's keyboard.
  if (IsPointer(event.type)) textEntry_.Update(canvas_->PixelRatio());
  // A hidden page may be closed without another frame: what the store holds is kept now.
  if (event.type == eng::WindowEvent::Type::kHidden) {
    // Save writes the file and Sync copies that file, so the reverse order would keep the old
    // contents. The saved count is not noted here, so the next periodic check may sync once more.
    app_.Preferences().Save();
    preferences_.Sync();
  }
}

void WebGame::SyncSavedPreferences() {
  // Only the store's saves write its file: between them there is nothing to look at.
  const std::uint64_t saves = app_.Preferences().SaveCount();
  // Several saves between two checks cost one copy: a count going from 2 to 5 leads to a single
  // Sync.
  if (saves == syncedSaves_) return;
  syncedSaves_ = saves;
  preferences_.Sync();
}

void WebGame::NoteSceneLoads() {
  eng::World& world = app_.World();
  // Compares a load counter and not the scene's name, so loading the same scene again also
  // restarts the match time.
  if (world.SceneLoadCount() == seenSceneLoads_) return;
  seenSceneLoads_ = world.SceneLoadCount();
  sceneStartTime_ = world.GetTime().Now();
}

void WebGame::FitCanvas(double seconds) {
  const eng::web::PageLayout layout = canvas_->ReadLayout();
  // Read again every frame, because browser zoom or a move to another screen can change the ratio
  // while the game runs.
  resolution_.SetDeviceRatio(layout.deviceRatio);
  resolution_.AddFrame(seconds);
  canvas_->LimitPixelRatio(resolution_.Ratio());
  // The router hears of a new size only when the fit reports a change; insets go first, so they
  // are current when the resize is handled.
  if (canvas_->FitToPage(layout)) {
    ++canvasFits_;
    const eng::gl::Viewport size = canvas_->Size();
    router_.SetSafeInsets(canvas_->SafeInsets());
    router_.Handle(eng::WindowEvent::Resized(
        {static_cast<float>(size.width), static_cast<float>(size.height)}));
  }
  events_.SetPixelRatio(canvas_->PixelRatio());
}

void WebGame::NoteMatchRunning() {
  const eng::World& world = app_.World();
  // A time scale of zero counts as not running, so pausing in "Main" reports false and resuming
  // reports true. The page is told only when the value flips.
  const bool running = world.SceneName() == "Main" && world.GetTime().TimeScale() > 0.0f;
  if (running == isMatchRunning_) return;
  isMatchRunning_ = running;
  eng::web::SetMatchRunning(running);
}

void WebGame::Frame(const eng::web::FrameTiming& timing) {
  // Must be on the same clock as emscripten_get_now, since the two are subtracted below. Fitting
  // the canvas therefore counts as simulation time.
  const double began = timing.startMilliseconds;
  eng::World& world = app_.World();
  FitCanvas(timing.seconds);
  world.Frame(timing.seconds);
  // After the world's frame, so buzzes requested during it go out without waiting for the next
  // one.
  if (haptics_ != nullptr) haptics_->Flush();
  NoteSceneLoads();
  if (world.SceneName() == "Main") {
    // Several back presses gathered within one frame toggle the menu once; toggling per press
    // would let two cancel out.
    if (back_.TakePresses() > 0) PauseMenu::Toggle(world);
    back_.Guard();
  }
  // Runs after the back gesture, so a pause made there is noticed in this same frame.
  NoteMatchRunning();
  textEntry_.Update(canvas_->PixelRatio());
  const double simulated = emscripten_get_now();
  lastDrawCalls_ = renderer_->Render(world, canvas_->Size()).drawCalls;
  // Looking at the file costs a trip through the page's file system: a change reaches local
  // storage within a quarter of a second, and at once when the page is hidden (Deliver).
  if (++framesSinceSync_ >= kFramesPerSync) {
    // At 60 frames a second, 15 frames take 0.25 seconds.
    framesSinceSync_ = 0;
    SyncSavedPreferences();
  }
  // Told once, after the first Render has returned, so the page is not marked ready before a
  // picture was submitted.
  if (renderedFrames_ == 0) eng::web::MarkPageReady();
  ++renderedFrames_;
  const double finished = emscripten_get_now();
  // Running totals: a start at 1000, simulation done at 1004 and drawing done at 1006 add 4 and 2.
  // Dividing by renderedFrames gives the averages.
  simulateMilliseconds_ += simulated - began;
  drawMilliseconds_ += finished - simulated;
}

const std::string& WebGame::DebugState() {
  eng::World& world = app_.World();
  nlohmann::json state;
  state["scene"] = world.SceneName();
  state["frames"] = world.GetTime().FrameCount();
  state["renderedFrames"] = renderedFrames_;
  state["simulateMs"] = simulateMilliseconds_;
  state["drawMs"] = drawMilliseconds_;
  state["gameTime"] = world.GetTime().Now();
  // Counted from the latest scene load whatever the scene is, so in the menu it is the time spent
  // there.
  state["matchTime"] = world.GetTime().Now() - sceneStartTime_;
  state["timeScale"] = world.GetTime().TimeScale();
  state["shown"] = router_.IsShown();
  state["paused"] = world.Module<eng::Visibility>().IsPaused();
  if (eng::GameObject* player = world.FindObject("Player")) {
    const eng::Vec3 position = player->GetTransform().Position();
    state["playerPosition"] = {position.x, position.y, position.z};
  } else {
    state["playerPosition"] = nullptr;
  }
  eng::GameObject* fieldObject = world.FindObject("Canvas/InputField");
  const auto* field =
      fieldObject != nullptr ? fieldObject->GetComponent<eng::InputField>() : nullptr;
  // Null means there is no field, while an empty string means the field exists with nothing typed.
  state["nicknameField"] = field != nullptr ? nlohmann::json(field->GetText()) : nullptr;
  const std::string key(Menu::kNicknameKey);
  state["storedNickname"] = app_.Preferences().HasKey(key)
                                ? nlohmann::json(app_.Preferences().GetString(key))
                                : nlohmann::json(nullptr);
  state["textEntryShown"] = textEntry_.IsShown();
  const eng::TouchJoystick& joystick = world.Module<eng::Input>().Joystick();
  state["joystick"] = {{"held", joystick.IsHeld()},
                       {"value", {joystick.Value().x, joystick.Value().y}}};
  const eng::gl::Viewport size = canvas_->Size();
  state["canvas"] = {size.width, size.height};
  state["pixelRatio"] = canvas_->PixelRatio();
  state["devicePixelRatio"] = resolution_.DeviceRatio();
  state["resolutionSteps"] = {{"down", resolution_.StepsDown()}, {"up", resolution_.StepsUp()}};
  const eng::ScreenInsets& insets = canvas_->SafeInsets();
  state["safeInsets"] = {insets.left, insets.top, insets.right, insets.bottom};
  state["matchRunning"] = isMatchRunning_;
  state["drawCalls"] = lastDrawCalls_;
  // FindModule may give null, and a world without audio then reports zero voices.
  const auto* audio = world.FindModule<eng::AudioSystem>();
  state["voicesInUse"] = audio != nullptr ? audio->VoicesInUse() : 0;
  state["canvasFits"] = canvasFits_;
  // Compact output with non-ASCII text left as it is. Invalid UTF-8, possible in a nickname,
  // becomes the replacement character; the default handler would throw.
  debugState_ = state.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return debugState_;
}

const std::string& WebGame::WidgetRect(std::string_view path) {
  eng::World& world = app_.World();
  eng::UiSystem& ui = world.Module<eng::UiSystem>();
  eng::GameObject* object = world.FindObject(path);
  nlohmann::json rect = nullptr;
  // An object that exists but sits under no canvas has no screen rectangle, so it gives null just
  // like an unknown path.
  if (object != nullptr && eng::Canvas::RootOf(*object) != nullptr) {
    const eng::UiRect surface = ui.RectOf(object->GetTransform());
    const float toCss = 1.0f / canvas_->PixelRatio();
    // UI coordinates grow upwards and page coordinates downwards, so the top edge is measured from
    // the screen's height. With height 1200, max.y 1100 and pixel ratio 2, top is 100 buffer
    // pixels, or 50 CSS pixels.
    const float top = ui.ScreenSize().y - surface.max.y;
    rect = {{"left", surface.min.x * toCss},
            {"top", top * toCss},
            {"width", surface.Size().x * toCss},
            {"height", surface.Size().y * toCss}};
  }
  // Shares its buffer with DebugState, so text returned earlier by either method changes here.
  debugState_ = rect.dump();
  return debugState_;
}

}  // namespace gunrush
