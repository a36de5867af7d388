// The workspace screen in a workspace window of the program (no backend, so no sign-in gate there):
// a screen replaced by another leaves the other announced; new parameters are taken in place;
// another account's market opens a window of its own and no back control shows; the window's order
// is answered by the main window's gate, whatever window id it writes. The main window's side (one
// back control, another account's route) is in the broker journeys, which sign in.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QAbstractButton>
#include <filesystem>
#include <unistd.h>

#include "app/features/market_data/application/market_data_providers.h"
#include "app/features/market_data/application/multi_window_manager.h"
#include "app/features/workspace/application/broker_workspace_controller.h"
#include "app/features/workspace/domain/workspace_layout.h"
#include "app/features/workspace/presentation/broker_workspace_screen.h"
#include "app/window/app_main.h"
#include "app/window/router_host.h"
#include "app/window/window_application.h"
#include "domain/core/exceptions/app_exception.h"

namespace zedevid {
namespace {

// Runs a whole program on a temporary preferences file and checks how its workspace windows
// announce their parameters, open further windows and get orders answered. WorkspaceWindows starts
// the program and its main window, and openSub adds a workspace window to it. The tests then act
// on a window's router, screen or container and read the result back through the small helpers.
// Much of the work finishes in later turns of the event loop, so a result is waited for with
// pumpUntil before it is checked. Order answers are reduced to text by outcomeOf, which makes
// answers from different windows comparable.
struct WindowsFolder {
  // The process id and the test's name keep parallel runs and different tests apart.
  // current_test_info() is null outside a running test, so the folder can only be created inside
  // one.
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("zedevid-workspace-windows-" + std::to_string(::getpid()) + "-" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  WindowsFolder() { std::filesystem::create_directories(path); }
  ~WindowsFolder() { std::filesystem::remove_all(path); }
};

// Keeps the event loop running while it waits and returns false if the condition still does not
// hold after 10 seconds; callers assert on the result.
bool pumpUntil(const std::function<bool()>& done) { return QTest::qWaitFor(done, 10000); }

BrokerWorkspaceScreen* workspaceOf(WindowApplication& window) {
  // Null when the current page is missing or of another type, which lets callers wait for the
  // workspace to appear.
  return dynamic_cast<BrokerWorkspaceScreen*>(window.router().currentPage());
}

std::optional<BrokerWorkspaceParams> activeParams(WindowApplication& window) {
  return window.container().read(activeBrokerWorkspaceParamsProvider);
}

// The visible back controls of a window: the router's and the toolbar's.
int visibleBackControls(WindowApplication& window) {
  int shown = 0;
  for (const char* name : {"routerBackButton", "toolbarBack"}) {
    for (auto* button : window.window().findChildren<QAbstractButton*>(QString::fromLatin1(name))) {
      // isVisible() is true only when all the parents are shown as well, so a button on a hidden
      // page or in a hidden window does not count.
      if (button->isVisible()) ++shown;
    }
  }
  return shown;
}

struct WorkspaceWindows {
  WorkspaceWindows() {
    program = std::make_unique<Program>(folder.path / "preferences.json");
    main().window().resize(1280, 720);
    main().window().show();
    QCoreApplication::processEvents();  // the first frame creates the window manager
  }
  WindowApplication& main() { return program->mainWindow(); }
  // Returns null both when no answer has come and when opening failed. The answer is read straight
  // after the call, without pumping events, so the callback has to run before openWorkspaceWindow
  // returns.
  WindowApplication* openSub(const std::string& broker) {
    std::optional<Outcome<std::string>> opened;
    main().container().notifier(multiWindowManagerProvider).openWorkspaceWindow(broker, true, std::nullopt,
                                                                              [&](Outcome<std::string> id) { opened = std::move(id); });
    if (!opened || !*opened) return nullptr;
    return program->window(opened->value());
  }

