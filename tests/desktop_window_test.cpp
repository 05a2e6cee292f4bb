// The window and developer commands: developer tools, the test context menu
// and the greeting.
#include <gtest/gtest.h>

#include "commands/debug.hpp"
#include "support/desktop_app.hpp"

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
  EXPECT_EQ(outcome.error(), Json({{"name", "Generic"}, {"message", "failend to find main webview"}}));
}

TEST(ShowContextMenu, BuildsTheMenuOnceRegistersItAndShowsItOverTheCaller) {
  FakeAppHandle app(std::nullopt);
  auto window = std::make_shared<TestWindow>("main");
  EXPECT_FALSE(app.registry().try_get<MyContextMenu>());

  Outcome first = call(app, "show_context_menu", Json::object(), window.get());
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->is_null());
  auto registered = app.registry().try_get<MyContextMenu>();
  ASSERT_TRUE(registered);
  ASSERT_EQ(app.menus_created.size(), 1u);
  EXPECT_EQ(app.menus_created[0]->items, (std::vector<std::string>{"item1", "item2"}));

  ASSERT_TRUE(call(app, "show_context_menu", Json::object(), window.get()));
  EXPECT_EQ(app.menus_created.size(), 1u) << "the second call reuses the menu";
  EXPECT_EQ(window->shown, (std::vector<PopupMenu*>{registered->menu.get(), registered->menu.get()}));
}

TEST(Greet, GreetsFromCpp) {
  FakeAppHandle app(std::nullopt);
  Outcome outcome = call(app, "greet", {{"name", "Ann"}});
  ASSERT_TRUE(outcome);
  EXPECT_EQ(*outcome, "Hello, Ann! You've been greeted from C++!");
  EXPECT_FALSE(call(app, "greet", {{"name", 7}})) << "the name must be a string";
}

}  // namespace
}  // namespace quillora
