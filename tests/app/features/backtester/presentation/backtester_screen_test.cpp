// The backtester tab on the offscreen platform over a fake exchange and a worker the test runs by
// hand: the run rule, the route applied once after the first frame, the loading view, the results
// shell with its key figures and exports, and the key figures grid's columns and values. With
// ZEDEVID_SCREENSHOT_DIR set it saves the steps, the loading view and the results in each language,
// and the import screen's report.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QComboBox>
#include <QGraphicsTextItem>
#include <QRegularExpression>
#include <QtCharts/QChartView>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPointer>
#include <QToolTip>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/backtester/presentation/backtester_basket_picker.h"
#include "app/features/backtester/presentation/backtester_card_texts.h"
#include "app/features/backtester/presentation/backtester_kpi_grid.h"
#include "app/features/backtester/presentation/backtester_result_tabs.h"
#include "app/features/backtester/presentation/backtester_screen.h"
#include "app/features/backtester/presentation/backtester_texts.h"
#include "app/features/chart/presentation/chart_model_canvas.h"
#include "domain/engine/simulation/backtest_run.h"
#include "app/features/data_management/presentation/import_market_data_screen.h"
#include "domain/analysis/monte_carlo_simulation.h"
#include "domain/analysis/parameter_grid.h"
#include "domain/core/json.h"
#include "domain/history/local_candle_cache_service.h"
#include "domain/services/manual_event_loop.h"
#include "support/candle_fixtures.h"

namespace zedevid {
namespace backtester_screen_test {

// A leaderboard row's "Apply", drawn in its cell, clicked as a trader would: scrolled to, at its centre.
void clickApply(QTableWidget& board, int row) {
  QTableWidgetItem* cell = board.item(row, 7);
  ASSERT_NE(cell, nullptr) << row;
  // A new board is shown on the turn after it is built.
  ASSERT_TRUE(QTest::qWaitFor([&] { return board.isVisible(); }, 5000)) << row;
  board.scrollToItem(cell);
  QTest::mouseClick(board.viewport(), Qt::LeftButton, {}, board.visualItemRect(cell).center());
}

class HeldWorker final : public BackgroundWorker {
 public:
  void run(Job job) override { jobs.push_back(std::move(job)); }
  void runAll() {
    while (!jobs.empty()) {
      Job job = std::move(jobs.front());
      jobs.pop_front();
      job();
    }
  }
  std::deque<Job> jobs;
};

StrategyByMarket example() {
  std::ifstream in(std::string(ZEDEVID_SOURCE_DIR) + "/examples/strategies/ema_cross.json");
  std::stringstream text;
  text << in.rdbuf();
  return StrategyByMarket::fromMap(decodeJson(text.str()));
}

struct Fixture {
  Fixture() {
    service = std::make_shared<BacktestService>(loop, worker, [this](const BacktestHistoryRequest& r, CandleRepository::Done done) {
      CandleHistory history;
      for (const Candle& c : daily) {
        if (!c.openTime().isBefore(r.from) && !c.openTime().isAfter(r.to)) history.candles.push_back(c);
      }
      done(std::move(history));
    });
    BacktesterPorts ports;
    ports.listStrategies = [this](BacktesterPorts::Answer<std::vector<StrategyByMarket>> answer) {
      answer(Result<std::vector<StrategyByMarket>>::success({strategy}));
    };
    ports.loadStrategy = [this](const std::string&, BacktesterPorts::Answer<std::optional<StrategyByMarket>> answer) {
      ++loads;
      answer(Result<std::optional<StrategyByMarket>>::success(strategy));
    };
    ports.saveFile = [this](const std::string&, const std::string& name, const std::string&) -> std::optional<std::string> {
      saved.push_back(name);
      return name;
    };
    controller = std::make_shared<BacktesterController>(loop, worker, service, std::move(ports));
  }
  BacktesterScreen* open(BacktesterRouteParams route) {
    screen = std::make_unique<BacktesterScreen>(controller, std::move(route));
    screen->setChartCanvasFactory([](std::shared_ptr<chart::Chart> c, QWidget* parent) -> QWidget* {
      return new ChartModelCanvas(std::move(c), parent);
    });
    screen->resize(1280, 900);
    screen->applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
    screen->show();
    settle();
    return screen.get();
  }
  void settle() {
    QCoreApplication::processEvents();
    loop.runPending();
    QCoreApplication::processEvents();
    // Rebuilt cards let their old widgets go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  void finishRun() {
    for (int i = 0; i < 5; ++i) {
      worker.runAll();
      settle();
    }
  }
  // The visible one first: a rebuilt card's old widgets wait hidden for their deferred deletion.
  template <typename T>
  T* find(const char* name) const {
    QCoreApplication::processEvents();
    const auto all = screen->findChildren<T*>(QString::fromLatin1(name));
    for (T* w : all) {
      if (w->isVisible()) return w;
    }
    return all.isEmpty() ? nullptr : all.front();
  }

  ManualEventLoop loop{DateTime::utc(2024, 5, 1, 13, 45, 12)};
  HeldWorker worker;
  std::vector<Candle> daily = testing::loadDailyComposite();
  StrategyByMarket strategy = example();
  std::shared_ptr<BacktestService> service;
  std::shared_ptr<BacktesterController> controller;
  std::unique_ptr<BacktesterScreen> screen;
  int loads = 0;
  std::vector<std::string> saved;
};

// Whether the shown parts that come on later turns have all come, for a whole picture: each shown
// chart slot holds its chart, each shown statistics card its risk chips, a shown overview its
// trade log, a shown Monte Carlo card its head.
bool settled(const QWidget& root) {
  for (auto* w : root.findChildren<QWidget*>()) {
    if (!w->isVisible()) continue;
    const QString name = w->objectName();
    if (name.endsWith(QStringLiteral("ChartSlot"))) {
      const auto views = w->findChildren<QChartView*>(QString(), Qt::FindDirectChildrenOnly);
      if (views.isEmpty() || !views.front()->isVisible()) return false;
    } else if (name == QStringLiteral("advancedStatsCard")) {
      if (w->findChild<QWidget*>(QStringLiteral("riskTitle")) == nullptr) return false;
    } else if (name == QStringLiteral("overviewPage")) {
      auto* log = w->findChild<QWidget*>(QStringLiteral("tradeLogCard"));
      if (log == nullptr || !log->isVisible()) return false;
    } else if (name == QStringLiteral("monteCarloTop")) {
      bool head = false;
      for (auto* h : w->findChildren<QWidget*>(QStringLiteral("monteCarloHead"))) head |= h->isVisible();
      if (!head) return false;
    }
  }
  return true;
}

void waitSettled(const QWidget& root) {
  EXPECT_TRUE(QTest::qWaitFor([&] { return settled(root); }, 5000));
  // The last part's layouts go up the page on the turns after it.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

void shoot(QWidget& widget, const std::string& shot, const std::function<void(Language)>& apply) {
  const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  if (dir == nullptr || *dir == '\0') return;
  for (const auto language : {Language::en, Language::fr, Language::ru}) {
    apply(language);
    widget.resize(1280, 900);
    QCoreApplication::processEvents();
    waitSettled(widget);
    const QString file = QStringLiteral("%1/backtester_%2_%3.png")
                             .arg(QString::fromUtf8(dir), qs(shot), qs(std::string(languageCode(language))));
    EXPECT_TRUE(widget.grab().save(file)) << toStd(file);
  }
  apply(Language::en);
  QCoreApplication::processEvents();
}

// The same at the two window sizes people mostly use.
void shootSizes(QWidget& widget, const std::string& shot, const std::function<void(Language)>& apply) {
  const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  if (dir == nullptr || *dir == '\0') return;
  for (const QSize size : {QSize(1280, 720), QSize(1440, 900)}) {
    for (const auto language : {Language::en, Language::fr, Language::ru}) {
      apply(language);
      widget.resize(size);
      QCoreApplication::processEvents();
      waitSettled(widget);
      const QString file = QStringLiteral("%1/backtester_%2_%3x%4_%5.png")
                               .arg(QString::fromUtf8(dir), qs(shot))
                               .arg(size.width())
                               .arg(size.height())
                               .arg(qs(std::string(languageCode(language))));
      EXPECT_TRUE(widget.grab().save(file)) << toStd(file);
    }
  }
  apply(Language::en);
  widget.resize(1280, 900);
  QCoreApplication::processEvents();
}

TEST(BacktesterChartView, WithoutARunItSaysSoAndBuildsNoChart) {
  for (const auto& [language, text] : {std::pair{Language::en, "No active simulation to display chart."},
                                       std::pair{Language::fr, "Aucune simulation active pour afficher le graphique."},
                                       std::pair{Language::ru, "Нет активной симуляции для отображения графика."}}) {
    int canvases = 0;
    BacktesterChartView view(nullptr, [&](std::shared_ptr<chart::Chart>, QWidget* parent) -> QWidget* {
      ++canvases;
      return new QWidget(parent);
    }, language);
    auto* none = view.findChild<QLabel*>(QStringLiteral("chartNoSimulation"));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(toStd(none->text()), text);
    EXPECT_EQ(none->height(), 400);
    EXPECT_EQ(view.entry(), nullptr);
    EXPECT_EQ(canvases, 0);
  }
}

TEST(BacktesterScreen, RunRuleRouteLoadingAndResults) {
  applyApplicationTheme(obsidianHybridStyle());
  Fixture f;
  BacktesterScreen* screen = f.open({f.strategy.id(), std::string("BTCUSDT"), Resolution::DAY});
  auto* run = f.find<QPushButton>("runBacktest");
  ASSERT_NE(run, nullptr);
  // The route came after the first frame: the strategy, the symbol, then its resolution.
  EXPECT_EQ(f.loads, 1);
  EXPECT_EQ(f.find<QComboBox>("strategyPicker")->currentText(), qs(f.strategy.name()));
  EXPECT_EQ(f.controller->state().epic, "BTCUSDT");
  EXPECT_EQ(f.controller->state().selectedResolution, Resolution::DAY);
  EXPECT_TRUE(run->isEnabled());
  // The same route again changes nothing.
  screen->applyRoute({f.strategy.id(), std::string("BTCUSDT"), Resolution::DAY});
  EXPECT_EQ(f.loads, 1);

  // CSV mode without a dataset: disabled; live mode with a symbol: enabled.
  f.controller->setDataSourceMode(BacktestDataSourceMode::csvImport);
  EXPECT_FALSE(run->isEnabled());
  f.controller->setDataSourceMode(BacktestDataSourceMode::liveMarket);
  f.controller->setDateRange(f.daily[2'000].openTime(), f.daily[3'000].openTime());
  EXPECT_TRUE(run->isEnabled());
  shoot(*screen, "step_strategy", [&](Language l) { screen->applyContext({l, &obsidianHybridStyle()}); });
  f.controller->setStep(BacktesterStep::data);
  shoot(*screen, "step_data", [&](Language l) { screen->applyContext({l, &obsidianHybridStyle()}); });
  f.controller->setStep(BacktesterStep::properties);
  shoot(*screen, "step_properties", [&](Language l) { screen->applyContext({l, &obsidianHybridStyle()}); });

  QTest::mouseClick(run, Qt::LeftButton);
  f.settle();
  auto* loading = f.find<QWidget>("backtestLoading");
  ASSERT_NE(loading, nullptr);
  EXPECT_TRUE(loading->isVisible());
  EXPECT_FALSE(run->isEnabled());
  // The source as the data step lists it, not its id.
  EXPECT_TRUE(f.find<QLabel>("backtestLoadingText")->text().endsWith(QStringLiteral("candles from Binance")))
      << toStd(f.find<QLabel>("backtestLoadingText")->text());
  shoot(*screen, "loading", [&](Language l) { screen->applyContext({l, &obsidianHybridStyle()}); });

  f.finishRun();
  const BacktesterState& s = f.controller->state();
  ASSERT_TRUE(s.backtestReport) << s.errorMessage.value_or("");
  EXPECT_TRUE(f.find<QWidget>("resultsShell")->isVisible());
  EXPECT_TRUE(f.find<QWidget>("backtestMessageBar")->isVisible());
  const auto value = [&](const char* tile) {
    return f.find<QWidget>(tile)->findChild<QLabel*>(QStringLiteral("kpiValue"))->text();
  };
  EXPECT_EQ(value("kpiTotalTrades"), QString::number(s.backtestReport->totalTrades()));
  EXPECT_TRUE(f.find<QLabel>("resultsHeader")->text().contains(QStringLiteral("BTCUSDT")));
  shoot(*screen, "results", [&](Language l) { screen->applyContext({l, &obsidianHybridStyle()}); });

  QTest::mouseClick(f.find<QPushButton>("exportJournal"), Qt::LeftButton);
  QTest::mouseClick(f.find<QPushButton>("exportAudit"), Qt::LeftButton);
  ASSERT_EQ(f.saved.size(), 2u);
  EXPECT_EQ(f.saved[0], "EMA_9_21_cross_trade_journal_1d_2024-05-01T13-45-12.csv") << f.saved[0];

  // A click within a second of the last start is refused in the message bar.
  QTest::mouseClick(f.find<QPushButton>("editSetup"), Qt::LeftButton);
  f.settle();
  QTest::mouseClick(run, Qt::LeftButton);
  EXPECT_TRUE(f.find<QLabel>("backtestMessage")->text().startsWith(QStringLiteral("A backtest has just started")))
      << toStd(f.find<QLabel>("backtestMessage")->text());
}

// The setup steps and the tab's pages take the height of the one shown: a hidden page measured on
// every layout pass kept the window's loop from ticking when a result card grew.
TEST(BacktesterScreen, ThePagesAreAsTallAsTheShownOne) {
  applyApplicationTheme(obsidianHybridStyle());
  Fixture f;
  BacktesterScreen* screen = f.open({f.strategy.id(), std::nullopt, Resolution::DAY});
  screen->resize(1280, 720);
  f.settle();
  QWidget* steps = f.find<QWidget>("strategyStep")->parentWidget();
  QWidget* pages = f.find<QWidget>("backtesterSetup")->parentWidget();
  std::set<int> heights;
  for (const auto& [step, name] : {std::pair{BacktesterStep::strategy, "strategyStep"}, std::pair{BacktesterStep::data, "dataStep"},
                                   std::pair{BacktesterStep::properties, "propertiesStep"}}) {
    f.controller->setStep(step);
    f.settle();
    QWidget* page = f.find<QWidget>(name);
    ASSERT_TRUE(page->isVisible()) << name;
    const int w = steps->width();
    const int own = page->hasHeightForWidth() ? page->heightForWidth(w) : page->sizeHint().height();
    EXPECT_EQ(steps->layout()->totalHeightForWidth(w), std::max(own, page->minimumSizeHint().height())) << name;
    EXPECT_EQ(steps->sizeHint().height(), page->sizeHint().height()) << name;
    heights.insert(steps->sizeHint().height());
  }
  // Three steps, three heights: none is as tall as the tallest.
  EXPECT_EQ(heights.size(), 3u);
  // The setup page's stack follows the setup alone, the hidden results and loading pages aside.
  QWidget* setup = f.find<QWidget>("backtesterSetup");
  EXPECT_EQ(pages->sizeHint().height(), setup->sizeHint().height());
}

// The page keeps its scroll bar's room whether it scrolls or not, and the bar paints nothing while
// there is nothing to scroll: a page growing past the window (a result arriving) keeps its width,
// so nothing on it is laid out again at another one.
TEST(BacktesterScreen, ThePageKeepsItsWidthWhetherOrNotItScrolls) {
  applyApplicationTheme(obsidianHybridStyle());
  Fixture f;
  BacktesterScreen* screen = f.open({f.strategy.id(), std::string("BTCUSDT"), Resolution::DAY});
  f.controller->setBroker(SupportedBroker::binance);
  f.controller->setDateRange(f.daily[2'000].openTime(), f.daily[3'000].openTime());
  QTest::mouseClick(f.find<QPushButton>("runBacktest"), Qt::LeftButton);
  f.finishRun();
  ASSERT_TRUE(f.controller->state().backtestReport) << f.controller->state().errorMessage.value_or("");
  auto* page = screen->findChild<QScrollArea*>();
  ASSERT_NE(page, nullptr);
  QScrollBar* bar = page->verticalScrollBar();
  const auto paints = [bar] {
    QImage image(bar->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    bar->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (qAlpha(image.pixel(x, y)) != 0) return true;
      }
    }
    return false;
  };
  std::set<int> widths;
  // The results' page, taller than a window and shorter than 6,000 pixels.
  for (const int height : {6000, 700, 6000}) {
    screen->resize(1280, height);
    f.settle();
    waitSettled(*screen);
    const bool scrolls = height < 1000;
    EXPECT_EQ(bar->maximum() > 0, scrolls) << height;
    EXPECT_TRUE(bar->isVisible()) << height;
    EXPECT_EQ(paints(), scrolls) << height;
    widths.insert(page->widget()->width());
  }
  EXPECT_EQ(widths.size(), 1u) << "the page's width changed with its scroll bar";
  EXPECT_EQ(*widths.begin(), page->viewport()->width());
}

TEST(BacktesterScreen, TheCsvSectionOpensTheDownloaderAndTheBasketStandsForTheMarket) {
  applyApplicationTheme(obsidianHybridStyle());
  Fixture f;
  BacktesterScreen* screen = f.open({f.strategy.id(), std::nullopt, Resolution::HOUR});
  f.controller->setStep(BacktesterStep::data);
  f.controller->setDataSourceMode(BacktestDataSourceMode::csvImport);
  f.settle();
  // No downloader in this window: no button.
  EXPECT_FALSE(f.find<QPushButton>("openDownloader")->isVisible());
  struct Opened {
    Resolution resolution;
    std::string strategy;
  };
  std::vector<Opened> opened;
  screen->setDownloaderOpener([&](QWidget*, Resolution r, const StrategyByMarket* strategy, Language,
                                  std::function<void(DownloadedBundleResult)> inject) {
    opened.push_back({r, strategy != nullptr ? strategy->id() : ""});
    DownloadedBundleResult bundle;
    bundle.sourceLabel = "Binance: BTCUSDT (1h)";
    bundle.primaryResolution = r;
    bundle.primaryCandles = {f.daily.begin() + 100, f.daily.begin() + 400};
    bundle.candlesByResolution[r] = bundle.primaryCandles;
    inject(std::move(bundle));
  });
  auto* open = f.find<QPushButton>("openDownloader");
  ASSERT_TRUE(open->isVisible());
  EXPECT_EQ(open->text(), QStringLiteral("Download from Provider (API)"));
  QTest::mouseClick(open, Qt::LeftButton);
  f.settle();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].resolution, Resolution::HOUR);
  EXPECT_EQ(opened[0].strategy, f.strategy.id());
  const BacktesterState& s = f.controller->state();
  ASSERT_TRUE(s.hasDataset());
  EXPECT_EQ(s.csvCandles->size(), 300u);
  EXPECT_EQ(s.csvFileName, "Binance: BTCUSDT (1h)");
  EXPECT_TRUE(f.find<QLabel>("csvDatasetInfo")->text().startsWith(QStringLiteral("Binance: BTCUSDT (1h) · 300")));
  // Loaded: the same dialog under another name.
  EXPECT_EQ(open->text(), QStringLiteral("API Provider"));
  EXPECT_TRUE(f.find<QPushButton>("runBacktest")->isEnabled());

