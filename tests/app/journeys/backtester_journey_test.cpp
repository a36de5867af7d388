// The backtester from the user's side: the real program against the development backend. A user
// imports a strategy with a fixed-pip stop, imports a candle file, runs a backtest, opens every
// result tab, runs Monte Carlo, walk-forward and the sweep, adopts a candidate with another stop,
// runs again and gets other trades, then filters the trade journal and opens a trade's details.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QTableWidget>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QDateEdit>

#include "app/features/backtester/application/backtester_providers.h"
#include "app/features/backtester/domain/backtester_result_cards.h"
#include "app/features/chart/presentation/chart_model_canvas.h"
#include "app/features/strategies/domain/strategy_files.h"
#include "domain/analysis/monte_carlo_simulation.h"
#include "domain/core/json.h"
#include "domain/engine/simulation/headless_backtest.h"
#include "program_run.h"
#include "support/backend/pg_connection.h"
#include "support/fakes/fake_exchange.h"

namespace zedevid {
namespace backtester_journey_test {

using testing::DevBackend;
using testing::ProgramRun;
using testing::TempFolder;
using testing::FakeExchange;
using testing::FakeKline;

// ema_cross with a fixed 100-pip stop and a 200-pip target.
Json fixedPipStrategy() {
  std::ifstream in(std::string(ZEDEVID_SOURCE_DIR) + "/examples/strategies/ema_cross.json");
  std::stringstream text;
  text << in.rdbuf();
  Json map = decodeJson(text.str());
  Json& ticket = map["properties"]["deal_tickets"][0];
  ticket["stop_loss_type"] = "fixedPips";
  ticket["fixed_stop_loss_pips"] = 100.0;
  ticket["take_profit_type"] = "fixedPips";
  ticket["fixed_take_profit_pips"] = 200.0;
  map["name"] = "Journey EMA";
  return map;
}

// Rows 3,000 to 4,500 of the daily composite series, with its header.
std::filesystem::path writeCandles(const std::filesystem::path& folder) {
  std::ifstream in(std::string(ZEDEVID_SOURCE_DIR) + "/data/daily-composite.csv");
  const std::filesystem::path out = folder / "composite.csv";
  std::ofstream file(out);
  std::string line;
  for (int row = 0; std::getline(in, line); ++row) {
    if (row == 0 || (row > 3'000 && row <= 4'500)) file << line << "\n";
  }
  return out;
}

// The text of the shown message bar.
QString messageOf(QWidget& page) {
  auto* label = testing::visibleChild<QLabel>(page, "backtestMessage");
  return label != nullptr ? label->text() : QString();
}

// Runs `inside` on the next modal dialog named `name` once it opens, then closes it.
void whenDialogOpens(const char* name, std::function<void(QWidget&)> inside, bool& ran) {
  QTimer::singleShot(0, [name, inside = std::move(inside), &ran] {
    QWidget* dialog = nullptr;
    if (!QTest::qWaitFor(
            [&] {
              dialog = QApplication::activeModalWidget();
              return dialog != nullptr && dialog->objectName() == QLatin1String(name);
            },
            20000)) {
      return;
    }
    inside(*dialog);
    ran = true;
    dialog->close();
  });
}

TEST(BacktesterJourney, RunOnAFileThenEveryTabAndTheAnalysesReSimulate) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json user = loaded->signUp("backtester-journey", Json{{"has_seen_walkthrough", true}});
  const std::string userId = user["user"]["id"].get<std::string>();
  testing::PgConnection db(loaded->db);
  TempFolder folder("zedevid-backtester-journey");
  const std::filesystem::path candles = writeCandles(folder.path());
  auto dialogs = std::make_shared<StrategyFileDialogs>();
  dialogs->save = [](const std::string&, const std::string&) { return true; };
  const Json full = StrategyByMarket::fromMap(fixedPipStrategy()).toFullMap();
  dialogs->open = [full]() -> std::optional<PickedStrategyFile> {
    return PickedStrategyFile{"journey.json", strategy_files::fileText(strategy_files::buildSinglePayload(full, DateTime::now()))};
  };
  auto preferences = std::make_shared<Preferences>(folder.path() / "prefs.json");
  // The save dialog: every export, by the name it proposed.
  auto exports = std::make_shared<std::map<std::string, std::string>>();
  auto platform = std::make_shared<BacktesterPlatform>();
  platform->saveFile = [exports](const std::string& bytes, const std::string& name,
                                 const std::string&) -> std::optional<std::string> {
    (*exports)[name] = bytes;
    return name;
  };
  ProgramRun run(*loaded, preferences, [&](Program::Options& options) {
    options.strategyFiles = dialogs;
    options.backtesterPlatform = platform;
    options.pickCandleFile = [candles]() -> std::optional<std::filesystem::path> { return candles; };
  });
  run.signIn(user["user"]["email"].get<std::string>());
  ASSERT_TRUE(testing::reaches(run, "/dashboard"));

