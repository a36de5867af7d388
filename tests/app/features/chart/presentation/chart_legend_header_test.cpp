// The price legend's first line and the strategy's row over a real chart controller on the fake
// clock: the header names the market and follows the crosshair (50 ms behind), showing the hovered
// candle's prices coloured by direction and the newest candle once the pointer leaves; the strategy
// row shows while a strategy panel is open, hides and shows the strategy's marks on the chart, opens
// the builder and hides the panels. Saves pictures (EN, FR, RU; 1280x720 and 1440x900) when
// ZEDEVID_SCREENSHOT_DIR names a folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/features/chart/application/chart_providers.h"
#include "app/features/chart/application/chart_strategy_binding.h"
#include "app/features/chart/chart_fakes.h"
#include "app/features/chart/presentation/chart_view.h"
#include "app/features/workspace/application/broker_workspace_controller.h"
#include "app/features/workspace/application/workspace_providers.h"

namespace zedevid {
namespace {

using namespace chart_testing;

// Minute bars that swing, so that neighbouring candles close up and down.
std::vector<Candle> headerWaves(int count) {
  std::vector<Candle> out;
  // The last bar (i = count - 1) opens exactly at kTen and the first one count - 1 minutes
  // earlier, so the list runs oldest first with no gaps.
  for (int i = 0; i < count; ++i) {
    const DateTime open = kTen.subtract(minutes(count - 1 - i));
    // The two sines keep c between 193 and 207. Each bar opens 0.3 under its own close, so no bar
    // falls by itself: a falling direction can only come from comparing a close with the close of
    // the bar before.
    const double c = 200 + 5 * std::sin(i / 9.0) + 2 * std::sin(i / 3.7);
    out.emplace_back(open, open.add(minutes(1)), c - 0.3, c + 0.8, c - 0.8, c, 5);
  }
  return out;
}

// The strategy comes from an example in the source tree, so it is read from disk at run time. Its
// id is overwritten with "S1" before the map is turned into a strategy, whatever id the example
// carries.
StrategyByMarket headerStrategy() {
  std::ifstream in(std::string(ZEDEVID_SOURCE_DIR) + "/examples/strategies/ema_cross.json");
  std::stringstream text;
  text << in.rdbuf();
  Json map = decodeJson(text.str());
  map["id"] = "S1";
  return StrategyByMarket::fromMap(map);
}

// QString::number always writes a dot and no thousands separators, whatever the system's locale,
// so the texts expected in French and Russian runs have the same form as in English ones.
QString fixed2(double v) { return QString::number(v, 'f', 2); }

// Bitcoin-sized minute bars: eight-character prices, as on the workspace's default market.
std::vector<Candle> bitcoinBars(int count) {
  std::vector<Candle> out;
  for (const Candle& c : headerWaves(count)) {
    // One factor on all four prices keeps each bar's shape. Prices of about 192 to 208 become
    // about 61,500 to 66,500, so 200 gives "64000.00": five digits, the dot and two decimals.
    out.emplace_back(c.openTime(), c.closeTime(), c.open() * 320, c.high() * 320, c.low() * 320, c.close() * 320, 5);
  }
  return out;
}

// Joins the chart on its fake clock to a workspace on a loop of its own, with a ChartView shown in
// a host widget. Tests change the workspace, the strategy or the candles, run the loop, then read
// the view's widgets by object name. The view, the services and the binding hold pointers into
// this struct, so the order of its members and of its teardown matters.
struct HeaderFixture {
  explicit HeaderFixture(std::vector<Candle> candles = headerWaves(300)) : workspaces(overrides()) {
    BrokerWorkspaceParams params;
    params.epic = "BTCUSDT";
    // The params are made active in the container and also kept in workspaceParams, because
    // workspace() looks its controller up by them; both have to name the same workspace.
    workspaces.notifier(activeBrokerWorkspaceParamsProvider).set(params);
    workspaceParams = params;
    ChartStrategyContext context;
    // The panel flags are read from the workspace at each call and not captured once, so a toggle
    // made later in a test is seen the next time the binding asks.
    context.panels = [this]() -> std::optional<chart::SignalPanels> {
      const auto& s = workspace()->state();
      return chart::SignalPanels{s.isStrategyBuilderVisible, s.isStrategyViewVisible, s.isStrategyReportVisible};
    };
    // The unique_ptr is handed over and only a plain pointer is kept for the tests, so the fixture
    // must not delete the binding.
    binding = &keepStrategyBinding(*chart.controller, std::make_unique<ChartStrategyBinding>(*chart.controller, chart.loop, context));
    chart.load(std::move(candles));
    host.resize(1280, 720);
    // These are borrowed pointers to members of this fixture, so the view that receives them has
    // to end before the members do.
    services.loop = &chart.loop;
    services.container = &workspaces;
    // Captures the fixture and not the string, so a test that assigns strategyName afterwards
    // changes what the view is told on its next call.
    services.strategyName = [this] { return strategyName; };
    // The empty deleter makes this a borrowed handle: the chart fixture stays the owner, and
    // releasing the last copy of the pointer deletes nothing.
    controller = std::shared_ptr<ChartController>(chart.controller.get(), [](ChartController*) {});
    view = new ChartView(controller, services, {}, {}, &host);
    view->resize(1280, 720);
    // A child widget reports isVisible() only while its ancestors are shown, so the visibility
    // checks in the tests depend on the host being shown here.
    host.show();
    QApplication::processEvents();
  }
  // Deletes the view while all members are still alive. Left to its parent, it would end with the
  // host, and by then services and controller, declared after the host, would already be gone.
  ~HeaderFixture() { delete view; }
  std::vector<Override> overrides() {
    std::vector<Override> list = workspaceOverrides();
    // The controller gets nothing but a loop in its dependencies, and that loop is workspaceLoop,
    // so advancing the chart's clock does not run what the workspace has scheduled. The lambdas
    // keep this fixture's address, so the fixture must stay where it was built.
    list.push_back(brokerWorkspaceControllerProvider.overrideWith([this](const BrokerWorkspaceParams& params) {
      return Provider<std::shared_ptr<BrokerWorkspaceController>>("brokerWorkspaceControllerProvider", [params, this](Ref&) {
        BrokerWorkspaceController::Deps deps;
        deps.loop = &workspaceLoop;
        return std::make_shared<BrokerWorkspaceController>(params, std::move(deps));
      });
    }));
    return list;
  }
  // Tests toggle a panel through one call and read the state through another, which works only
  // because the same params lead to the same controller.
  std::shared_ptr<BrokerWorkspaceController> workspace() { return workspaces.read(brokerWorkspaceControllerProvider(workspaceParams)); }
  // Runs the loop and applies the strategy's simulations.
  void settle() {
    // One step can queue the next: the loop's work may start a simulation, and applying its result
    // may queue more work. Five rounds let such a chain finish, and the run after them handles
    // what the last poll queued.
    for (int i = 0; i < 5; ++i) {
      chart.loop.runPending();
      binding->pollSimulations(true);
    }
    chart.loop.runPending();
    QApplication::processEvents();
  }
  int strategyGraphs() const {
    int n = 0;
    // rfind with position 0 can match only at the very start, so this is a prefix test: an id with
    // "strategy_" further in is not counted. Only the main panel is searched, and it has to exist.
    for (const auto& g : chart.controller->chart()->panel("panel_main")->graphs) n += g.id.rfind("strategy_", 0) == 0 ? 1 : 0;
    return n;
  }
  QString text(const char* name) const {
    auto* label = view->findChild<QLabel*>(QString::fromLatin1(name));
    // An absent label gives a text that no expectation uses, so the comparison fails with a
    // readable message where a null pointer would crash the test.
    return label != nullptr ? label->text() : QStringLiteral("<none>");
  }
  QWidget* widget(const char* name) const { return view->findChild<QWidget*>(QString::fromLatin1(name)); }
  // The move comes first because the hover delay counts from it; the clock then advances by just
  // that delay, and the Qt events that follow let the widgets settle. Only x varies, in canvas
  // coordinates; y stays at 200.
  void hoverAt(int x) {
    QTest::mouseMove(&view->canvas(), QPoint(x, 200));
    chart.loop.advance(ChartView::kHoverDelay);
    QApplication::processEvents();
  }
  void enter(QWidget* w) {
    // The event is made by hand and delivered at once, so the result does not depend on where the
    // real cursor is. sendEvent does not take ownership, which allows an event on the stack.
    QEnterEvent e(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    QApplication::sendEvent(w, &e);
  }
  void leave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
  }