  // Live basket mode: the basket replaces the market field and decides the run rule.
  f.controller->setDataSourceMode(BacktestDataSourceMode::liveMarket);
  // A demo and a live account of one broker add one source.
  auto* sources = f.find<QComboBox>("distributorPicker");
  EXPECT_EQ(sources->count(), 6);
  screen->setLinkedBrokers(std::vector<BrokerEnvKey>{{SupportedBroker::igGroup, true}, {SupportedBroker::igGroup, false}});
  ASSERT_EQ(sources->count(), 7);
  EXPECT_EQ(sources->itemData(6).toString(), QStringLiteral("igGroup"));
  EXPECT_EQ(sources->currentText(), QStringLiteral("Binance  \u00B7  Free"));
  sources->setCurrentIndex(6);
  Q_EMIT sources->activated(6);
  EXPECT_EQ(f.controller->state().distributorId, "igGroup");
  f.controller->setEpic("");
  f.settle();
  auto* run = f.find<QPushButton>("runBacktest");
  EXPECT_FALSE(run->isEnabled());
  EXPECT_FALSE(f.find<QWidget>("basketPanel")->isVisible());
  QTest::mouseClick(f.find<QPushButton>("scopeBasket"), Qt::LeftButton);
  f.settle();
  EXPECT_TRUE(f.find<QWidget>("basketPanel")->isVisible());
  EXPECT_FALSE(f.find<QLineEdit>("epicField")->isVisible());
  EXPECT_TRUE(f.find<QLabel>("basketEmpty")->isVisible());
  EXPECT_FALSE(run->isEnabled());
  QTest::mouseClick(f.find<QPushButton>("preset_us_indices"), Qt::LeftButton);
  f.settle();
  EXPECT_TRUE(run->isEnabled());
  QStringList shares;
  for (auto* l : screen->findChildren<QLabel*>(QStringLiteral("basketShare"))) {
    if (l->isVisible()) shares << l->text();
  }
  EXPECT_EQ(shares, (QStringList(3, QStringLiteral("33.3% Share"))));
  EXPECT_EQ(f.find<QLabel>("basketSummary")->text(), QStringLiteral("3 Instruments Configured"));
  // Two units on one asset: 50 / 25 / 25, and the cards stay (a dragged slider keeps its grip).
  auto* card = f.find<QWidget>("basketAsset_IX.D.NASDAQ.MONTH1.IP");
  ASSERT_NE(card, nullptr);
  card->findChild<QSlider*>(QStringLiteral("basketWeight"))->setValue(20);
  f.settle();
  EXPECT_EQ(f.find<QWidget>("basketAsset_IX.D.NASDAQ.MONTH1.IP"), card);
  EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("basketShare"))->text(), QStringLiteral("50.0% Share"));
  EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("basketWeightValue"))->text(), QStringLiteral("2.0"));
  shoot(*screen, "basket", [&](Language l) { screen->applyContext({l, &obsidianHybridStyle()}); });
  QTest::mouseClick(card->findChild<QPushButton*>(QStringLiteral("basketRemove")), Qt::LeftButton);
  f.settle();
  EXPECT_EQ(f.controller->state().basketAssets.size(), 2u);
  // Off again: the market field is back and the basket kept.
  QTest::mouseClick(f.find<QPushButton>("scopeSingle"), Qt::LeftButton);
  f.settle();
  EXPECT_TRUE(f.find<QLineEdit>("epicField")->isVisible());
  EXPECT_FALSE(run->isEnabled());
  EXPECT_EQ(f.controller->state().basketAssets.size(), 2u);
}

TEST(BacktesterBasketPicker, CountsInEachLanguageAndSharesOfTheTotal) {
  const struct {
    std::size_t n;
    Language l;
    const char* text;
  } counts[] = {{1, Language::en, "1 Instrument Configured"},  {3, Language::en, "3 Instruments Configured"},
                {1, Language::fr, "1 instrument configuré"},   {2, Language::fr, "2 instruments configurés"},
                {1, Language::ru, "1 настроенный инструмент"}, {21, Language::ru, "21 настроенный инструмент"},
                {11, Language::ru, "11 настроенных инструментов"}, {3, Language::ru, "3 настроенных инструмента"},
                {12, Language::ru, "12 настроенных инструментов"}, {24, Language::ru, "24 настроенных инструмента"},
                {5, Language::ru, "5 настроенных инструментов"}};
  for (const auto& c : counts) EXPECT_EQ(basketInstrumentsConfigured(c.n, c.l), c.text) << c.n;
  EXPECT_EQ(basketShare(1, 3), 33.3);
  EXPECT_EQ(basketShare(2, 4), 50.0);
  EXPECT_EQ(basketShare(1, 0), 0.0);
}