  // The strategy, imported through the hub.
  run.window().router().go("/strategy-hub");
  ASSERT_TRUE(QTest::qWaitFor([&] { return run.window().router().currentPage() != nullptr; }, 20000));
  QWidget* hub = run.window().router().currentPage();
  ASSERT_NE(testing::shownChild(*hub, "importJson"), nullptr);
  testing::clickNamed(*hub, "importJson");
  ASSERT_NE(testing::shownChild(*hub, "runImport"), nullptr);
  testing::clickNamed(*hub, "runImport");
  std::string strategyId;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto rows = db.rows("select id from public.strategies where author_id = $1", {userId});
        if (rows.empty()) return false;
        strategyId = rows.front().front();
        return true;
      },
      20000));

  // The backtester on the imported file.
  run.window().router().go("/backtester?strategyId=" + strategyId + "&resolution=DAY");
  QWidget* page = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        page = run.window().router().currentPage();
        return page != nullptr && page->objectName() == QLatin1String("backtester");
      },
      20000));
  testing::clickNamed(*page, "stepData");
  auto* csvMode = testing::shownChild<QRadioButton>(*page, "modeCsv");
  ASSERT_NE(csvMode, nullptr);
  QTest::mouseClick(csvMode, Qt::LeftButton);
  auto* import = testing::shownChild<QPushButton>(*page, "importCsvFile");
  ASSERT_NE(import, nullptr);
  QTest::mouseClick(import, Qt::LeftButton);
  testing::clickNamed(*page, "stepProperties");
  auto* runButton = testing::shownChild<QPushButton>(*page, "runBacktest");
  ASSERT_NE(runButton, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return runButton->isEnabled(); }, 20000));
  QTest::mouseClick(runButton, Qt::LeftButton);
  ASSERT_NE(testing::shownChild(*page, "resultsShell"), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return messageOf(*page).startsWith(QStringLiteral("Backtest completed")); }, 60000))
      << toStd(messageOf(*page));
  const QString firstRun = messageOf(*page);
  auto* firstNet = testing::shownChild<QLabel>(*page, "equityNetPnl");
  ASSERT_NE(firstNet, nullptr);
  const QString firstNetText = firstNet->text();

  // Every tab opens on its own card.
  const std::pair<const char*, const char*> tabs[] = {
      {"tabOverview", "equityChart"},      {"tabChart", "chartModelCanvas"}, {"tabMonteCarlo", "monteCarloCard"},
      {"tabTrades", "tradeLogCard"},       {"tabRobustness", "momentsCard"}, {"tabOptimization", "optimizationStudio"}};
  for (const auto& [tab, card] : tabs) {
    testing::clickNamed(*page, tab);
    EXPECT_NE(testing::shownChild(*page, card), nullptr) << tab;
  }
  // The overview's cards come a turn each, down to the statistics' risk chips and the trade log.
  testing::clickNamed(*page, "tabOverview");
  for (const char* part : {"drawdownChart", "tcaChip", "riskChip", "exitText", "tradeLogRow"}) {
    EXPECT_NE(testing::shownChild(*page, part), nullptr) << part;
  }
  // The chart's last equity is the run's, and it draws one line per trade.
  const auto chartEquity = [&]() -> std::optional<double> {
    testing::clickNamed(*page, "tabChart");
    auto* canvas = testing::shownChild<ChartModelCanvas>(*page, "chartModelCanvas");
    if (canvas == nullptr) return std::nullopt;
    const auto& d = canvas->chart().data();
    return d.rowCount() > 0 ? std::optional<double>(d.value(d.rowCount() - 1, *d.seriesIndex("equity"))) : std::nullopt;
  };
  const auto firstEquity = chartEquity();
  ASSERT_TRUE(firstEquity);
  {
    auto* canvas = testing::shownChild<ChartModelCanvas>(*page, "chartModelCanvas");
    int lines = 0;
    for (const auto& a : canvas->chart().annotations()) lines += a.id.rfind("trade_", 0) == 0 ? 1 : 0;
    // The key figures wait on the overview page, hidden.
    auto* total = page->findChild<QWidget*>(QStringLiteral("kpiTotalTrades"));
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(QString::number(lines), total->findChild<QLabel*>(QStringLiteral("kpiValue"))->text());
  }

  // Monte Carlo on the worker threads, with progress, to the domain's own seeded result.
  testing::clickNamed(*page, "tabMonteCarlo");
  ASSERT_NE(testing::shownChild(*page, "runMonteCarlo"), nullptr);
  testing::clickNamed(*page, "runMonteCarlo");
  // The click returns with the sequences still to run off the window's thread: the card shows its
  // progress, not yet a result.
  QPointer<QProgressBar> bar = page->findChild<QProgressBar*>(QStringLiteral("monteCarloProgress"));
  ASSERT_TRUE(bar);
  EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("fanChart")), nullptr);
  std::vector<int> steps{bar->value()};
  QObject::connect(bar, &QProgressBar::valueChanged, bar, [&steps](int done) { steps.push_back(done); });
  ASSERT_NE(testing::shownChild(*page, "fanChart"), nullptr);
  EXPECT_NE(testing::shownChild(*page, "relaunchMonteCarlo"), nullptr);
  EXPECT_EQ(steps.front(), 0);
  EXPECT_EQ(steps.back(), 1000);
  EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
  {
    // The run's net results, from its audit bundle, through the domain's simulation with the same
    // seed on one thread and on eight.
    exports->clear();
    testing::clickNamed(*page, "exportAudit");
    ASSERT_EQ(exports->size(), 1u);
    const Json audit = decodeJson(exports->begin()->second);
    std::vector<double> pnls;
    for (const Json& t : audit["trades"]) pnls.push_back(t["netProfit"].get<double>());
    ASSERT_FALSE(pnls.empty());
    const double capital = audit["capitalAndFriction"]["initialCapital"].get<double>();
    std::optional<MonteCarloResult> expected;
    for (const int threads : {1, 8}) {
      MonteCarloConfig config;
      config.concurrency = threads;
      const MonteCarloResult r = MonteCarloSimulation::runWithPnls(config, pnls, capital);
      if (expected) {
        EXPECT_EQ(r.equityPathMedian, expected->equityPathMedian);
        EXPECT_EQ(r.drawdown95Percent, expected->drawdown95Percent);
      }
      expected = r;
    }
    EXPECT_DOUBLE_EQ(audit["monteCarloAnalysis"]["drawdown95Percent"].get<double>(), expected->drawdown95Percent);
    EXPECT_DOUBLE_EQ(audit["monteCarloAnalysis"]["profitProbabilityPercent"].get<double>(), expected->profitProbability * 100.0);
    // The card's boxes show that result.
    QStringList shownValues;
    for (auto* label : page->findChildren<QLabel*>(QStringLiteral("badgeValue"))) {
      if (label->isVisible()) shownValues << label->text();
    }
    // The account's currency, as the net result names it ("-312.51 USD").
    const std::string currency = toStd(firstNetText.section(QLatin1Char(' '), -1));
    for (const MonteCarloMetricBox& box : monteCarloMetricBoxes(*expected, currency)) {
      EXPECT_TRUE(shownValues.contains(qs(box.value))) << box.value << " among " << toStd(shownValues.join(QStringLiteral(", ")));
    }
  }

  // Walk-forward and the sweep complete.
  testing::clickNamed(*page, "tabRobustness");
  testing::clickNamed(*page, "runWalkForward");
  ASSERT_NE(testing::shownChild(*page, "certificationBanner"), nullptr) << toStd(messageOf(*page));
  auto* windows = testing::shownChild<QTableWidget>(*page, "walkForwardTable");
  ASSERT_NE(windows, nullptr);
  EXPECT_EQ(windows->rowCount(), 5);
  testing::clickNamed(*page, "tabOptimization");
  testing::clickNamed(*page, "runSweep");
  auto* board = testing::shownChild<QTableWidget>(*page, "leaderboard");
  ASSERT_NE(board, nullptr) << toStd(messageOf(*page));
  ASSERT_EQ(board->rowCount(), 12);

  // A candidate with another stop, adopted and run.
  int row = -1;
  for (int r = 0; r < board->rowCount() && row < 0; ++r) {
    if (!board->item(r, 1)->text().contains(QStringLiteral("fixed_stop_loss_pips: 100.0"))) row = r;
  }
  ASSERT_GE(row, 0);
  // The row's "Apply" is drawn in its cell; the leaderboard is rebuilt by the click.
  QTableWidgetItem* apply = board->item(row, 7);
  ASSERT_NE(apply, nullptr);
  EXPECT_EQ(apply->text(), QStringLiteral("Apply"));
  const QString adoptedText = board->item(row, 1)->text();
  board->scrollToItem(apply);
  QTest::mouseClick(board->viewport(), Qt::LeftButton, {}, board->visualItemRect(apply).center());
  ASSERT_NE(testing::shownChild(*page, "adoptedParameters"), nullptr);
  testing::clickNamed(*page, "editSetup");
  // The properties card names what the next run takes from the sweep.
  testing::clickNamed(*page, "stepProperties");
  auto* adopted = testing::shownChild<QLabel>(*page, "adoptedOnProperties");
  ASSERT_NE(adopted, nullptr);
  EXPECT_TRUE(adopted->text().startsWith(adoptedText)) << toStd(adopted->text()) << " / " << toStd(adoptedText);
  runButton = testing::shownChild<QPushButton>(*page, "runBacktest");
  ASSERT_NE(runButton, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return runButton->isEnabled(); }, 20000));
  QTest::mouseClick(runButton, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The journey gets here within a second of the first start on a quick machine, and the
        // one-start-a-second gate refuses the click: it is made again, as a trader would.
        if (messageOf(*page).startsWith(QStringLiteral("A backtest has just started")) && runButton->isEnabled()) {
          QTest::mouseClick(runButton, Qt::LeftButton);
        }
        auto* net = testing::visibleChild<QLabel>(*page, "equityNetPnl");
        return net != nullptr && messageOf(*page).startsWith(QStringLiteral("Backtest completed")) && net->text() != firstNetText;
      },
      60000))
      << "the adopted stop changed nothing: " << toStd(firstRun) << " / " << toStd(messageOf(*page));

  // The chart follows the new run.
  const auto secondEquity = chartEquity();
  ASSERT_TRUE(secondEquity);
  EXPECT_NE(*secondEquity, *firstEquity);

  // The journal's chips filter, and a row opens its details.
  testing::clickNamed(*page, "tabTrades");
  ASSERT_NE(testing::shownChild(*page, "viewAllTrades"), nullptr);
  bool journalChecked = false;
  whenDialogOpens(
      "tradeJournalDialog",
      [](QWidget& dialog) {
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("journalList"));
        const int all = list->count();
        for (const char* chip : {"journalFilterWins", "journalFilterLosses", "journalFilterLongs", "journalFilterShorts"}) {
          auto* b = dialog.findChild<QPushButton*>(QString::fromLatin1(chip));
          QTest::mouseClick(b, Qt::LeftButton);
          // "Wins (n)": the list holds n rows, numbered in the log's order.
          const QString label = b->text();
          const int n = label.mid(label.lastIndexOf(QLatin1Char('(')) + 1).chopped(1).toInt();
          EXPECT_EQ(list->isVisible() ? list->count() : 0, n) << toStd(label);
          int last = 0;
          for (int i = 0; i < list->count(); ++i) {
            const int number = list->item(i)->text().mid(1).section(QLatin1Char(' '), 0, 0).toInt();
            EXPECT_GT(number, last);
            last = number;
          }
        }
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("journalFilterAll")), Qt::LeftButton);
        EXPECT_EQ(list->count(), all);
      },
      journalChecked);
  testing::clickNamed(*page, "viewAllTrades");
  EXPECT_TRUE(journalChecked);
  bool detailsChecked = false;
  whenDialogOpens(
      "tradeDetailsDialog",
      [](QWidget& dialog) { EXPECT_EQ(dialog.findChildren<QLabel*>(QStringLiteral("detailValue")).size(), 16); }, detailsChecked);
  auto* first = testing::shownChild<QPushButton>(*page, "tradeLogRow");
  ASSERT_NE(first, nullptr);
  QTest::mouseClick(first, Qt::LeftButton);
  EXPECT_TRUE(detailsChecked);
}

