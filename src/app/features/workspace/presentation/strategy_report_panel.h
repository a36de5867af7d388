#pragma once

// The strategy report under the chart: a header with the title and the bottom panel's minimise,
// maximise, restore and close buttons, over the figures of the latest backtest report of the
// engine that runs the market's strategy on the chart. The figures themselves are the backtester's
// cards, made by the window (a feature's widgets are not this one's to include).

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/core/widgets/screen.h"
#include "app/features/workspace/domain/panel_sizes.h"
#include "app/features/workspace/presentation/resizable_panels.h"
#include "domain/report/backtest_report.h"

class QLabel;
class QPushButton;

namespace zedevid {

// A report's figures as the window builds them: the widget, and how it shows a report (none: no report).
struct ReportFiguresView {
  QWidget* widget = nullptr;
  std::function<void(const BacktestReport* report, Language language)> show;
};
using ReportFiguresFactory = std::function<ReportFiguresView(QWidget* parent)>;

class StrategyReportWidget : public QWidget {
 public:
  StrategyReportWidget(BottomPanelCommands commands, std::function<void()> onClose, const ReportFiguresFactory& figures,
                       QWidget* parent = nullptr);
  // The header's buttons follow the panel's flags.
  void setPanelState(const BottomPanelState& state);
  // The engine's latest report; none while the chart runs no strategy. A report of the same run
  // as the one shown changes nothing.
  void showReport(const std::optional<BacktestReport>& report);
  void applyContext(const ScreenContext& context);
  bool hasReport() const { return report_.has_value(); }
  // In a phone sheet the sheet's header stands in for this one.
  void setHeaderShown(bool shown);

 private:
  void render();

  BottomPanelCommands commands_;
  std::function<void()> onClose_;
  ReportFiguresView figures_;
  ScreenContext context_;
  BottomPanelState panel_;
  std::optional<BacktestReport> report_;
  QWidget* header_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* empty_ = nullptr;
  QPushButton* minimize_ = nullptr;
  QPushButton* maximize_ = nullptr;
  QPushButton* restore_ = nullptr;
  QPushButton* close_ = nullptr;
};

}  // namespace zedevid