TEST(BacktesterResultTabs, EachTabShowsItsCardsAndStartsItsAnalyses) {
  applyApplicationTheme(obsidianHybridStyle());
  Fixture f;
  BacktesterScreen* screen = f.open({f.strategy.id(), std::string("BTCUSDT"), Resolution::DAY});
  f.controller->setDateRange(f.daily[2'000].openTime(), f.daily[3'000].openTime());
  QTest::mouseClick(f.find<QPushButton>("runBacktest"), Qt::LeftButton);
  f.finishRun();
  const BacktesterState& s = f.controller->state();
  ASSERT_TRUE(s.backtestReport && s.backtestReport->trades().size() > 5) << s.errorMessage.value_or("");
  const auto shown = [&](const char* name) {
    auto* w = f.find<QWidget>(name);
    return w != nullptr && w->isVisible();
  };
  // A part that arrives on a later turn of the loop: the fan chart, a rebuilt studio.
  const auto shownSoon = [&](const char* name) { return QTest::qWaitFor([&] { return shown(name); }, 5000); };
  // A new board is drawn from the turn after the studio that holds it is shown.
  const auto boardDrawn = [&] {
    return QTest::qWaitFor(
        [&] {
          auto* board = f.find<QTableWidget>("leaderboard");
          // Its rows in view are drawn a few a turn after it shows.
          return board != nullptr && board->isVisible() && board->updatesEnabled() && board->property("rowsRevealed").toBool();
        },
        5000);
  };
  const auto tab = [&](const char* name) {
    QTest::mouseClick(f.find<QPushButton>(name), Qt::LeftButton);
    f.settle();
  };
  const auto shootAll = [&](const std::string& shot) {
    shoot(*screen, shot, [&](Language l) { screen->applyContext({l, &obsidianHybridStyle()}); });
    shootSizes(*screen, shot, [&](Language l) { screen->applyContext({l, &obsidianHybridStyle()}); });
    // The shown tab's whole page at the narrower size, below the fold included.
    const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR");
    if (dir == nullptr || *dir == '\0') return;
    for (const auto language : {Language::en, Language::fr, Language::ru}) {
      screen->applyContext({language, &obsidianHybridStyle()});
      screen->resize(1280, 720);
      QCoreApplication::processEvents();
      waitSettled(*screen);
      for (const char* name : {"overviewPage", "chartPage", "monteCarloPage", "tradesPage", "robustnessPage", "optimizationPage"}) {
        auto* page = screen->findChild<QWidget*>(QString::fromLatin1(name));
        if (page == nullptr || !page->isVisible()) continue;
        page->grab().save(QStringLiteral("%1/backtester_%2_page_%3.png")
                              .arg(QString::fromUtf8(dir), qs(shot), qs(std::string(languageCode(language)))));
      }
    }
    screen->applyContext({Language::en, &obsidianHybridStyle()});
    QCoreApplication::processEvents();
  };

  // Overview: the key figures, both charts, the statistics, the rules and the newest five trades,
  // a card or a chart a turn.
  for (const char* card : {"kpiGrid", "equityChart", "drawdownChart", "advancedStatsCard", "rulesCard", "tradeLogCard", "riskChip"}) {
    EXPECT_TRUE(shownSoon(card)) << card;
  }
  EXPECT_EQ(f.find<QLabel>("equityNetPnl")->text(), qs(s.backtestReport->formattedNetPnl()));
  // The cost drag reads whole in the statistics' narrow column at the smaller size: its caption and
  // its figure on a line each, in every language.
  for (const auto language : {Language::en, Language::fr, Language::ru}) {
    screen->applyContext({language, &obsidianHybridStyle()});
    screen->resize(1280, 720);
    QCoreApplication::processEvents();
    waitSettled(*screen);
    for (const char* name : {"costDragLabel", "costDrag"}) {
      const QLabel* label = f.find<QLabel>(name);
      ASSERT_TRUE(label && label->isVisible()) << name;
      EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << name << languageCode(language);
      EXPECT_LT(label->height(), 2 * label->fontMetrics().lineSpacing()) << name << languageCode(language);
    }
    EXPECT_EQ(f.find<QLabel>("costDragLabel")->text(), qs(backtester_card_texts::kCostDrag.in(language)));
    // Durations carry the language's units, not the engine's English "d"/"h".
    const QRegularExpression englishUnits(QStringLiteral("\\d[dhms](\\s|$)"));
    Tr durationChip{};
    for (const auto& [english, words] : backtester_card_texts::kRiskChipWords) {
      if (english == kMaxDrawdownDurationChip) durationChip = words;
    }
    for (const char* name : {"underwaterBadge", "riskChip"}) {
      bool seen = false;
      for (const QLabel* label : screen->findChildren<QLabel*>(QString::fromLatin1(name))) {
        if (name == std::string_view("riskChip") && !label->text().startsWith(qs(durationChip.in(language)))) continue;
        seen = true;
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(s.backtestReport->maxDrawdownDuration()).count();
        EXPECT_TRUE(label->text().endsWith(qs(toLocalizedStatsDuration(seconds, language)))) << label->text().toStdString();
        if (language == Language::ru) EXPECT_FALSE(label->text().contains(englishUnits)) << label->text().toStdString();
      }
      EXPECT_TRUE(seen) << name;
    }
    int pipChips = 0;
    for (const QLabel* label : screen->findChildren<QLabel*>(QStringLiteral("tcaChip"))) {
      if (!label->text().contains(QStringLiteral("pip")) && !label->text().contains(QStringLiteral("пипс"))) continue;
      ++pipChips;
      EXPECT_EQ(language == Language::ru, label->text().endsWith(QStringLiteral(" пипс.)")) ||
                                              label->text().endsWith(QStringLiteral(" пипс.")))
          << label->text().toStdString();
    }
    EXPECT_EQ(pipChips, 2);
  }
  screen->applyContext({Language::en, &obsidianHybridStyle()});
  QCoreApplication::processEvents();
  waitSettled(*screen);
  EXPECT_TRUE(f.find<QLabel>("exitText")->text().contains(QStringLiteral("2.0x Risk-Reward")));
  const auto visibleCount = [&](const char* name) {
    int n = 0;
    for (QWidget* w : screen->findChildren<QWidget*>(QString::fromLatin1(name))) n += w->isVisible() ? 1 : 0;
    return n;
  };
  EXPECT_EQ(visibleCount("tradeLogRow"), 5);
  shootAll("tab_overview");
  QTest::mouseClick(f.find<QPushButton>("benchmarkToggle"), Qt::LeftButton);
  f.settle();
  EXPECT_EQ(visibleCount("benchmarkPill"), 4);
  shootAll("tab_overview_benchmark");

  // The chart: the run's candles with its orders, built when the tab is shown and dropped on leaving.
  tab("tabChart");
  ASSERT_TRUE(shown("backtestChartView"));
  EXPECT_EQ(f.find<QLabel>("chartHeader")->text(), QStringLiteral("INTERACTIVE CHART & ORDER REPLAY"));
  EXPECT_EQ(visibleCount("chartLegendItem"), 5);
  {
    auto* canvas = f.find<ChartModelCanvas>("chartModelCanvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->height(), 520);
    const auto run = f.controller->currentRun();
    EXPECT_EQ(canvas->chart().data().rowCount(), run->primaryFeed().length());
    // One trade line per trade of the run.
    int lines = 0;
    for (const auto& a : canvas->chart().annotations()) lines += a.id.rfind("trade_", 0) == 0 ? 1 : 0;
    EXPECT_EQ(lines, static_cast<int>(run->controller().historicalClosedTrades().size() + run->controller().closedTrades().size()));
  }
  shootAll("tab_chart");
  shootSizes(*screen, "tab_chart", [&](Language l) { screen->applyContext({l, &obsidianHybridStyle()}); });
  screen->applyContext({Language::fr, &obsidianHybridStyle()});
  f.settle();
  EXPECT_EQ(f.find<QLabel>("chartHeader")->text(), QStringLiteral("GRAPHIQUE INTERACTIF & REPLAY DES ORDRES"));
  screen->applyContext({Language::en, &obsidianHybridStyle()});
  tab("tabTrades");
  EXPECT_EQ(f.find<QWidget>("backtestChartView"), nullptr);

  // Monte Carlo: idle, running on the held worker, then the result.
  tab("tabMonteCarlo");
  ASSERT_TRUE(shown("runMonteCarlo"));
  shootAll("tab_montecarlo_idle");
  QTest::mouseClick(f.find<QPushButton>("runMonteCarlo"), Qt::LeftButton);
  f.settle();
  EXPECT_TRUE(s.isRunningMonteCarlo);
  // The running head takes the question's place on the next turn.
  EXPECT_TRUE(shownSoon("monteCarloProgress"));
  EXPECT_FALSE(shown("runMonteCarlo"));
  f.finishRun();
  ASSERT_TRUE(s.monteCarloResult);
  EXPECT_TRUE(shownSoon("fanChart"));
  EXPECT_TRUE(shown("relaunchMonteCarlo"));
  {
    // The fan says which line is which and how far into the sequences the axis runs.
    QChart* fan = f.find<QChartView>("fanChart")->chart();
    EXPECT_TRUE(fan->legend()->isVisible());
    QStringList names;
    for (QAbstractSeries* series : fan->series()) names << series->name();
    EXPECT_EQ(names, (QStringList{QStringLiteral("P95 (optimistic)"), QStringLiteral("P50 (median)"), QStringLiteral("P5 (pessimistic)")}));
    const auto horizontal = fan->axes(Qt::Horizontal);
    ASSERT_EQ(horizontal.size(), 1);
    EXPECT_TRUE(horizontal.front()->labelsVisible());
    EXPECT_EQ(horizontal.front()->titleText(), QStringLiteral("Trades into the sequence"));
  }
  shootAll("tab_montecarlo");

  tab("tabTrades");
  EXPECT_TRUE(shown("viewAllTrades"));
  shootAll("tab_trades");

  // Walk-forward, crisis and basket.
  tab("tabRobustness");
  QTest::mouseClick(f.find<QPushButton>("runWalkForward"), Qt::LeftButton);
  f.settle();
  EXPECT_FALSE(f.find<QPushButton>("runWalkForward")->isEnabled());
  f.finishRun();
  ASSERT_TRUE(s.walkForwardResult) << s.errorMessage.value_or("");
  EXPECT_TRUE(shown("certificationBanner"));
  EXPECT_EQ(f.find<QTableWidget>("walkForwardTable")->rowCount(), 5);
  QTest::mouseClick(f.find<QPushButton>("runCrisisTest"), Qt::LeftButton);
  f.settle();
  ASSERT_TRUE(s.macroCrisisReport);
  EXPECT_TRUE(shown("crisisOutcome"));
  {
    // The picked scenario's chip is drawn apart from the others.
    QPushButton* picked = nullptr;
    QPushButton* other = nullptr;
    for (auto* chip : f.screen->findChildren<QPushButton*>(QStringLiteral("crisisScenario"))) {
      if (!chip->isVisible()) continue;
      (chip->isChecked() ? picked : other) = chip;
    }
    ASSERT_NE(picked, nullptr);
    ASSERT_NE(other, nullptr);
    const QImage a = picked->grab().toImage(), b = other->grab().toImage();
    EXPECT_NE(a.pixelColor(3, a.height() / 2), b.pixelColor(3, b.height() / 2));
  }
  QTest::mouseClick(f.find<QPushButton>("runBasket"), Qt::LeftButton);
  f.settle();
  ASSERT_TRUE(s.portfolioReport);
  EXPECT_EQ(f.find<QTableWidget>("correlationMatrix")->rowCount(), 1);
  {
    // Each market's header is read whole: no shared "CUSTOM.", and as wide as its text.
    auto* matrix = f.find<QTableWidget>("correlationMatrix");
    for (int c = 0; c < matrix->columnCount(); ++c) {
      const QString head = matrix->horizontalHeaderItem(c)->text();
      EXPECT_FALSE(head.startsWith(QStringLiteral("CUSTOM."))) << toStd(head);
      EXPECT_GE(matrix->columnWidth(c), matrix->horizontalHeader()->fontMetrics().horizontalAdvance(head)) << toStd(head);
    }
  }
  shootAll("tab_robustness");

  // The sweep: custom is never offered; twelve rows, each with its own apply button.
  tab("tabOptimization");
  auto* objective = f.find<QComboBox>("sweepObjective");
  EXPECT_EQ(objective->count(), 7);
  EXPECT_EQ(objective->findText(QStringLiteral("Custom Score")), -1);
  shootAll("tab_optimization_idle");
  // The start switches the studio to its running state in place: the same card, button and strip.
  auto* studio = f.find<QWidget>("optimizationStudio");
  auto* runSweep = f.find<QPushButton>("runSweep");
  auto* strip = f.find<QWidget>("sweepProgressRow");
  const QSize runSize = runSweep->size();
  EXPECT_FALSE(f.find<QProgressBar>("sweepProgress")->isVisible());
  EXPECT_TRUE(f.find<QLabel>("sweepMessage")->text().startsWith(QStringLiteral("Ready to run parameter sweep")));
  QTest::mouseClick(runSweep, Qt::LeftButton);
  f.settle();
  ASSERT_TRUE(s.isRunningOptimization);
  EXPECT_EQ(f.find<QWidget>("optimizationStudio"), studio);
  EXPECT_EQ(f.find<QPushButton>("runSweep"), runSweep);
  EXPECT_EQ(f.find<QWidget>("sweepProgressRow"), strip);
  EXPECT_EQ(runSweep->text(), QStringLiteral("Simulating..."));
  EXPECT_FALSE(runSweep->isEnabled());
  EXPECT_EQ(runSweep->size(), runSize);
  EXPECT_FALSE(f.find<QComboBox>("sweepObjective")->isEnabled());
  EXPECT_TRUE(f.find<QProgressBar>("sweepProgress")->isVisible());
  EXPECT_EQ(f.find<QLabel>("sweepMessage")->text(), QStringLiteral("Initializing parameter grid search..."));
  shootAll("tab_optimization_running");
  f.finishRun();
  ASSERT_TRUE(s.optimizationResult) << s.errorMessage.value_or("");
  ASSERT_TRUE(boardDrawn());
  auto* board = f.find<QTableWidget>("leaderboard");
  ASSERT_EQ(board->rowCount(), 12);
  EXPECT_EQ(f.find<QLabel>("sweepMessage")->text(), QStringLiteral("Optimization complete (12 configurations evaluated)."));
  shootAll("tab_optimization");
  // The whole studio, the sensitivity tiles below the board included.
  if (const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR"); dir != nullptr && *dir != '\0') {
    for (const auto language : {Language::en, Language::fr, Language::ru}) {
      screen->applyContext({language, &obsidianHybridStyle()});
      QCoreApplication::processEvents();
      // The rebuilt studio takes the old one's place once its board is in: until then the old one
      // is the board found, and the new one is not laid out yet.
      ASSERT_TRUE(QTest::qWaitFor(
          [&] {
            const auto studios = screen->findChildren<QWidget*>(QStringLiteral("optimizationStudio"));
            if (studios.size() != 1 || !studios.front()->isVisible()) return false;
            auto* shown = studios.front()->findChild<QTableWidget*>(QStringLiteral("leaderboard"));
            return shown != nullptr && shown->property("rowsRevealed").toBool();
          },
          5000));
      screen->findChildren<QWidget*>(QStringLiteral("optimizationStudio")).back()->grab().save(
          QStringLiteral("%1/backtester_optimization_studio_%2.png").arg(QString::fromUtf8(dir), qs(std::string(languageCode(language)))));
    }
    screen->applyContext({Language::en, &obsidianHybridStyle()});
    QCoreApplication::processEvents();
    // Each language rebuilt the studio and its board.
    ASSERT_TRUE(boardDrawn());
    board = f.find<QTableWidget>("leaderboard");
  }
  clickApply(*board, 3);
  f.settle();
  ASSERT_TRUE(s.parameterOverrides);
  EXPECT_EQ(*s.parameterOverrides, s.optimizationResult->candidates[3].parameters);
  EXPECT_TRUE(shownSoon("adoptedParameters"));

  // The properties card names the adopted parameters for the next run, and a strategy chosen again
  // drops them.
  EXPECT_FALSE(shown("adoptedOnProperties"));
  tab("editSetup");
  tab("stepProperties");
  ASSERT_TRUE(shown("adoptedOnProperties"));
  const std::string adopted = toStd(f.find<QLabel>("adoptedOnProperties")->text());
  EXPECT_EQ(adopted.rfind(backtester_card_texts::wordedParameters(parameterMapLabel(*s.parameterOverrides, ", "), Language::en), 0), 0u)
      << adopted;
  EXPECT_EQ(adopted.find('_'), std::string::npos) << "the parameters by their names: " << adopted;
  shootAll("step_properties_adopted");
  f.controller->selectStrategy(f.strategy.id());
  f.settle();
  EXPECT_FALSE(shown("adoptedOnProperties"));
}

Trade closedWith(int i, double profit) {
  const DateTime open = DateTime::utc(2024, 1, 1 + i);
  Trade t("T" + std::to_string(i), "T" + std::to_string(i), "EURUSD", "-", 1.1, DealDirection::BUY, 1.0, open, "Entry",
          TradeType::projection, 0.0, 0.0);
  t.closePrice = 1.1;
  t.closeTime = open.add(hours(4));
  t.profit = profit;
  t.status = TradeStatus::closed;
  return t;
}

TEST(BacktesterKpiGrid, ColumnsAndValuesByReport) {
  BacktesterKpiGrid grid;
  grid.show();
  const std::pair<int, int> widths[] = {{699, 2}, {700, 3}, {1099, 3}, {1100, 6}};
  for (const auto& [width, columns] : widths) {
    grid.resize(width, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.columns(), columns) << width;
  }
  const auto value = [&](const char* tile, const char* part = "kpiValue") {
    return toStd(grid.findChild<QWidget*>(QString::fromLatin1(tile))->findChild<QLabel*>(QString::fromLatin1(part))->text());
  };
  const BacktestReport none(10'000, {});
  grid.setReport(&none);
  EXPECT_EQ(value("kpiNetProfit"), "+0.00 USD");
  EXPECT_EQ(value("kpiNetProfit", "kpiSubtitle"), "\u25B2 +0.0%");
  EXPECT_EQ(value("kpiWinRate"), "0.0%");
  EXPECT_EQ(value("kpiWinRate", "kpiSubtitle"), "0 Wins / 0 Losses");
  EXPECT_EQ(value("kpiProfitFactor"), "0.00");
  EXPECT_EQ(value("kpiSharpe"), "N/A");
  EXPECT_EQ(value("kpiSharpe", "kpiSubtitle"), "Sortino: N/A");
  EXPECT_EQ(value("kpiMaxDrawdown"), "-0.0%");
  EXPECT_EQ(value("kpiMaxDrawdown", "kpiSubtitle"), "Calmar: N/A");
  EXPECT_EQ(value("kpiTotalTrades"), "0");

  const BacktestReport one(10'000, {closedWith(0, 120)});
  grid.setReport(&one, "EUR");
  EXPECT_EQ(value("kpiProfitFactor"), "\u221E");
  EXPECT_EQ(value("kpiSharpe"), "N/A");
  EXPECT_EQ(value("kpiNetProfit").substr(0, 1), "+");
  EXPECT_NE(value("kpiNetProfit").find(" EUR"), std::string::npos);

  const BacktestReport withZero(10'000, {closedWith(0, 120), closedWith(1, 0), closedWith(2, -40)});
  grid.setReport(&withZero);
  EXPECT_EQ(value("kpiWinRate", "kpiSubtitle"), "1 Wins / 2 Losses");
  EXPECT_EQ(value("kpiTotalTrades"), "3");
  EXPECT_NE(value("kpiSharpe"), "N/A");
  grid.setLanguage(Language::fr);
  EXPECT_EQ(value("kpiWinRate", "kpiSubtitle"), "1 Gagnants / 2 Perdants");
  EXPECT_EQ(value("kpiNetProfit", "kpiTitle"), "Profit Net");
}

TEST(ImportMarketDataScreen, ShowsTheReportOfAnImportThatSkippedRows) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("zedevid_import_screen_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "cache");
  ManualEventLoop loop{DateTime::utc(2024, 6, 1, 12)};
  LocalCandleCacheService cache(folder / "cache", nullptr, [&] { return loop.now(); });
  HeldWorker worker;
  const fs::path file = folder / "minutes.csv";
  std::ofstream(file) << "Date,Open,High,Low,Close,Volume\n"
                         "2024-05-31T10:00:00Z,1.1000,1.1010,1.0990,1.1005,250\n"
                         "2024-05-31T10:01:00Z,\"1,234.5\",1.1020,1.1000,1.1015,3\n"
                         ",1.1005,1.1020,1.1000,1.1015,3\n"
                         "2024-05-31T10:03:00Z,abc,1.1020,1.1000,1.1015,3\n"
                         "2024-05-31T10:04:00Z,1.1015,1.1016,1.1001,1.1002,12\n";
  auto controller = std::make_shared<MarketDataImportController>(
      loop, worker, std::make_shared<MarketDataImportService>(cache), [&]() -> std::optional<fs::path> { return file; });
  int closed = 0;
  ImportMarketDataScreen screen(controller, [&] { ++closed; });
  screen.applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
  screen.resize(900, 900);
  screen.show();
  auto* import = screen.findChild<QPushButton*>(QStringLiteral("importData"));
  EXPECT_FALSE(import->isEnabled());
  QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("importFileCard")), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_TRUE(screen.findChild<QWidget*>(QStringLiteral("csvColumnMapping"))->isVisible());
  screen.findChild<QLineEdit*>(QStringLiteral("importMarketName"))->setText(QStringLiteral("eurtest"));
  QTest::mouseClick(import, Qt::LeftButton);
  for (int i = 0; i < 5; ++i) {
    worker.runAll();
    loop.runPending();
    QCoreApplication::processEvents();
  }
  ASSERT_TRUE(controller->state().lastReport) << (controller->state().lastError ? controller->state().lastError->toString() : "");
  EXPECT_EQ(closed, 0);
  const QString report = screen.findChild<QLabel*>(QStringLiteral("importReportText"))->text();
  EXPECT_TRUE(report.contains(QStringLiteral("CUSTOM.EURTEST"))) << toStd(report);
  EXPECT_TRUE(report.contains(QStringLiteral("Candles stored: 2"))) << toStd(report);
  EXPECT_TRUE(report.contains(QStringLiteral("Rows without a readable time: 1"))) << toStd(report);
  EXPECT_TRUE(report.contains(QStringLiteral("Rows with a missing or bad price: 2"))) << toStd(report);
  EXPECT_TRUE(report.contains(QStringLiteral("First skipped rows: 2, 3, 4"))) << toStd(report);
  // The stored dataset loads in the backtester as CUSTOM.EURTEST.
  const auto stored = cache.loadDataset(kImportProvider, Resolution::MINUTE, "CUSTOM.EURTEST");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->size(), 2u);
  shoot(screen, "import_report", [&](Language l) { screen.applyContext({l, &obsidianHybridStyle()}); });
  fs::remove_all(folder);
}

// Settings → Import Market Data stores one-minute candles only: a daily or hourly file is refused
// with its spacing named in the user's language, and nothing of it is stored.
TEST(ImportMarketDataScreen, AFileOfAnotherSpacingIsRefusedNamingIt) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("zedevid_import_spacing_screen_" + std::to_string(::getpid()));
  const struct {
    const char* name;
    Duration step;
    Language language;
    const char* says;
  } cases[] = {
      {"daily", days(1), Language::en, "the candles of this file are 1 day apart; only one-minute candles are imported"},
      {"hourly", hours(1), Language::fr, "les bougies de ce fichier sont espacées de 1 heure ; seules les bougies d'une minute"},
      {"four hours", hours(4), Language::ru, "свечи этого файла идут с шагом 4 ч; импортируются только минутные свечи"},
      {"minutes", minutes(1), Language::en, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    fs::create_directories(folder / "cache");
    ManualEventLoop loop{DateTime::utc(2024, 6, 1, 12)};
    LocalCandleCacheService cache(folder / "cache", nullptr, [&] { return loop.now(); });
    HeldWorker worker;
    const fs::path file = folder / "candles.csv";
    {
      std::ofstream out(file);
      out << "Date,Open,High,Low,Close,Volume\n";
      DateTime t = DateTime::utc(2024, 5, 1);
      for (int i = 0; i < 30; ++i, t = t.add(c.step)) out << t.toIso8601String() << ",1.1,1.2,1.0,1.15,5\n";
    }
    auto controller = std::make_shared<MarketDataImportController>(
        loop, worker, std::make_shared<MarketDataImportService>(cache), [&]() -> std::optional<fs::path> { return file; });
    ImportMarketDataScreen screen(controller, [] {});
    screen.applyContext(ScreenContext{c.language, &obsidianHybridStyle()});
    screen.resize(900, 900);
    screen.show();
    QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("importFileCard")), Qt::LeftButton);
    QCoreApplication::processEvents();
    screen.findChild<QLineEdit*>(QStringLiteral("importMarketName"))->setText(QStringLiteral("spacing"));
    QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("importData")), Qt::LeftButton);
    for (int i = 0; i < 5; ++i) {
      worker.runAll();
      loop.runPending();
      QCoreApplication::processEvents();
    }
    const auto stored = cache.loadDataset(kImportProvider, Resolution::MINUTE, "CUSTOM.SPACING");
    if (c.says == nullptr) {
      ASSERT_TRUE(stored);
      EXPECT_EQ(stored->size(), 30u);
      continue;
    }
    EXPECT_FALSE(stored);
    const QString text = screen.findChild<QLabel*>(QStringLiteral("importMessage"))->text();
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << toStd(text);
    // A change of language rewords the refusal on screen.
    const Language other = c.language == Language::en ? Language::ru : Language::en;
    screen.applyContext(ScreenContext{other, &obsidianHybridStyle()});
    const QString reworded = screen.findChild<QLabel*>(QStringLiteral("importMessage"))->text();
    EXPECT_TRUE(reworded.contains(QString::fromUtf8(other == Language::en ? "only one-minute candles are imported"
                                                                          : "импортируются только минутные свечи")))
        << toStd(reworded);
    screen.applyContext(ScreenContext{c.language, &obsidianHybridStyle()});
    if (c.language == Language::ru) shoot(screen, "import_spacing", [&](Language l) { screen.applyContext({l, &obsidianHybridStyle()}); });
  }
  fs::remove_all(folder);
}