// ema_cross on the hourly BTCUSDT bars, reading no other timeframe.
Json btcStrategy(const char* resolution, const char* name) {
  std::ifstream in(std::string(ZEDEVID_SOURCE_DIR) + "/examples/strategies/ema_cross.json");
  std::stringstream text;
  text << in.rdbuf();
  Json map = decodeJson(text.str());
  map["resolutions"] = Json::array({resolution});
  map["epic"] = "BTCUSDT";
  map["recommended_markets"] = Json::array({"BTCUSDT"});
  map["name"] = name;
  return map;
}

Json hourlyStrategy() { return btcStrategy("HOUR", "Journey Hourly"); }

// A candle cache of the test's own for its run: an earlier run's would answer the download from disk.
struct DataHome {
  explicit DataHome(const std::filesystem::path& path) : before(qgetenv("XDG_DATA_HOME")), had(qEnvironmentVariableIsSet("XDG_DATA_HOME")) {
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(path.string()));
  }
  ~DataHome() {
    if (had) {
      qputenv("XDG_DATA_HOME", before);
    } else {
      qunsetenv("XDG_DATA_HOME");
    }
  }
  QByteArray before;
  bool had;
};

// From the dashboard: the strategy imported through the hub's JSON import (the file dialog answers
// with it), then the backtester by its navigation entry with that strategy picked.
void importAndOpenBacktester(ProgramRun& run, testing::PgConnection& db, const std::string& userId, std::string& strategyId,
                             QWidget*& page) {
  run.window().router().go("/strategy-hub");
  ASSERT_TRUE(QTest::qWaitFor([&] { return run.window().router().currentPage() != nullptr; }, 20000));
  QWidget* hub = run.window().router().currentPage();
  ASSERT_NE(testing::shownChild(*hub, "importJson"), nullptr);
  testing::clickNamed(*hub, "importJson");
  ASSERT_NE(testing::shownChild(*hub, "runImport"), nullptr);
  testing::clickNamed(*hub, "runImport");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto rows = db.rows("select id from public.strategies where author_id = $1", {userId});
        if (rows.empty()) return false;
        strategyId = rows.front().front();
        return true;
      },
      20000));

  run.window().router().go("/dashboard");
  ASSERT_TRUE(testing::reaches(run, "/dashboard"));
  QPushButton* navBacktester = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (auto* b : run.window().window().findChildren<QPushButton*>()) {
          if (b->isVisible() && b->property("tourTarget").toString() == QLatin1String("nav_backtester")) navBacktester = b;
        }
        return navBacktester != nullptr;
      },
      20000));
  QTest::mouseClick(navBacktester, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        page = run.window().router().currentPage();
        return page != nullptr && page->objectName() == QLatin1String("backtester");
      },
      20000));
  auto* picker = testing::shownChild<QComboBox>(*page, "strategyPicker");
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return picker->findData(qs(strategyId)) >= 0; }, 20000));
  picker->setCurrentIndex(picker->findData(qs(strategyId)));
  Q_EMIT picker->activated(picker->currentIndex());
}

