#pragma once

// The chart of a workspace's market with what lies over and around it: the toolbar (indicators,
// replay, snapshot export, drawing tools), the canvas, and the legend rows of its indicators with
// their live values, visibility, settings and removal. `WorkspaceChartHost` is what the workspace
// places in its chart area: it keeps the chart's indicator list and builds the view for the market.

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPointer>
#include <QSize>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/state/provider_container.h"
#include "app/core/widgets/screen.h"
#include "app/features/chart/application/chart_legend.h"
#include "app/features/chart/application/indicators_dialog_controller.h"
#include "app/features/chart/presentation/chart_canvas.h"
#include "app/features/chart/presentation/chart_export_dialog.h"
#include "app/features/chart/presentation/indicator_settings_dialog.h"
#include "app/features/chart/presentation/indicators_dialog.h"
#include "app/features/chart/presentation/missing_indicators_dialog.h"
#include "app/features/chart/domain/broker_workspace_state.h"
#include "app/features/chart/domain/market_hloc_row.h"
#include "domain/core/json.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace zedevid {

class BrokerWorkspaceDrawingToolbar;
class ChartOfflineFeedIndicator;
class ChartStrategyBinding;
class ChartReplayCutOverlay;
class ChartReplayToolbar;
class ChartTradePreviewOverlay;
class ConnectivityController;
class LegendLineLayout;
class TradeButtonsOverlay;
class VolumeProfileOverlay;

// What a chart view needs from its window.
struct ChartViewServices {
  EventLoop* loop = nullptr;
  std::shared_ptr<IndicatorFavorites> favorites;
  IndicatorsDialogController::FetchPopularity popularity;
  std::shared_ptr<LinkOpener> urls;
  std::shared_ptr<SnapshotFileDialog> files;
  // The window's connection state: the feed badge shows while it is down (none: never).
  ConnectivityController* connectivity = nullptr;
  // The window's container, on a chart that trades: its SELL and BUY open the workspace's ticket,
  // whose order it draws (none: no buttons, no preview).
  ProviderContainer* container = nullptr;
  // The name of the strategy the chart's market runs, for the snapshot's footer (none: no strategy,
  // or not loaded yet).
  std::function<std::optional<std::string>()> strategyName;
  // The drawing strip (and its floating bar below 768 px) on a chart without a workspace, a chart
  // window's: its tools, undo and deletions, without the workspace's profile and depth switches.
  bool drawingToolbar = false;
  // Follows whether the broker account of a workspace's chart is connected (none while not known),
  // told at once when known. Unset: the chart never says it is unavailable.
  std::function<Subscription(SupportedBroker broker, bool isDemo, std::function<void(std::optional<bool>)> changed)>
      watchBrokerConnected;
};

// "zedevid_" + the market's safe name + "_" + the resolution's name + ".png".
std::string snapshotFileName(const std::string& instrument, Resolution resolution);

class ChartView : public Screen {
 public:
  static constexpr Duration kHoverDelay = milliseconds(50);
  // `store` receives every new indicator list (adds, edits, removals, visibility).
  ChartView(std::shared_ptr<ChartController> controller, ChartViewServices services, Subscription keepAlive,
            std::function<void(std::vector<IndicatorSettings>)> store, QWidget* parent = nullptr);
  ~ChartView() override;

  void applyContext(const ScreenContext& context) override;
  ChartCanvas& canvas() { return *canvas_; }
  ChartController& controller() { return *controller_; }
  std::int64_t hoverIndex() const { return hoverIndex_; }
  // The candle under `x` on the canvas, newest first; 0 past the newest candle.
  std::int64_t hoverIndexAt(double x) const;
  void setHoverX(std::optional<double> x);
  // Hears the hovered bar as the legend takes it, and none at once when the pointer leaves.
  void setHoverListener(std::function<void(std::optional<std::int64_t>)> listener) { hoverListener_ = std::move(listener); }