// The run's messages and its header are the user's language: a finished run in French and Russian
// says so in words, names the costs it paid, and no English sentence of the engine is shown.
TEST(BacktesterScreen, TheRunsMessagesAndHeaderAreInTheUsersLanguage) {
  const struct {
    Language language;
    SupportedBroker broker;
    const char* completed;
    const char* costs;
    const char* daily;
    const char* sweepPreparing;
    const char* sweepDone;
  } cases[] = {
      {Language::en, SupportedBroker::binance, "Backtest completed: ", "Costs of Binance", "daily", "Initializing parameter grid search...",
       "Optimization complete (12 configurations evaluated)."},
      {Language::fr, SupportedBroker::binance, "Backtest terminé : ", "Coûts de Binance", "journalier", "Préparation de la grille de paramètres...",
       "Optimisation terminée (12 configurations évaluées)."},
      {Language::ru, SupportedBroker::binance, "Тест завершён: ", "Издержки Binance", "дневной", "Подготовка сетки параметров...",
       "Оптимизация завершена (12 конфигураций проверено)."},
      // Before a vowel the French header elides.
      {Language::fr, SupportedBroker::alpaca, "Backtest terminé : ", "Coûts d'Alpaca: ", "journalier",
       "Préparation de la grille de paramètres...", "Optimisation terminée (12 configurations évaluées)."},
  };
  for (const auto& c : cases) {
    Fixture f;
    BacktesterScreen* screen = f.open({f.strategy.id(), std::string("BTCUSDT"), Resolution::DAY});
    screen->applyContext(ScreenContext{c.language, &obsidianHybridStyle()});
    f.controller->setBroker(c.broker);
    f.controller->setDateRange(f.daily[2'000].openTime(), f.daily[3'000].openTime());
    QTest::mouseClick(f.find<QPushButton>("runBacktest"), Qt::LeftButton);
    f.finishRun();
    const BacktesterState& s = f.controller->state();
    ASSERT_TRUE(s.backtestReport) << s.errorMessage.value_or("");
    const QString message = f.find<QLabel>("backtestMessage")->text();
    EXPECT_EQ(message, QString::fromUtf8(c.completed) + QString::number(s.backtestReport->trades().size()) +
                           qs(backtester_texts::kMsgCompletedB.in(c.language)));
    if (c.language != Language::en) EXPECT_NE(toStd(message), *s.successMessage);
    const QString header = f.find<QLabel>("resultsHeader")->text();
    EXPECT_TRUE(header.contains(QString::fromUtf8(c.costs))) << toStd(header);
    EXPECT_TRUE(header.contains(QString::fromUtf8(c.daily))) << toStd(header);
    EXPECT_TRUE(header.contains(QString::number(s.runRecord->testedCandles))) << toStd(header);
    EXPECT_FALSE(header.contains(QStringLiteral("DAY"))) << toStd(header);

    // A refused run (no source has the candles) is worded from its refusal, not the engine's sentence.
    BacktesterMessage refused{BacktesterMessageId::runFailed, {},
                              std::make_shared<BacktestRefusedException>(BacktestRefusal::syntheticSeries, "TTRC DAY",
                                                                         "No market-data source has TTRC DAY")};
    const QString worded = backtesterMessageText(refused, c.language);
    EXPECT_TRUE(worded.contains(QStringLiteral("TTRC DAY"))) << toStd(worded);
    if (c.language != Language::en) EXPECT_FALSE(worded.contains(QStringLiteral("No market-data source"))) << toStd(worded);

    // The engine's own words on the cards: sessions, the P&L buckets, the crisis rating.
    namespace ct = backtester_card_texts;
    const auto wordsOf = [&](const auto& table) {
      QStringList out;
      for (const auto& entry : table) {
        if constexpr (requires { entry.second; }) {
          out << qs(entry.second.in(c.language));
        } else {
          out << qs(entry.in(c.language));
        }
      }
      return out;
    };
    const QStringList sessions = wordsOf(ct::kSessionNames);
    for (auto* name : screen->findChildren<QLabel*>(QStringLiteral("sessionName"))) {
      EXPECT_TRUE(sessions.contains(name->text())) << toStd(name->text());
    }
    QTest::mouseClick(f.find<QPushButton>("tabMonteCarlo"), Qt::LeftButton);
    f.settle();
    const auto buckets = screen->findChildren<QLabel*>(QStringLiteral("bucketLabel"));
    ASSERT_FALSE(buckets.isEmpty());
    for (auto* bucket : buckets) EXPECT_TRUE(bucket->text().contains(qs(ct::kBucketTo.in(c.language)))) << toStd(bucket->text());
    QTest::mouseClick(f.find<QPushButton>("tabRobustness"), Qt::LeftButton);
    f.settle();
    QTest::mouseClick(f.find<QPushButton>("runCrisisTest"), Qt::LeftButton);
    f.settle();
    ASSERT_TRUE(s.macroCrisisReport);
    const QString outcome = f.find<QLabel>("crisisOutcome")->text();
    const QStringList ratings = wordsOf(ct::kCrisisRatings);
    EXPECT_TRUE(std::any_of(ratings.begin(), ratings.end(), [&](const QString& r) { return outcome.contains(r); })) << toStd(outcome);
    // The walk-forward windows name their parameters in the language.
    QTest::mouseClick(f.find<QPushButton>("runWalkForward"), Qt::LeftButton);
    f.finishRun();
    ASSERT_TRUE(s.walkForwardResult) << s.errorMessage.value_or("");
    auto* windows = f.find<QTableWidget>("walkForwardTable");
    ASSERT_NE(windows, nullptr);
    ASSERT_GT(windows->rowCount(), 0);
    for (int r = 0; r < windows->rowCount(); ++r) {
      const QString parameters = windows->item(r, 1)->text();
      EXPECT_TRUE(std::any_of(std::begin(ct::kParameterNames), std::end(ct::kParameterNames),
                              [&](const auto& name) { return parameters.startsWith(qs(name.second.in(c.language)) + QStringLiteral(": ")); }))
          << toStd(parameters);
      EXPECT_FALSE(parameters.contains(QLatin1Char('_'))) << toStd(parameters);
    }
    // Every word of the moments card and of the exit rules changes with the language; only the
    // figures stay as they are.
    if (c.language != Language::en) {
      const auto shownTexts = [&] {
        QStringList out;
        for (auto* card : screen->findChildren<QWidget*>(QStringLiteral("momentsCard"))) {
          if (!card->isVisible()) continue;
          for (auto* label : card->findChildren<QLabel*>()) out << label->text();
        }
        // The exit rules as the overview shows them: a hidden page follows the language when it is
        // next shown, its cards a turn each.
        QTest::mouseClick(f.find<QPushButton>("tabOverview"), Qt::LeftButton);
        f.settle();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
              auto* exit = f.find<QLabel>("exitText");
              return exit != nullptr && exit->isVisible();
            },
            5000));
        for (auto* exit : screen->findChildren<QLabel*>(QStringLiteral("exitText"))) {
          if (exit->isVisible()) out << exit->text();
        }
        QTest::mouseClick(f.find<QPushButton>("tabRobustness"), Qt::LeftButton);
        f.settle();
        return out;
      };
      const QStringList own = shownTexts();
      screen->applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
      f.settle();
      const QStringList english = shownTexts();
      screen->applyContext(ScreenContext{c.language, &obsidianHybridStyle()});
      f.settle();
      ASSERT_EQ(own.size(), english.size());
      ASSERT_GT(own.size(), 10);
      for (int i = 0; i < own.size(); ++i) {
        const bool words = std::any_of(english[i].begin(), english[i].end(), [](QChar ch) { return ch.isLetter(); });
        if (words) EXPECT_NE(own[i], english[i]) << "still English: " << toStd(english[i]);
      }
    }

    // The sweep's progress and its end.
    QTest::mouseClick(f.find<QPushButton>("tabOptimization"), Qt::LeftButton);
    f.settle();
    QTest::mouseClick(f.find<QPushButton>("runSweep"), Qt::LeftButton);
    f.settle();
    EXPECT_EQ(toStd(f.find<QLabel>("sweepMessage")->text()), c.sweepPreparing);
    f.finishRun();
    ASSERT_TRUE(s.optimizationResult) << s.errorMessage.value_or("");
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.find<QLabel>("sweepMessage")->text() == QString::fromUtf8(c.sweepDone); }, 5000))
        << toStd(f.find<QLabel>("sweepMessage")->text());
  }
}