// The number a key figure's value shows: "+1234.56 USD" 1234.56, "-12.3%" -12.3.
double shownNumber(const QString& text) {
  QString digits;
  for (const QChar c : text) {
    if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-')) digits += c;
  }
  return digits.toDouble();
}

// A figure line of the command-line tool ("net profit: +1,234.56"), as a number.
double printedFigure(const std::string& printed, const std::string& name) {
  std::istringstream lines(printed);
  for (std::string line; std::getline(lines, line);) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = line.substr(0, colon);
    key.erase(0, key.find_first_not_of(' '));
    if (key != name) continue;
    std::string digits;
    for (const char c : line.substr(colon + 1)) {
      if ((c >= '0' && c <= '9') || c == '.' || c == '-') digits += c;
    }
    return std::stod(digits);
  }
  ADD_FAILURE() << "no line \"" << name << "\" in " << printed;
  return 0;
}

std::vector<std::string> splitOn(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

// The journals row for row. A trade closed on the period's last bar closes when that bar does:
// a downloaded bar a millisecond before the next one's open (`appEnd`), a bar read from a candle
// file at it (`cliEnd`); its close time and whole minutes differ by that, and nothing else may.
void expectSameJournals(const std::string& app, const std::string& cli, DateTime appEnd, DateTime cliEnd) {
  const std::vector<std::string> appRows = splitOn(app, '\n');
  const std::vector<std::string> cliRows = splitOn(cli, '\n');
  ASSERT_EQ(appRows.size(), cliRows.size());
  ASSERT_FALSE(appRows.empty());
  ASSERT_EQ(appRows.front(), cliRows.front());
  const std::vector<std::string> header = splitOn(appRows.front(), ',');
  const auto column = [&](const char* name) {
    return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  };
  const std::size_t openColumn = column("openTime");
  const std::size_t closeColumn = column("closeTime");
  const std::size_t minutesColumn = column("durationMinutes");
  ASSERT_LT(std::max({openColumn, closeColumn, minutesColumn}), header.size());
  for (std::size_t row = 1; row < appRows.size(); ++row) {
    if (appRows[row] == cliRows[row]) continue;
    std::vector<std::string> fields = splitOn(cliRows[row], ',');
    ASSERT_EQ(fields.size(), header.size()) << cliRows[row];
    ASSERT_EQ(DateTime::parse(fields[closeColumn]), cliEnd) << "row " << row << ": " << appRows[row] << " / " << cliRows[row];
    const DateTime open = DateTime::parse(fields[openColumn]);
    fields[closeColumn] = splitOn(appRows[row], ',').at(closeColumn);
    EXPECT_EQ(DateTime::parse(fields[closeColumn]), appEnd) << appRows[row];
    fields[minutesColumn] =
        std::to_string((appEnd.millisecondsSinceEpoch() - open.millisecondsSinceEpoch()) / 60'000);
    std::string expected;
    for (std::size_t i = 0; i < fields.size(); ++i) expected += (i == 0 ? "" : ",") + fields[i];
    EXPECT_EQ(appRows[row], expected);
  }
}

TEST(BacktesterJourney, DownloadedCandlesRunAndTheExportsMatchTheCommandLineTool) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json user = loaded->signUp("backtester-download-journey", Json{{"has_seen_walkthrough", true}});
  const std::string userId = user["user"]["id"].get<std::string>();
  testing::PgConnection db(loaded->db);
  TempFolder folder("zedevid-backtester-download-journey");
  DataHome dataHome(folder.path() / "data");

  // 6,000 hourly bars up to the current hour.
  FakeExchange exchange;
  const DateTime now = DateTime::now().toUtc();
  const DateTime lastOpen = DateTime::utc(now.year(), now.month(), now.day(), now.hour());
  exchange.generateSeries("BTCUSDT", hours(1), lastOpen.subtract(hours(5'999)), 6'000, 64000);

  auto dialogs = std::make_shared<StrategyFileDialogs>();
  dialogs->save = [](const std::string&, const std::string&) { return true; };
  const Json full = StrategyByMarket::fromMap(hourlyStrategy()).toFullMap();
  dialogs->open = [full]() -> std::optional<PickedStrategyFile> {
    return PickedStrategyFile{"hourly.json", strategy_files::fileText(strategy_files::buildSinglePayload(full, DateTime::now()))};
  };
  // The save dialog: every export, by the name it proposed.
  auto exports = std::make_shared<std::map<std::string, std::string>>();
  auto platform = std::make_shared<BacktesterPlatform>();
  platform->saveFile = [exports](const std::string& bytes, const std::string& name,
                                 const std::string&) -> std::optional<std::string> {
    (*exports)[name] = bytes;
    return name;
  };
  auto preferences = std::make_shared<Preferences>(folder.path() / "prefs.json");
  ProgramRun run(*loaded, preferences, [&](Program::Options& options) {
    options.strategyFiles = dialogs;
    options.backtesterPlatform = platform;
    options.historyHosts.exchangeMirrors = {exchange.url()};
    options.marketData.history.exchangeAndFinance.exchangeMirrors = {exchange.url()};
  });
  run.signIn(user["user"]["email"].get<std::string>());
  ASSERT_TRUE(testing::reaches(run, "/dashboard"));

  std::string strategyId;
  QWidget* page = nullptr;
  importAndOpenBacktester(run, db, userId, strategyId, page);
  ASSERT_NE(page, nullptr);
  testing::clickNamed(*page, "stepData");
  auto* csvMode = testing::shownChild<QRadioButton>(*page, "modeCsv");
  ASSERT_NE(csvMode, nullptr);
  QTest::mouseClick(csvMode, Qt::LeftButton);
  auto* resolution = testing::shownChild<QComboBox>(*page, "resolutionPicker");
  ASSERT_NE(resolution, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return resolution->currentText() == QStringLiteral("HOUR"); }, 20000))
      << toStd(resolution->currentText());

  // The downloader: progress shows, Cancel keeps it open and injects nothing, the next one injects.
  bool downloaded = false;
  QString cancelledProgress;
  whenDialogOpens(
      "historicalDownloaderDialog",
      [&](QWidget& dialog) {
        const auto button = [&](const char* name) { return dialog.findChild<QPushButton*>(QString::fromLatin1(name)); };
        QTest::mouseClick(button("depth_medium5k"), Qt::LeftButton);
        // The first download's first page is held until it has been cancelled.
        exchange.server().script("GET", FakeExchange::kBinanceKlines, {200, "[]", {}, testing::Fault::held});
        QTest::mouseClick(button("downloadAndInject"), Qt::LeftButton);
        auto* progress = dialog.findChild<QLabel*>(QStringLiteral("downloadProgressText"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return progress->isVisible(); }, 20000));
        cancelledProgress = progress->text();
        // Cancelled once the page is asked for (and held).
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return exchange.server().count("GET", FakeExchange::kBinanceKlines) >= 1; }, 20000));
        QTest::mouseClick(button("downloaderCancel"), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(progress->isVisible());
        exchange.server().releaseHeld();
        QTest::mouseClick(button("downloadAndInject"), Qt::LeftButton);
        downloaded = QTest::qWaitFor([&] { return !dialog.isVisible(); }, 60000);
      },
      downloaded);
  auto* open = testing::shownChild<QPushButton>(*page, "openDownloader");
  ASSERT_NE(open, nullptr);
  QTest::mouseClick(open, Qt::LeftButton);
  ASSERT_TRUE(downloaded);
  EXPECT_EQ(cancelledProgress, QStringLiteral("Downloading: 0 / 5000 candles (0%)"));
  auto* info = testing::shownChild<QLabel>(*page, "csvDatasetInfo");
  ASSERT_NE(info, nullptr);
  ASSERT_TRUE(info->text().startsWith(QStringLiteral("Binance: BTCUSDT (1h) · "))) << toStd(info->text());
  // The newest 5,000 bars, less the current hour's while it is still open.
  const int loadedCount = info->text().section(QStringLiteral(" · "), 1).section(QLatin1Char(' '), 0, 0).toInt();
  EXPECT_GE(loadedCount, 4'999) << toStd(info->text());
  EXPECT_LE(loadedCount, 5'000) << toStd(info->text());

  // The candles as the tab exports them.
  testing::clickNamed(*page, "exportCandles");
  ASSERT_EQ(exports->size(), 1u);
  const std::filesystem::path candleFile = folder.path() / "candles.csv";
  std::ofstream(candleFile) << exports->begin()->second;

  // A narrower period: from the 3,001st bar to the 4,500th bar's day.
  const std::vector<FakeKline> bars = exchange.series("BTCUSDT", hours(1));
  const DateTime newest = bars.back().openTime.toUtc();
  const DateTime from = newest.subtract(hours(2'999));
  const DateTime toDay = newest.subtract(hours(500));
  auto* start = testing::shownChild<QDateEdit>(*page, "startDate");
  auto* end = testing::shownChild<QDateEdit>(*page, "endDate");
  ASSERT_NE(start, nullptr);
  start->setDate(QDate(from.year(), from.month(), from.day()));
  end->setDate(QDate(toDay.year(), toDay.month(), toDay.day()));
  Q_EMIT end->editingFinished();

  testing::clickNamed(*page, "stepProperties");
  auto* runButton = testing::shownChild<QPushButton>(*page, "runBacktest");
  ASSERT_NE(runButton, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return runButton->isEnabled(); }, 20000));
  QTest::mouseClick(runButton, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return messageOf(*page).startsWith(QStringLiteral("Backtest completed")); }, 60000))
      << toStd(messageOf(*page));
  testing::clickNamed(*page, "exportJournal");
  testing::clickNamed(*page, "exportAudit");
  std::string journal, audit;
  for (const auto& [name, bytes] : *exports) {
    if (name.find("_trade_journal_1h_") != std::string::npos) journal = bytes;
    if (name.find("_audit_") != std::string::npos || name.ends_with(".json")) audit = bytes;
  }
  ASSERT_FALSE(journal.empty()) << "no journal among " << exports->size() << " exports";
  ASSERT_FALSE(audit.empty());
  const Json meta = decodeJson(audit)["provenance"];
  EXPECT_EQ(meta["strategyId"].get<std::string>(), strategyId);
  EXPECT_EQ(meta["strategyName"].get<std::string>(), "Journey Hourly");
  EXPECT_EQ(meta["resolution"].get<std::string>(), "HOUR");
  // Downloaded exchange candles trade their own market at that exchange's costs, as the header says.
  EXPECT_EQ(meta["epic"].get<std::string>(), "BTCUSDT");
  EXPECT_EQ(meta["broker"].get<std::string>(), "binance");
  auto* header = testing::shownChild<QLabel>(*page, "resultsHeader");
  ASSERT_NE(header, nullptr);
  EXPECT_TRUE(header->text().contains(QStringLiteral("BTCUSDT · Binance · hourly · "))) << toStd(header->text());
  EXPECT_TRUE(header->text().contains(QStringLiteral("Costs of Binance: spread "))) << toStd(header->text());
  EXPECT_EQ(meta["slippagePips"].get<std::int64_t>(), 1);
  EXPECT_EQ(meta["pyramiding"].get<std::int64_t>(), 1);
  EXPECT_EQ(meta["intraBarCollisionPolicy"].get<std::string>(), "conservative");
  // The tested range: the first bar of the start day, the last of the end day.
  EXPECT_EQ(meta["startDate"].get<std::string>(),
            DateTime::utc(from.year(), from.month(), from.day()).toIso8601String());

  // The command-line tool on the exported candles with the run's values and period.
  Json cliStrategy = full;
  cliStrategy["epic"] = meta["epic"];
  cliStrategy["recommended_markets"] = Json::array({meta["epic"]});
  const std::filesystem::path strategyFile = folder.path() / "strategy.json";
  std::ofstream(strategyFile) << encodeJson(cliStrategy);
  const std::filesystem::path cliJournal = folder.path() / "journal.csv";
  const std::filesystem::path cliAudit = folder.path() / "audit.json";
  const std::string fromDay = DateTime::utc(from.year(), from.month(), from.day()).toIso8601String().substr(0, 10);
  const std::string toText = DateTime::utc(toDay.year(), toDay.month(), toDay.day()).toIso8601String().substr(0, 10);
  const std::vector<std::string> args = {candleFile.string(), strategyFile.string(),
                                         "--set", "initial_capital=10000",
                                         "--set", "slippage=" + std::to_string(meta["slippagePips"].get<std::int64_t>()),
                                         "--set", "pyramiding=" + std::to_string(meta["pyramiding"].get<std::int64_t>()),
                                         "--set", "commission=" + encodeJson(meta["commissionPerTrade"]),
                                         "--from", fromDay, "--to", toText,
                                         "--market", meta["epic"].get<std::string>(),
                                         "--broker", meta["broker"].get<std::string>(),
                                         "--trades", cliJournal.string(), "--audit", cliAudit.string()};
  std::ostringstream out, err;
  ASSERT_EQ(runHeadlessBacktest(args, out, err), 0) << err.str();
  std::ifstream cliJournalIn(cliJournal);
  std::stringstream cliJournalText;
  cliJournalText << cliJournalIn.rdbuf();
  EXPECT_GT(std::count(journal.begin(), journal.end(), '\n'), 2);
  std::ifstream cliAuditIn(cliAudit);
  std::stringstream cliAuditText;
  cliAuditText << cliAuditIn.rdbuf();
  const Json cliMeta = decodeJson(cliAuditText.str())["provenance"];
  expectSameJournals(journal, cliJournalText.str(), DateTime::parse(meta["endDate"].get<std::string>()),
                     DateTime::parse(cliMeta["endDate"].get<std::string>()));
  for (const char* key : {"startDate", "resolution", "epic", "broker", "slippagePips", "pyramiding", "commissionPerTrade",
                          "intraBarCollisionPolicy"}) {
    EXPECT_EQ(meta[key], cliMeta[key]) << key;
  }
  // The same costs, in the tool's words: Binance's schedule for bitcoin.
  EXPECT_NE(out.str().find("costs: binance (cryptoBtc): spread 0.1-0.5 pips of 1.0; financing long 0.03 % of the position a night"),
            std::string::npos)
      << out.str();
  // The candle file keeps open times only: a read bar closes at the next one's open, a downloaded
  // one a millisecond before it.
  EXPECT_EQ(DateTime::parse(meta["endDate"].get<std::string>()).add(milliseconds(1)),
            DateTime::parse(cliMeta["endDate"].get<std::string>()));

  // The six key figures are the tool's report, as shown. Percentages are shown to one place and
  // printed to two: the two roundings may differ by half a unit of each (29.75 printed, 29.8 shown).
  const auto figure = [&](const char* tile) {
    auto* t = testing::visibleChild<QWidget>(*page, tile);
    return t != nullptr ? shownNumber(t->findChild<QLabel*>(QStringLiteral("kpiValue"))->text()) : -1e9;
  };
  const std::string printed = out.str();
  EXPECT_EQ(figure("kpiTotalTrades"), printedFigure(printed, "trades"));
  EXPECT_NEAR(figure("kpiNetProfit"), printedFigure(printed, "net profit"), 0.005);
  EXPECT_NEAR(figure("kpiWinRate"), printedFigure(printed, "win rate"), 0.0551);
  EXPECT_NEAR(figure("kpiProfitFactor"), printedFigure(printed, "profit factor"), 0.005);
  EXPECT_NEAR(figure("kpiSharpe"), printedFigure(printed, "Sharpe"), 0.005);
  EXPECT_NEAR(std::abs(figure("kpiMaxDrawdown")), std::abs(printedFigure(printed, "max drawdown")), 0.0551);

  testing::languagePictures(run, "backtester-results");
  // Paper Trade puts the tested strategy on a runner: the choice of server opens over the window.
  testing::clickNamed(*page, "paperTrade");
  QWidget* window = &run.window().window();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto* dialog = window->findChild<QWidget*>(QStringLiteral("vpsSelectNodeDialog"));
        return dialog != nullptr && dialog->isVisible();
      },
      20000))
      << "no choice of server over the window";
  testing::languagePictures(run, "backtester-paper-trade");
}

