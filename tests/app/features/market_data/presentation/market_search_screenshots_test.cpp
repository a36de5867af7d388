// Pictures of the symbol search dialog over the workspace's empty state, and of the live candle
// panel, in English, French and Russian at 1280x720 and 1440x900, for people to look at. Runs only
// when ZEDEVID_SCREENSHOT_DIR names a folder (under a real display, e.g. Xvfb).

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "app/core/state/core_providers.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/features/market_data/application/market_data_providers.h"
#include "app/features/market_data/application/market_search_providers.h"
#include "app/features/market_data/presentation/broker_workspace_empty_state.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

// A feed that has one candle to tell.
struct OneCandleFeed final : ChartSubscription {
  ChartEventStream& stream() override { return events; }
  void setOnReconnected(std::function<void()>) override {}
  void updateIndicator(const IndicatorSettings&) override {}
  void updateIndicators(const std::vector<IndicatorSettings>&) override {}
  // Runs `done` before returning, once the stream is closed. The check for an empty function is
  // needed because the default argument is one, and calling it would throw.
  void close(std::function<void()> done = {}) override {
    events.close();
    if (done) done();
  }
  ChartEventStream events;
};

// Makes a new feed for each chart subscription and keeps the latest in `feed`, through which the
// test sends its candle to the panel. The calls that take a `done` answer it before they return.
struct OneCandleStreams final : IMarketStreamingRepository {
  ChartSubscriptionPtr subscribeChartConsolidatedCandleData(CandleType, const std::string&,
                                                            const std::vector<IndicatorSettings>&, Resolution) override {
    feed = std::make_shared<OneCandleFeed>();
    return feed;
  }
  Subscription subscribeTrade(TradeStreamListener) override { return Subscription(); }
  void launchStrategyHeadless(CandleType, const std::string&, Resolution, const std::string&, const std::string&,
                              Done done) override {
    done(nullptr);
  }
  void controlStrategy(StrategyControlAction, const std::string&, Done done) override { done(nullptr); }
  void setTradingExecutionDisabled(bool, Done done) override { done(nullptr); }
  void getTradingExecutionDisabled(std::function<void(bool)> done) override { done(false); }
  std::shared_ptr<OneCandleFeed> feed;
};

TEST(MarketSearchScreenshots, DialogAndLivePanelInEveryLanguage) {
  const char* folder = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  // Null is tested first because it must not be dereferenced; an unset and an empty variable both
  // skip the test before any folder or window is made.
  if (folder == nullptr || *folder == '\0') GTEST_SKIP() << "set ZEDEVID_SCREENSHOT_DIR to take the pictures";
  std::filesystem::create_directories(folder);
  ManualEventLoop loop(DateTime::utc(2024, 5, 1, 14, 30));
  auto streams = std::make_shared<OneCandleStreams>();
  // The override ignores the broker key, so whichever broker and environment the page asks for, it
  // gets `streams`, the object the test sends its candle through.
  ProviderContainer container(
      {eventLoopProvider.overrideWithValue(&loop),
       marketStreamingRepositoryFamily.overrideWith([streams](const BrokerEnvKey&) {
         return Provider<MarketStreamingRepositoryPtr>("streams", [streams](Ref&) -> MarketStreamingRepositoryPtr { return streams; });
       })},
      nullptr, &loop);
  const AppThemeStyle& style = obsidianHybridStyle();
  applyApplicationTheme(style);
  // Three languages by two sizes make six rounds with two pictures each, twelve files in all. A
  // failed ASSERT ends the whole test, so the rounds after it take no pictures.
  for (const Language language : {Language::en, Language::fr, Language::ru}) {
    for (const QSize size : {QSize(1280, 720), QSize(1440, 900)}) {
      const std::string tag = std::string(languageCode(language)) + "-" + std::to_string(size.width()) + "x" +
                              std::to_string(size.height());
      // On the stack, so each round ends by destroying the window, and with it the page it owns as
      // a child; the next round starts without either.
      QWidget window;
      window.resize(size);
      window.setStyleSheet(QStringLiteral("background: #0d1117;"));
      auto* page = new BrokerWorkspaceEmptyState(container, "binance", true, &window);
      page->resize(size);
      page->applyContext(ScreenContext{language, &style});
      window.show();
      QApplication::processEvents();
      QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("marketSearchButton")), Qt::LeftButton);
      QApplication::processEvents();
      auto* dialog = window.findChild<SymbolSearchDialog*>(QStringLiteral("symbolSearchDialog"));
      ASSERT_NE(dialog, nullptr);
      QApplication::processEvents();
      // A grab draws the widget and its child widgets but no separate window such as the dialog,
      // so the dialog is grabbed on its own and painted over this picture.
      QPixmap shot = window.grab();
      {
        // Black at alpha 150 of 255 dims the page by about 59 percent. The enclosing block ends
        // the painter before the pixmap is saved.
        QPainter painter(&shot);
        painter.fillRect(shot.rect(), QColor(0, 0, 0, 150));
        const QPixmap box = dialog->grab();
        painter.drawPixmap((shot.width() - box.width()) / 2, (shot.height() - box.height()) / 2, box);
      }
      shot.save(QString::fromStdString(std::string(folder) + "/symbol-search-" + tag + ".png"));
      // Pick the first row: the panel opens its feed, which tells one candle.
      QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("symbolRow_0")), Qt::LeftButton);
      QApplication::processEvents();
      ASSERT_TRUE(streams->feed);
      // The candle runs from 14:29 to 14:30, so it ends exactly at the time the loop was built
      // with. Of the numbers below, 64222.75 is the close.
      const DateTime open = DateTime::utc(2024, 5, 1, 14, 29);
      streams->feed->events.add(
          NewCandleEvent{CandleResponse(Candle(open, open.add(minutes(1)), 64100, 64250.5, 64010.25, 64222.75, 12.5))});
      QApplication::processEvents();
      window.grab().save(QString::fromStdString(std::string(folder) + "/live-candle-" + tag + ".png"));
    }
  }
}

}  // namespace
}  // namespace zedevid