// The data step's problems read in the user's language: a file without a candle, a stored dataset
// that is not there.
// With the program's fonts and sheet, the results' actions wrap where the language's words do not
// fit one line: at the width a 1280-pixel window leaves the screen, the page never scrolls sideways
// (French and Russian did).
TEST(BacktesterResultsLayout, TheActionsWrapWhereTheirWordsDoNotFitOneLine) {
  applyApplicationTheme(obsidianHybridStyle());
  for (const Language language : {Language::en, Language::fr, Language::ru}) {
    Fixture f;
    BacktesterScreen* screen = f.open({f.strategy.id(), std::string("BTCUSDT"), Resolution::DAY});
    screen->applyContext(ScreenContext{language, &obsidianHybridStyle()});
    f.controller->setBroker(SupportedBroker::binance);
    f.controller->setDateRange(f.daily[2'000].openTime(), f.daily[3'000].openTime());
    QTest::mouseClick(f.find<QPushButton>("runBacktest"), Qt::LeftButton);
    f.finishRun();
    ASSERT_TRUE(f.controller->state().backtestReport) << f.controller->state().errorMessage.value_or("");
    screen->resize(1190, 660);
    f.settle();
    auto* page = screen->findChild<QScrollArea*>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->horizontalScrollBar()->maximum(), 0) << languageCode(language);
    for (const char* name : {"runAgain", "exportAudit"}) {
      auto* button = f.find<QPushButton>(name);
      ASSERT_TRUE(button->isVisible()) << name;
      EXPECT_LE(button->mapTo(page->viewport(), QPoint(button->width(), 0)).x(), page->viewport()->width())
          << name << " " << languageCode(language);
    }
  }
}

TEST(BacktesterScreen, TheDataStepsProblemsAreInTheUsersLanguage) {
  const auto bad = std::filesystem::temp_directory_path() / ("zedevid_no_candle_" + std::to_string(::getpid()) + ".csv");
  std::ofstream(bad) << "hello\nworld\n";
  for (const Language l : {Language::en, Language::fr, Language::ru}) {
    SCOPED_TRACE(static_cast<int>(l));
    Fixture f;
    BacktesterScreen* screen = f.open({f.strategy.id(), std::string("BTCUSDT"), Resolution::DAY});
    screen->applyContext(ScreenContext{l, &obsidianHybridStyle()});
    f.controller->loadCsvFile(bad);
    f.finishRun();
    ASSERT_TRUE(f.controller->state().csvProblem);
    const QString fileProblem = f.find<QLabel>("csvError")->text();
    EXPECT_TRUE(fileProblem == qs(backtester_texts::kCsvUnreadable.in(l)) || fileProblem == qs(backtester_texts::kCsvNoCandle.in(l)))
        << toStd(fileProblem);
    f.controller->loadCustomDataset("MISSING");
    f.settle();
    EXPECT_EQ(f.find<QLabel>("csvError")->text(), qs(backtester_texts::kCsvNotStored.in(l)) + QStringLiteral("CUSTOM.MISSING"));
  }
  std::filesystem::remove(bad);
}

