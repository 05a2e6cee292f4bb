// The window and developer commands: developer tools, the test context menu
// and the greeting.
#include <gtest/gtest.h>

#include "commands/debug.hpp"
#include "domain/audio/audio_player.hpp"
#include "domain/settings/config.hpp"
#include "domain/settings/preferences.hpp"
#include "hosts/common/startup.hpp"
#include "services/backends.hpp"
#include "support/desktop_app.hpp"
#include "support/temp_dir.hpp"

namespace quillora {
namespace {

using testing::call;
using testing::FakeAppHandle;
using testing::TestMenu;
using testing::TestWindow;

TEST(ToggleDevtools, OpensThenClosesTheMainWindowsToolsWhoeverCalls) {
  FakeAppHandle app(std::nullopt);
  auto main = app.windows["main"] = std::make_shared<TestWindow>("main");
  auto other = app.windows["other"] = std::make_shared<TestWindow>("other");

  // The call comes from the other window, yet only the main one may change. The second call comes
  // from the main window and closes what the first opened, so the command toggles one shared state
  // whoever calls.
  Outcome opened = call(app, "toggle_devtools", Json::object(), other.get());
  ASSERT_TRUE(opened);
  EXPECT_TRUE(opened->is_null());
  EXPECT_TRUE(main->devtools_open);
  EXPECT_FALSE(other->devtools_open);

  ASSERT_TRUE(call(app, "toggle_devtools", Json::object(), main.get()));
  EXPECT_FALSE(main->devtools_open);
}

TEST(ToggleDevtools, FailsWithoutAMainWindow) {
  FakeAppHandle app(std::nullopt);
  Outcome outcome = call(app, "toggle_devtools");
  ASSERT_FALSE(outcome);
  // The whole error object is compared, so the message has to match letter for letter.
  EXPECT_EQ(outcome.error(), Json({{"name", "Generic"}, {"message", "failend to find main webview"}}));
}

TEST(ShowContextMenu, BuildsTheMenuOnceRegistersItAndShowsItOverTheCaller) {
  FakeAppHandle app(std::nullopt);
  auto window = std::make_shared<TestWindow>("main");
  EXPECT_FALSE(app.registry().try_get<MyContextMenu>());

  // This window is not entered in app.windows, so the menu can reach it only through the caller
  // passed with the call.
  Outcome first = call(app, "show_context_menu", Json::object(), window.get());
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->is_null());
  auto registered = app.registry().try_get<MyContextMenu>();
  ASSERT_TRUE(registered);
  ASSERT_EQ(app.menus_created.size(), 1u);
  EXPECT_EQ(app.menus_created[0]->items, (std::vector<std::string>{"item1", "item2"}));

  ASSERT_TRUE(call(app, "show_context_menu", Json::object(), window.get()));
  EXPECT_EQ(app.menus_created.size(), 1u) << "the second call reuses the menu";
  // Pointers are compared, not contents: both times the window must have been shown the very menu
  // object held in the registry.
  EXPECT_EQ(window->shown, (std::vector<PopupMenu*>{registered->menu.get(), registered->menu.get()}));
}

TEST(SetZoom, ScalesTheMainWindowsPage) {
  FakeAppHandle app(std::nullopt);
  auto main = app.windows["main"] = std::make_shared<TestWindow>("main");
  // No calling window is passed, so the command has to find the main window by itself.
  Outcome outcome = call(app, "set_zoom", {{"req", {{"zoom", 1.3}}}});
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(outcome->is_null());
  EXPECT_DOUBLE_EQ(main->zoom, 1.3);
}

// The start-up sets the zoom the learner left before the page is drawn; a
// file without one, or none, leaves the page as designed.
TEST(StartUp, RestoresTheZoomKeptInThePreferences) {
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file
    double zoom;
  } cases[] = {
      {"a kept zoom", R"({"zoom": 1.4})", 1.4},
      {"no zoom kept", R"({"daily_goal": 30})", 1.0},
      {"a bad file", R"({"zoom": 9})", 1.0},
      {"no file", nullptr, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    // The test does not create this subdirectory itself, so in the case without a file the
    // start-up also meets a missing directory.
    auto config = dir / "config";
    if (c.text) {
      ASSERT_TRUE(write_config_dir_file(preferences_file_in(config), c.text));
    }
    FakeAppHandle app(config);
    auto main = app.windows["main"] = std::make_shared<TestWindow>("main");
    Backends backends = system_backends();
    // The sound output and the synthesiser are replaced before the player is created and the hook
    // runs, so the start-up needs neither a sound device nor a speech engine.
    backends.open_audio_output = null_audio_output();
    backends.create_synthesiser = fake_synthesiser();
    run_setup_hook(app, create_audio_player(backends.open_audio_output), backends);
    EXPECT_DOUBLE_EQ(main->zoom, c.zoom);
  }
}

TEST(Greet, GreetsFromCpp) {
  FakeAppHandle app(std::nullopt);
  Outcome outcome = call(app, "greet", {{"name", "Ann"}});
  ASSERT_TRUE(outcome);
  EXPECT_EQ(*outcome, "Hello, Ann! You've been greeted from C++!");
  // A number is refused, not turned into the text "7".
  EXPECT_FALSE(call(app, "greet", {{"name", 7}})) << "the name must be a string";
}

}  // namespace
}  // namespace quillora