  // The workspace's loop outlives its controller, whose end may flush a layout save.
  ManualEventLoop workspaceLoop;
  BrokerWorkspaceParams workspaceParams;
  // Declared before the chart so that it is destroyed after it: the strategy context handed to the
  // binding reads the workspace through this container.
  ProviderContainer workspaces;
  Fixture chart;
  ChartStrategyBinding* binding = nullptr;
  std::optional<std::string> strategyName = std::string("EMA cross");
  QWidget host;
  ChartViewServices services;
  std::shared_ptr<ChartController> controller;
  ChartView* view = nullptr;
};

TEST(ChartMarketHeader, FollowsTheCrosshairAndFallsBackToTheNewestCandle) {
  HeaderFixture f;
  // The feed runs newest first: index 0 is the live candle, and i + 1 is the candle one minute
  // older than i.
  const CandlesFeed& feed = f.controller->feed();
  EXPECT_EQ(f.text("chartMarketName"), QStringLiteral("BTCUSDT"));
  EXPECT_EQ(f.text("chartMarketResolution"), QStringLiteral("1m"));
  EXPECT_EQ(f.text("chartEnvironmentBadge"), QStringLiteral("PAPER"));
  EXPECT_EQ(f.text("chartHlocClose"), fixed2(feed[0].close())) << "at rest: the newest candle";

  // Over the chart, the candle under the pointer once the hover delay has passed.
  QTest::mouseMove(&f.view->canvas(), QPoint(400, 200));
  EXPECT_EQ(f.text("chartHlocClose"), fixed2(feed[0].close())) << "not before the delay";
  f.chart.loop.advance(ChartView::kHoverDelay);
  const std::int64_t i = f.view->hoverIndex();
  // Index 0 would show the same prices as the resting header and prove nothing, so the pointer has
  // to be well away from the newest candle. Stopping here also keeps a negative index out of the
  // lookup below.
  ASSERT_GT(i, 5);
  const Candle& c = feed[i];
  EXPECT_EQ(f.text("chartHlocOpen"), fixed2(c.open()));
  EXPECT_EQ(f.text("chartHlocHigh"), fixed2(c.high()));
  EXPECT_EQ(f.text("chartHlocLow"), fixed2(c.low()));
  EXPECT_EQ(f.text("chartHlocClose"), fixed2(c.close()));
  const double change = c.close() - feed[i + 1].close();
  // Only the plus has to be added, since a negative number brings its own minus. From 200 to
  // 201.50 the text is "+1.50 (+0.75%)", from 200 to 198.50 it is "-1.50 (-0.75%)"; no change
  // counts as up.
  const QString sign = change >= 0 ? QStringLiteral("+") : QString();
  EXPECT_EQ(f.text("chartHlocChange"), sign + fixed2(change) + QStringLiteral(" (") + sign +
                                           fixed2(change / feed[i + 1].close() * 100) + QStringLiteral("%)"));

  // A candle that closed up and one that closed down get the two colours.
  std::optional<bool> sawUp, sawDown;
  // Walks right in steps of 7 pixels until both directions have turned up. The optionals tell
  // "never met" (empty) from "met with the wrong colour" (false), and the checks after the loop
  // reject both.
  for (int x = 200; x < 900 && !(sawUp && sawDown); x += 7) {
    f.hoverAt(x);
    const std::int64_t k = f.view->hoverIndex();
    const bool up = feed[k].close() >= feed[k + 1].close();
    EXPECT_EQ(f.widget("chartMarketHeader")->property("up").toBool(), up) << x;
    const QString ink = f.widget("chartHlocClose")->styleSheet();
    (up ? sawUp : sawDown) = ink.contains(up ? QStringLiteral("#10b981") : QStringLiteral("#ef4444"));
  }
  EXPECT_EQ(sawUp, std::optional<bool>(true));
  EXPECT_EQ(sawDown, std::optional<bool>(true));

  // The pointer gone: the newest candle again.
  f.leave(&f.view->canvas());
  // Leaving is subject to the same delay as moving, so the clock has to advance before the newest
  // candle is expected again.
  f.chart.loop.advance(ChartView::kHoverDelay);
  EXPECT_EQ(f.text("chartHlocClose"), fixed2(feed[0].close()));

  // The workspace's name for its market.
  MarketData::Fields named;
  named.epic = "BTCUSDT";
  named.instrumentName = "Bitcoin";
  // The epic is the one the fixture's workspace was opened with. Until this market is added the
  // header can only show the epic itself, as checked at the start.
  f.workspace()->addMarket(MarketData(named));
  f.chart.loop.runPending();
  QApplication::processEvents();
  EXPECT_EQ(f.text("chartMarketName"), QStringLiteral("Bitcoin"));
}

TEST(ChartStrategyLegendRow, ShowsWhileAPanelIsOpenAndHidesTheStrategysMarks) {
  HeaderFixture f;
  QWidget* row = f.widget("strategyLegendRow");
  ASSERT_NE(row, nullptr);
  EXPECT_FALSE(row->isVisible()) << "no strategy panel open";

  // The row depends on an open panel as well as on the strategy, so the builder is opened before
  // the strategy is handed to the binding and both are settled together.
  f.workspace()->toggleStrategyBuilder(true);
  f.binding->updateStrategy(headerStrategy());
  f.settle();
  ASSERT_TRUE(row->isVisible());
  EXPECT_EQ(f.text("strategyLegendName"), QStringLiteral("EMA cross"));
  EXPECT_EQ(f.strategyGraphs(), 5) << "the builder open: the strategy's marks are drawn";
  auto* eye = f.view->findChild<QToolButton*>(QStringLiteral("strategyLegendVisibility"));
  auto* gear = f.view->findChild<QToolButton*>(QStringLiteral("strategyLegendSettings"));
  auto* hide = f.view->findChild<QToolButton*>(QStringLiteral("strategyLegendHide"));
  ASSERT_TRUE(eye && gear && hide);
  EXPECT_FALSE(eye->isVisible()) << "at rest with the marks shown: no controls";
  EXPECT_FALSE(gear->isVisible());
  // Below the indicator rows: after the header and the toggle in the legend.
  EXPECT_GT(row->y(), f.widget("chartMarketHeader")->y());

  f.enter(row);
  // isVisible() is also false when a parent is hidden, so this covers the row as well as its three
  // buttons.
  EXPECT_TRUE(eye->isVisible() && gear->isVisible() && hide->isVisible());
  QTest::mouseClick(eye, Qt::LeftButton);
  f.settle();
  EXPECT_FALSE(f.binding->signalsVisible());
  EXPECT_EQ(f.strategyGraphs(), 0) << "the marks are gone from the chart";
  f.leave(row);
  EXPECT_TRUE(eye->isVisible()) << "hidden marks keep the crossed eye at rest";
  EXPECT_FALSE(gear->isVisible());
  EXPECT_NE(eye->text(), QStringLiteral("👁"));
  // The pointer has already left the row, and the eye can be clicked only because hidden marks
  // keep it showing. Once the marks are back the row is plainly at rest, and the eye goes too.
  QTest::mouseClick(eye, Qt::LeftButton);
  f.settle();
  EXPECT_TRUE(f.binding->signalsVisible());
  EXPECT_EQ(f.strategyGraphs(), 5);
  EXPECT_FALSE(eye->isVisible());

  // The gear opens the builder when only the report is open; the cross hides every strategy panel.
  f.workspace()->toggleStrategyReport();
  // The report is opened before the builder closes, so one strategy panel remains open and the row
  // stays; the gear then has a closed builder to open.
  f.workspace()->toggleStrategyBuilder(false);
  f.settle();
  ASSERT_TRUE(row->isVisible());
  f.enter(row);
  QTest::mouseClick(gear, Qt::LeftButton);
  // Checked without settling: the click changes the workspace's state directly, and only the
  // widgets and the chart need the loop to catch up.
  EXPECT_TRUE(f.workspace()->state().isStrategyBuilderVisible);
  QTest::mouseClick(hide, Qt::LeftButton);
  f.settle();
  EXPECT_FALSE(f.workspace()->state().isStrategyBuilderVisible || f.workspace()->state().isStrategyReportVisible);
  EXPECT_FALSE(row->isVisible());

  // A strategy without a name, in French.
  f.strategyName = std::string();
  ScreenContext french;
  french.language = Language::fr;
  f.view->applyContext(french);
  // The cross closed all the panels above, so one is opened again to bring the row back. The empty
  // name then gives way to the placeholder in the view's language.
  f.workspace()->toggleStrategyBuilder(true);
  f.settle();
  EXPECT_EQ(f.text("strategyLegendName"), QStringLiteral("Nom de la stratégie"));
}

// Live candles of very different sizes: each row's values keep the room of the widest they have
// shown, so digits changing do not move the row, and a wider value or price widens the legend to
// show it whole.
TEST(ChartLegendValues, KeepTheWidestRoomAndWidenTheLegendForWiderTexts) {
  HeaderFixture f;
  std::vector<IndicatorSettings> two;
  for (const auto& [id, kind] : std::vector<std::pair<std::int64_t, IndicatorName>>{
           {1, IndicatorName::simpleMovingAverage}, {2, IndicatorName::relativeStrengthIndex}}) {
    // The ids 1 and 2 come back in the object names looked up below, such as legendValues_1 and
    // legendRow_2.
    two.push_back(IndicatorSettings::createDefault(id, kind, IndicatorSettings::getIndicatorSettingsByIndicatorName(kind)));
  }
  f.controller->updateIndicators(two);
  f.settle();
  auto* values = f.view->findChild<QLabel*>(QStringLiteral("legendValues_1"));
  QWidget* legend = f.widget("chartLegend");
  QWidget* header = f.widget("chartMarketHeader");
  ASSERT_TRUE(values && legend && header);
  struct Step {
    double close;
    bool wider;  // than every value shown before
  };
  // The average moves by the close's change divided by its length, so it takes jumps this large to
  // add digits. The small closes in between check that the room gained is not given back, and the
  // second, larger jump that it can still grow.
  const std::vector<Step> steps{{201.5, false}, {98765.43, true}, {199.25, false}, {987654.32, true}, {200.75, false}};
  int widest = values->width();
  QString before = values->text();
  for (const Step& step : steps) {
    const Candle newest = f.controller->feed()[0];
    // Keeping the open and close times makes this an update of the newest candle and not a new
    // bar. The high and low are stretched to hold the new close: with 98765.43 the high becomes
    // 98765.43, and later steps start from that candle.
    f.chart.streaming->last->push(Candle(newest.openTime(), newest.closeTime(), newest.open(), std::max(newest.high(), step.close),
                                         std::min(newest.low(), step.close), step.close, 6));
    f.chart.loop.runPending();
    // The loop delivers the candle; Qt then has to process its own events before the new widths
    // can be read.
    QApplication::processEvents();
    const std::string at = std::to_string(step.close);
    EXPECT_EQ(f.text("chartHlocClose"), fixed2(step.close)) << at;
    EXPECT_NE(values->text(), before) << at << ": the live candle moves the values";
    before = values->text();
    // A label narrower than its size hint would cut its text, so width against hint is how this
    // test tells that a text shows whole.
    EXPECT_GE(values->width(), values->sizeHint().width()) << at << ": the values show whole";
    if (step.wider) EXPECT_GT(values->width(), widest) << at;
    else EXPECT_EQ(values->width(), widest) << at << ": narrower digits keep the room";
    widest = std::max(widest, values->width());
    EXPECT_GE(header->width(), header->sizeHint().width()) << at << ": the prices show whole";
    for (const char* row : {"legendRow_1", "legendRow_2"}) {
      QWidget* w = f.widget(row);
      ASSERT_NE(w, nullptr);
      EXPECT_GE(w->width(), w->sizeHint().width()) << at << " " << row;
    }
    EXPECT_GE(legend->width(), header->x() + header->sizeHint().width()) << at;
  }
}

// The window's fonts and sheet (wider than the bare ones) while it lives, the bare ones after.
struct HeaderWindowTheme {
  // The members below take the current font and palette in their initialisers, which run before
  // this body, so what they save is the state before the theme is applied.
  explicit HeaderWindowTheme(bool on) : on(on) {
    if (on) applyApplicationTheme(obsidianHybridStyle());
  }
  ~HeaderWindowTheme() {
    // With the theme off nothing was changed, so there is nothing to put back.
    if (!on) return;
    qApp->setStyleSheet(QString());
    QApplication::setFont(font);
    QApplication::setPalette(palette);
  }
  bool on;
  QFont font = QApplication::font();
  QPalette palette = QApplication::palette();
};

// However narrow the chart, the header keeps left of the price axis, inside the legend that holds
// it: its prices go onto lines below the market's name rather than run under the axis or past the
// chart; every piece shows whole and apart from the others; with room to spare it is one line.
// Saves each case's picture when ZEDEVID_SCREENSHOT_DIR names a folder.
TEST(ChartMarketHeader, StaysInsideThePlotAreaAtEveryWidth) {
  const struct {
    bool themed;
    int width;
    Language language;
    bool oneLine;
  } cases[] = {{true, 420, Language::en, false},  {true, 420, Language::fr, false},  {true, 420, Language::ru, false},
               {false, 420, Language::ru, false}, {true, 520, Language::ru, false},  {true, 1280, Language::en, true},
               {false, 1280, Language::fr, true}, {true, 1440, Language::ru, true}};
  // The order matters: the checks at the end of each case take the first entry as the market's
  // name and the fourth as the opening price.
  const std::vector<const char*> pieces{"chartMarketName", "chartMarketResolution", "chartEnvironmentBadge", "chartHlocOpen",
                                        "chartHlocHigh",   "chartHlocLow",          "chartHlocClose",        "chartHlocChange"};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " wide, language " + std::to_string(static_cast<int>(c.language)) + (c.themed ? ", themed" : ""));
    // Declared before the fixture, so the fixture's widgets are gone by the time the bare font,
    // palette and sheet return.
    HeaderWindowTheme theme(c.themed);
    HeaderFixture f(bitcoinBars(300));
    std::vector<IndicatorSettings> two;
    for (const auto& [id, kind] : std::vector<std::pair<std::int64_t, IndicatorName>>{
             {1, IndicatorName::exponentialMovingAverage}, {2, IndicatorName::relativeStrengthIndex}}) {
      two.push_back(IndicatorSettings::createDefault(id, kind, IndicatorSettings::getIndicatorSettingsByIndicatorName(kind)));
    }
    f.controller->updateIndicators(two);
    ScreenContext context;
    context.language = c.language;
    f.view->applyContext(context);
    // The host never gets narrower than 1280, so a 420 pixel view is narrow by its own size and is
    // not clipped by its parent.
    f.host.resize(std::max(c.width, 1280), 720);
    f.view->resize(c.width, 720);
    // The canvas's width is read on the next line to find its middle, so the new size and language
    // have to take effect first.
    f.settle();
    f.hoverAt(f.view->canvas().width() / 2);
    f.settle();
    if (const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR"); dir != nullptr) {
      f.view->grab().save(QString::fromStdString(std::string(dir) + "/chart-header-fit-" + std::string(languageCode(c.language)) + "-" +
                                                 std::to_string(c.width) + (c.themed ? "-themed" : "") + ".png"));
    }
    QWidget* canvas = &f.view->canvas();
    QWidget* header = f.widget("chartMarketHeader");
    QWidget* legend = f.widget("chartLegend");
    ASSERT_TRUE(header && legend && header->isVisible());
    const chart::Rect plot = f.controller->chart()->panels().front().graphArea;
    ASSERT_GT(plot.width, 0);
    // The plot area is in canvas coordinates, so widget positions are mapped to the canvas before
    // they are compared with it.
    const QRect at(header->mapTo(canvas, QPoint(0, 0)), header->size());
    // QRect::right() is x + width - 1, one pixel short of the true edge, hence the sum.
    EXPECT_LE(at.x() + at.width(), static_cast<int>(plot.right())) << "runs under the price axis";
    EXPECT_GE(at.width(), header->sizeHint().width()) << "squeezed";
    EXPECT_GE(at.height(), header->sizeHint().height()) << "squeezed";
    EXPECT_TRUE(QRect(legend->mapTo(canvas, QPoint(0, 0)), legend->size()).contains(at)) << "cut by the legend";
    std::vector<QRect> taken;
    for (const char* name : pieces) {
      auto* label = f.view->findChild<QLabel*>(QString::fromLatin1(name));
      ASSERT_NE(label, nullptr) << name;
      ASSERT_TRUE(label->isVisible()) << name;
      EXPECT_GE(label->width(), label->sizeHint().width()) << name << " cut short";
      const QRect r(label->mapTo(canvas, QPoint(0, 0)), label->size());
      EXPECT_TRUE(at.contains(r)) << name << " outside the header's plate";
      // Each piece is compared with those before it, so each of the 28 pairs among the eight
      // pieces is checked once.
      for (const QRect& other : taken) EXPECT_FALSE(r.intersects(other)) << name << " overlaps another piece";
      taken.push_back(r);
    }
    // The indicator rows keep left of their panels' value axes too, their values whole.
    for (const auto& [row, panel] : std::vector<std::pair<const char*, const char*>>{{"legendRow_1", "panel_main"}, {"legendRow_2", "panel_2"}}) {
      QWidget* w = f.widget(row);
      ASSERT_TRUE(w != nullptr && w->isVisible()) << row;
      const chart::Panel* p = f.controller->chart()->panel(panel);
      ASSERT_NE(p, nullptr) << panel;
      const QRect r(w->mapTo(canvas, QPoint(0, 0)), w->size());
      EXPECT_LE(r.x() + r.width(), static_cast<int>(p->graphArea.right())) << row << " runs under the value axis";
      EXPECT_GE(r.width(), w->sizeHint().width()) << row;
      // Derives the label's name from the row's: "legendRow_1" becomes "legendValues_1".
      auto* values = w->findChild<QLabel*>(QString::fromLatin1(row).replace(QStringLiteral("Row"), QStringLiteral("Values")));
      ASSERT_NE(values, nullptr) << row;
      EXPECT_TRUE(w->rect().contains(values->geometry())) << row << " cuts its values";
    }
    const QRect name = taken.front();
    const QRect open = taken[3];
    // Two pieces share a line when their vertical spans overlap, so different heights are fine: 4
    // to 19 and 6 to 17 count as one line. QRect::bottom() is the last row inside, so a name
    // ending at 19 and a price starting at 20 are on separate lines.
    if (c.oneLine) EXPECT_TRUE(open.top() < name.bottom() && name.top() < open.bottom()) << "one line";
    else EXPECT_GE(open.top(), name.bottom()) << "the prices below the name";
  }
}