// A held run shows the loading view with its Cancel; cancelled, the setup comes back and the run's
// late answer changes nothing. The header's deployment buttons say what deployment needs.
TEST(BacktesterScreen, ALoadingRunCanBeCancelledAndDeploymentSaysWhatItNeeds) {
  Fixture f;
  f.open({f.strategy.id(), std::string("BTCUSDT"), Resolution::DAY});
  f.controller->setDateRange(f.daily[2'000].openTime(), f.daily[3'000].openTime());
  QTest::mouseClick(f.find<QPushButton>("runBacktest"), Qt::LeftButton);
  f.settle();
  ASSERT_TRUE(f.find<QWidget>("backtestLoading")->isVisible());
  auto* cancel = f.find<QPushButton>("cancelBacktest");
  ASSERT_NE(cancel, nullptr);
  EXPECT_TRUE(cancel->isVisible());
  QTest::mouseClick(cancel, Qt::LeftButton);
  f.settle();
  EXPECT_FALSE(f.controller->state().isLoading);
  EXPECT_FALSE(f.find<QWidget>("backtestLoading")->isVisible());
  EXPECT_EQ(f.find<QLabel>("backtestMessage")->text(), QStringLiteral("Backtest cancelled."));
  // The held run ends now: nobody takes its result.
  f.finishRun();
  EXPECT_FALSE(f.controller->state().backtestReport);
  EXPECT_FALSE(f.controller->state().isLoading);

  f.loop.advance(seconds(2));
  QTest::mouseClick(f.find<QPushButton>("runBacktest"), Qt::LeftButton);
  f.finishRun();
  ASSERT_TRUE(f.controller->state().backtestReport);
  for (const auto& [button, says] : {std::pair{"paperTrade", "Paper trading runs on the strategy runner"},
                                     std::pair{"deployLive", "Live deployment runs on the strategy runner"}}) {
    auto* b = f.find<QPushButton>(button);
    ASSERT_NE(b, nullptr) << button;
    EXPECT_TRUE(b->isVisible()) << button;
    QTest::mouseClick(b, Qt::LeftButton);
    f.settle();
    EXPECT_TRUE(f.find<QLabel>("backtestMessage")->text().startsWith(QString::fromLatin1(says)))
        << toStd(f.find<QLabel>("backtestMessage")->text());
  }
  // With the window's runner, both open its deployment for the tested strategy instead.
  struct Deployments final : StrategyRunnerActions {
    void deployToVps(const StrategyByMarket& strategy) override { deployed.push_back(strategy.id()); }
    void openRunnerHealth(const std::string&) override {}
    std::optional<VpsMenuState> vpsMenuOf(const StrategyByMarket&) const override { return std::nullopt; }
    Subscription listenVpsMenus(std::function<void()>) override { return {}; }
    void chooseVpsMenuEntry(const std::string&, const StrategyByMarket&) override {}
    std::vector<std::string> deployed;
  };
  auto runner = std::make_shared<Deployments>();
  f.screen->setRunnerActions(runner);
  f.controller->dismissMessages();
  f.settle();
  for (const char* button : {"paperTrade", "deployLive"}) QTest::mouseClick(f.find<QPushButton>(button), Qt::LeftButton);
  f.settle();
  EXPECT_EQ(runner->deployed, (std::vector<std::string>{f.strategy.id(), f.strategy.id()}));
  EXPECT_FALSE(f.find<QLabel>("backtestMessage")->isVisible()) << toStd(f.find<QLabel>("backtestMessage")->text());
  // Change Parameters goes back to the properties step.
  QTest::mouseClick(f.find<QPushButton>("changeParameters"), Qt::LeftButton);
  f.settle();
  EXPECT_EQ(f.controller->state().step, BacktesterStep::properties);
  EXPECT_FALSE(f.controller->state().backtestReport);
}

// The details' stop row shows the stop the trade opened with, not where a trailing stop or a move
// to break-even left it, and "None" in each language for a trade opened without one.
TEST(TradeDetailsDialog, InitialStopLossIsTheStopTheTradeOpenedWith) {
  const DateTime open = DateTime::utc(2024, 3, 4, 9);
  Trade trailed("T1", "T1", "EURUSD", "-", 1.1, DealDirection::BUY, 1.0, open, "Entry", TradeType::projection, 0.0, 0.0,
                1.0950, 1.1100);
  trailed.updateTrailingStopPrice(1.0990);
  trailed.closePrice = 1.0990;
  trailed.closeTime = open.add(hours(3));
  trailed.status = TradeStatus::closed;
  Trade breakEven("T2", "T2", "EURUSD", "-", 1.1, DealDirection::SELL, 1.0, open, "Entry", TradeType::projection);
  breakEven.stopLossPrice = 1.1;  // a stop set later, as a move to break-even does
  const struct {
    const Trade* trade;
    Language language;
    const char* shown;
  } cases[] = {{&trailed, Language::en, "1.09500"},
               {&breakEven, Language::en, "None"},
               {&breakEven, Language::fr, "Aucun"},
               {&breakEven, Language::ru, "Нет"}};
  for (const auto& c : cases) {
    QString seen;
    QTimer::singleShot(0, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      ASSERT_NE(dialog, nullptr);
      const auto values = dialog->findChildren<QLabel*>(QStringLiteral("detailValue"));
      ASSERT_EQ(values.size(), 16);
      seen = values[5]->text();
      dialog->close();
    });
    showTradeDetailsDialog(nullptr, *c.trade, 1, "USD", c.language);
    EXPECT_EQ(toStd(seen), c.shown);
  }
}

// The move is in pips only where the market has a pip size, and the engine's own exits read in
// the user's language while a reason's exit keeps the trader's name for it.
TEST(TradeDetailsDialog, TheMoveAndTheExitReadForTheMarketAndTheLanguage) {
  const DateTime open = DateTime::utc(2024, 3, 4, 9);
  const struct {
    const char* epic;
    double entry, exit;
    const char* reason;
    Language language;
    const char* move;
    const char* exitShown;
  } cases[] = {
      {"EURUSD", 1.1000, 1.1025, "TakeProfitReached", Language::en, "+25.0 Pips", "Take profit reached"},
      {"BTCUSDT", 40'000.0, 42'345.5, "TakeProfitReached", Language::fr, "+2345.50", "Take profit atteint"},
      {"BTCUSDT", 40'000.0, 39'000.0, "StopLossReached", Language::ru, "-1000.00", "Достигнут стоп-лосс"},
      {"BTCUSDT", 40'000.0, 40'100.0, "EMA cross down", Language::fr, "+100.00", "EMA cross down"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.epic + std::string(" ") + c.reason);
    Trade t("T1", "T1", c.epic, "-", c.entry, DealDirection::BUY, 0.01, open, "Entry", TradeType::projection);
    t.closePrice = c.exit;
    t.closeTime = open.add(hours(3));
    t.closeReason = c.reason;
    t.status = TradeStatus::closed;
    t.profit = (c.exit - c.entry) * 0.01;
    t.profitPips = (c.exit - c.entry) / 0.0001;
    QString move, exitShown;
    QTimer::singleShot(0, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      ASSERT_NE(dialog, nullptr);
      move = dialog->findChild<QLabel*>(QStringLiteral("detailsPips"))->text();
      const auto values = dialog->findChildren<QLabel*>(QStringLiteral("detailValue"));
      ASSERT_EQ(values.size(), 16);
      exitShown = values[15]->text();
      dialog->close();
    });
    showTradeDetailsDialog(nullptr, t, 1, "USD", c.language);
    EXPECT_EQ(toStd(move), c.move);
    EXPECT_EQ(toStd(exitShown), c.exitShown);
  }
}

// A sweep result of `count` candidates, best first, each trading its own rank as profit.
std::shared_ptr<const OptimizationResult> sweepOf(int count) {
  auto result = std::make_shared<OptimizationResult>();
  for (int i = 0; i < count; ++i) {
    OptimizationCandidate c{{{"pyramiding", 1.0 + i % 4}, {"risk_reward_ratio", 0.5 + 0.125 * (i / 4)}},
                            BacktestReport(10'000, {closedWith(0, 100.0 - i)}), static_cast<double>(count - i), i + 1, "", ""};
    result->candidates.push_back(std::move(c));
  }
  result->minScore = 1.0;
  result->maxScore = count;
  return result;
}

// The newest board: a replaced one lingers, hidden, until the loop deletes it, and the new one is
// shown on the loop's next turn.
QTableWidget* shownBoard(QWidget& root) {
  const auto boards = root.findChildren<QTableWidget*>(QStringLiteral("leaderboard"));
  return boards.isEmpty() ? nullptr : boards.back();
}

// Calls `onShow` when the watched widget is shown.
class ShowProbe final : public QObject {
 public:
  explicit ShowProbe(std::function<void()> onShow) : onShow_(std::move(onShow)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Show) onShow_();
    return false;
  }

 private:
  std::function<void()> onShow_;
};

int applyButtons(QTableWidget& board) {
  int n = 0;
  for (int r = 0; r < board.rowCount(); ++r) n += board.item(r, 7) != nullptr && !board.item(r, 7)->text().isEmpty() ? 1 : 0;
  return n;
}

// The texts a chart's scene draws: its axes' labels.
QStringList chartTexts(QWidget& root, const char* name) {
  QStringList out;
  for (auto* view : root.findChildren<QChartView*>(QString::fromLatin1(name))) {
    if (!view->isVisible()) continue;
    for (QGraphicsItem* item : view->scene()->items()) {
      auto* text = dynamic_cast<QGraphicsTextItem*>(item);
      if (text == nullptr || !text->isVisible()) continue;
      const QString shown = text->toPlainText().remove(QChar(0x200B));
      if (!shown.isEmpty()) out << shown;
    }
  }
  return out;
}

// The overview's charts fill their places at the first width and again, on a later turn, after the
// page narrows (a scroll bar coming) or widens.
TEST(BacktesterResultTabs, ChartsFollowTheirPlacesWidth) {
  applyApplicationTheme(obsidianHybridStyle());
  BacktesterResultTabs tabs(new BacktesterKpiGrid(), BacktesterResultActions{});
  std::vector<Trade> trades;
  for (int i = 0; i < 25; ++i) trades.push_back(closedWith(i, i % 3 == 0 ? -20.0 : 15.0));
  BacktesterState s;
  s.backtestReport = std::make_shared<const BacktestReport>(10'000, trades);
  s.activeResultsTab = BacktesterResultsTab::overview;
  tabs.resize(1280, 720);
  tabs.render(s, Language::en);
  tabs.show();
  const auto fits = [&](const char* chart) {
    auto* view = tabs.findChild<QChartView*>(QString::fromLatin1(chart));
    return view != nullptr && view->isVisible() && view->parentWidget()->width() > 0 &&
           view->geometry() == view->parentWidget()->rect();
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return fits("equityChart") && fits("drawdownChart"); }, 5000));
  auto* equity = tabs.findChild<QChartView*>(QStringLiteral("equityChart"));
  ASSERT_NE(equity, nullptr);
  for (const int width : {1000, 1270, 1280}) {
    const int before = equity->parentWidget()->width();
    tabs.resize(width, 720);
    // The page lays its places out at the new width, then the charts follow.
    ASSERT_TRUE(QTest::qWaitFor([&] { return equity->parentWidget()->width() != before; }, 5000)) << width;
    EXPECT_TRUE(QTest::qWaitFor([&] { return fits("equityChart") && fits("drawdownChart"); }, 5000)) << width;
    EXPECT_LE(equity->width(), width) << width;
  }
}