  void openIndicatorsDialog();
  IndicatorSettingsDialog* openSettings(std::int64_t id);
  IndicatorsDialog* indicatorsDialog() const { return indicatorsDialog_; }
  IndicatorSettingsDialog* settingsDialog() const { return settingsDialog_; }
  // Opens the export dialog: a live preview (2x with the footer at first), saved where the file
  // dialog says.
  ChartExportDialog* exportSnapshot();
  ChartExportDialog* exportDialog() const { return exportDialog_; }
  QString lastMessage() const;
  // The floating message under the toolbar, for a few seconds.
  void showMessage(const QString& text, bool failure);
  ChartOfflineFeedIndicator* feedBadge() const { return feedBadge_; }
  TradeButtonsOverlay* tradeButtons() const { return tradeButtons_; }
  ChartTradePreviewOverlay* tradePreview() const { return tradePreview_; }
  VolumeProfileOverlay* volumeProfile() const { return volumeProfile_; }
  BrokerWorkspaceDrawingToolbar* drawingStrip() const { return drawingStrip_; }
  BrokerWorkspaceDrawingToolbar* drawingBar() const { return drawingBar_; }
  // What the market header shows now (the hovered candle, else the newest).
  const chart::MarketAndHlocRowState& headerState() const { return headerState_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuildLegend();
  void refreshLegendValues();
  // The first legend line: market, period, account kind and the shown candle's prices.
  void buildHeader();
  // Whether the header may have changed width.
  bool refreshHeader();
  // The strategy's row under the indicator rows, while the market's strategy has a panel open.
  void buildStrategyRow();
  void refreshStrategyRow();
  bool strategyRowShown() const;
  ChartStrategyBinding* strategyBinding() const;
  // The workspace's name for its market, else the epic.
  std::string instrumentName() const;
  // Shows the price panel rows its height has room for and the overflow toggle ("+5" over an up
  // arrow); oscillator rows always show.
  void fitLegend();
  void sizeLegend();
  // The widest an oscillator's row may be on its panel: up to the panel's value axis.
  int panelRoom(const chart::Panel& panel) const;
  void storeList(std::vector<IndicatorSettings> list);
  // The replay layer covers the canvas; the toolbar floats centred near its bottom.
  void placeReplay();
  // 12 px below the canvas's top edge, 16 px left of its right edge.
  void placeFeedBadge();
  // 16 px from the canvas's left and bottom edges.
  void placeResetButton();
  void refreshTradeButtons();
  // The workspace's volume profile and depth-of-market switches for this chart's market.
  void followWorkspace();
  void refreshDrawingToolbar();
  bool drawingCompact() const;
  // Whether the workspace on screen shows this chart's market.
  bool inActiveWorkspace() const;
  // The workspace keeps the active tool, so that a chart built again for its market starts with it.
  void chooseTool(ChartCanvas::Tool tool);

  std::shared_ptr<ChartController> controller_;
  ChartViewServices services_;
  std::function<void(std::vector<IndicatorSettings>)> store_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Language language_ = Language::en;
  ChartCanvas* canvas_ = nullptr;
  QWidget* legend_ = nullptr;
  QVBoxLayout* legendLayout_ = nullptr;
  QLabel* message_ = nullptr;
  QToolButton* drawingTools_ = nullptr;
  QToolButton* legendToggle_ = nullptr;
  QToolButton* resetSize_ = nullptr;
  ChartReplayCutOverlay* replayOverlay_ = nullptr;
  ChartReplayToolbar* replayToolbar_ = nullptr;
  Subscription replayChanged_;
  ChartOfflineFeedIndicator* feedBadge_ = nullptr;
  TradeButtonsOverlay* tradeButtons_ = nullptr;
  ChartTradePreviewOverlay* tradePreview_ = nullptr;
  Subscription ticketChanged_;
  Subscription workspaceChanged_;
  VolumeProfileOverlay* volumeProfile_ = nullptr;
  BrokerWorkspaceDrawingToolbar* drawingStrip_ = nullptr;
  BrokerWorkspaceDrawingToolbar* drawingBar_ = nullptr;
  bool drawingBarOpen_ = false;
  bool legendExpanded_ = false;
  QWidget* header_ = nullptr;
  QLabel* headerName_ = nullptr;
  QLabel* headerResolution_ = nullptr;
  QLabel* headerBadge_ = nullptr;
  LegendLineLayout* headerLayout_ = nullptr;
  // The market's name, then the open, high, low and close: what wraps on a narrow chart.
  std::vector<QWidget*> headerPieces_;
  std::vector<QLabel*> headerPrices_;
  QLabel* headerChange_ = nullptr;
  chart::MarketAndHlocRowState headerState_;
  bool headerBuilt_ = false;
  std::uint32_t profitColour_ = 0xFF10B981;
  std::uint32_t lossColour_ = 0xFFEF4444;
  QWidget* strategyRow_ = nullptr;
  QLabel* strategyName_ = nullptr;
  QToolButton* strategyEye_ = nullptr;
  QToolButton* strategyGear_ = nullptr;
  QToolButton* strategyClose_ = nullptr;
  bool strategyHovered_ = false;
  Subscription strategyChanged_;
  struct Row {
    QWidget* widget = nullptr;
    LegendLineLayout* line = nullptr;
    QWidget* head = nullptr;  // the title and its marks
    QLabel* title = nullptr;
    QLabel* values = nullptr;
    std::unique_ptr<IndicatorLegendRowController> controller;
    bool ownPanel = false;  // an oscillator's row, shown on its own panel
    struct Metrics {
      QFont font;
      QFontMetrics metrics;
    };
    std::optional<Metrics> valueMetrics;
    int reservedPlainWidth = -1;
    QSize reservedSize;
  };
  // Fixes the values label at the widest values it has shown; whether it grew.
  bool reserveValuesWidth(Row& row, const QString& plain);
  std::map<std::int64_t, Row> rows_;
  std::vector<std::int64_t> rowOrder_;
  std::int64_t hoverIndex_ = 0;
  std::optional<TimerId> hoverTimer_;
  std::function<void(std::optional<std::int64_t>)> hoverListener_;
  std::optional<TimerId> messageTimer_;
  Subscription chartChanged_;
  Subscription valuesChanged_;
  // Cleared by Qt when the dialog goes (also while this view is being destroyed).
  QPointer<IndicatorsDialog> indicatorsDialog_;
  QPointer<IndicatorSettingsDialog> settingsDialog_;
  QPointer<ChartExportDialog> exportDialog_;
};

class WorkspaceChartHost : public Screen {
 public:
  // `params` names the market; its period, price side and range are the workspace's, and follow it.
  WorkspaceChartHost(ProviderContainer& container, ChartParams params, ChartViewServices services, QWidget* parent = nullptr);
  ~WorkspaceChartHost() override;
  void applyContext(const ScreenContext& context) override;
  ChartView& view() { return *view_; }
  const std::vector<IndicatorSettings>& indicators() const { return indicators_; }
  // Whether the chart gave way to the "Chart Unavailable" panel (the broker is known not connected).
  bool unavailable() const { return unavailable_ != nullptr && !unavailable_->isHidden(); }

 private:
  // In place of the chart while the broker is known not to be connected; the chart otherwise.
  void showConnected(std::optional<bool> connected);
  void translateUnavailable();
  // Builds the view (and its strategy alignment) for `params`, in place of the one shown.
  void showChart(ChartParams params);
  void replaceIndicators(std::vector<IndicatorSettings> list);
  // The workspace showing this chart keeps the list in its layout.
  void keepInLayout();
  // A list the workspace changes itself (a restored layout, a new strategy's empty list) is shown.
  void followLayout(const std::optional<BrokerWorkspaceState>& state);

  ProviderContainer& container_;
  ChartViewServices services_;
  ChartView* view_ = nullptr;
  std::vector<IndicatorSettings> indicators_;
  std::optional<Json> layoutList_;
  Subscription layoutChanged_;
  Subscription outsideErrors_;
  Subscription brokerConnected_;
  QWidget* unavailable_ = nullptr;
  SupportedBroker broker_ = SupportedBroker::binance;
  std::optional<ScreenContext> context_;
  bool rekeyPending_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // Declared last: it reads the list and the view above.
  std::unique_ptr<ChartStrategyAlignment> alignment_;
};

}  // namespace zedevid