  // Declared before the program on purpose: members are destroyed in reverse order, so the program
  // ends before its preferences folder is removed.
  WindowsFolder folder;
  std::unique_ptr<Program> program;
};

TEST(WorkspaceWindows, AScreenReplacedByAnotherLeavesTheOtherActive) {
  WorkspaceWindows w;
  WindowApplication* sub = w.openSub("binance");
  ASSERT_NE(sub, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return activeParams(*sub).has_value(); }));
  EXPECT_EQ(activeParams(*sub)->broker, SupportedBroker::binance);
  // Moves the same window to another broker's workspace. Both screens use the same provider, so
  // the old one's end could wipe what the new one has announced.
  sub->router().go("/broker-workspace/bybit?isDemo=true");
  ASSERT_TRUE(pumpUntil([&] {
    const auto active = activeParams(*sub);
    return active && active->broker == SupportedBroker::bybit;
  }));
  // The replaced screen's end comes after; it leaves the newer announcement standing.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  // Checked again after the extra turns: the wait above proves that bybit was announced, this
  // proves that it stayed.
  ASSERT_TRUE(activeParams(*sub).has_value());
  EXPECT_EQ(activeParams(*sub)->broker, SupportedBroker::bybit);
  const auto account = sub->container().read(activeWorkspaceAccountProvider);
  ASSERT_TRUE(account.has_value());
  EXPECT_EQ(account->broker, SupportedBroker::bybit);
}

TEST(WorkspaceWindows, NewParametersAreTakenInPlaceAndEqualOnesChangeNothing) {
  WorkspaceWindows w;
  WindowApplication* sub = w.openSub("binance");
  ASSERT_NE(sub, nullptr);
  BrokerWorkspaceScreen* screen = nullptr;
  // The condition also stores the screen it finds, so the pointer is set once the wait succeeds.
  ASSERT_TRUE(pumpUntil([&] { return (screen = workspaceOf(*sub)) != nullptr && activeParams(*sub); }));
  BrokerWorkspaceController* first = &screen->controller();
  screen->setParams(screen->params());
  EXPECT_EQ(&screen->controller(), first) << "equal inputs keep the controller";

  // A copy that differs from the current parameters in the profile alone, which is enough to call
  // for another controller.
  BrokerWorkspaceParams layout = screen->params();
  layout.profileId = "p-7";
  screen->setParams(layout);
  EXPECT_NE(&screen->controller(), first) << "another key, another controller";
  EXPECT_EQ(screen->controller().params(), layout);
  // Has to come before any event is processed: the controller changes within setParams, while the
  // provider still holds the old parameters until a later turn.
  EXPECT_NE(activeParams(*sub), std::optional<BrokerWorkspaceParams>(layout)) << "announced one turn later";
  ASSERT_TRUE(pumpUntil([&] { return activeParams(*sub) == std::optional<BrokerWorkspaceParams>(layout); }));
  EXPECT_EQ(workspaceOf(*sub), screen) << "the same screen";
}

TEST(WorkspaceWindows, ARedirectLeadsToTheLayoutWithTheScreensOwnInputs) {
  BrokerWorkspaceParams current;
  current.broker = SupportedBroker::bybit;
  current.isDemo = false;
  current.epic = "ETHUSDT";
  current.showBuilder = true;
  current.showReport = false;
  // The result takes the profile from the redirect and is empty when the screen already shows that
  // profile, as the next check proves.
  EXPECT_EQ(redirectedWorkspaceParams(current, "p-1", std::nullopt).value().profileId, std::optional<std::string>("p-1"));
  BrokerWorkspaceParams own = current;
  own.profileId = "p-1";
  EXPECT_FALSE(redirectedWorkspaceParams(own, "p-1", std::nullopt)) << "the screen's own layout: nothing";
  struct Case {
    BrokerWorkspaceParams params;
    const char* location;
  };
  // Only the profile is set, so the expected location shows the defaults: binance and demo. Values
  // left unset stay out of the query, and the space in "p 2" becomes %20 in the path.
  BrokerWorkspaceParams plain;
  plain.profileId = "p 2";
  const Case cases[] = {
      {own, "/broker-workspace/bybit/p-1?isDemo=false&epic=ETHUSDT&showBuilder=true&showReport=false"},
      {plain, "/broker-workspace/binance/p%202?isDemo=true"},
  };
  for (const auto& c : cases) EXPECT_EQ(brokerWorkspaceLocation(c.params), c.location);
}

TEST(WorkspaceWindows, AnotherAccountsMarketOpensAWindowOfItsOwnFromAWorkspaceWindow) {
  WorkspaceWindows w;
  WindowApplication* sub = w.openSub("binance");
  ASSERT_NE(sub, nullptr);
  BrokerWorkspaceScreen* screen = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (screen = workspaceOf(*sub)) != nullptr; }));
  // Kept from before the pick, to prove afterwards that this window did not navigate.
  const std::string where = sub->router().location();
  MarketData::Fields bybit;
  bybit.epic = "ETHUSDT";
  // The window belongs to binance, so a bybit market is another account's and cannot be shown in
  // place.
  bybit.broker = SupportedBroker::bybit;
  screen->marketPicked(MarketData(bybit));
  // Three windows are the main one with id 0, the first workspace window with id 1 and the new
  // one, which is why id 2 is looked up next.
  ASSERT_TRUE(pumpUntil([&] { return w.program->windowCount() == 3; }));
  WindowApplication* opened = w.program->window("2");
  ASSERT_NE(opened, nullptr);
  // The new window names 0 as its main window although window 1 asked for it, and it takes the
  // broker from the picked market.
  EXPECT_EQ(opened->windowArguments(),
            (Json{{"windowType", "workspace"}, {"mainWindowId", "0"}, {"broker", "bybit"}, {"isDemo", true}}))
      << "served by the same main window";
  EXPECT_EQ(sub->router().location(), where) << "the first window keeps its workspace";
  EXPECT_EQ(workspaceOf(*sub), screen);

}