TEST(ChartMarketHeader, Screenshots) {
  const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  if (dir == nullptr) GTEST_SKIP() << "pictures only";
  for (const auto& [language, code] : std::vector<std::pair<Language, std::string>>{{Language::en, "en"}, {Language::fr, "fr"}, {Language::ru, "ru"}}) {
    for (const QSize size : {QSize(1280, 720), QSize(1440, 900)}) {
      // Each of the six pictures gets a fresh fixture, so no hover, language or size carries over
      // from the one before.
      HeaderFixture f;
      std::vector<IndicatorSettings> two;
      for (std::int64_t id = 1; id <= 2; ++id) {
        const IndicatorName kind = id == 1 ? IndicatorName::exponentialMovingAverage : IndicatorName::relativeStrengthIndex;
        two.push_back(IndicatorSettings::createDefault(id, kind, IndicatorSettings::getIndicatorSettingsByIndicatorName(kind)));
      }
      f.controller->updateIndicators(two);
      f.binding->updateStrategy(headerStrategy());
      f.workspace()->toggleStrategyBuilder(true);
      f.settle();
      f.host.resize(size);
      f.view->resize(size);
      ScreenContext context;
      context.language = language;
      f.view->applyContext(context);
      // Hovering comes after the resize, so the crosshair lands near the middle of the picture's
      // final size.
      f.hoverAt(size.width() / 2);
      // The row shows its controls only under the pointer, so it is entered to have them in the
      // picture.
      f.enter(f.widget("strategyLegendRow"));
      QApplication::processEvents();
      f.view->grab().save(QString::fromStdString(std::string(dir) + "/chart_header_" + code + "_" + std::to_string(size.width()) + ".png"));
    }
  }
}

}  // namespace
}  // namespace zedevid
