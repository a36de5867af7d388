// A trader signs in, opens the Binance workspace, searches BTC in the symbol search, picks BTCUSDT,
// and the workspace's chart loads the exchange's history and follows its next kline (on the
// loopback fake, over its kline stream) up to the last-price tag; an unknown broker in the route
// shows the localized error.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "app/features/chart/presentation/chart_canvas.h"
#include "app/features/market_data/presentation/symbol_search_dialog.h"
#include "program_run.h"
#include "support/fakes/fake_exchange.h"

namespace zedevid {
namespace {

using testing::DevBackend;
using testing::FakeExchange;
using testing::FakeKline;
using testing::ProgramRun;
using testing::TempFolder;

TEST(MarketSearchJourney, APickedMarketsNextKlineReachesTheLiveCandle) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json seeded = loaded->signUp("market-search", Json{{"has_seen_walkthrough", true}});
  FakeExchange exchange;
  const DateTime start = DateTime::utc(2024, 5, 1);
  exchange.generateSeries("BTCUSDT", minutes(1), start, 30, 64000);
  exchange.generateSeries("BTCUSDC", minutes(1), start, 30, 64000);
  exchange.generateSeries("ETHUSDT", minutes(1), start, 30, 3000);
  TempFolder folder("zedevid-market-search");
  auto preferences = std::make_shared<Preferences>(folder.path() / "preferences.json");
  ProgramRun run(*loaded, preferences, [&](Program::Options& options) {
    options.marketData.streams.binance = exchange.webSocketUrl();
    options.marketData.streams.bybit = exchange.webSocketUrl();
    options.marketData.history.exchangeAndFinance.exchangeMirrors = {exchange.url()};
    options.marketData.history.bybit.rest = exchange.url();
  });
  run.signIn(seeded["user"]["email"].get<std::string>());
  ASSERT_TRUE(testing::reaches(run, "/dashboard")) << run.window().router().location();

  run.window().router().go("/broker-workspace/binance");
  ASSERT_TRUE(testing::reaches(run, "/broker-workspace/binance"));
  QWidget* page = run.window().router().currentPage();
  ASSERT_NE(page, nullptr);
  testing::clickNamed(*page, "marketSearchButton");

  SymbolSearchDialog* dialog = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    dialog = run.window().window().findChild<SymbolSearchDialog*>(QStringLiteral("symbolSearchDialog"));
    return dialog != nullptr && dialog->isVisible();
  }, 20000));
  QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("symbolSearchInput")), QStringLiteral("BTC"));
  // The remote search answers from the exchange's symbol list, after the keystrokes settle.
  ASSERT_TRUE(QTest::qWaitFor([&] { return exchange.server().count("GET", FakeExchange::kBinanceExchangeInfo) > 0; }, 20000));
  // The symbol list came through the window's HTTP client.
  for (const auto& request : exchange.server().requestsTo("GET", FakeExchange::kBinanceExchangeInfo)) {
    EXPECT_TRUE(request.header("X-Request-Id").has_value());
  }
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const auto& state = dialog->renderedState();
    return !state.isLoading && state.displayedItems.size() == 4;  // both linked public demos (Binance, Bybit) answer
  }, 20000)) << dialog->renderedState().displayedItems.size();
  int row = -1;
  for (std::size_t i = 0; i < dialog->renderedState().displayedItems.size(); ++i) {
    // Binance's own: a pick of the other broker's market opens that broker's workspace instead.
    const auto& item = dialog->renderedState().displayedItems[i];
    if (item.symbol == "BTCUSDT" && item.market.broker().value_or(SupportedBroker::binance) == SupportedBroker::binance) {
      row = static_cast<int>(i);
    }
  }
  ASSERT_GE(row, 0);
  auto* tile = testing::shownChild(*dialog, ("symbolRow_" + std::to_string(row)).c_str());
  ASSERT_NE(tile, nullptr);
  QTest::mouseClick(tile, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 20000));
  auto* button = testing::shownChild<QPushButton>(*page, "marketSearchButton");
  EXPECT_TRUE(button->text().contains(QStringLiteral("BTCUSDT"))) << toStd(button->text());
  for (const auto* label : page->findChildren<QLabel*>()) {
    EXPECT_FALSE(label->isVisible() && label->text() == QStringLiteral("Choose a market to start"))
        << "the invitation goes once a market is chosen";
  }

  // The feed subscribes to the exchange's one-minute klines; the next kline reaches the panel.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (const auto& s : exchange.subscriptions()) {
      if (s.topic == "btcusdt@kline_1m") return true;
    }
    return false;
  }, 20000));
  auto* canvas = page->findChild<ChartCanvas*>(QStringLiteral("chartCanvas"));
  ASSERT_NE(canvas, nullptr);
  EXPECT_TRUE(canvas->isVisible());
  // The history of the fake exchange fills the chart before the live kline moves its last bar.
  ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->controller().feed().length() >= 30; }, 20000))
      << canvas->controller().feed().length();
  const FakeKline next{start.add(minutes(30)), 64100.0, 64250.5, 64010.25, 64222.75, 12.5};
  exchange.pushKline("BTCUSDT", minutes(1), next, false);
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const auto last = canvas->controller().feed().last();
    return last && last->close() == 64222.75;
  }, 20000));
  EXPECT_DOUBLE_EQ(canvas->controller().feed().last()->high(), 64250.5);
  EXPECT_DOUBLE_EQ(canvas->controller().lastPriceAxisMarker()->value, 64222.75);
  EXPECT_EQ(canvas->controller().chart()->data().pointValue(canvas->controller().chart()->data().rowCount() - 1),
            next.openTime.millisecondsSinceEpoch());

  // A broker the route does not know: the localized error, not an empty page.
  run.window().router().go("/broker-workspace/nyse");
  ASSERT_TRUE(testing::reaches(run, "/broker-workspace/nyse"));
  auto* error = testing::shownChild<QLabel>(*run.window().router().currentPage(), "workspaceError");
  ASSERT_NE(error, nullptr);
  EXPECT_TRUE(error->text().contains(QStringLiteral("nyse")));
  EXPECT_EQ(run.window().router().currentPage()->findChild<QWidget*>(QStringLiteral("marketSearchButton")), nullptr);
}

}  // namespace
}  // namespace zedevid
