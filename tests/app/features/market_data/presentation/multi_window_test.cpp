// The main window's manager of its sub-windows over the program's own window host: created after
// the first frame (which installs the call handler), opening a workspace window whose start
// arguments reach the sub-window application, answering calls, and forgetting the relayed feed of
// a window that closed.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMainWindow>
#include <filesystem>
#include <optional>
#include <unistd.h>

#include "app/window/app_main.h"
#include "app/window/router_host.h"
#include "app/window/window_application.h"
#include "app/features/market_data/application/multi_window_manager.h"
#include "domain/core/exceptions/app_exception.h"

namespace zedevid {
namespace {

struct Folder {
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("zedevid-windows-" + std::to_string(::getpid()) + "-" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  Folder() { std::filesystem::create_directories(path); }
  ~Folder() { std::filesystem::remove_all(path); }
};

// Sends one call to `windowId` and waits for its reply on the loop.
Outcome<Json> call(WindowHost& host, const std::string& windowId, const std::string& name, const Json& argument) {
  std::optional<Outcome<Json>> reply;
  host.invokeMethod(windowId, name, argument, [&](Outcome<Json> r) { reply = std::move(r); });
  for (int i = 0; i < 100 && !reply; ++i) QCoreApplication::processEvents();
  if (!reply) return Outcome<Json>::failure(std::make_exception_ptr(GeneralException("no reply")));
  return *reply;
}

TEST(MultiWindowManager, WorkspaceArgumentsAreWrittenInTheirKeyOrder) {
  EXPECT_EQ(workspaceWindowArguments("0", "interactiveBrokers", true, std::string("p-7")),
            R"({"windowType":"workspace","mainWindowId":"0","broker":"interactiveBrokers","isDemo":true,"profileId":"p-7"})");
  EXPECT_EQ(workspaceWindowArguments("3", "oanda", false, std::nullopt),
            R"({"windowType":"workspace","mainWindowId":"3","broker":"oanda","isDemo":false})");
}

TEST(MultiWindowManager, TheFirstFrameInstallsTheHandlerAndAWorkspaceWindowGetsItsArguments) {
  Folder folder;
  Program program(folder.path / "preferences.json");
  WindowApplication& main = program.mainWindow();
  EXPECT_EQ(main.windowId(), "0");
  auto host = main.container().read(windowHostProvider);
  EXPECT_FALSE(call(*host, "0", "unsubscribe_chart", Json{{"windowId", "1"}}))
      << "before the first frame the main window answers no calls";
  QCoreApplication::processEvents();
  const Outcome<Json> answered = call(*host, "0", "unsubscribe_chart", Json{{"windowId", "1"}});
  ASSERT_TRUE(answered);
  EXPECT_TRUE(answered.value().is_null());

  MultiWindowManager& manager = main.container().notifier(multiWindowManagerProvider);
  EXPECT_TRUE(main.container().read(multiWindowManagerProvider).empty());
  std::optional<Outcome<std::string>> opened;
  manager.openWorkspaceWindow("interactiveBrokers", false, std::string("profile-9"),
                              [&](Outcome<std::string> id) { opened = std::move(id); });
  ASSERT_TRUE(opened && *opened);
  EXPECT_EQ(opened->value(), "1");
  ASSERT_EQ(program.windowCount(), 2u);
  WindowApplication* sub = program.window("1");
  ASSERT_NE(sub, nullptr);
  // The arguments took the "multi_window" path: a sub-window with its id and JSON object.
  EXPECT_TRUE(sub->isSubWindow());
  EXPECT_EQ(sub->windowId(), "1");
  EXPECT_EQ(sub->windowArguments(),
            (Json{{"windowType", "workspace"},
                  {"mainWindowId", "0"},
                  {"broker", "interactiveBrokers"},
                  {"isDemo", false},
                  {"profileId", "profile-9"}}));
  EXPECT_TRUE(sub->window().isVisible()) << "shown once created";
  EXPECT_EQ(sub->router().location(), "/broker-workspace/interactiveBrokers/profile-9?demo=false")
      << "no sign-in gate in a sub-window: it opens on its account's workspace, on the layout its start names";
  EXPECT_EQ(program.windowIds(), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(sub->container().read(windowHostProvider)->currentWindowId(), "1");
}

TEST(MultiWindowManager, CallsAreAnsweredAndAClosedWindowLosesItsFeed) {
  Folder folder;
  Program program(folder.path / "preferences.json");
  WindowApplication& main = program.mainWindow();
  QCoreApplication::processEvents();
  MultiWindowManager& manager = main.container().notifier(multiWindowManagerProvider);
  auto host = main.container().read(windowHostProvider);

  // An order from a window that never subscribed is refused; unknown names are ignored.
  const auto trade = call(*host, "0", "place_trade", Json{{"windowId", "1"}, {"epic", "EURUSD"}});
  EXPECT_FALSE(trade) << "an order that cannot be placed is never answered as done";
  const auto unknown = call(*host, "0", "no_such_call", Json{{"windowId", "1"}});
  ASSERT_TRUE(unknown);
  EXPECT_TRUE(unknown.value().is_null());

  manager.openWorkspaceWindow("interactiveBrokers", true, std::nullopt);
  auto subHost = program.window("1")->container().read(windowHostProvider);
  const Json subscribe{{"epic", "EURUSD"}, {"indicators", Json::array()}};
  ASSERT_TRUE(call(*subHost, "0", "subscribe_chart", subscribe));
  ASSERT_EQ(main.container().read(multiWindowManagerProvider).count("1"), 1u);
  EXPECT_EQ(main.container().read(multiWindowManagerProvider).at("1").epic, "EURUSD");
  const auto first = main.container().read(multiWindowManagerProvider).at("1").subscription;
  // A second subscription of the same window replaces the first, whose feed closes.
  Json second = subscribe;
  second["epic"] = "GBPUSD";
  ASSERT_TRUE(call(*subHost, "0", "subscribe_chart", second));
  EXPECT_TRUE(first->stream().isClosed());
  EXPECT_EQ(main.container().read(multiWindowManagerProvider).at("1").epic, "GBPUSD");
  const auto current = main.container().read(multiWindowManagerProvider).at("1").subscription;

  // The user closes the sub-window: the window list changes and its relay ends.
  program.window("1")->window().close();
  for (int i = 0; i < 10 && program.windowCount() > 1; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(program.windowCount(), 1u);
  EXPECT_TRUE(main.container().read(multiWindowManagerProvider).empty());
  EXPECT_TRUE(current->stream().isClosed());
}

}  // namespace
}  // namespace zedevid
