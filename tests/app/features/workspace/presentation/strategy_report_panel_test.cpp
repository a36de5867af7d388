// The workspace's report panel with stand-in cards: what the header and the body show with and
// without a report and when minimised, the overview's columns at the 900 px breakpoint, the exports
// through the header's menu and the journal tab, and the Monte Carlo card following its report.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <deque>
#include <map>

#include "app/features/workspace/presentation/strategy_report_panel.h"
#include "domain/report/report_fixtures.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

using zedevid::testing::closedTrade;

// Holds background jobs until the test asks for them, so that the state between a job's start and
// its end can be seen. The jobs then run on the test's own thread.
class QueuedWorker final : public BackgroundWorker {
 public:
  void run(Job job) override { jobs.push_back(std::move(job)); }
  // Also runs the jobs that are queued while it works, since the queue is looked at again after
  // each one.
  void runAll() {
    while (!jobs.empty()) {
      // The job is taken out of the queue before it runs, so the queue holds only work that has
      // not begun, even if the job adds more.
      Job job = std::move(jobs.front());
      jobs.pop_front();
      job();
    }
  }
  std::deque<Job> jobs;
};

// Trade i opens i days after 1 March 2024, closes two hours later and is numbered i + 1; its last
// figure alternates, so reportOf(4) gives 30, -10, 30, -10. The same count gives the same trades,
// which the Monte Carlo test needs for "the same report". With 0 the report has no trades.
BacktestReport reportOf(int trades) {
  std::vector<Trade> list;
  for (int i = 0; i < trades; ++i) {
    const DateTime open = DateTime::utc(2024, 3, 1).add(days(i));
    list.push_back(closedTrade({DealDirection::BUY, open, open.add(hours(2)), 1.1, 1.1, i % 2 == 0 ? 30.0 : -10.0}, i + 1));
  }
  return BacktestReport(10'000, std::move(list));
}

// The name serves as both text and object name, so that findChild can tell the cards apart. The
// parent owns the label.
QLabel* stand(const char* name, QWidget* parent) {
  auto* label = new QLabel(QString::fromLatin1(name), parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

// The panel under test with its ports and cards replaced. The window is declared last and so is
// destroyed first, taking the report with it while the loop, the worker and the records that the
// callbacks write to still exist.
struct Panel {
  ManualEventLoop loop;
  QueuedWorker worker;
  std::map<std::string, std::string> files;
  std::vector<DateTime> jumps;
  // Each show of the Monte Carlo card: whether it had a result, and whether it ran.
  std::vector<std::pair<bool, bool>> monteCarloShows;
  // The run callback given to the Monte Carlo card built last; empty until such a card has been
  // built.
  std::function<void()> runMonteCarlo;
  int controllersMade = 0;
  StrategyReportWidget* report = nullptr;
  QWidget window;

  // The default width lies above the 900 px breakpoint, so tests that do not care about it get the
  // two-column overview.
  explicit Panel(int width = 1200) {
    ReportCardFactories cards;
    cards.keyFigures = [](const ReportCardInput&, QWidget* parent) { return stand("keyFigures", parent); };
    cards.equity = [](const ReportCardInput&, QWidget* parent) { return stand("equity", parent); };
    cards.drawdown = [](const ReportCardInput&, QWidget* parent) { return stand("drawdown", parent); };
    cards.stats = [](const ReportCardInput&, QWidget* parent) { return stand("stats", parent); };
    // A single button stands for the whole log: a click on it picks the report's first trade.
    cards.tradeLog = [](const ReportCardInput& in, const std::vector<Trade>&, std::function<void(const Trade&)> select,
                        QWidget* parent) -> QWidget* {
      auto* row = new QPushButton(QStringLiteral("tradeLog"), parent);
      row->setObjectName(QStringLiteral("tradeLog"));
      // front() on an empty list is undefined, so without trades the button is returned with
      // nothing connected.
      if (in.report->trades().empty()) return row;
      const Trade first = in.report->trades().front();
      // The handler keeps its own copies of the callback and the trade, because a click comes long
      // after this factory call has returned.
      QObject::connect(row, &QPushButton::clicked, row, [select, first] { select(first); });
      return row;
    };
    cards.monteCarlo = [this](const ReportCardInput&, std::function<void()> run, QWidget* parent) {
      runMonteCarlo = std::move(run);
      MonteCarloCardView view;
      view.widget = stand("monteCarlo", parent);
      // Only whether there is a result is kept, so a test can compare the whole sequence of shows
      // with plain pairs.
      view.show = [this](std::shared_ptr<const MonteCarloResult> result, bool running) {
        monteCarloShows.emplace_back(result != nullptr, running);
      };
      return view;
    };
    // The last argument makes the controller on demand; counting its calls lets a test tell a kept
    // controller from a new one.
    report = new StrategyReportWidget({}, {}, cards, &window, [this] {
      ++controllersMade;
      StrategyReportPorts ports;
      ports.loop = &loop;
      ports.worker = &worker;
      // Files are kept by name, so a second export under the same name replaces the first and
      // files.size() counts distinct names, not exports.
      ports.saveFile = [this](const std::string& bytes, const std::string& name, const std::string&) -> std::optional<std::string> {
        files[name] = bytes;
        return name;
      };
      return std::make_unique<StrategyReportController>(std::move(ports));
    });
    report->setOnJumpToTime([this](const DateTime& t) { jumps.push_back(t); });
    report->applyContext(ScreenContext{});
    window.resize(width, 700);
    // The window has no layout that would size the report, so both are resized by hand, here and
    // wherever a test changes the width.
    report->resize(width, 500);
    window.show();
  }
  // Gives the first match under the report, or null. Several pages can hold a card of the same
  // name, so a test that means one page has to search from that page.
  template <typename T = QWidget>
  T* child(const char* name) const {
    return report->findChild<T*>(QString::fromLatin1(name));
  }
  // A missing widget counts as not shown, just like a hidden one. Visibility is asked relative to
  // the window, so a widget on a page that is not current is not shown either.
  bool shown(const char* name) const {
    QWidget* w = child(name);
    return w != nullptr && w->isVisibleTo(&const_cast<QWidget&>(window));
  }
  // Searches from the window rather than the report, so messages are found wherever in the window
  // they are placed.
  std::vector<QString> messages() const {
    std::vector<QString> out;
    for (auto* bar : window.findChildren<QLabel*>(QStringLiteral("strategyReportMessage"))) out.push_back(bar->text());
    return out;
  }
};

TEST(StrategyReportPanel, WithoutAReportTheBodySaysSoAndTheHeaderHasNoTabsNorExports) {
  Panel p;
  EXPECT_TRUE(p.shown("strategyReportEmpty"));
  EXPECT_EQ(p.child<QLabel>("strategyReportEmpty")->text(),
            QStringLiteral("No backtest data available. Run strategy to see results."));
  EXPECT_FALSE(p.shown("strategyReportTabs"));
  EXPECT_FALSE(p.shown("strategyReportExport"));
  EXPECT_EQ(p.child<QPushButton>("strategyReportClose")->toolTip(), QStringLiteral("Close Strategy Report"));
  // The sentence's "Run strategy" is a button once the workspace can run one.
  EXPECT_FALSE(p.shown("runStrategyReport"));
  int runs = 0;
  // Setting the callback on a panel that is already open has to bring the button up at once, with
  // no new report in between.
  p.report->setOnRunStrategy([&runs] { ++runs; });
  ASSERT_TRUE(p.shown("runStrategyReport"));
  EXPECT_EQ(p.child<QPushButton>("runStrategyReport")->text(), QStringLiteral("Run strategy"));
  p.child<QPushButton>("runStrategyReport")->click();
  EXPECT_EQ(runs, 1);

  p.report->showReport(reportOf(3));
  EXPECT_FALSE(p.shown("runStrategyReport"));
  EXPECT_FALSE(p.shown("strategyReportEmpty"));
  EXPECT_TRUE(p.shown("strategyReportTabs"));
  EXPECT_TRUE(p.shown("strategyReportExport"));
  EXPECT_EQ(p.child<QToolButton>("strategyReportExport")->toolTip(), QStringLiteral("Institutional Audit Export"));

  // Minimised: the title, restore and close only.
  p.report->setPanelState(BottomPanelState{std::nullopt, false, true});
  for (const char* name : {"strategyReportTabs", "strategyReportExport", "strategyReportMinimize", "strategyReportMaximize",
                           "strategyReportPages"}) {
    EXPECT_FALSE(p.shown(name)) << name;
  }
  for (const char* name : {"strategyReportTitle", "strategyReportRestore", "strategyReportClose"}) EXPECT_TRUE(p.shown(name)) << name;
}

TEST(StrategyReportPanel, TheOverviewHasTwoColumnsFromA900PixelWindow) {
  // 899 and 900 pin the two sides of the bound: the breakpoint itself already has two columns.
  const std::pair<int, bool> cases[] = {{899, false}, {900, true}, {1440, true}, {700, false}};
  for (const auto& [width, twoColumns] : cases) {
    Panel p(width);
    p.report->showReport(reportOf(2));
    EXPECT_EQ(p.report->overviewInTwoColumns(), twoColumns) << width;
    // Key figures over the cards; the trade log right of them with two columns, last without.
    QWidget* log = p.child("tradeLog");
    QWidget* equity = p.child("equity");
    ASSERT_NE(log, nullptr);
    ASSERT_NE(equity, nullptr);
    // Positions are valid only once the pending layout work has been done, so this comes before
    // any of them is measured.
    QApplication::processEvents();
    const QPoint at = log->mapTo(p.report, QPoint());
    const QPoint equityAt = equity->mapTo(p.report, QPoint());
    // With two columns the log starts to the right of the equity card; with one it starts below
    // the stats card instead. Each check is made in both directions, so a log that is right and
    // below at once fails too.
    EXPECT_EQ(at.x() > equityAt.x(), twoColumns) << width;
    EXPECT_EQ(at.y() > p.child("stats")->mapTo(p.report, QPoint()).y(), !twoColumns) << width;
  }
  // Crossing the breakpoint lays the overview out again.
  Panel p(1000);
  p.report->showReport(reportOf(2));
  ASSERT_TRUE(p.report->overviewInTwoColumns());
  p.window.resize(800, 700);
  p.report->resize(800, 500);
  EXPECT_FALSE(p.report->overviewInTwoColumns());
}

TEST(StrategyReportPanel, EachTabShowsItsCardsAndAPickedTradeMovesTheChart) {
  Panel p;
  p.report->showReport(reportOf(2));
  const std::pair<const char*, std::vector<const char*>> tabs[] = {
      {"reportTabChart", {"equity", "drawdown"}},
      {"reportTabTca", {"stats"}},
      {"reportTabJournal", {"journalExportBar", "tradeLog"}},
      {"reportTabMonteCarlo", {"monteCarlo"}},
  };
  for (const auto& [tab, cards] : tabs) {
    QTest::mouseClick(p.child<QPushButton>(tab), Qt::LeftButton);
    // A page is named after its tab, for example "reportTabTca" and "reportTabTcaPage". Cards are
    // looked up inside the page because the overview has cards with the same names.
    auto* page = p.report->findChild<QWidget*>(QString::fromLatin1(tab) + QStringLiteral("Page"));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible()) << tab;
    for (const char* card : cards) {
      EXPECT_NE(page->findChild<QWidget*>(QString::fromLatin1(card)), nullptr) << tab << " " << card;
    }
  }
  // The loop ended on the Monte Carlo tab, so the journal is opened again for its trade log to
  // take the click.
  QTest::mouseClick(p.child<QPushButton>("reportTabJournal"), Qt::LeftButton);
  auto* journal = p.report->findChild<QWidget*>(QStringLiteral("reportTabJournalPage"));
  QTest::mouseClick(journal->findChild<QPushButton*>(QStringLiteral("tradeLog")), Qt::LeftButton);
  // The chart is sent to the opening time of the picked trade, which for the first one is the
  // start date in reportOf.
  EXPECT_EQ(p.jumps, (std::vector<DateTime>{DateTime::utc(2024, 3, 1)}));
  // Without trades the journal has no export bar.
  p.report->showReport(reportOf(0));
  // Widgets given to deleteLater stay children until this event is delivered, so without it the
  // old journal's export bar could still be found.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(p.report->findChild<QWidget*>(QStringLiteral("reportTabJournalPage"))->findChild<QWidget*>(QStringLiteral("journalExportBar")),
            nullptr);
}

TEST(StrategyReportPanel, TwoJournalExportsShowTwoMessagesInTheWindowsLanguage) {
  Panel p;
  p.report->applyContext(ScreenContext{Language::fr, nullptr});
  p.report->showReport(reportOf(2));
  auto* csv = p.child<QToolButton>("strategyReportExport")->menu()->findChild<QAction*>(QStringLiteral("exportCsvJournal"));
  ASSERT_NE(csv, nullptr);
  EXPECT_EQ(csv->text(), QStringLiteral("Exporter journal CSV"));
  // The fake clock does not move between the two presses, so both exports fall in the same second.
  csv->trigger();
  csv->trigger();
  EXPECT_EQ(p.messages(), (std::vector<QString>{QStringLiteral("Journal des transactions exporté avec succès"),
                                                QStringLiteral("Journal des transactions exporté avec succès")}));
  EXPECT_EQ(p.files.size(), 1u) << "the same second's name, written twice";
  // The journal tab's bar writes the audit bundle.
  QTest::mouseClick(p.child<QPushButton>("reportTabJournal"), Qt::LeftButton);
  QTest::mouseClick(p.child<QPushButton>("journalExportAudit"), Qt::LeftButton);
  EXPECT_EQ(p.messages().size(), 3u);
  // The time in the name is the fake clock's, not that of the trades, which start in March.
  EXPECT_EQ(p.files.count("strategy_audit_bundle_2024-01-01T00-00-00.json"), 1u);
}

TEST(StrategyReportPanel, TheMonteCarloCardFollowsItsRunAndAnotherRunsReportDropsIt) {
  Panel p;
  p.report->showReport(reportOf(4));
  QTest::mouseClick(p.child<QPushButton>("reportTabMonteCarlo"), Qt::LeftButton);
  ASSERT_TRUE(p.runMonteCarlo);
  p.runMonteCarlo();
  // The order matters: the run queues a job, the worker does it, and the loop then delivers what
  // it posted back. Without the last step the card would still show as running.
  p.worker.runAll();
  p.loop.runPending();
  // The three shows are the card as built, the run in progress and the finished result.
  EXPECT_EQ(p.monteCarloShows, (std::vector<std::pair<bool, bool>>{{false, false}, {false, true}, {true, false}}));
  ASSERT_NE(p.report->controller(), nullptr);
  ASSERT_NE(p.report->controller()->state().monteCarloResult, nullptr);
  // The chart simulating again to the same closed trades: the same report, the result stays.
  p.report->showReport(reportOf(4));
  EXPECT_NE(p.report->controller()->state().monteCarloResult, nullptr);
  // Another run's report: the card starts without a result.
  p.monteCarloShows.clear();
  // One trade more than before is enough to make this another run's report.
  p.report->showReport(reportOf(5));
  EXPECT_EQ(p.report->controller()->state().monteCarloResult, nullptr);
  EXPECT_EQ(p.monteCarloShows, (std::vector<std::pair<bool, bool>>{{false, false}}));
  // Closing the panel ends its state; the next opening starts afresh.
  p.report->release();
  EXPECT_EQ(p.report->controller(), nullptr);
  p.report->showReport(reportOf(4));
  p.runMonteCarlo();
  // One controller before the release and one after it; the reports shown in between shared the
  // first.
  EXPECT_EQ(p.controllersMade, 2);
}

}  // namespace
}  // namespace zedevid