TEST(WorkspaceWindows, AWorkspaceWindowShowsNoBackControl) {
  WorkspaceWindows w;
  WindowApplication* sub = w.openSub("binance");
  ASSERT_NE(sub, nullptr);
  // Waits until the screen is really visible; before that, a count of zero would prove nothing.
  ASSERT_TRUE(pumpUntil([&] { return workspaceOf(*sub) != nullptr && workspaceOf(*sub)->isVisible(); }));
  EXPECT_EQ(visibleBackControls(*sub), 0);
  EXPECT_FALSE(sub->router().goBack()) << "Escape leads nowhere";
  EXPECT_EQ(workspaceOf(*sub)->params().broker, SupportedBroker::binance);
}

// The outcome of one order as an answer's text, to compare where it came from.
std::string outcomeOf(const OtcOrderResult& result) {
  if (result.ok) return "placed";
  if (result.message) return "refused: " + *result.message;
  try {
    std::rethrow_exception(result.error);
  } catch (const PermissionException&) {
    return "PermissionException";
  } catch (const InvalidArgumentException&) {
    return "InvalidArgumentException";
  } catch (const PreconditionException&) {
    return "PreconditionException";
  } catch (const GeneralException& e) {
    return "refused: " + e.message().value_or("");
  } catch (...) {
    return "other";
  }
}

// Everything but the market is fixed, so two orders for different markets can only be answered
// differently because of the market.
CreatePositionRequest orderFor(const std::string& epic) {
  CreatePositionRequest::Fields f;
  f.epic = epic;
  f.currencyCode = "USDT";
  f.expiry = "-";
  f.size = NumberValue::real(0.01);
  return CreatePositionRequest(std::move(f));
}

