#pragma once

// The deal ticket: the side panel in which the trader prepares a market order for the active
// market. It keeps the ticket's values (one `DealTicketState`), shows the order's levels, money at
// risk and indicative costs on every keystroke, runs the ticket's own checks on submit and hands
// the order to its host; a refusal is shown in the panel, which stays open with its inputs.

#include <QFrame>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "app/core/widgets/screen.h"
#include "app/features/workspace/application/price_alert_store.h"
#include "app/features/chart/domain/deal_ticket.h"
#include "domain/candles/candles_feed.h"
#include "domain/core/subscription.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace zedevid {

struct AppThemeStyle;

struct DealTicketInputs {
  SupportedBroker broker = SupportedBroker::binance;
  TradeDirection direction = TradeDirection::buy;
  std::optional<MarketDetail> marketDetail;
  std::string epic;
  DealTicketLimits limits;
  // The chart's candles (none: no price yet).
  CandlesFeed* feed = nullptr;
  // Whether the market connection is down now.
  std::function<bool()> connectionDown;
  // Working orders of the market for the tab.
  std::function<std::size_t()> workingOrders;
  // The user's price alerts (none: the tab says so).
  PriceAlertStore* alerts = nullptr;
};

class DealTicketPanel : public QFrame {
 public:
  // A refusal worded in a language, so a refusal on screen follows a change of language.
  using Refusal = std::function<std::string(Language)>;
  // `done` gets the refusal to show, none when the order was taken (the host closes the ticket).
  using Submit = std::function<void(const CreatePositionRequest& request, std::function<void(std::optional<Refusal>)> done)>;

  DealTicketPanel(DealTicketInputs inputs, std::function<void()> onClose, Submit onSubmit, QWidget* parent = nullptr);
  ~DealTicketPanel() override;

  void applyContext(const ScreenContext& context);
  // The host opened the ticket again for a side.
  void setDirection(TradeDirection direction);
  // The chart's feed the prices come from, when the chart is built again (another period): what
  // the trader typed stays.
  void setFeed(CandlesFeed* feed);

  const DealTicketState& state() const { return state_; }
  // Recomputes the levels, money and costs from the state and the newest quote.
  void updateEstimate();
  // The newest quote: ask and bid, the close where a candle carries none (the exchanges' klines).
  std::pair<double, double> quotes() const;
  // Told after every change of the values (typed, chosen or applied).
  void setOnStateChanged(std::function<void(const DealTicketState&)> listener) { onStateChanged_ = std::move(listener); }
  // Values changed elsewhere (a stop line dragged on the chart): the boxes show them.
  void applyState(const DealTicketState& state);

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void build();
  void onTextChanged();
  void onStopUnitChosen(DealDistanceType type, bool stop);
  void submit();
  void showMessage(Refusal refusal, bool warning);
  void rewriteBoxes();
  QWidget* buildAlertTab();
  void renderAlerts();
  void createAlert();
  void fitTabLabels();
  QStringList tabTexts_;
  int tabThemePx_ = 12;  // the tabs' font size in the window's theme

  DealTicketInputs inputs_;
  std::function<void()> onClose_;
  Submit onSubmit_;
  std::function<void(const DealTicketState&)> onStateChanged_;
  ScreenContext context_;
  DealTicketState state_;
  BrokerExecutionCostModel costs_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  Subscription feedChanges_;

  QStackedWidget* tabs_ = nullptr;
  std::vector<QPushButton*> tabButtons_;
  QPushButton* closeButton_ = nullptr;
  QPushButton* sellBox_ = nullptr;
  QPushButton* buyBox_ = nullptr;
  QLabel* spread_ = nullptr;
  QLabel* quantityLabel_ = nullptr;
  QLineEdit* quantity_ = nullptr;
  QComboBox* quantityType_ = nullptr;
  QLabel* quantityCaption_ = nullptr;
  QLabel* stopLabel_ = nullptr;
  QComboBox* stopType_ = nullptr;
  QLineEdit* stop_ = nullptr;
  QComboBox* stopUnit_ = nullptr;
  QLabel* stopCaption_ = nullptr;
  QLabel* limitLabel_ = nullptr;
  QLineEdit* limit_ = nullptr;
  QComboBox* limitUnit_ = nullptr;
  QLabel* limitCaption_ = nullptr;
  QLabel* rewardRisk_ = nullptr;
  QPushButton* netOff_ = nullptr;
  QPushButton* forceOpen_ = nullptr;
  QLabel* marginName_ = nullptr;
  QLabel* margin_ = nullptr;
  QLabel* estimated_ = nullptr;
  QPushButton* feesLink_ = nullptr;
  DealTicketFeesBreakdown lastFees_;
  QLabel* openingName_ = nullptr;
  QLabel* opening_ = nullptr;
  QLabel* closingName_ = nullptr;
  QLabel* closing_ = nullptr;
  QLabel* fundingName_ = nullptr;
  QLabel* funding_ = nullptr;
  QLabel* totalName_ = nullptr;
  QLabel* total_ = nullptr;
  QLabel* message_ = nullptr;
  // What the message shows, worded again on a change of language.
  Refusal shown_;
  bool shownWarning_ = false;
  QPushButton* submit_ = nullptr;
  QLabel* workingOrders_ = nullptr;
  QLabel* info_ = nullptr;
  AlertTriggerCondition alertCondition_ = AlertTriggerCondition::crossesAbove;
  QLabel* alertTitle_ = nullptr;
  QPushButton* alertAbove_ = nullptr;
  QPushButton* alertBelow_ = nullptr;
  QLineEdit* alertPrice_ = nullptr;
  QLineEdit* alertNote_ = nullptr;
  QPushButton* alertSet_ = nullptr;
  QLabel* alertMessage_ = nullptr;
  QLabel* alertCount_ = nullptr;
  QWidget* alertList_ = nullptr;
  Subscription alertChanges_;
  bool writing_ = false;
  // The theme and side the boxes and the submit button were last styled for.
  const AppThemeStyle* styledWith_ = nullptr;
  bool styledBuy_ = false;
};

}  // namespace zedevid
