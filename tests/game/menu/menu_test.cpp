/*
 * Plays the front menu through whole runs of the program: a name is shown in the input, perhaps
 * edited or emptied, and Play stores it under "Nickname" and asks for the "Main" scene. MenuRun
 * builds the scene and owns the store. A test ends one run by letting it go out of scope, then
 * opens another on the same file to see what lasted. Within a run the order is set-up, Start,
 * input, Play.
 */
#include "game/menu/menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/preference_store.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "tests/scoped_temp_dir.h"

namespace gunrush {
namespace {

// The middle of the 1080 x 1920 window, where the input is centred. The button is anchored 400
// units away, so a tap here does not press it.
constexpr eng::Vec2 kOnInput{540, 960};

// One run of the program: the front menu scene in a 1080 x 1920 window, with the preference
// store on a file that outlives the run.
//   Canvas
//     InputField   600 x 120 at the centre   [RectLayout, Image, InputField]
//       Text Area / Text, Text Area / Placeholder
//     Button                                 [RectLayout, Image, Button]
class MenuRun {
 public:
  explicit MenuRun(const std::filesystem::path& preferences)
      : store_(preferences, log_), ui_(world_.Module<eng::UiSystem>()) {
    log_.SetQuiet(true);
    // The world gets only a pointer. It stays valid because store_ is declared before world_ and
    // is therefore destroyed after it.
    world_.ProvideService(&store_);
    // Builds nothing: it notes the name of the requested scene and reports success, which is
    // enough for Loaded() to show what Play asked for.
    world_.SetSceneBuilder(
        [this](eng::World&, std::string_view name, eng::GameObject&, std::string&) {
          loaded_.emplace_back(name);
          return true;
        });
    ui_.SetScreenSize({1080, 1920});
    eng::GameObject& canvas = world_.CreateObject("Canvas");
    canvas.AddComponent<eng::Canvas>();
    eng::GameObject& field = world_.CreateObject("InputField", &canvas.GetTransform());
    field.AddComponent<eng::RectLayout>().sizeDelta = {600, 120};
    field.AddComponent<eng::Image>();
    field_ = &field.AddComponent<eng::InputField>();
    eng::GameObject& area = world_.CreateObject("Text Area", &field.GetTransform());
    world_.CreateObject("Text", &area.GetTransform()).AddComponent<eng::Text>();
    world_.CreateObject("Placeholder", &area.GetTransform())
        .AddComponent<eng::Text>()
        .SetText("Nickname...");
    eng::GameObject& button = world_.CreateObject("Button", &canvas.GetTransform());
    button.AddComponent<eng::RectLayout>().anchoredPosition = {0, -400};
    button.AddComponent<eng::Image>();
    button_ = &button.AddComponent<eng::Button>();
    // Whatever the menu should find at its start, such as a stored name or another
    // inputClickEvent, can still be set between this point and Start().
    menu_ = &world_.CreateObject("Menu").AddComponent<Menu>();
  }

  void Start() { world_.HeadlessFrame(); }
  // Not to be used after Play(), when the object behind the pointer is gone with the menu scene.
  eng::InputField& Field() const { return *field_; }
  void TapInput() {
    ui_.PointerDown(0, kOnInput);
    ui_.PointerUp(0, kOnInput);
  }
  // Play, then the frame at whose end the match scene is loaded; the menu is gone afterwards.
  void Play() {
    button_->Click();
    world_.HeadlessFrame();
  }
  const std::vector<std::string>& Loaded() const { return loaded_; }
  eng::PreferenceStore& Store() { return store_; }
  Menu& GetMenu() const { return *menu_; }