// A new user's first backtest: 1,000 BTCUSDT day candles downloaded from the exchange, the run,
// the header naming Binance's costs, the figures the command line gives on the same candles, then
// each analysis from its button and the two exports.
TEST(BacktesterJourney, DownloadedDayCandlesGiveTheCommandLinesFiguresAndEachAnalysisRuns) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json user = loaded->signUp("backtester-day-journey", Json{{"has_seen_walkthrough", true}});
  const std::string userId = user["user"]["id"].get<std::string>();
  testing::PgConnection db(loaded->db);
  TempFolder folder("zedevid-backtester-day-journey");
  DataHome dataHome(folder.path() / "data");

  // 1,200 day bars up to today's, which is still open.
  FakeExchange exchange;
  const DateTime now = DateTime::now().toUtc();
  const DateTime today = DateTime::utc(now.year(), now.month(), now.day());
  exchange.generateSeries("BTCUSDT", days(1), today.subtract(days(1'199)), 1'200, 30000);

  auto dialogs = std::make_shared<StrategyFileDialogs>();
  dialogs->save = [](const std::string&, const std::string&) { return true; };
  const Json full = StrategyByMarket::fromMap(btcStrategy("DAY", "Journey Daily")).toFullMap();
  dialogs->open = [full]() -> std::optional<PickedStrategyFile> {
    return PickedStrategyFile{"daily.json", strategy_files::fileText(strategy_files::buildSinglePayload(full, DateTime::now()))};
  };
  auto exports = std::make_shared<std::map<std::string, std::string>>();
  auto platform = std::make_shared<BacktesterPlatform>();
  platform->saveFile = [exports](const std::string& bytes, const std::string& name,
                                 const std::string&) -> std::optional<std::string> {
    (*exports)[name] = bytes;
    return name;
  };
  auto preferences = std::make_shared<Preferences>(folder.path() / "prefs.json");
  ProgramRun run(*loaded, preferences, [&](Program::Options& options) {
    options.strategyFiles = dialogs;
    options.backtesterPlatform = platform;
    options.historyHosts.exchangeMirrors = {exchange.url()};
    options.marketData.history.exchangeAndFinance.exchangeMirrors = {exchange.url()};
  });
  run.signIn(user["user"]["email"].get<std::string>());
  ASSERT_TRUE(testing::reaches(run, "/dashboard"));
  std::string strategyId;
  QWidget* page = nullptr;
  importAndOpenBacktester(run, db, userId, strategyId, page);
  ASSERT_NE(page, nullptr);

  testing::clickNamed(*page, "stepData");
  auto* csvMode = testing::shownChild<QRadioButton>(*page, "modeCsv");
  ASSERT_NE(csvMode, nullptr);
  QTest::mouseClick(csvMode, Qt::LeftButton);
  auto* resolution = testing::shownChild<QComboBox>(*page, "resolutionPicker");
  ASSERT_NE(resolution, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return resolution->currentText() == QStringLiteral("DAY"); }, 20000))
      << toStd(resolution->currentText());
  bool downloaded = false;
  whenDialogOpens(
      "historicalDownloaderDialog",
      [&](QWidget& dialog) {
        const auto button = [&](const char* name) { return dialog.findChild<QPushButton*>(QString::fromLatin1(name)); };
        QTest::mouseClick(button("depth_quick1k"), Qt::LeftButton);
        QTest::mouseClick(button("downloadAndInject"), Qt::LeftButton);
        downloaded = QTest::qWaitFor([&] { return !dialog.isVisible(); }, 60000);
      },
      downloaded);
  testing::clickNamed(*page, "openDownloader");
  ASSERT_TRUE(downloaded);
  // The download went to the exchange through the window's HTTP client.
  ASSERT_FALSE(exchange.server().requests().empty());
  for (const auto& request : exchange.server().requests()) {
    EXPECT_TRUE(request.header("X-Request-Id").has_value()) << request.target << " bypassed the HTTP client";
  }
  auto* info = testing::shownChild<QLabel>(*page, "csvDatasetInfo");
  ASSERT_NE(info, nullptr);
  ASSERT_TRUE(info->text().startsWith(QStringLiteral("Binance: BTCUSDT (1d) · "))) << toStd(info->text());
  // The newest 1,000 closed days: today's bar is still open.
  const int loadedCount = info->text().section(QStringLiteral(" · "), 1).section(QLatin1Char(' '), 0, 0).toInt();
  EXPECT_GE(loadedCount, 999) << toStd(info->text());
  EXPECT_LE(loadedCount, 1'000) << toStd(info->text());
  testing::clickNamed(*page, "exportCandles");
  ASSERT_EQ(exports->size(), 1u);
  const std::filesystem::path candleFile = folder.path() / "candles.csv";
  std::ofstream(candleFile) << exports->begin()->second;
  exports->clear();

  testing::clickNamed(*page, "stepProperties");
  auto* runButton = testing::shownChild<QPushButton>(*page, "runBacktest");
  ASSERT_NE(runButton, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return runButton->isEnabled(); }, 20000));
  QTest::mouseClick(runButton, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return messageOf(*page).startsWith(QStringLiteral("Backtest completed")); }, 60000))
      << toStd(messageOf(*page));
  auto* header = testing::shownChild<QLabel>(*page, "resultsHeader");
  ASSERT_NE(header, nullptr);
  EXPECT_TRUE(header->text().contains(QStringLiteral("BTCUSDT · Binance · daily · "))) << toStd(header->text());
  EXPECT_TRUE(header->text().contains(QStringLiteral("Costs of Binance: spread "))) << toStd(header->text());
  // Under 50,000 candles nothing was cut, and the page does not say so.
  auto* notice = testing::visibleChild<QLabel>(*page, "rangeNotice");
  EXPECT_TRUE(notice == nullptr || !notice->text().contains(QStringLiteral("50,000")) ) << toStd(notice->text());

  testing::clickNamed(*page, "exportJournal");
  testing::clickNamed(*page, "exportAudit");
  std::string journal, audit;
  for (const auto& [name, bytes] : *exports) {
    if (name.find("_trade_journal_") != std::string::npos) journal = bytes;
    if (name.ends_with(".json")) audit = bytes;
  }
  ASSERT_FALSE(journal.empty()) << "no journal among " << exports->size() << " exports";
  ASSERT_FALSE(audit.empty());
  const Json bundle = decodeJson(audit);
  const Json meta = bundle["provenance"];
  EXPECT_EQ(meta["epic"].get<std::string>(), "BTCUSDT");
  EXPECT_EQ(meta["broker"].get<std::string>(), "binance");
  EXPECT_EQ(meta["resolution"].get<std::string>(), "DAY");
  // One journal row a trade of the bundle.
  EXPECT_EQ(static_cast<std::size_t>(std::count(journal.begin(), journal.end(), '\n')) - 1, bundle["trades"].size());

  // The command line on the same candles, with the run's values, period, market and broker.
  const std::filesystem::path strategyFile = folder.path() / "strategy.json";
  std::ofstream(strategyFile) << encodeJson(full);
  const std::filesystem::path cliJournal = folder.path() / "journal.csv";
  const std::filesystem::path cliAudit = folder.path() / "audit.json";
  const std::vector<std::string> args = {candleFile.string(), strategyFile.string(),
                                         "--set", "initial_capital=10000",
                                         "--set", "slippage=" + std::to_string(meta["slippagePips"].get<std::int64_t>()),
                                         "--set", "pyramiding=" + std::to_string(meta["pyramiding"].get<std::int64_t>()),
                                         "--set", "commission=" + encodeJson(meta["commissionPerTrade"]),
                                         "--from", meta["startDate"].get<std::string>().substr(0, 10),
                                         "--to", meta["endDate"].get<std::string>().substr(0, 10),
                                         "--market", "BTCUSDT", "--broker", "binance",
                                         "--trades", cliJournal.string(), "--audit", cliAudit.string()};
  std::ostringstream out, err;
  ASSERT_EQ(runHeadlessBacktest(args, out, err), 0) << err.str();
  std::ifstream cliJournalIn(cliJournal);
  std::stringstream cliJournalText;
  cliJournalText << cliJournalIn.rdbuf();
  std::ifstream cliAuditIn(cliAudit);
  std::stringstream cliAuditText;
  cliAuditText << cliAuditIn.rdbuf();
  const Json cliMeta = decodeJson(cliAuditText.str())["provenance"];
  EXPECT_GT(std::count(journal.begin(), journal.end(), '\n'), 2);
  expectSameJournals(journal, cliJournalText.str(), DateTime::parse(meta["endDate"].get<std::string>()),
                     DateTime::parse(cliMeta["endDate"].get<std::string>()));
  // The costs the header names are the ones the tool charged.
  const std::string printed = out.str();
  EXPECT_NE(printed.find("costs: binance (cryptoBtc): "), std::string::npos) << printed;
  const auto figure = [&](const char* tile) {
    auto* t = testing::visibleChild<QWidget>(*page, tile);
    return t != nullptr ? shownNumber(t->findChild<QLabel*>(QStringLiteral("kpiValue"))->text()) : -1e9;
  };
  EXPECT_EQ(figure("kpiTotalTrades"), printedFigure(printed, "trades"));
  EXPECT_NEAR(figure("kpiNetProfit"), printedFigure(printed, "net profit"), 0.005);
  EXPECT_NEAR(figure("kpiWinRate"), printedFigure(printed, "win rate"), 0.0551);
  EXPECT_NEAR(figure("kpiProfitFactor"), printedFigure(printed, "profit factor"), 0.005);
  EXPECT_NEAR(std::abs(figure("kpiMaxDrawdown")), std::abs(printedFigure(printed, "max drawdown")), 0.0551);
  // Never beyond all of the account.
  EXPECT_LE(std::abs(figure("kpiMaxDrawdown")), 100.0);

  // Each analysis from its button.
  testing::clickNamed(*page, "tabMonteCarlo");
  testing::clickNamed(*page, "runMonteCarlo");
  EXPECT_NE(testing::shownChild(*page, "fanChart"), nullptr) << toStd(messageOf(*page));
  testing::clickNamed(*page, "tabRobustness");
  testing::clickNamed(*page, "runWalkForward");
  auto* windows = testing::shownChild<QTableWidget>(*page, "walkForwardTable");
  ASSERT_NE(windows, nullptr) << toStd(messageOf(*page));
  EXPECT_GE(windows->rowCount(), 1);
  testing::clickNamed(*page, "runCrisisTest");
  EXPECT_NE(testing::shownChild(*page, "crisisOutcome"), nullptr) << toStd(messageOf(*page));
  testing::clickNamed(*page, "tabOptimization");
  testing::clickNamed(*page, "runSweep");
  auto* board = testing::shownChild<QTableWidget>(*page, "leaderboard");
  ASSERT_NE(board, nullptr) << toStd(messageOf(*page));
  EXPECT_GE(board->rowCount(), 1);

  // The bundle exported after them carries the Monte Carlo result and the same trades.
  exports->clear();
  testing::clickNamed(*page, "exportAudit");
  ASSERT_EQ(exports->size(), 1u);
  const Json after = decodeJson(exports->begin()->second);
  EXPECT_TRUE(after.contains("monteCarloAnalysis") && after["monteCarloAnalysis"].is_object()) << exports->begin()->first;
  EXPECT_EQ(after["trades"].size(), bundle["trades"].size());
}

}  // namespace backtester_journey_test
}  // namespace zedevid
