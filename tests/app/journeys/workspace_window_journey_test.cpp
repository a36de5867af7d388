// A broker workspace in a window of its own, against the development backend and the loopback
// exchange: Binance demo is linked; in the main window the workspace has one back control and a
// market of another account leads to that account's route; its first layout is saved. "New Window"
// on the linked card opens a workspace window, which takes that saved layout in place (no route),
// shows no back control, and whose chart hears the exchange's candles relayed by the main window.
// A buy through its ticket is answered by the main window's gate: every check passes there and the
// markets service, which has no order route, refuses; the ticket keeps its inputs. Closing the
// window ends its relay.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QAbstractButton>
#include <cstdlib>
#include <string>

#include "app/core/l10n/app_locale.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/features/chart/presentation/chart_canvas.h"
#include "app/features/market_data/application/multi_window_manager.h"
#include "app/features/workspace/presentation/broker_workspace_screen.h"
#include "app/features/workspace/presentation/deal_ticket_panel.h"
#include "program_run.h"
#include "support/fakes/fake_exchange.h"

namespace zedevid {
namespace {

using testing::DevBackend;

void windowPicture(QWidget* window, const std::string& name) {
  const char* folder = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  if (folder == nullptr || *folder == '\0') return;
  QCoreApplication::processEvents();
  window->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/") + QString::fromStdString(name));
}

int shownBackControls(QWidget& root) {
  int shown = 0;
  for (const char* name : {"routerBackButton", "toolbarBack"}) {
    for (auto* button : root.findChildren<QAbstractButton*>(QString::fromLatin1(name))) {
      if (button->isVisible()) ++shown;
    }
  }
  return shown;
}

ModalOverlay* openLayer(QWidget& root, const char* name) {
  ModalOverlay* found = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        for (auto* l : root.findChildren<ModalOverlay*>(QString::fromLatin1(name))) {
          if (!l->dismissed() && l->isVisible()) found = l;
        }
        return found != nullptr;
      },
      20000);
  return found;
}

