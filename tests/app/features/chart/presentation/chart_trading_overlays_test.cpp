// The chart's trading layers on the offscreen platform over a real chart controller on the fake
// clock: the feed badge follows the connection and counts from the last data; the SELL and BUY
// buttons show the quote and ask the workspace for its ticket; the ticket's order is drawn and its
// stop line drags and closes without panning the chart; the volume profile paints what is in view
// and follows new candles; the drawing toolbar's tools toggle and its flags follow the drawings, and
// below 768 px it floats and its close ends drawing. Saves pictures (EN, FR, RU; 1280x720,
// 1440x900 and 767 px) when ZEDEVID_SCREENSHOT_DIR names a folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cstdlib>

#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/chart/chart_fakes.h"
#include "app/features/chart/presentation/chart_drawing_toolbar.h"
#include "app/features/chart/presentation/chart_trading_overlays.h"
#include "app/features/chart/domain/volume_profile_calculator.h"
#include "app/features/chart/presentation/volume_profile_overlay.h"
#include "app/features/chart/presentation/chart_view.h"
#include "app/features/workspace/application/broker_workspace_controller.h"
#include "app/features/workspace/application/workspace_providers.h"
#include "app/features/market_data/domain/market_detail_rules.h"
#include "app/support/fake_connectivity.h"
#include "app/support/fake_http.h"

namespace zedevid {
namespace {

using namespace chart_testing;
using namespace zedevid::testing;

// Candles around 1.1 with a two-sided quote on each.
std::vector<Candle> tradingQuotedBars(int count) {
  std::vector<Candle> out;
  for (int i = 0; i < count; ++i) {
    const DateTime open = kTen.subtract(minutes(count - 1 - i));
    // The close climbs in steps of 0.0001 and starts over every 20 bars, so it runs from 1.1000 to
    // 1.1019. With 120 bars the newest has i = 119, 119 % 20 = 19, and closes at 1.1019; it opens
    // exactly at kTen. The quote lies 0.0001 to each side of the close, a spread of 0.0002.
    const double close = 1.1000 + 0.0001 * (i % 20);
    out.emplace_back(open, open.add(minutes(1)), close, close + 0.0003, close - 0.0003, close, 5, close + 0.0001, close - 0.0001);
  }
  return out;
}

// Answers every request for a save path with none and opens no window, so a chart given this
// dialog cannot write a file from the test.
class TradingNoSave final : public SnapshotFileDialog {
 public:
  std::optional<std::string> askSavePath(QWidget*, const std::string&) override { return std::nullopt; }
};

// A chart view over fakes, all driven by the one loop in chart. The member order matters: members
// are built from the top down and destroyed from the bottom up, so chart, whose loop and
// controller the others use, comes first and goes last. The recorder's clock captures this, so the
// fixture has to stay where it was built.
struct ChartTradingFixture {
  explicit ChartTradingFixture(bool trading = true, std::vector<Candle> candles = tradingQuotedBars(120)) {
    health.streams = true;
    service = std::make_unique<NetworkConnectivityService>(monitor, sender, chart.loop);
    // The 200 answer and the loop run come before the connectivity controller is built over the
    // service. The badge tests count on this start, because they expect the pill hidden until a
    // stream event says otherwise.
    sender.reply(200);
    chart.loop.runPending();
    connectivity = std::make_unique<ConnectivityController>(*service, health, positions, recorder, feedback, chart.loop);
    chart.load(std::move(candles));
    host.resize(1280, 720);
    services.loop = &chart.loop;
    services.connectivity = connectivity.get();
    // Without the container the view is a chart that cannot trade and has neither trade buttons
    // nor a ticket preview.
    if (trading) services.container = &container;
    // The fixture in chart keeps ownership, so this pointer is given a deleter that does nothing;
    // a plain shared_ptr would free the controller a second time.
    controller = std::shared_ptr<ChartController>(chart.controller.get(), [](ChartController*) {});
    view = new ChartView(controller, services, {}, {}, &host);
    view->resize(1280, 720);
    host.show();
    QApplication::processEvents();
  }
  // The view is a child of host, which would delete it only after the services and the controller
  // pointer declared below host are gone. Deleting it here comes before any member is destroyed,
  // and Qt then takes it off the host's list of children. A test that has deleted the view itself
  // must leave null or a new view in this pointer.
  ~ChartTradingFixture() { delete view; }
  // Reports the stream as down. The time is that of the last data, and nullopt stands for no data
  // so far, which the badge counts as 0s.
  void reconnecting(std::optional<DateTime> lastData) { health.events.emit({false, 2, lastData}); }
  // The change of interface has its effect through the loop, so the pending work is run before the
  // caller looks at the badge.
  void offline() {
    monitor.change({NetworkInterfaceKind::none});
    chart.loop.runPending();
  }
  // A missing label gives a text no label shows, so a wrong name fails the comparison instead of
  // dereferencing null.
  QString text(const char* name) const {
    auto* label = view->findChild<QLabel*>(QString::fromLatin1(name));
    return label != nullptr ? label->text() : QStringLiteral("<none>");
  }

