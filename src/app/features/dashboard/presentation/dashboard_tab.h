#pragma once

// The page of "/dashboard": the account overview. Every figure is what the runners wrote into the
// user's account rows, one total per currency, "Not synchronised" where nothing was written and
// "as of <time>" where the sync is old; the equity curve of one currency in time buckets; every
// deal of the chosen window, page by page, with its broker; the safety actions, which say what the
// runners did; the linked-accounts section; and the way to the copilot. The screen follows each
// new snapshot of the accounts.

#include <QPushButton>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/core/widgets/screen.h"
#include "app/features/dashboard/application/dashboard_safety_controller.h"
#include "app/features/dashboard/application/hold_to_confirm.h"
#include "app/features/dashboard/application/trading_mode_controller.h"
#include "app/features/dashboard/domain/strategy_card.h"
#include "app/features/dashboard/domain/thought_stream.h"
#include "app/features/strategies/application/strategy_service.h"
#include "domain/core/subscription.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QTableWidget;
class QTimer;
class QVBoxLayout;
class QChartView;

namespace zedevid {

class AiStrategyRepository;

struct DashboardDeps {
  AccountSnapshotService* accounts = nullptr;
  DashboardSafetyController* safety = nullptr;
  EventLoop* loop = nullptr;
  std::function<void(const std::string&)> go;
  // The user's own strategies (three cards) and their runners' run and stop; none leaves them out.
  StrategyService* strategies = nullptr;
  RunnerCommandWriter* writer = nullptr;
  // The AI log rows behind the thought stream; none leaves the stream on standby.
  AiStrategyRepository* aiLogs = nullptr;
  // Demo or live, and the live trading disclosure over the tab (answers true once accepted).
  TradingModeController* mode = nullptr;
  std::function<void(QWidget* host, const ScreenContext& context, std::function<void(bool)> answered)> showDisclaimer;
  // The brokers' linked-accounts section; none leaves it out.
  std::function<QWidget*()> brokerAccounts;
};

// A button whose action runs only after an uninterrupted hold (on the loop's clock).
class SafetyHoldButton : public QPushButton {
 public:
  SafetyHoldButton(EventLoop& loop, std::function<void()> confirmed, QWidget* parent = nullptr);
  void setTexts(QString title, QString subtitle, QString hold, QString holding, QString executed);
  HoldToConfirm& hold() { return hold_; }

 private:
  void refresh();

  HoldToConfirm hold_;
  QTimer* ticker_ = nullptr;
  QString title_, subtitle_, holdText_, holdingText_, executedText_;
};

class DashboardTab : public Screen {
 public:
  static constexpr int kDealsPerPage = 20;

  explicit DashboardTab(DashboardDeps deps, QWidget* parent = nullptr);
  // Answers that arrive after the page has gone find it gone.
  ~DashboardTab() override { *alive_ = false; }
  DashboardTab(const DashboardTab&) = delete;
  DashboardTab& operator=(const DashboardTab&) = delete;
  void applyContext(const ScreenContext& context) override;

  // Shows a snapshot (each new one of the accounts comes here).
  void present(AccountSnapshot snapshot);
  // The snapshot on screen; none before the first read.
  const std::optional<AccountSnapshot>& shown() const { return shown_; }

 private:
  void buildTexts();
  void refreshAll();
  void renderAccounts();
  void renderCurve();
  void renderDeals();
  void renderSwitches();
  void showMessage(const std::string& text, bool failure);
  void syncAccounts();
  void toggleExecution(const BrokerEnvKey& key, bool enabled);
  void loadStrategies();
  void requestMode(bool wantLive);
  void followThoughts();
  void renderThoughts();
  void renderStrategies();

  DashboardDeps deps_;
  Language language_ = Language::en;
  std::optional<AccountSnapshot> shown_;
  Subscription snapshots_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  QLabel* heading_ = nullptr;
  QLabel* subheading_ = nullptr;
  QLabel* banner_ = nullptr;
  QCheckBox* liveMode_ = nullptr;
  Subscription modeChanges_;
  ScreenContext context_;
  QLabel* totals_ = nullptr;
  Screen* brokerSection_ = nullptr;
  // Why the figures are missing or partial: no linked account, none or some not synchronised.
  QLabel* totalsNote_ = nullptr;
  std::map<std::string, std::pair<QLabel*, QLabel*>> cards_;
  std::map<std::string, QLabel*> cardNotes_;
  QPushButton* linkBroker_ = nullptr;
  QLabel* accountsTitle_ = nullptr;
  QVBoxLayout* accountRows_ = nullptr;
  QLabel* curveTitle_ = nullptr;
  QComboBox* curveCurrency_ = nullptr;
  std::map<std::string, QPushButton*> curveChips_;
  QLabel* curveValue_ = nullptr;
  QLabel* curveChange_ = nullptr;
  QLabel* curveUnavailable_ = nullptr;
  QChartView* curveView_ = nullptr;
  std::string curveTimeframe_ = "7D";
  QLabel* tradesTitle_ = nullptr;
  std::map<std::string, QPushButton*> tradeWindows_;
  std::string tradesWindow_ = "ALL";
  QTableWidget* trades_ = nullptr;
  QLabel* tradesEmpty_ = nullptr;
  QLabel* tradesPage_ = nullptr;
  QPushButton* tradesPrev_ = nullptr;
  QPushButton* tradesNext_ = nullptr;
  QPushButton* viewAll_ = nullptr;
  int page_ = 0;
  QLabel* quickTitle_ = nullptr;
  QPushButton* deployAgent_ = nullptr;
  QPushButton* syncAccounts_ = nullptr;
  QLabel* switchesTitle_ = nullptr;
  QVBoxLayout* switchRows_ = nullptr;
  QLabel* noSwitches_ = nullptr;
  std::string switchAccounts_;
  struct SwitchRow {
    QCheckBox* box = nullptr;
    QLabel* state = nullptr;
    std::optional<bool> disabled;
    bool requested = false;
  };
  std::map<std::string, SwitchRow> switches_;
  SafetyHoldButton* haltAll_ = nullptr;
  SafetyHoldButton* liquidate_ = nullptr;
  QLabel* message_ = nullptr;
  QTimer* messageTimer_ = nullptr;
  QLabel* thoughtTitle_ = nullptr;
  QLabel* thoughtText_ = nullptr;
  QPushButton* openCopilot_ = nullptr;
  QLabel* agentStatus_ = nullptr;
  QLabel* thoughtLines_ = nullptr;
  // The first running strategy (id, name, market) once read; the loading line before.
  bool thoughtsLoaded_ = false;
  std::optional<StrategyModel> thinking_;
  std::optional<std::vector<AiStrategyLog>> thoughtLogs_;
  StreamSubscription thoughtStream_;
  bool syncRequested_ = false;
  QLabel* strategiesTitle_ = nullptr;
  QVBoxLayout* strategyRows_ = nullptr;
  QPushButton* createStrategy_ = nullptr;
  std::vector<StrategyModel> strategies_;
  Subscription requested_;
};

}  // namespace zedevid
