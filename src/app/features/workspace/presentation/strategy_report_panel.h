#pragma once

// The strategy report under the chart: the report of the engine that runs the market's strategy on
// the chart, in five tabs of the backtester's result cards (made by the window: a feature's widgets
// are not this one's to include), with the journal and audit bundle exports and the Monte Carlo
// test. The header holds the title, the tabs and the export menu while there is a report and the
// panel is not minimised, and the bottom panel's size buttons; minimised, only the title, restore
// and close. The operations' state lives while the panel shows (`release` ends it).

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/widgets/screen.h"
#include "app/features/workspace/application/strategy_report_controller.h"
#include "app/features/workspace/domain/panel_sizes.h"
#include "app/features/workspace/presentation/resizable_panels.h"
#include "domain/report/backtest_report.h"

class QAction;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace zedevid {

// One report's cards in one language.
struct ReportCardInput {
  std::shared_ptr<const BacktestReport> report;
  Language language = Language::en;
};
// A Monte Carlo card and how it shows a run (result or none, running).
struct MonteCarloCardView {
  QWidget* widget = nullptr;
  std::function<void(std::shared_ptr<const MonteCarloResult> result, bool running)> show;
};
// The result cards as the window makes them; a missing one leaves its place empty.
struct ReportCardFactories {
  std::function<QWidget*(const ReportCardInput&, QWidget* parent)> keyFigures;
  std::function<QWidget*(const ReportCardInput&, QWidget* parent)> equity;
  std::function<QWidget*(const ReportCardInput&, QWidget* parent)> drawdown;
  // The detailed statistics with the transaction-cost analysis.
  std::function<QWidget*(const ReportCardInput&, QWidget* parent)> stats;
  std::function<QWidget*(const ReportCardInput&, const std::vector<Trade>& openTrades,
                         std::function<void(const Trade&)> onSelect, QWidget* parent)>
      tradeLog;
  std::function<MonteCarloCardView(const ReportCardInput&, std::function<void()> run, QWidget* parent)> monteCarlo;
};

// The overview's cards sit in two columns (58 : 42) from this window width.
inline constexpr int kReportTwoColumnMinWidth = 900;

enum class ReportTab { overview, chart, tca, journal, monteCarlo };

class StrategyReportWidget : public QWidget {
 public:
  using ControllerFactory = std::function<std::unique_ptr<StrategyReportController>()>;
  StrategyReportWidget(BottomPanelCommands commands, std::function<void()> onClose, ReportCardFactories cards,
                       QWidget* parent = nullptr, ControllerFactory controller = {});
  ~StrategyReportWidget() override;
  // The header's buttons follow the panel's flags.
  void setPanelState(const BottomPanelState& state);
  // The engine's latest report (none while the chart runs no strategy), what the engine knows of
  // its run for the audit bundle, and its open trades. A report of the same run changes nothing.
  void showReport(const std::optional<BacktestReport>& report, const BacktestAuditMetadata& provenance = {},
                  std::vector<Trade> openTrades = {});
  // The panel closed: the report, the Monte Carlo result and the messages go.
  void release();
  void setOnJumpToTime(std::function<void(const DateTime&)> jump) { jump_ = std::move(jump); }
  // "Run strategy" under the empty report's sentence; hidden without a handler.
  void setOnRunStrategy(std::function<void()> run);
  void applyContext(const ScreenContext& context);
  bool hasReport() const { return report_ != nullptr; }
  // In a phone sheet the sheet's header stands in for the title, size buttons and close.
  void setHeaderShown(bool shown);
  void selectTab(ReportTab tab);
  ReportTab selectedTab() const { return tab_; }
  bool overviewInTwoColumns() const { return twoColumns_; }
  StrategyReportController* controller() const { return controller_.get(); }
  void exportJournal();
  void exportAuditBundle();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void render();
  void buildPage(ReportTab tab);
  void onState(const StrategyReportState& state);
  void showMessage(const std::string& text, bool error);
  StrategyReportController* ensureController();
  bool wideWindow() const;

  BottomPanelCommands commands_;
  std::function<void()> onClose_;
  ReportCardFactories cards_;
  ControllerFactory makeController_;
  std::unique_ptr<StrategyReportController> controller_;
  Subscription controllerChanges_;
  StrategyReportState lastState_;
  std::function<void(const DateTime&)> jump_;
  ScreenContext context_;
  BottomPanelState panel_;
  bool mobile_ = false;
  std::shared_ptr<const BacktestReport> report_;
  BacktestAuditMetadata provenance_;
  std::vector<Trade> openTrades_;
  ReportTab tab_ = ReportTab::overview;
  // Pages are built when first shown for the report on screen.
  bool built_[5] = {false, false, false, false, false};
  bool twoColumns_ = false;
  MonteCarloCardView monteCarlo_;
  QWidget* header_ = nullptr;
  QLabel* title_ = nullptr;
  QScrollArea* tabStrip_ = nullptr;
  std::vector<QPushButton*> tabs_;
  QToolButton* export_ = nullptr;
  QAction* exportCsv_ = nullptr;
  QAction* exportJson_ = nullptr;
  QLabel* empty_ = nullptr;
  QPushButton* runStrategy_ = nullptr;
  std::function<void()> run_;
  QStackedWidget* pages_ = nullptr;
  std::vector<QVBoxLayout*> pageLayouts_;
  QPushButton* minimize_ = nullptr;
  QPushButton* maximize_ = nullptr;
  QPushButton* restore_ = nullptr;
  QPushButton* close_ = nullptr;
};

}  // namespace zedevid
