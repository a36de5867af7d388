#pragma once

// The row of controls over the workspace's chart, shown while a market is active: back, the market
// button (the chart area's search), the period list, the date range with its clear button; on the
// right the strategy menu and the controls the screen adds (depth of market, sell, buy). It keeps
// no state of its own: `render` shows the workspace state, the callbacks change it. The strategy
// label gives up width first; the row scrolls sideways only when that is not enough.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "app/core/widgets/screen.h"
#include "app/features/chart/domain/broker_workspace_state.h"

class QComboBox;
class QHBoxLayout;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace zedevid {

struct WorkspaceToolbarActions {
  std::function<void()> back;
  std::function<void()> openMarketSearch;
  std::function<void(Resolution)> resolutionChanged;
  // Both none clears the range.
  std::function<void(std::optional<DateTime> start, std::optional<DateTime> end)> dateRangeChanged;
  std::function<void()> toggleStrategyBuilder;
  std::function<void()> toggleStrategyView;
  std::function<void()> toggleStrategyReport;
  std::function<void()> toggleAiAssistant;
  std::function<void()> detachStrategy;
  std::function<void()> openStrategySearch;
};

class BrokerWorkspaceToolbar : public QWidget {
 public:
  explicit BrokerWorkspaceToolbar(WorkspaceToolbarActions actions, QWidget* parent = nullptr);
  // Where the screen puts its own controls, right of the strategy menu.
  QHBoxLayout* trailing() const { return trailing_; }
  // Where the strategy's runner chip goes ("runnerChip"), right of the strategy menu.
  QWidget* runnerChipSlot() const { return runnerChip_; }
  // The slot of the portfolio's exposure pill ("riskBanner"), left of the strategy menu.
  QWidget* riskBanner() const { return riskBanner_; }
  // Where the strategy's start/stop control goes ("strategyControls"), left of the runner chip.
  QWidget* strategyControlsSlot() const { return strategyControls_; }
  void render(const BrokerWorkspaceState& state, const std::optional<std::string>& strategyName,
              const std::optional<std::string>& strategyId);
  void applyContext(const ScreenContext& context);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fillMenu();
  void pickDateRange();
  // Cuts the strategy label shorter than its 200 when the row would not fit otherwise.
  void fitStrategyLabel();

  WorkspaceToolbarActions actions_;
  ScreenContext context_;
  std::optional<BrokerWorkspaceState> state_;
  std::optional<std::string> strategyName_;
  std::optional<std::string> strategyId_;
  QPushButton* back_ = nullptr;
  QPushButton* market_ = nullptr;
  QComboBox* resolution_ = nullptr;
  QPushButton* dateRange_ = nullptr;
  QPushButton* clearDates_ = nullptr;
  QPushButton* strategyButton_ = nullptr;
  QMenu* menu_ = nullptr;
  QHBoxLayout* trailing_ = nullptr;
  QWidget* runnerChip_ = nullptr;
  QWidget* riskBanner_ = nullptr;
  QWidget* strategyControls_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* strip_ = nullptr;
  QString strategyLabel_;
};

}  // namespace zedevid
