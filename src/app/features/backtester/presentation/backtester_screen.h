#pragma once

// The backtester tab: the three setup steps (strategy, market data, properties), the run action
// with its message bar, the loading view while a run replays, and the results shell (header,
// result tabs, exports, key figures). Renders the controller's state and sends its intents.

#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "app/core/l10n/language.h"
#include "app/core/widgets/screen.h"
#include "app/features/backtester/application/backtester_controller.h"
#include "app/features/market_data/domain/broker_env_key.h"
#include "app/features/strategies/application/strategy_runner_actions.h"
#include "domain/history/historical_data_sync.h"
#include "domain/models/account/market_data_distributor.h"
#include "app/features/backtester/presentation/backtester_chart_view.h"

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace zedevid {

// A message of the tab in the user's language.
QString backtesterMessageText(const BacktesterMessage& message, Language language);


class BacktesterBasketPicker;
// The setup, loading and results pages, and the setup steps: as tall as the shown one.
class BacktesterPageStack;
class BacktesterKpiGrid;
class BacktesterResultTabs;

// What the route asks for: a strategy, a symbol and a resolution, each optional.
struct BacktesterRouteParams {
  std::optional<std::string> strategyId;
  std::optional<std::string> epic;
  std::optional<Resolution> resolution;
};

// Opens the historical data downloader over `parent` for the run's resolution and the selected
// strategy; `inject` receives a finished bundle.
using BacktesterDownloaderOpener =
    std::function<void(QWidget* parent, Resolution resolution, const StrategyByMarket* strategy, Language language,
                       std::function<void(DownloadedBundleResult)> inject)>;

class BacktesterScreen : public Screen {
 public:
  BacktesterScreen(std::shared_ptr<BacktesterController> controller, BacktesterRouteParams route,
                   QWidget* parent = nullptr);
  ~BacktesterScreen() override;
  void applyContext(const ScreenContext& context) override;
  // The route's values, applied once after the first frame and again whenever they change.
  void applyRoute(const BacktesterRouteParams& route);
  // The CSV section's download buttons open the downloader through this; hidden without one.
  void setDownloaderOpener(BacktesterDownloaderOpener opener);
  // Paper Trade and Deploy to Broker (Live) put the tested strategy on a runner through this; without
  // one they say that deployment needs the strategy runner.
  void setRunnerActions(std::shared_ptr<StrategyRunnerActions> runner) { runner_ = std::move(runner); }
  // The user's linked broker accounts (none while they load): each broker the exchanges do not
  // serve adds a history source.
  void setLinkedBrokers(std::optional<std::vector<BrokerEnvKey>> linked);
  // What draws the "Chart & Orders" tab's candles (the window's chart canvas).
  void setChartCanvasFactory(BacktestChartCanvasFactory factory);

 private:
  QWidget* buildStrategyStep();
  QWidget* buildDataStep();
  QWidget* buildPropertiesStep();
  QWidget* buildResults();
  void render();
  void fillDistributors();
  void run();
  QString runError(const AppExceptionPtr& error) const;

  std::shared_ptr<BacktesterController> controller_;
  BacktesterRouteParams route_;
  std::optional<BacktesterRouteParams> appliedRoute_;
  // The route's symbol, given again once its strategy has loaded (the strategy brings its own).
  std::optional<std::string> pendingRouteEpic_;
  std::uint64_t listener_ = 0;
  Language language_ = Language::en;
  bool rendering_ = false;

  QLabel* title_;
  QFrame* messageBar_;
  QLabel* message_;
  QPushButton* dismiss_;
  BacktesterPageStack* pages_;  // setup, loading, results
  QWidget* setup_;
  QPushButton* stepButtons_[3];
  BacktesterPageStack* steps_;
  // Strategy step.
  QLabel* strategyLabel_;
  QComboBox* strategyPicker_;
  QLabel* strategyInfo_;
  // Data step.
  QRadioButton* modeLive_;
  QRadioButton* modeCsv_;
  QLabel* symbolLabel_;
  QLineEdit* epicField_;
  QLabel* distributorLabel_;
  QComboBox* distributorPicker_;
  std::optional<std::vector<BrokerEnvKey>> linkedBrokers_;
  std::vector<MarketDataDistributor> distributors_;
  QLabel* resolutionLabel_;
  QComboBox* resolutionPicker_;
  QLabel* fromLabel_;
  QDateEdit* startDate_;
  QLabel* toLabel_;
  QDateEdit* endDate_;
  BacktesterBasketPicker* basketPicker_;
  QFrame* csvSection_;
  QPushButton* importCsv_;
  QPushButton* openDownloader_;
  BacktesterDownloaderOpener downloaderOpener_;
  std::shared_ptr<StrategyRunnerActions> runner_;
  QLabel* datasetInfo_;
  QLabel* csvError_;
  QLabel* storedLabel_;
  QLineEdit* storedName_;
  QPushButton* loadStored_;
  QPushButton* exportCandles_;
  // Properties step.
  QLabel* capitalLabel_;
  QDoubleSpinBox* capital_;
  QLabel* slippageLabel_;
  QSpinBox* slippage_;
  QLabel* commissionLabel_;
  QDoubleSpinBox* commission_;
  QLabel* pyramidingLabel_;
  QSpinBox* pyramiding_;
  QLabel* orderSizeLabel_;
  QDoubleSpinBox* orderSize_;
  QLabel* atrLabel_;
  QDoubleSpinBox* atr_;
  QLabel* policyLabel_;
  QComboBox* policy_;
  QLabel* adoptedLabel_;
  QLabel* adopted_;
  QPushButton* run_;
  // Loading view.
  QLabel* loadingText_;
  QProgressBar* loadingBar_;
  QPushButton* cancelRun_;
  // Results.
  QLabel* resultsHeader_;
  QLabel* rangeNotice_;
  QPushButton* runAgain_;
  QPushButton* changeParameters_;
  QPushButton* paperTrade_;
  QPushButton* deployLive_;
  QPushButton* newSetup_;
  QPushButton* exportJournal_;
  QPushButton* exportAudit_;
  QPushButton* resultTabs_[6];
  BacktesterResultTabs* resultPages_;
  BacktesterKpiGrid* kpiGrid_;
  // What the key figures show.
  bool kpiShown_ = false;
  std::weak_ptr<const BacktestReport> kpiReport_;
  bool kpiHadReport_ = false;
  std::string kpiCurrency_;
  // The message the last refused click left.
  std::optional<QString> refusal_;
};

}  // namespace zedevid