// Twenty years of trades sinking the account by two thirds: the drawdown axis shows percents and
// the equity axis years, none cut to an ellipsis, at the window's narrowest width.
TEST(BacktesterResultTabs, ChartAxesShowWholeLabels) {
  applyApplicationTheme(obsidianHybridStyle());
  BacktesterResultActions actions;
  BacktesterResultTabs tabs(new BacktesterKpiGrid(), std::move(actions));
  std::vector<Trade> trades;
  for (int i = 0; i < 200; ++i) {
    Trade t = closedWith(0, i < 150 ? -45.0 : 12.0);
    const DateTime open = DateTime::utc(2004, 1, 5).add(days(36 * i));
    t.openTime = open;
    t.closeTime = open.add(hours(4));
    trades.push_back(std::move(t));
  }
  BacktesterState s;
  s.backtestReport = std::make_shared<const BacktestReport>(10'000, trades);
  s.activeResultsTab = BacktesterResultsTab::overview;
  tabs.resize(1280, 720);
  tabs.render(s, Language::en);
  tabs.show();
  // The charts come on later turns than their cards.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !chartTexts(tabs, "drawdownChart").isEmpty() && !chartTexts(tabs, "equityChart").isEmpty(); }, 5000));
  const QStringList drawdown = chartTexts(tabs, "drawdownChart");
  const QStringList equity = chartTexts(tabs, "equityChart");
  ASSERT_FALSE(drawdown.isEmpty());
  ASSERT_FALSE(equity.isEmpty());
  for (const QString& label : drawdown + equity) {
    EXPECT_FALSE(label.contains(QChar(0x2026)) || label.contains(QStringLiteral("..."))) << toStd(label);
  }
  // Round percents from 0 down: no label above the zero line.
  EXPECT_GE(drawdown.size(), 2);
  EXPECT_TRUE(drawdown.contains(QStringLiteral("0%"))) << toStd(drawdown.join(QStringLiteral(", ")));
  for (const QString& label : drawdown) {
    EXPECT_TRUE(label.endsWith(QLatin1Char('%'))) << toStd(label);
    EXPECT_LE(label.chopped(1).toDouble(), 0.0) << toStd(label);
  }
  const QRegularExpression year(QStringLiteral("^20[0-2][0-9]$")), day(QStringLiteral("^[0-9]{2}/[0-9]{2}$"));
  const QStringList years = equity.filter(year);
  EXPECT_GE(years.size(), 3) << toStd(equity.join(QStringLiteral(", ")));
  EXPECT_LE(years.size(), 6) << toStd(equity.join(QStringLiteral(", ")));
  // Each year once.
  QStringList ordered = years;
  ordered.sort();
  ordered.removeDuplicates();
  EXPECT_EQ(ordered.size(), years.size()) << toStd(years.join(QStringLiteral(", ")));
  EXPECT_TRUE(equity.filter(day).isEmpty()) << toStd(equity.join(QStringLiteral(", ")));
}

// A sweep whose objective is negative for some candidates: their score is not shown in the
// colour of a good result, on the board or on the map, however high they rank.
TEST(BacktesterResultTabs, ANegativeSweepScoreIsNotColouredAsGood) {
  applyApplicationTheme(obsidianHybridStyle());
  BacktesterResultActions actions;
  actions.runSweep = [](OptimizationObjective) {};
  actions.applyCandidate = [](const OptimizationCandidate&) {};
  BacktesterResultTabs tabs(new BacktesterKpiGrid(), std::move(actions));
  BacktesterState s;
  s.backtestReport = std::make_shared<const BacktestReport>(10'000, std::vector<Trade>{closedWith(0, 10), closedWith(1, -5)});
  s.activeResultsTab = BacktesterResultsTab::optimization;
  const double scores[] = {3.0, 0.0, -0.5, -4.0};
  auto sweep = std::make_shared<OptimizationResult>();
  for (int i = 0; i < 4; ++i) {
    sweep->candidates.push_back({{{"pyramiding", 1.0 + i}}, BacktestReport(10'000, {closedWith(0, scores[i])}), scores[i], i + 1, "", ""});
  }
  sweep->minScore = -4.0;
  sweep->maxScore = 3.0;
  s.optimizationResult = sweep;
  tabs.resize(1280, 900);
  tabs.render(s, Language::en);
  tabs.show();
  QTableWidget* board = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (board = shownBoard(tabs)) != nullptr && board->isVisible(); }, 5000));
  QWidget* map = nullptr;
  for (auto* w : tabs.findChildren<QWidget*>(QStringLiteral("sensitivityMap"))) map = w;
  ASSERT_NE(map, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return map->isVisible(); }, 5000));
  const QImage tiles = map->grab().toImage();
  for (int r = 0; r < 4; ++r) {
    SCOPED_TRACE(scores[r]);
    const bool good = scores[r] >= 0.0;
    EXPECT_EQ(board->item(r, 2)->foreground().color(), QColor(good ? "#10B981" : "#EF4444"));
    // Just inside the tile's lower edge, below its texts: the fill's hue. Tiles are 110 by 72 with
    // 8 between, four fit the first row.
    const QRect rect(r * 118, 0, 110, 72);
    const QColor fill = tiles.pixelColor(rect.center().x(), rect.bottom() - 3);
    if (scores[r] != 0.0) EXPECT_EQ(fill.red() > fill.green(), !good) << fill.name().toStdString();
  }
}

TEST(BacktesterResultTabs, ALongLeaderboardGetsEveryRowsOwnApplyOverLaterTurnsOfTheLoop) {
  applyApplicationTheme(obsidianHybridStyle());
  std::vector<int> applied;
  BacktesterResultActions actions;
  actions.runSweep = [](OptimizationObjective) {};
  actions.applyCandidate = [&](const OptimizationCandidate& c) { applied.push_back(c.rank); };
  BacktesterResultTabs tabs(new BacktesterKpiGrid(), std::move(actions));
  BacktesterState s;
  s.backtestReport = std::make_shared<const BacktestReport>(10'000, std::vector<Trade>{closedWith(0, 10), closedWith(1, -5)});
  s.activeResultsTab = BacktesterResultsTab::optimization;
  tabs.resize(1280, 900);
  tabs.render(s, Language::en);
  tabs.show();
  QCoreApplication::processEvents();

  struct Case {
    int candidates;
    // Buttons when the board appears: a short board is whole at once.
    int atOnce;
    std::vector<int> clicked;
  };
  for (const Case& c : {Case{12, 12, {0, 11}}, Case{20, 20, {19}}, Case{21, 20, {20}}, Case{100, 20, {0, 57, 99}}}) {
    QPointer<QTableWidget> previous = shownBoard(tabs);
    s.optimizationResult = sweepOf(c.candidates);
    tabs.render(s, Language::en);
    auto* board = shownBoard(tabs);
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->rowCount(), c.candidates);
    int atShow = -1;
    ShowProbe probe([&] { atShow = applyButtons(*board); });
    board->installEventFilter(&probe);
    // The board it replaces stays on the page until the new one is shown in its place.
    EXPECT_TRUE(!previous || previous->isVisible()) << c.candidates;
    ASSERT_TRUE(QTest::qWaitFor([&] { return applyButtons(*board) == c.candidates; }, 5000)) << applyButtons(*board);
    ASSERT_TRUE(QTest::qWaitFor([&] { return board->isVisible(); }, 5000));
    board->removeEventFilter(&probe);
    EXPECT_EQ(atShow, c.atOnce) << c.candidates;
    EXPECT_TRUE(!previous || !previous->isVisible()) << c.candidates;
    for (const int row : c.clicked) {
      applied.clear();
      // Beside the button, inside its cell: no candidate is adopted.
      board->scrollToItem(board->item(row, 7));
      const QRect cell = board->visualItemRect(board->item(row, 7));
      QTest::mouseClick(board->viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(1, 1));
      EXPECT_TRUE(applied.empty()) << row;
      clickApply(*board, row);
      // Each row adopts its own candidate, shown in its own row.
      ASSERT_EQ(applied, (std::vector<int>{row + 1})) << c.candidates;
      EXPECT_EQ(board->item(row, 0)->text().section(QLatin1Char('#'), 1).toInt(), row + 1);
    }
    // The tiles' map answers the best candidate's tooltip at its first tile.
    QWidget* map = nullptr;
    for (auto* w : tabs.findChildren<QWidget*>(QStringLiteral("sensitivityMap"))) map = w;
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return map->isVisible(); }, 5000));
    QCoreApplication::processEvents();
    // As wide as the card and tall enough for every tile.
    EXPECT_GT(map->width(), 6 * 110);
    EXPECT_GE(map->height(), map->heightForWidth(map->width()));
    EXPECT_GE(map->heightForWidth(map->width()), 72 * ((c.candidates + 5) / 6));
    QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), map->mapToGlobal(QPoint(4, 4)));
    QCoreApplication::sendEvent(map, &help);
    EXPECT_EQ(toStd(QToolTip::text()), optimizationLeaderboard(*s.optimizationResult, "USD")[0].tooltip);
    QToolTip::hideText();
  }

  // A newer result, or the language, replaces a board whose batches are still due: the old board
  // gets no more buttons and the new one all of its own.
  for (const Language l : {Language::en, Language::fr}) {
    s.optimizationResult = sweepOf(100);
    tabs.render(s, Language::en);
    QPointer<QTableWidget> old = shownBoard(tabs);
    ASSERT_TRUE(old);
    if (l == Language::en) s.optimizationResult = sweepOf(60);
    tabs.render(s, l);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !old; }, 5000));
    QTableWidget* board = shownBoard(tabs);
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return applyButtons(*board) == board->rowCount(); }, 5000));
    EXPECT_EQ(board->rowCount(), l == Language::en ? 60 : 100);
    EXPECT_EQ(board->item(board->rowCount() - 1, 7)->text(),
              l == Language::en ? QStringLiteral("Apply") : QStringLiteral("Appliquer"));
  }
}

// The first start finds its head made while the card waited: the start shows that head, and the
// part that holds the head keeps its height, so the page around it is not laid out again.
// Whether a board's rank cell of `row` has anything drawn in it besides its fill.
bool rankDrawn(QTableWidget& board, const QImage& shot, int row) {
  const QRect cell = board.visualRect(board.model()->index(row, 0)).adjusted(2, 2, -2, -2) & shot.rect();
  const QColor fill = shot.pixelColor(cell.topLeft());
  for (int y = cell.top(); y <= cell.bottom(); ++y) {
    for (int x = cell.left(); x <= cell.right(); ++x) {
      if (shot.pixelColor(x, y) != fill) return true;
    }
  }
  return false;
}

// A long board first draws its top rows with its frame, then the rest of the rows in view over
// the following turns, until every row in view shows its rank and its "Apply".
TEST(BacktesterResultTabs, ALongBoardDrawsTheRowsInViewAFewATurn) {
  applyApplicationTheme(obsidianHybridStyle());
  BacktesterResultActions actions;
  actions.runSweep = [](OptimizationObjective) {};
  actions.applyCandidate = [](const OptimizationCandidate&) {};
  BacktesterResultTabs tabs(new BacktesterKpiGrid(), std::move(actions));
  BacktesterState s;
  s.backtestReport = std::make_shared<const BacktestReport>(10'000, std::vector<Trade>{closedWith(0, 10), closedWith(1, -5)});
  s.activeResultsTab = BacktesterResultsTab::optimization;
  tabs.resize(1280, 900);
  tabs.render(s, Language::en);
  tabs.show();
  QCoreApplication::processEvents();
  s.optimizationResult = sweepOf(100);
  tabs.render(s, Language::en);
  QTableWidget* board = shownBoard(tabs);
  ASSERT_NE(board, nullptr);
  // One pass of the loop at a time, up to the turn the board's updates come back.
  QElapsedTimer clock;
  clock.start();
  while (!(board->isVisible() && board->updatesEnabled()) && clock.elapsed() < 5000) QCoreApplication::processEvents();
  ASSERT_TRUE(board->isVisible() && board->updatesEnabled());
  const int lastInView = board->rowAt(board->viewport()->height() - 1);
  ASSERT_GT(lastInView, 8);
  ASSERT_LT(lastInView, 99);
  ASSERT_FALSE(board->property("rowsRevealed").toBool());
  // That turn draws its first rows only.
  const QImage first = board->viewport()->grab().toImage();
  EXPECT_TRUE(rankDrawn(*board, first, 0));
  EXPECT_FALSE(rankDrawn(*board, first, lastInView - 1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return board->property("rowsRevealed").toBool(); }, 5000));
  const QImage whole = board->viewport()->grab().toImage();
  // The last row in view may show too little of itself for its text.
  for (int row = 0; row < lastInView; ++row) EXPECT_TRUE(rankDrawn(*board, whole, row)) << row;
  // A row scrolled into view later is drawn as it comes.
  board->scrollToItem(board->item(99, 0));
  QCoreApplication::processEvents();
  EXPECT_TRUE(rankDrawn(*board, board->viewport()->grab().toImage(), 99));
}