 private:
  // The order of these members matters: the log writes to logText_, the store and the world use
  // the log, and ui_ refers to a module inside world_.
  std::ostringstream logText_;
  eng::Log log_{logText_};
  eng::PreferenceStore store_;
  eng::World world_{log_};
  eng::UiSystem& ui_;
  eng::InputField* field_;
  eng::Button* button_;
  Menu* menu_;
  std::vector<std::string> loaded_;
};

class MenuTest : public ::testing::Test {
 protected:
  // Must stay above preferences_, whose path is made from it.
  ScopedTempDir folder_;
  const std::filesystem::path preferences_ = folder_ / "preferences.dat";
};

TEST_F(MenuTest, FirstRunShowsPlayerAndPlayStoresItAndLoadsTheMatch) {
  {
    MenuRun run(preferences_);
    run.Start();
    EXPECT_EQ(run.Field().GetText(), "Player");
    // Showing the default name does not store it; the key appears only with Play.
    EXPECT_FALSE(run.Store().HasKey("Nickname"));
    run.Play();
    EXPECT_EQ(run.Loaded(), std::vector<std::string>{"Main"});
  }
  // Start is not called on this run, so the value comes from the file and not from the menu's own
  // default.
  MenuRun next(preferences_);
  EXPECT_EQ(next.Store().GetString("Nickname", "missing"), "Player");
}

TEST_F(MenuTest, PlayStoresTheTextUnchangedAndTheNextRunShowsIt) {
  // Outer spaces, a lone space and letters of several bytes must all survive. The names share one
  // file, so each has to replace the one before.
  const std::string typed[] = {"  Kiska ", " ", "Пёс", "x"};
  for (const std::string& name : typed) {
    SCOPED_TRACE(name);
    {
      MenuRun run(preferences_);
      run.Start();
      run.Field().SetText(name);
      run.Play();
      EXPECT_EQ(run.Loaded(), std::vector<std::string>{"Main"});
    }
    MenuRun next(preferences_);
    next.Start();
    EXPECT_EQ(next.Field().GetText(), name);
  }
}

// The input stops typing at 16 characters, as the content sets it, but a stored name longer than
// that, or holding bytes that are no text, is shown and stored back as it was unless edited.
TEST_F(MenuTest, AStoredNameIsShownAndStoredBackWholeUnlessThePlayerEditsIt) {
  struct Row {
    const char* what;
    std::string stored;
    std::string shown;
    bool edit;
    std::string storedAfter;
  };
  const std::string longName = "Александр_Великолепный_2024";
  // The long name has 27 characters against a limit of 16, and deleting one leaves 26, not 16.
  // Each bad byte is shown as one replacement character (EF BF BD). After an edit the shown text
  // is what gets stored, so the remaining bad byte is replaced for good.
  const Row rows[] = {
      {"long, untouched", longName, longName, false, longName},
      {"long, one character deleted", longName, longName, true, "Александр_Великолепный_202"},
      {"bad bytes, untouched", "Kis\xffka\xc3", "Kis\xef\xbf\xbdka\xef\xbf\xbd", false,
       "Kis\xffka\xc3"},
      {"bad bytes, one character deleted", "Kis\xffka\xc3", "Kis\xef\xbf\xbdka\xef\xbf\xbd", true,
       "Kis\xef\xbf\xbdka"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    {
      MenuRun run(preferences_);
      // Written before Start, because the menu reads the name when it starts.
      run.Store().SetString("Nickname", row.stored);
      run.Field().characterLimit = 16;
      run.Start();
      EXPECT_EQ(run.Field().GetText(), row.shown);
      if (row.edit) run.Field().Backspace();
      run.Play();
    }
    MenuRun next(preferences_);
    EXPECT_EQ(next.Store().GetString("Nickname", "missing"), row.storedAfter);
  }
}

TEST_F(MenuTest, SelectingTheInputEmptiesItAndAnEmptyNameIsStoredAndShownEmpty) {
  {
    MenuRun run(preferences_);
    run.Start();
    ASSERT_EQ(run.Field().GetText(), "Player");
    run.TapInput();
    EXPECT_EQ(run.Field().GetText(), "");
    run.Play();
  }
  MenuRun next(preferences_);
  // An empty name is still a stored name: the key exists, and the fallback "missing" would give
  // away an absent one.
  ASSERT_TRUE(next.Store().HasKey("Nickname"));
  EXPECT_EQ(next.Store().GetString("Nickname", "missing"), "");
  next.Start();
  EXPECT_EQ(next.Field().GetText(), "");
}

TEST_F(MenuTest, TheContentChoosesWhichInputEventEmptiesIt) {
  struct Row {
    Menu::InputClickEvent event;
    bool emptiedBySelect;
  };
  const Row rows[] = {{Menu::InputClickEvent::kSelect, true},
                      {Menu::InputClickEvent::kDeselect, false},
                      {Menu::InputClickEvent::kNone, false}};
  for (const Row& row : rows) {
    // No run here presses Play, so nothing is stored and each row starts from the non-empty
    // default. A stored empty name would make the check below pass without a tap.
    MenuRun run(preferences_);
    run.GetMenu().inputClickEvent = row.event;
    run.Start();
    run.TapInput();
    EXPECT_EQ(run.Field().GetText().empty(), row.emptiedBySelect) << static_cast<int>(row.event);
  }
  MenuRun direct(preferences_);
  direct.GetMenu().inputClickEvent = Menu::InputClickEvent::kNone;
  direct.Start();
  // The setting decides which event leads to OnInputClick, not what the method does: called
  // directly, it empties the input even with kNone.
  direct.GetMenu().OnInputClick();
  EXPECT_EQ(direct.Field().GetText(), "");
}

}  // namespace
}  // namespace gunrush