TEST(WorkspaceWindowJourney, NewWindowRelaysCandlesAndItsBuyMeetsTheMainWindowsGate) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json seeded = loaded->signUp("workspace-window", Json{{"has_seen_walkthrough", true}});
  const std::string id = seeded["user"]["id"].get<std::string>();
  testing::TempFolder folder("zedevid-workspace-window");
  auto preferences = std::make_shared<Preferences>(folder.path() / "preferences.json");
  testing::FakeExchange exchange;
  const DateTime start = DateTime::utc(2024, 5, 1);
  exchange.generateSeries("BTCUSDT", minutes(1), start, 30, 64000);
  testing::ProgramRun run(*loaded, preferences, [&](Program::Options& options) {
    options.marketData.streams.binance = exchange.webSocketUrl();
    options.marketData.streams.bybit = exchange.webSocketUrl();
    options.marketData.history.exchangeAndFinance.exchangeMirrors = {exchange.url()};
    options.marketData.history.bybit.rest = exchange.url();
  });
  run.signIn(seeded["user"]["email"].get<std::string>());
  ASSERT_TRUE(testing::reaches(run, "/dashboard")) << run.window().router().location();
  testing::PgConnection db(loaded->db);

  // Binance demo, linked with its keys.
  run.window().router().go("/broker-integration");
  ASSERT_TRUE(testing::reaches(run, "/broker-integration"));
  QWidget* page = run.window().router().currentPage();
  testing::clickNamed(*page, "availableBroker_binance");
  ModalOverlay* form = openLayer(run.window().window(), "brokerConnectionLayer");
  ASSERT_NE(form, nullptr);
  testing::clickNamed(*form, "modeDemo");
  testing::typeInto(*form, "brokerIdentifier", "bin-demo-key");
  testing::typeInto(*form, "brokerPassword", "bin-demo-secret");
  testing::clickNamed(*form, "connectAccount");
  EXPECT_TRUE(testing::rowsBecome(db, "select broker, is_demo::text from public.broker_accounts where user_id = $1", {id},
                                  {{"binance", "true"}}));

  // The main window's workspace: the toolbar's arrow is its one back control; another account's
  // market is that account's route.
  run.window().router().go("/broker-workspace/binance?isDemo=true");
  ASSERT_TRUE(testing::reaches(run, "/broker-workspace/binance?isDemo=true"));
  auto* mainScreen = dynamic_cast<BrokerWorkspaceScreen*>(run.window().router().currentPage());
  ASSERT_NE(mainScreen, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const auto& state = mainScreen->controller().state();
    return state.activeMarket && state.activeMarket->epic() == "BTCUSDT";
  }, 20000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return shownBackControls(run.window().window()) > 0; }, 20000));
  EXPECT_EQ(shownBackControls(run.window().window()), 1);
  EXPECT_TRUE(testing::visibleChild<QAbstractButton>(run.window().window(), "toolbarBack") != nullptr);
  ASSERT_TRUE(testing::rowsBecome(db, "select market_epic from public.chart_profiles where user_id = $1 and broker = 'binance'",
                                  {id}, {{"BTCUSDT"}}));
  const std::string profile =
      db.value("select id::text from public.chart_profiles where user_id = $1 and broker = 'binance'", {id}).value_or("");
  MarketData::Fields other;
  other.epic = "ETHUSDT";
  other.broker = SupportedBroker::bybit;
  mainScreen->marketPicked(MarketData(other));
  ASSERT_TRUE(testing::reaches(run, "/broker-workspace/bybit?epic=ETHUSDT&isDemo=true")) << run.window().router().location();
  EXPECT_EQ(run.program->windowIds().size(), 1u);

  // "New Window" on the linked card.
  run.window().router().go("/broker-integration");
  ASSERT_TRUE(testing::reaches(run, "/broker-integration"));
  page = run.window().router().currentPage();
  auto* card = testing::shownChild<QFrame>(*page, "brokerCard_binance_true");
  ASSERT_NE(card, nullptr);
  testing::clickNamed(*card, "cardNewWindow");
  ASSERT_TRUE(QTest::qWaitFor([&] { return run.program->windowIds().size() == 2; }, 20000));
  WindowApplication* sub = run.program->window("1");
  ASSERT_NE(sub, nullptr);
  sub->window().resize(1280, 720);
  const std::string opened = sub->router().location();
  EXPECT_EQ(opened, "/broker-workspace/binance");
  auto* screen = dynamic_cast<BrokerWorkspaceScreen*>(sub->router().currentPage());
  ASSERT_NE(screen, nullptr);
  // The account's newest layout is a redirect, taken in place: same screen, no route.
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->params().profileId == std::optional<std::string>(profile); }, 20000));
  EXPECT_EQ(sub->router().currentPage(), screen);
  EXPECT_EQ(sub->router().location(), opened);
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const auto active = sub->container().read(activeBrokerWorkspaceParamsProvider);
    return active && active->profileId == std::optional<std::string>(profile) && !screen->controller().restoring();
  }, 20000));
  EXPECT_EQ(shownBackControls(sub->window()), 0);

  // Its chart hears the exchange through the main window.
  ChartCanvas* canvas = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    canvas = testing::visibleChild<ChartCanvas>(*screen, "chartCanvas");
    return canvas != nullptr && canvas->controller().feed().length() >= 30;
  }, 20000));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const auto registry = run.window().container().read(multiWindowManagerProvider);
    return registry.count("1") == 1 && registry.at("1").epic == "BTCUSDT";
  }, 20000)) << "the window's feed is the main window's relay";
  const testing::FakeKline next{start.add(minutes(30)), 64100.0, 64250.5, 64010.25, 64222.75, 12.5};
  // The main window's stream for the relay subscribes on its own time; the same kline again until
  // it is heard changes nothing else.
  int asked = 0;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    if (asked++ % 20 == 0) exchange.pushKline("BTCUSDT", minutes(1), next, false);
    const auto last = canvas->controller().feed().last();
    return last && last->close() == 64222.75;
  }, 20000)) << exchange.subscriptions().size() << " subscriptions, " << exchange.openStreamCount() << " streams";

  // The chart has the page: the toolbar names the market and opens the search, so the chart area's
  // own title and search button give way.
  EXPECT_EQ(testing::visibleChild(*screen, "workspaceTitle"), nullptr);
  auto* search = testing::visibleChild<QAbstractButton>(*screen, "marketSearchButton");
  ASSERT_NE(search, nullptr);
  EXPECT_TRUE(search->text().contains(QStringLiteral("BTCUSDT")));
  EXPECT_NE(testing::visibleChild(*screen, "workspaceToolbar")->findChild<QAbstractButton*>(QStringLiteral("marketSearchButton")),
            nullptr);
  EXPECT_GT(canvas->height(), sub->window().height() * 7 / 10) << "at 1280x720, under the toolbar and above the positions";

  // A buy through its ticket: the main window's checks pass and its markets service refuses.
  testing::clickNamed(*screen, "openDealTicketBuy");
  DealTicketPanel* ticket = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    ticket = testing::visibleChild<DealTicketPanel>(*screen, "dealTicketPanel");
    return ticket != nullptr;
  }, 20000));
  auto* quantity = ticket->findChild<QLineEdit*>(QStringLiteral("ticketQuantity"));
  auto* message = ticket->findChild<QLabel*>(QStringLiteral("ticketMessage"));
  auto* stop = ticket->findChild<QLineEdit*>(QStringLiteral("ticketStop"));
  quantity->selectAll();
  QTest::keyClicks(quantity, QStringLiteral("0.002"));
  stop->selectAll();
  QTest::keyClicks(stop, QStringLiteral("20"));
  testing::clickNamed(*ticket, "ticketSubmit");
  ASSERT_TRUE(QTest::qWaitFor([&] { return message->isVisible(); }, 20000));
  EXPECT_EQ(message->text().toStdString(),
            "Failed to place order: direct orders are not available; strategies trade through a runner.");
  EXPECT_TRUE(ticket->isVisible()) << "the ticket stays open";
  EXPECT_EQ(quantity->text(), QStringLiteral("0.002"));
  EXPECT_EQ(stop->text(), QStringLiteral("20"));

  windowPicture(&sub->window(), "workspace-window-en-1280.png");
  if (const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR"); dir != nullptr && *dir != '\0') {
    auto& locale = sub->container().notifier(appLocaleProvider);
    for (const char* code : {"en", "fr", "ru"}) {
      locale.setLocale(code);
      for (QSize size : {QSize(1280, 720), QSize(1440, 900)}) {
        sub->window().resize(size);
        windowPicture(&sub->window(), std::string("workspace-window-") + code + "-" + std::to_string(size.width()) + ".png");
      }
    }
    locale.setLocale("en");
  }

  // The window closes: its relay ends in the main window.
  sub->window().close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return run.program->windowIds().size() == 1; }, 20000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return run.window().container().read(multiWindowManagerProvider).empty(); }, 20000));
}

}  // namespace
}  // namespace zedevid