TEST(BacktesterResultTabs, AMonteCarloFirstStartShowsAHeadMadeBeforeItWithoutGrowing) {
  applyApplicationTheme(obsidianHybridStyle());
  BacktesterResultActions actions;
  actions.runMonteCarlo = [] {};
  BacktesterResultTabs tabs(new BacktesterKpiGrid(), std::move(actions));
  BacktesterState s;
  s.backtestReport = std::make_shared<const BacktestReport>(
      10'000, std::vector<Trade>{closedWith(0, 10), closedWith(1, -5), closedWith(2, 30)});
  s.activeResultsTab = BacktesterResultsTab::monteCarlo;
  tabs.resize(1280, 900);
  tabs.render(s, Language::en);
  tabs.show();
  QPointer<QProgressBar> made;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (made = tabs.findChild<QProgressBar*>(QStringLiteral("monteCarloProgress"))) != nullptr; }, 5000));
  EXPECT_FALSE(made->isVisible());
  auto* place = tabs.findChild<QWidget*>(QStringLiteral("monteCarloTopBarrier"));
  ASSERT_NE(place, nullptr);
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  const int idleHeight = place->height();
  ASSERT_GT(idleHeight, 0);
  for (const int done : {0, 250}) {
    s.isRunningMonteCarlo = true;
    s.monteCarloDone = done;
    tabs.render(s, Language::en);
    ASSERT_TRUE(QTest::qWaitFor([&] { return made && made->isVisible(); }, 5000)) << done;
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(tabs.findChildren<QProgressBar*>(QStringLiteral("monteCarloProgress")).size(), 1) << done;
    EXPECT_EQ(made->value(), done);
    EXPECT_EQ(place->height(), idleHeight) << done;
  }
}

TEST(BacktesterResultTabs, AMonteCarloStartAndResultRedrawOnlyTheCardsHead) {
  applyApplicationTheme(obsidianHybridStyle());
  BacktesterResultActions actions;
  actions.runMonteCarlo = [] {};
  BacktesterResultTabs tabs(new BacktesterKpiGrid(), std::move(actions));
  BacktesterState s;
  s.backtestReport = std::make_shared<const BacktestReport>(
      10'000, std::vector<Trade>{closedWith(0, 10), closedWith(1, -5), closedWith(2, 30)});
  s.activeResultsTab = BacktesterResultsTab::monteCarlo;
  tabs.resize(1280, 900);
  tabs.render(s, Language::en);
  tabs.show();
  QCoreApplication::processEvents();
  const auto shown = [&](const char* name) {
    for (auto* w : tabs.findChildren<QWidget*>(QString::fromLatin1(name))) {
      if (w->isVisible()) return w;
    }
    return static_cast<QWidget*>(nullptr);
  };
  QPointer<QWidget> card = shown("monteCarloCard");
  QPointer<QWidget> distribution = shown("distributionTitle");
  ASSERT_TRUE(card && distribution);
  ASSERT_NE(shown("runMonteCarlo"), nullptr);

  const std::vector<double> pnls{10, -5, 30};
  const MonteCarloResult result = MonteCarloSimulation::runWithPnls(MonteCarloConfig{}, pnls, 10'000);
  const struct {
    bool running;
    int done;
    bool withResult;
    const char* part;
  } steps[] = {{true, 0, false, "monteCarloProgress"}, {true, 500, false, "monteCarloProgress"}, {false, 1000, true, "fanChart"},
               {true, 0, true, "monteCarloProgress"}, {false, 1000, true, "relaunchMonteCarlo"}};
  for (const auto& step : steps) {
    s.isRunningMonteCarlo = step.running;
    s.monteCarloDone = step.done;
    if (step.withResult) s.monteCarloResult = std::make_shared<const MonteCarloResult>(result);
    tabs.render(s, Language::en);
    QCoreApplication::processEvents();
    // The fan chart is drawn on a later turn than the head that holds it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown(step.part) != nullptr; }, 5000)) << step.part << " " << step.done;
    EXPECT_EQ(shown("runMonteCarlo"), nullptr);
    // The card and the report's distribution stay the same widgets.
    EXPECT_EQ(shown("monteCarloCard"), card.data());
    EXPECT_EQ(shown("distributionTitle"), distribution.data());
    if (step.running) {
      EXPECT_EQ(static_cast<QProgressBar*>(shown("monteCarloProgress"))->value(), step.done);
      EXPECT_TRUE(static_cast<QLabel*>(shown("monteCarloDone"))->text().startsWith(QString::number(step.done)));
    }
  }
  // The boxes read the result.
  bool ruinShown = false;
  for (auto* label : tabs.findChildren<QLabel*>(QStringLiteral("badgeValue"))) {
    ruinShown |= label->isVisible() && toStd(label->text()) == monteCarloMetricBoxes(result, "USD")[0].value;
  }
  EXPECT_TRUE(ruinShown);
  // A new report rebuilds the whole card.
  s.backtestReport = std::make_shared<const BacktestReport>(10'000, std::vector<Trade>{closedWith(0, 1)});
  s.monteCarloResult.reset();
  tabs.render(s, Language::en);
  QCoreApplication::processEvents();
  EXPECT_NE(shown("monteCarloCard"), card.data());
  EXPECT_NE(shown("runMonteCarlo"), nullptr);

  // Another language rebuilds the card around the result it holds: its head and fan are on screen,
  // not held at no height by the part that lays them out.
  s.monteCarloResult = std::make_shared<const MonteCarloResult>(result);
  tabs.render(s, Language::en);
  QCoreApplication::processEvents();
  const auto onScreen = [&](const char* name) {
    QWidget* w = shown(name);
    // A chart's view is covered by its viewport.
    if (auto* view = qobject_cast<QChartView*>(w)) w = view->viewport();
    return w != nullptr && !w->visibleRegion().isEmpty();
  };
  for (const Language language : {Language::fr, Language::ru}) {
    tabs.render(s, language);
    EXPECT_TRUE(QTest::qWaitFor([&] { return onScreen("fanChart") && onScreen("badgeValue") && onScreen("monteCarloTitle"); }, 5000))
        << languageCode(language);
    EXPECT_EQ(static_cast<QLabel*>(shown("monteCarloTitle"))->text(), qs(backtester_card_texts::kMcTitle.in(language)));
  }
}

// Counts the times a widget moved and was painted where it went: a move after a paint is another.
class MoveCounter final : public QObject {
 public:
  explicit MoveCounter(QWidget* watched) { watched->installEventFilter(this); }
  int movesPainted = 0;
  std::vector<int> log;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Move) {
      moved_ = true;
      log.push_back(static_cast<QWidget*>(o)->y());
    }
    if (e->type() == QEvent::Paint && moved_) {
      ++movesPainted;
      moved_ = false;
      log.push_back(-1);
    }
    return false;
  }

 private:
  bool moved_ = false;
};

// A first result's head, taller than the running one, grows the card once: the layouts up the page
// follow it on the turn it shows, so what lies below it moves (and is painted again) once, not a
// step for each level of the page that heard of it on a turn of its own.
TEST(BacktesterResultTabs, AMonteCarloResultGrowsTheCardOnce) {
  applyApplicationTheme(obsidianHybridStyle());
  Fixture f;
  BacktesterScreen* screen = f.open({f.strategy.id(), std::string("BTCUSDT"), Resolution::DAY});
  f.controller->setBroker(SupportedBroker::binance);
  f.controller->setDateRange(f.daily[2'000].openTime(), f.daily[3'000].openTime());
  QTest::mouseClick(f.find<QPushButton>("runBacktest"), Qt::LeftButton);
  f.finishRun();
  ASSERT_TRUE(f.controller->state().backtestReport) << f.controller->state().errorMessage.value_or("");
  f.controller->setActiveResultsTab(BacktesterResultsTab::monteCarlo);
  f.settle();
  waitSettled(*screen);
  const auto shown = [&](const char* name) {
    QWidget* w = f.find<QWidget>(name);
    return w != nullptr && w->isVisible() ? w : nullptr;
  };
  QTest::mouseClick(f.find<QPushButton>("runMonteCarlo"), Qt::LeftButton);
  f.settle();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown("monteCarloProgress") != nullptr; }, 5000));
  // The running head's own layouts, a pass of the loop for each level of the page.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  QWidget* lower = shown("monteCarloLowerBarrier");
  ASSERT_NE(lower, nullptr);
  const int before = lower->y();
  MoveCounter counter(lower);
  f.finishRun();
  ASSERT_TRUE(f.controller->state().monteCarloResult);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown("fanChart") != nullptr; }, 5000));
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_GT(lower->y(), before) << "the result's head is taller than the running one";
  std::string log;
  for (int y : counter.log) log += y < 0 ? std::string(" painted") : " moved to " + std::to_string(y);
  EXPECT_EQ(counter.movesPainted, 1) << log;
}

// A page is built when it is first shown, from the data of that moment: a result that came while
// it was hidden is on it, and no page is built for a report that is never looked at.
TEST(BacktesterResultTabs, AHiddenPageIsBuiltWhenShownWithTheLatestData) {
  applyApplicationTheme(obsidianHybridStyle());
  BacktesterResultActions actions;
  actions.runMonteCarlo = [] {};
  BacktesterResultTabs tabs(new BacktesterKpiGrid(), std::move(actions));
  BacktesterState s;
  s.backtestReport = std::make_shared<const BacktestReport>(
      10'000, std::vector<Trade>{closedWith(0, 10), closedWith(1, -5), closedWith(2, 30)});
  tabs.resize(1280, 900);
  tabs.render(s, Language::en);
  tabs.show();
  QCoreApplication::processEvents();
  const struct {
    BacktesterResultsTab tab;
    const char* page;
    const char* card;
  } pages[] = {{BacktesterResultsTab::monteCarlo, "monteCarloPage", "monteCarloCard"},
               {BacktesterResultsTab::trades, "tradesPage", "tradeLogCard"},
               {BacktesterResultsTab::robustness, "robustnessPage", "momentsCard"},
               {BacktesterResultsTab::optimization, "optimizationPage", "optimizationStudio"}};
  const auto cardOf = [&](const char* page, const char* card) {
    return tabs.findChild<QWidget*>(QString::fromLatin1(page))->findChild<QWidget*>(QString::fromLatin1(card));
  };
  for (const auto& p : pages) EXPECT_EQ(cardOf(p.page, p.card), nullptr) << p.page;
  // A Monte Carlo result while its page is hidden.
  const std::vector<double> pnls{10, -5, 30};
  s.monteCarloResult = std::make_shared<const MonteCarloResult>(MonteCarloSimulation::runWithPnls(MonteCarloConfig{}, pnls, 10'000));
  tabs.render(s, Language::en);
  EXPECT_EQ(cardOf("monteCarloPage", "monteCarloCard"), nullptr);
  for (const auto& p : pages) {
    s.activeResultsTab = p.tab;
    tabs.render(s, Language::en);
    EXPECT_NE(cardOf(p.page, p.card), nullptr) << p.page;
  }
  s.activeResultsTab = BacktesterResultsTab::monteCarlo;
  tabs.render(s, Language::en);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        auto* again = cardOf("monteCarloPage", "relaunchMonteCarlo");
        return again != nullptr && again->isVisible();
      },
      5000));
  EXPECT_EQ(cardOf("monteCarloPage", "runMonteCarlo"), nullptr);
}

// The overview's cards come a turn each; a new report before they have all come stops the older
// report's, so each card is there once, for the new report.
TEST(BacktesterResultTabs, ANewReportStopsTheOlderOverviewsCards) {
  applyApplicationTheme(obsidianHybridStyle());
  BacktesterResultTabs tabs(new BacktesterKpiGrid(), BacktesterResultActions{});
  BacktesterState s;
  s.backtestReport = std::make_shared<const BacktestReport>(10'000, std::vector<Trade>{closedWith(0, 10), closedWith(1, -5)});
  tabs.resize(1280, 900);
  tabs.render(s, Language::en);
  tabs.show();
  s.backtestReport = std::make_shared<const BacktestReport>(10'000, std::vector<Trade>{closedWith(0, 25)});
  tabs.render(s, Language::en);
  const auto visible = [&](const char* name) {
    int n = 0;
    for (auto* w : tabs.findChildren<QWidget*>(QString::fromLatin1(name))) n += w->isVisible() ? 1 : 0;
    return n;
  };
  // The turns go in order: the older report's cards, had they still come, would have come first.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return visible("tradeLogCard") > 0 && visible("riskChip") > 0 && visible("drawdownChart") > 0 && visible("equityChart") > 0; },
      5000));
  for (const char* card : {"equityCard", "drawdownCard", "advancedStatsCard", "rulesCard", "tradeLogCard", "equityChart",
                           "drawdownChart", "riskTitle"}) {
    EXPECT_EQ(visible(card), 1) << card;
  }
  // The cards read the new report: one trade in the log.
  EXPECT_EQ(visible("tradeLogRow"), 1);
}

}  // namespace backtester_screen_test
}  // namespace zedevid