  Fixture chart;
  FakeInterfaceMonitor monitor;
  FakeSender sender;
  FakeStreamHealth health;
  FakePositions positions;
  SensoryFeedback feedback;
  IncidentFlightRecorder recorder{[this] { return chart.loop.now(); }};
  std::unique_ptr<NetworkConnectivityService> service;
  std::unique_ptr<ConnectivityController> connectivity;
  ProviderContainer container;
  QWidget host;
  ChartViewServices services;
  std::shared_ptr<ChartController> controller;
  ChartView* view = nullptr;
};

// Takes one badge through its whole life: hidden, paused without data, counting, offline,
// translated and hidden again. Each step builds on the state and clock the one before it left, so
// the order of the blocks cannot be changed freely.
TEST(ChartFeedBadgeView, ShownWhileTheFeedIsDownCountingFromTheLastData) {
  ChartTradingFixture f;
  ChartOfflineFeedIndicator* badge = f.view->feedBadge();
  ASSERT_NE(badge, nullptr);
  EXPECT_TRUE(badge->isHidden()) << "connected";

  f.reconnecting(std::nullopt);
  EXPECT_FALSE(badge->isHidden());
  EXPECT_EQ(badge->tone(), FeedBadgeTone::warning);
  EXPECT_EQ(badge->text(), QStringLiteral("FEED PAUSED • STALE (0s)"));
  f.chart.loop.advance(seconds(5));
  EXPECT_EQ(badge->text(), QStringLiteral("FEED PAUSED • STALE (0s)")) << "no data yet stays at 0s";
  // Placed 12 px below the top and 16 px left of the right edge of the chart.
  EXPECT_EQ(badge->geometry().top(), 12);
  // QRect::right() is left + width - 1, so 1 is added to get the true edge.
  EXPECT_EQ(badge->geometry().right() + 1, f.view->canvas().width() - 16);

  // Data 59 s old plus one second on the clock reads 60s, and a second later 61 s reads 1m.
  // Seconds are thus shown up to and including 60, whole minutes after that.
  f.health.lastData = f.chart.loop.now().subtract(seconds(59));
  f.reconnecting(f.health.lastData);
  f.chart.loop.advance(seconds(1));
  EXPECT_EQ(badge->text(), QStringLiteral("FEED PAUSED • STALE (60s)"));
  f.chart.loop.advance(seconds(1));
  EXPECT_EQ(badge->text(), QStringLiteral("FEED PAUSED • STALE (1m)"));

  // Going offline while already stale changes the tone and must not restart the count, which is
  // why the French text below still says 1m.
  f.offline();
  EXPECT_EQ(badge->tone(), FeedBadgeTone::error) << "recoloured";
  EXPECT_TRUE(badge->ticking()) << "the counter keeps running";
  ScreenContext french;
  french.language = Language::fr;
  // The new language has to show at once, without the clock moving on to the next tick.
  f.view->applyContext(french);
  EXPECT_EQ(badge->text(), QStringLiteral("FLUX EN PAUSE • OBSOLÈTE (1m)"));

  // Recovery takes both sides: the network first, with its interface back and a 200 answer, then
  // the stream reporting itself connected. The loop runs after each so that the status has
  // settled.
  f.monitor.change({NetworkInterfaceKind::wifi});
  f.sender.reply(200);
  f.chart.loop.runPending();
  f.health.events.emit({true, 0, f.chart.loop.now()});
  f.chart.loop.runPending();
  // These two checks make the hidden badge below mean something: the status has really left both
  // states in which the pill is shown.
  ASSERT_NE(f.connectivity->state().status, ConnectionStatus::offline);
  ASSERT_NE(f.connectivity->state().status, ConnectionStatus::reconnecting);
  EXPECT_TRUE(badge->isHidden());
  EXPECT_FALSE(badge->ticking()) << "its timer stops with it";
}

// However narrow the chart, the badge leaves the header's change figure and the trade plates
// readable; with room to spare it keeps its corner.
TEST(ChartFeedBadgeView, NeverCoversTheChangeFigureOrTheTradePlates) {
  // The corner flag marks the widths with room enough for the pill to stay 12 px from the top. In
  // the narrow cases its height is left open and only the overlaps count.
  const struct {
    int width;
    Language language;
    bool corner;
  } cases[] = {{1280, Language::en, true}, {1280, Language::ru, true}, {520, Language::en, false},
               {420, Language::fr, false}, {420, Language::ru, false}};
  for (const auto& c : cases) {
    ChartTradingFixture f;
    ScreenContext context;
    context.language = c.language;
    f.view->applyContext(context);
    f.view->resize(c.width, 720);
    QApplication::processEvents();
    f.reconnecting(std::nullopt);
    // The badge has just been shown, so pending layout events are run before its geometry is read.
    QApplication::processEvents();
    ChartOfflineFeedIndicator* badge = f.view->feedBadge();
    ASSERT_FALSE(badge->isHidden());
    QWidget* canvas = &f.view->canvas();
    const QRect at = badge->geometry();
    EXPECT_LE(at.right(), canvas->width()) << c.width;
    for (const char* name : {"chartHlocChange", "chartTradeButtons"}) {
      auto* other = f.view->findChild<QWidget*>(QString::fromLatin1(name));
      ASSERT_NE(other, nullptr) << name;
      // A hidden widget would make the overlap check below pass without proving anything.
      ASSERT_TRUE(other->isVisibleTo(canvas)) << name;
      // These widgets may sit deeper than directly in the canvas, so their corner is mapped into
      // canvas coordinates before it is compared with the badge's rectangle.
      const QRect taken(other->mapTo(canvas, QPoint(0, 0)), other->size());
      EXPECT_FALSE(at.intersects(taken)) << name << " at " << c.width << " wide, language " << static_cast<int>(c.language);
    }
    if (c.corner) EXPECT_EQ(at.top(), 12) << c.width;
  }
}

// The window's fonts and sheet (wider than the bare ones) while it lives, the bare ones after.
struct TradingWindowTheme {
  explicit TradingWindowTheme(bool on) : on(on) {
    // The font and palette members below are initialised before this body runs, so they hold the
    // bare values even though the theme is applied here. Saving them after this call would keep
    // the themed ones.
    if (on) applyApplicationTheme(obsidianHybridStyle());
  }
  ~TradingWindowTheme() {
    // An unthemed case changed nothing, so it leaves the application's sheet, font and palette
    // alone.
    if (!on) return;
    qApp->setStyleSheet(QString());
    QApplication::setFont(font);
    QApplication::setPalette(palette);
  }
  bool on;
  QFont font = QApplication::font();
  QPalette palette = QApplication::palette();
};

// The pill stays inside the chart, as far from its left edge as from its right, in every language
// and however narrow the chart: beside the workspace's ticket and ladder (420 px with the drawing
// strip) and in a small window (the canvas's 320 px). Where the words do not fit they are cut short
// with an ellipsis, the counter stays whole and the tooltip holds the whole text; with room, the
// whole text and no tooltip. Saves the narrow pictures when ZEDEVID_SCREENSHOT_DIR names a folder.
TEST(ChartFeedBadgeView, FitsTheChartCuttingItsWordsShort) {
  const QString en = QStringLiteral("FEED PAUSED • STALE (1m)");
  const QString fr = QStringLiteral("FLUX EN PAUSE • OBSOLÈTE (1m)");
  const QString ru = QStringLiteral("ПОТОК ПРИОСТАНОВЛЕН • УСТАРЕЛО (1m)");
  // The window and the chart have separate widths: 420 in a window of 1280 is a chart sharing its
  // window with other panels, 320 in 320 a small window. Only the Russian text at 320 px is too
  // long, with the theme's fonts and without them.
  const struct {
    bool themed;
    int window;
    int width;
    Language language;
    QString whole;
    bool cut;
  } cases[] = {{true, 1280, 1280, Language::en, en, false}, {true, 1280, 1280, Language::ru, ru, false},
               {true, 1280, 420, Language::en, en, false},  {true, 1280, 420, Language::fr, fr, false},
               {true, 1280, 420, Language::ru, ru, false},  {true, 320, 320, Language::en, en, false},
               {true, 320, 320, Language::fr, fr, false},   {true, 320, 320, Language::ru, ru, true},
               {false, 320, 320, Language::ru, ru, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " wide, language " + std::to_string(static_cast<int>(c.language)) + (c.themed ? ", themed" : ""));
    // Declared before the fixture, so the theme is in place when the widgets are built and is
    // taken back only after they are destroyed.
    TradingWindowTheme theme(c.themed);
    ChartTradingFixture f;
    ScreenContext context;
    context.language = c.language;
    f.view->applyContext(context);
    f.host.resize(c.window, 720);
    f.view->resize(c.width, 720);
    QApplication::processEvents();
    // 75 s is cut down to whole minutes and reads 1m. The nine minutes added at the end make 615
    // s, which reads 10m; that is one character more, so the pill has to fit itself again while it
    // is on screen.
    f.reconnecting(f.chart.loop.now().subtract(seconds(75)));
    QApplication::processEvents();
    ChartOfflineFeedIndicator* badge = f.view->feedBadge();
    ASSERT_FALSE(badge->isHidden());
    const QRect at = badge->geometry();
    EXPECT_GE(at.left(), 16);
    EXPECT_LE(at.right() + 1, f.view->canvas().width() - 16);
    // A widget narrower than its size hint has been squeezed by its parent, and a label in that
    // state clips its text without any sign. Both the pill and its label are therefore held
    // against their hints.
    EXPECT_GE(at.width(), badge->sizeHint().width()) << "squeezed";
    auto* label = badge->findChild<QLabel*>(QStringLiteral("chartOfflineFeedText"));
    ASSERT_NE(label, nullptr);
    EXPECT_GE(label->width(), label->sizeHint().width()) << "the text runs past the pill";
    EXPECT_TRUE(badge->rect().contains(label->geometry()));
    // Checked for cut and whole texts alike: only the words may be shortened, while the age at the
    // end has to stay readable.
    EXPECT_TRUE(badge->text().endsWith(QStringLiteral(" (1m)"))) << toStd(badge->text());
    if (c.cut) {
      EXPECT_NE(badge->text(), c.whole);
      EXPECT_TRUE(badge->text().contains(QStringLiteral("…"))) << toStd(badge->text());
      EXPECT_EQ(badge->toolTip(), c.whole);
    } else {
      EXPECT_EQ(badge->text(), c.whole);
      EXPECT_TRUE(badge->toolTip().isEmpty());
    }
    if (const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR"); dir != nullptr && c.width < 1280) {
      f.view->grab().save(QString::fromStdString(std::string(dir) + "/chart-feed-badge-" + std::string(languageCode(c.language)) + "-" +
                                                 std::to_string(c.width) + (c.themed ? "-themed" : "") + ".png"));
    }
    // The counter moving on keeps the pill inside.
    f.chart.loop.advance(minutes(9));
    QApplication::processEvents();
    EXPECT_TRUE(badge->text().endsWith(QStringLiteral(" (10m)"))) << toStd(badge->text());
    EXPECT_LE(badge->geometry().right() + 1, f.view->canvas().width() - 16);
  }
}

// The pill takes the pointer only for its tooltip: a move over it still moves the chart's crosshair.
TEST(ChartFeedBadgeView, ThePointerOverThePillReachesTheChart) {
  // Checks that the pill passes pointer moves on, by comparing the bar under the crosshair with
  // the bar the view itself finds at that x.
  ChartTradingFixture f;
  // Narrow, so that the pill in its corner lies over candles.
  f.view->resize(640, 720);
  QApplication::processEvents();
  f.reconnecting(std::nullopt);
  QApplication::processEvents();
  ChartOfflineFeedIndicator* badge = f.view->feedBadge();
  ASSERT_FALSE(badge->isHidden());
  const chart::Rect plot = f.controller->chart()->panels().front().graphArea;
  const QPoint inCanvas(badge->geometry().left() + 10, badge->geometry().center().y());
  // Over the price axis there would be no candle to hover, and the comparison below would say
  // nothing about the pill.
  ASSERT_LT(inCanvas.x(), static_cast<int>(plot.right())) << "over the candles, not the axis";
  const std::int64_t expected = f.view->hoverIndexAt(inCanvas.x());
  // An index above zero keeps a hover that never happened from passing as a match with the first
  // bar.
  ASSERT_GT(expected, 0);
  // QTest takes the position in the badge's own coordinates, so the badge's corner is subtracted
  // from the canvas point.
  QTest::mouseMove(badge, inCanvas - badge->geometry().topLeft());
  // The hover is taken over only after a delay on the fake clock, so without this step the old
  // index would still be there.
  f.chart.loop.advance(ChartView::kHoverDelay);
  QApplication::processEvents();
  EXPECT_EQ(f.view->hoverIndex(), expected);
}

// The prices expected on the buttons are worked out from the newest candle rather than written
// down. For the default bars it closes at 1.1019, so SELL shows the bid 1.1018, BUY the ask
// 1.1020, and the spread is 0.0002.
TEST(ChartTradeButtonsView, ShowTheQuoteAndAskTheWorkspaceForItsTicket) {
  ChartTradingFixture f;
  ASSERT_NE(f.view->tradeButtons(), nullptr);
  EXPECT_FALSE(f.view->tradeButtons()->isHidden());
  const Candle newest = *f.controller->feed().last();
  char sell[16], buy[16];
  std::snprintf(sell, sizeof sell, "%.4f", *newest.bid());
  std::snprintf(buy, sizeof buy, "%.4f", *newest.ask());
  EXPECT_EQ(f.text("chartSellButtonPrice"), QString::fromLatin1(sell));
  EXPECT_EQ(f.text("chartBuyButtonPrice"), QString::fromLatin1(buy));
  EXPECT_EQ(f.text("chartSpread"), QStringLiteral("0.0002"));

  std::vector<TradeDirection> asked;
  // The listener only records, so the test sees the requests themselves: one for each click, in
  // the order of the clicks.
  Subscription s = f.container.notifier(chartTradingProvider).onTradeRequested().listen([&](const TradeDirection& d) { asked.push_back(d); });
  QTest::mouseClick(f.view->findChild<QPushButton*>(QStringLiteral("chartBuyButton")), Qt::LeftButton);
  QTest::mouseClick(f.view->findChild<QPushButton*>(QStringLiteral("chartSellButton")), Qt::LeftButton);
  EXPECT_EQ(asked, (std::vector<TradeDirection>{TradeDirection::buy, TradeDirection::sell}));

  ChartTradingFixture plain(false);
  EXPECT_EQ(plain.view->tradeButtons(), nullptr) << "a chart that cannot trade has no buttons";
  EXPECT_EQ(plain.view->tradePreview(), nullptr);
}

// The test plays the workspace: it shows a ticket, takes the overlay's changes and shows them
// back. Mouse events go to the canvas and not to the overlay, because the canvas has to decide
// between dragging the line and panning.
TEST(ChartTradePreviewView, TheStopLineDragsAndClosesWithoutPanningTheChart) {
  ChartTradingFixture f;
  ChartTradePreviewOverlay* preview = f.view->tradePreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->isHidden()) << "no ticket";
  std::vector<DealTicketState> writes;
  ChartDealTicket ticket;
  // The epic has to be the chart's own market, or the preview stays hidden, as the ETHUSDT step
  // shows. The detail is made from the EURUSD rules because the candles are priced around 1.1.
  ticket.epic = "BTCUSDT";
  ticket.broker = SupportedBroker::igGroup;
  ticket.detail = marketDetailFromRules("EURUSD", SupportedBroker::igGroup);
  ticket.state.quantity = 1;
  ticket.state.stopDistance = 5;
  // Declared apart from its assignment because the lambda calls itself through the callback. Each
  // change the overlay writes is recorded and shown again as the ticket's new state; without that
  // second part the line would not follow the drag.
  std::function<void(const DealTicketState&)> show;
  show = [&](const DealTicketState& state) {
    ticket.state = state;
    f.container.notifier(chartTradingProvider).showTicket(ticket, [&](const DealTicketState& next) {
      writes.push_back(next);
      show(next);
    });
  };
  show(ticket.state);
  ASSERT_FALSE(preview->isHidden());
  // Reads the layout anew on every call, so it gives the line where it is now, or nullopt once the
  // ticket has no stop.
  auto stopLine = [&]() -> std::optional<TradePreviewLine> {
    for (const auto& line : preview->currentLayout().lines) {
      if (line.kind == TradeLineKind::stop) return line;
    }
    return std::nullopt;
  };
  ASSERT_TRUE(stopLine());
  const auto range = f.controller->chart()->pointViewport().range();
  QWidget& canvas = f.view->canvas();
  const QPoint at(600, static_cast<int>(std::lround(stopLine()->y)));
  QTest::mousePress(&canvas, Qt::LeftButton, {}, at);
  // The pointer also moves 40 px sideways. If the canvas took the drag as a pan, the range of bars
  // would shift, so an unchanged range shows that the line took it.
  QTest::mouseMove(&canvas, at + QPoint(40, 30));
  QTest::mouseRelease(&canvas, Qt::LeftButton, {}, at + QPoint(40, 30));
  ASSERT_FALSE(writes.empty());
  EXPECT_GT(writes.back().stopDistance, 5) << "dragged down, a buy's stop grows";
  EXPECT_EQ(f.controller->chart()->pointViewport().range(), range) << "the chart did not pan";
  // Within a tick of the market (the level is written in its decimals), a few pixels on this range.
  const auto& main = f.controller->chart()->panels().front();
  // The height in pixels of one price step of 0.00001. On a range of 0.005 over 500 px that is
  // 0.00001 / 0.005 * 500 = 1 px. It is added to the 1 px allowed for rounding the line's y to a
  // whole pixel.
  const double tickPixels = 0.00001 / (main.valueViewport.range()->max - main.valueViewport.range()->min) * main.graphArea.height;
  EXPECT_NEAR(stopLine()->y, at.y() + 30, 1.0 + tickPixels) << "the line follows the pointer";