TEST(WorkspaceWindows, ASubWindowsOrderIsAnsweredByTheMainWindowsGate) {
  WorkspaceWindows w;
  WindowApplication* sub = w.openSub("binance");
  ASSERT_NE(sub, nullptr);
  const BrokerEnvKey key{SupportedBroker::binance, true};
  // Places one order through the gate of the given container and waits for its answer. A timeout
  // fails the expectation and yields "no answer", so the caller's comparison fails as well instead
  // of reading an empty optional.
  auto place = [](ProviderContainer& container, const BrokerEnvKey& account, const CreatePositionRequest& request) {
    std::optional<OtcOrderResult> answer;
    const OrderGate gate = orderGateFor(container, account);
    placeGuardedOrder(account.broker, gate, request, nullptr, [&](OtcOrderResult r) { answer = std::move(r); });
    EXPECT_TRUE(pumpUntil([&] { return answer.has_value(); }));
    return answer ? outcomeOf(*answer) : std::string("no answer");
  };
  // An empty forward means that the gate decides in its own window; a workspace window has one set
  // and passes its orders on.
  EXPECT_FALSE(orderGateFor(w.main().container(), key).forward) << "the main window is the gate itself";
  ASSERT_TRUE(orderGateFor(sub->container(), key).forward);
  // The window's feed of the account's first market, as its chart asks through the relay.
  const std::string registered = "BTCUSDT";
  auto feed = sub->container().read(marketStreamingRepositoryProvider)
                  ->subscribeChartConsolidatedCandleData(CandleType::mid, registered, {}, Resolution::MINUTE);
  // The subscription reaches the main window in a later turn. The orders below depend on it: the
  // main window compares an order's market with the one noted here for window 1.
  ASSERT_TRUE(pumpUntil([&] { return w.main().container().read(multiWindowManagerProvider).count("1") == 1; }));
  ASSERT_EQ(w.main().container().read(multiWindowManagerProvider).at("1").epic, registered);

  // What the main window answers for the window's account, asked in the main window itself.
  std::optional<OtcOrderResult> direct;
  placeAccountOrder(w.main().container(), key, orderFor(registered), [&](OtcOrderResult r) { direct = std::move(r); });
  ASSERT_TRUE(pumpUntil([&] { return direct.has_value(); }));
  // The expected text is taken from the main window at run time, so the test requires the same
  // answer in both places without fixing which refusal it is.
  const std::string mainAnswer = outcomeOf(*direct);
  EXPECT_NE(mainAnswer, "placed") << "this system places no direct orders";

  struct Case {
    const char* name;
    std::string epic;
    std::string expected;
  };
  const Case cases[] = {
      {"the window's market: the main window's own answer", registered, mainAnswer},
      {"another market than the window's feed", registered == "ETHUSDT" ? "SOLUSDT" : "ETHUSDT", "InvalidArgumentException"},
  };
  for (const Case& c : cases) EXPECT_EQ(place(sub->container(), key, orderFor(c.epic)), c.expected) << c.name;

  // A forged id in the message: the host's sender id is what counts, so window 1 is still asking.
  auto subHost = sub->container().read(windowHostProvider);
  Json forged = orderFor(registered).toMap();
  // No window 7 is open here. If the main window went by this field, it would find no feed for the
  // sender and the answer would differ from its own.
  forged["windowId"] = "7";
  std::optional<Outcome<Json>> reply;
  subHost->invokeMethod("0", "place_trade", forged, [&](Outcome<Json> r) { reply.emplace(std::move(r)); });
  ASSERT_TRUE(pumpUntil([&] { return reply.has_value(); }));
  // error() is meant for a failed outcome, so the failure is asserted before it is read.
  ASSERT_FALSE(*reply);
  // Wraps the bare error as a result without a message, so outcomeOf takes its exception branch
  // and the text can be compared with the direct answer.
  EXPECT_EQ(outcomeOf(OtcOrderResult{false, std::nullopt, reply->error()}), mainAnswer);
}

}  // namespace
}  // namespace zedevid