  // Worked out after the drag, because the close mark moves with its line.
  const QPointF mark = preview->closeMarkRect(*stopLine()).center();
  QTest::mouseClick(&canvas, Qt::LeftButton, {}, mark.toPoint());
  // A distance of 0 means no stop. The ticket has no limit either, so no band is left.
  EXPECT_EQ(writes.back().stopDistance, 0);
  EXPECT_FALSE(stopLine()) << "its line and band go";
  EXPECT_TRUE(preview->currentLayout().bands.empty());

  ticket.epic = "ETHUSDT";
  // Only the epic differs from the ticket before, so it alone is what hides the preview.
  show(ticket.state);
  EXPECT_TRUE(preview->isHidden()) << "another market's ticket";
  f.container.notifier(chartTradingProvider).clearTicket();
  EXPECT_TRUE(preview->isHidden());
}

TEST(ChartVolumeProfileView, PaintsTheBucketsInViewAndFollowsNewCandles) {
  ChartTradingFixture f;
  int calculations = 0;
  // The calculation is passed in and calls done before it returns, so the profile is there at once
  // and each run is counted. The canvas is the overlay's parent and deletes it.
  auto* overlay = new VolumeProfileOverlay(
      f.controller,
      [&](std::vector<Candle> candles, std::function<void(VolumeProfileData)> done) {
        ++calculations;
        done(VolumeProfileCalculator::calculate(candles));
      },
      &f.view->canvas());
  overlay->setGeometry(f.view->canvas().rect());
  overlay->show();
  EXPECT_EQ(calculations, 1);
  ASSERT_TRUE(overlay->follower().profile().isNotEmpty());
  // repaint() paints before it returns, where update() would only queue it, so the bar count read
  // next belongs to this paint.
  overlay->repaint();
  EXPECT_GT(overlay->paintedBars(), 0);
  const Candle newest = *f.controller->feed().last();
  // It opens one minute after the newest candle, so it is appended and does not replace it. Its
  // high of 1.21 lies far above the other bars, which makes its part in the profile easy to see in
  // maxPrice.
  f.chart.streaming->last->push(Candle(newest.openTime().add(minutes(1)), newest.openTime().add(minutes(2)), 1.2, 1.21, 1.19, 1.2, 500,
                                       1.2001, 1.1999));
  f.chart.loop.runPending();
  EXPECT_EQ(calculations, 2) << "an appended candle counts";
  EXPECT_GE(overlay->follower().profile().maxPrice, 1.21);
  // Prices zoomed far from the profile: no bar is painted.
  auto& viewport = f.controller->chart()->panels().front().valueViewport;
  // Automatic scaling is switched off first so that the range set by hand stands. Prices from 5 to
  // 6 lie well above the highest bar at 1.21.
  viewport.setAutoScale(false);
  viewport.setRange({5.0, 6.0});
  overlay->repaint();
  EXPECT_EQ(overlay->paintedBars(), 0);
  // The decimals follow the market: four for EURUSD, so 1.08437 becomes 1.0844, and two for
  // BTCUSDT, so 64123.456 becomes 64123.46.
  EXPECT_EQ(volumeProfilePocText("EURUSD", 1.08437), "POC 1.0844");
  EXPECT_EQ(volumeProfilePocText("BTCUSDT", 64123.456), "POC 64123.46");
}

// The bars are drawn once into a picture: a paint that changes nothing draws the same pixels, a
// zoom, new colours or a new candle draw them again, and zooming back gives the first picture.
TEST(ChartVolumeProfileView, TheBarsPictureIsKeptUntilTheRangeTheColoursOrTheProfileChange) {
  ChartTradingFixture f;
  auto* overlay = new VolumeProfileOverlay(
      f.controller,
      [](std::vector<Candle> candles, std::function<void(VolumeProfileData)> done) { done(VolumeProfileCalculator::calculate(candles)); },
      &f.view->canvas());
  overlay->setGeometry(f.view->canvas().rect());
  // Paints the profile alone into a transparent picture of the canvas's size, so two results
  // differ only when the bars do; candles, axes and the crosshair have no part in the comparison.
  auto paint = [&] {
    QImage image(f.view->canvas().size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    overlay->paintProfile(painter);
    return image;
  };
  const QImage first = paint();
  ASSERT_GT(overlay->paintedBars(), 0);
  EXPECT_EQ(paint(), first);
  if (const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR")) {
    overlay->show();
    f.view->grab().save(QString::fromStdString(std::string(dir) + "/chart-volume-profile-en-1280.png"));
  }
  auto& viewport = f.controller->chart()->panels().front().valueViewport;
  viewport.setAutoScale(false);
  const chart::ValueRange range = *viewport.range();
  // Moves the lower end down by one whole span: 1.10 to 1.11 would become 1.09 to 1.11. Twice the
  // prices then share the same height.
  viewport.setRange({range.min - (range.max - range.min), range.max});
  EXPECT_NE(paint(), first) << "zoomed out, the bars are thinner";
  viewport.setRange(range);
  EXPECT_EQ(paint(), first);
  overlay->setColours({0xFF0000FF, 0xFFFFFF00, 0xFF22D3EE, 0xFFF97316});
  const QImage recoloured = paint();
  EXPECT_NE(recoloured, first);
  const Candle newest = *f.controller->feed().last();
  // Its prices lie within those already there, but its volume of 5000 far outweighs the 120 bars
  // of 5, 600 in all, so the shape of the profile has to change.
  f.chart.streaming->last->push(Candle(newest.openTime().add(minutes(1)), newest.openTime().add(minutes(2)), 1.1010, 1.1011, 1.1009,
                                       1.1010, 5000, 1.1011, 1.1009));
  f.chart.loop.runPending();
  // The same range as for the recoloured picture is set again, so that a difference can come only
  // from the profile and not from the zoom.
  viewport.setRange(range);
  EXPECT_NE(paint(), recoloured) << "a heavy new candle reshapes the profile";
  delete overlay;
}

TEST(ChartDrawingToolbarView, ToolsToggleAndTheFlagsFollowTheDrawings) {
  ChartTradingFixture f;
  BrokerWorkspaceDrawingToolbar* strip = f.view->drawingStrip();
  ASSERT_NE(strip, nullptr);
  EXPECT_FALSE(strip->isHidden()) << "1280 px: the strip beside the chart";
  EXPECT_TRUE(f.view->drawingBar()->isHidden());
  // The floating bar is a toolbar of the same type with buttons of the same names, so the search
  // starts at the strip and not at the view.
  auto tool = [&](const char* name) { return strip->findChild<QToolButton*>(QString::fromLatin1(name)); };
  QTest::mouseClick(tool("drawingToolRegressionChannel"), Qt::LeftButton);
  EXPECT_EQ(f.view->canvas().tool(), ChartCanvas::Tool::regressionChannel);
  QTest::mouseClick(tool("drawingToolRectangle"), Qt::LeftButton);
  EXPECT_EQ(f.view->canvas().tool(), ChartCanvas::Tool::rectangle) << "another tool switches";
  QTest::mouseClick(tool("drawingToolRectangle"), Qt::LeftButton);
  EXPECT_EQ(f.view->canvas().tool(), ChartCanvas::Tool::none) << "a second press switches it off";
  EXPECT_FALSE(tool("drawingToolbarUndo")->isEnabled());
  EXPECT_FALSE(tool("drawingToolbarDeleteAll")->isEnabled());
  EXPECT_TRUE(tool("drawingToolbarUndo")->toolTip().contains(QStringLiteral("Ctrl+Z")));

  // A horizontal line drawn with the tool, on the canvas.
  QTest::mouseClick(tool("drawingToolHorizontalLine"), Qt::LeftButton);
  // One click is enough for a horizontal line, and it ends the tool as well.
  QTest::mouseClick(&f.view->canvas(), Qt::LeftButton, {}, QPoint(300, 200));
  QApplication::processEvents();
  ASSERT_TRUE(f.controller->hasAnnotations());
  EXPECT_EQ(f.view->canvas().tool(), ChartCanvas::Tool::none);
  EXPECT_TRUE(tool("drawingToolbarDeleteAll")->isEnabled());
  EXPECT_FALSE(tool("drawingToolbarDeleteSelected")->isEnabled()) << "nothing selected";
  EXPECT_TRUE(tool("drawingToolbarUndo")->isEnabled());
  // Deleting all drawings is a step of its own in the history: the undo below brings the line back
  // and leaves something to redo.
  QTest::mouseClick(tool("drawingToolbarDeleteAll"), Qt::LeftButton);
  EXPECT_FALSE(f.controller->hasAnnotations());
  EXPECT_FALSE(tool("drawingToolbarDeleteAll")->isEnabled());
  EXPECT_FALSE(tool("drawingToolbarDeleteSelected")->isEnabled());
  QTest::mouseClick(tool("drawingToolbarUndo"), Qt::LeftButton);
  EXPECT_TRUE(f.controller->hasAnnotations()) << "the deletion undone";
  EXPECT_TRUE(tool("drawingToolbarRedo")->isEnabled());
}

// Checks the narrow layout, where the strip gives way to a bar that the user opens. Opening it
// chooses no tool, so the bar may not depend on one to stay visible, while closing it has to end
// the tool chosen meanwhile.
TEST(ChartDrawingToolbarView, BelowSevenHundredSixtyEightPixelsTheBarFloatsAndItsCloseEndsDrawing) {
  ChartTradingFixture f;
  f.host.resize(700, 600);
  f.view->resize(700, 600);
  QApplication::processEvents();
  EXPECT_TRUE(f.view->drawingStrip()->isHidden());
  BrokerWorkspaceDrawingToolbar* bar = f.view->drawingBar();
  EXPECT_TRUE(bar->isHidden());
  QTest::mouseClick(f.view->findChild<QToolButton*>(QStringLiteral("drawingToolsButton")), Qt::LeftButton);
  ASSERT_FALSE(bar->isHidden()) << "opened without a tool, it stays";
  // The bar keeps 12 px from the left, right and bottom edges, hence the width less 24: a canvas
  // of 700 px would give a bar of 676.
  EXPECT_EQ(bar->geometry().left(), 12);
  EXPECT_EQ(bar->width(), f.view->canvas().width() - 24);
  EXPECT_EQ(bar->geometry().bottom() + 1, f.view->canvas().height() - 12);
  QTest::mouseClick(bar->findChild<QToolButton*>(QStringLiteral("drawingToolTrendLine")), Qt::LeftButton);
  EXPECT_EQ(f.view->canvas().tool(), ChartCanvas::Tool::trendLine);
  QTest::mouseClick(bar->findChild<QToolButton*>(QStringLiteral("drawingToolbarClose")), Qt::LeftButton);
  EXPECT_TRUE(bar->isHidden());
  EXPECT_EQ(f.view->canvas().tool(), ChartCanvas::Tool::none) << "closing the bar ends drawing";
}

// The active tool lives in the workspace: a chart built again for the market starts with it, and a
// drawing that ends the tool clears it there too.
TEST(ChartDrawingToolbarView, TheWorkspaceKeepsTheActiveToolForItsMarketsChart) {
  // The workspace's own loop outlives its controller, whose end may flush a layout save.
  ManualEventLoop loop;
  // As the window's container: the charts follow the workspace on screen.
  std::vector<Override> overrides = workspaceOverrides();
  // Each set of parameters gets a controller on the manual loop. The inner function runs later,
  // when the provider is first read, so it holds its own copy of params and refers only to the
  // loop, which is declared before the container and outlives it.
  overrides.push_back(brokerWorkspaceControllerProvider.overrideWith([&loop](const BrokerWorkspaceParams& params) {
    return Provider<std::shared_ptr<BrokerWorkspaceController>>("brokerWorkspaceControllerProvider", [params, &loop](Ref&) {
      BrokerWorkspaceController::Deps deps;
      deps.loop = &loop;
      return std::make_shared<BrokerWorkspaceController>(params, std::move(deps));
    });
  }));
  ProviderContainer workspaces(std::move(overrides));
  ChartTradingFixture f;
  BrokerWorkspaceParams params;
  params.epic = "BTCUSDT";
  workspaces.notifier(activeBrokerWorkspaceParamsProvider).set(params);
  // The active workspace's entry holds its controller, as the screen's does.
  ASSERT_TRUE(workspaces.read(activeBrokerWorkspaceProvider).has_value());
  auto workspace = [&] { return workspaces.read(brokerWorkspaceControllerProvider(params)); };
  ASSERT_TRUE(workspace()->state().activeMarket.has_value());
  // Replaces the fixture's view with one that reads from the workspace container. The old view
  // goes first, so two views never share the controller, and f.view is set again so that the
  // fixture deletes the right one.
  auto build = [&] {
    delete f.view;
    f.services.container = &workspaces;
    f.view = new ChartView(f.controller, f.services, {}, {}, &f.host);
    f.view->resize(1280, 720);
    f.view->show();
    QApplication::processEvents();
  };
  build();
  // Looks the strip up on every call, because build() replaces the view and a kept pointer would
  // point to a deleted toolbar.
  auto tool = [&](const char* name) { return f.view->drawingStrip()->findChild<QToolButton*>(QString::fromLatin1(name)); };
  QTest::mouseClick(tool("drawingToolTrendLine"), Qt::LeftButton);
  EXPECT_EQ(workspace()->state().activeDrawingTool, std::optional<std::string>("trendLine"));

  // Another market, then this one again: its chart is built anew and starts drawing trend lines.
  MarketData::Fields other;
  other.epic = "ETHUSDT";
  workspace()->addMarket(MarketData(other));
  MarketData::Fields back;
  back.epic = "BTCUSDT";
  workspace()->addMarket(MarketData(back));
  // The new canvas has no memory of its own, so the tool it starts with can only have come from
  // the workspace.
  build();
  EXPECT_EQ(f.view->canvas().tool(), ChartCanvas::Tool::trendLine);
  EXPECT_TRUE(tool("drawingToolTrendLine")->property("highlighted").toBool());

  // Two clicks draw the line and end the tool, in the workspace as well.
  QTest::mouseClick(&f.view->canvas(), Qt::LeftButton, {}, QPoint(300, 200));
  QTest::mouseClick(&f.view->canvas(), Qt::LeftButton, {}, QPoint(500, 260));
  QApplication::processEvents();
  EXPECT_TRUE(f.controller->hasAnnotations());
  EXPECT_EQ(f.view->canvas().tool(), ChartCanvas::Tool::none);
  EXPECT_FALSE(workspace()->state().activeDrawingTool.has_value());
  // A tool chosen and pressed again is cleared in the workspace.
  QTest::mouseClick(tool("drawingToolMeasure"), Qt::LeftButton);
  EXPECT_EQ(workspace()->state().activeDrawingTool, std::optional<std::string>("measure"));
  QTest::mouseClick(tool("drawingToolMeasure"), Qt::LeftButton);
  EXPECT_FALSE(workspace()->state().activeDrawingTool.has_value());
  delete f.view;
  // Null makes the delete in the fixture's destructor do nothing, where the old pointer would be
  // deleted twice.
  f.view = nullptr;
}

// Each round uses two views over one fixture: the first for the trading layers, the second, given
// a file dialog, for the drawing bar and the export. At 767 px, just below the limit of 768, the
// floating bar gets a picture as well.
TEST(ChartTradingView, Screenshots) {
  const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  if (dir == nullptr) GTEST_SKIP() << "pictures only";
  for (const auto& [language, code] : std::vector<std::pair<Language, std::string>>{{Language::en, "en"}, {Language::fr, "fr"}, {Language::ru, "ru"}}) {
    for (const QSize size : {QSize(1280, 720), QSize(1440, 900), QSize(767, 600)}) {
      ChartTradingFixture f;
      f.host.resize(size);
      f.view->resize(size);
      ScreenContext context;
      context.language = language;
      f.view->applyContext(context);
      f.reconnecting(f.chart.loop.now().subtract(seconds(75)));
      ChartDealTicket ticket;
      ticket.epic = "BTCUSDT";
      ticket.broker = SupportedBroker::igGroup;
      ticket.detail = marketDetailFromRules("EURUSD", SupportedBroker::igGroup);
      ticket.state.quantity = 1;
      ticket.state.stopDistance = 6;
      ticket.state.limitDistance = 10;
      // No callback is passed, as the ticket is only drawn here and nobody drags it.
      f.container.notifier(chartTradingProvider).showTicket(ticket, nullptr);
      QApplication::processEvents();
      const std::string suffix = code + "-" + std::to_string(size.width()) + ".png";
      f.view->grab().save(QString::fromStdString(std::string(dir) + "/chart-trading-" + suffix));
      f.services.files = nullptr;
      auto files = std::make_shared<TradingNoSave>();
      // The first view goes before the second is built over the same controller and host. The
      // pointer stays null until the new view is handed over at the end of the round.
      delete f.view;
      f.view = nullptr;
      ChartViewServices services = f.services;
      services.files = files;
      auto* view = new ChartView(f.controller, services, {}, {}, &f.host);
      view->resize(size);
      view->applyContext(context);
      view->show();
      QApplication::processEvents();
      if (size.width() < 768) {
        QTest::mouseClick(view->findChild<QToolButton*>(QStringLiteral("drawingToolsButton")), Qt::LeftButton);
        QApplication::processEvents();
        view->grab().save(QString::fromStdString(std::string(dir) + "/chart-drawing-bar-" + suffix));
      }
      ChartExportDialog* dialog = view->exportSnapshot();
      // Pending loop work and events are run first, so that the dialog is grabbed after whatever
      // it has queued there.
      f.chart.loop.runPending();
      QApplication::processEvents();
      dialog->grab().save(QString::fromStdString(std::string(dir) + "/chart-export-" + suffix));
      dialog->reject();
      // The fixture takes over the second view and deletes it in its destructor, while the
      // controller and the fakes are still alive.
      f.view = view;
    }
  }
}

}  // namespace
}  // namespace zedevid
