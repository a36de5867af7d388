/*
 * Builds, updates and removes the deal ticket as the workspace state changes. follow() either
 * hides the ticket, adjusts the one on screen or builds a new one. A built panel reads prices from
 * the chart controller's feed through a raw pointer, so the chart subscription and controller are
 * held beside it. The panel's state goes out to chartTradingProvider, and changes made on the
 * chart come back through applyState. submit() fills the request from the active market, sends it
 * through placeOtcOrder and answers the panel through its done callback.
 */
#include "app/features/workspace/presentation/workspace_deal_ticket_host.h"

#include <QPointer>
#include <QVBoxLayout>

#include "app/core/errors/exception_text.h"
#include "app/core/state/core_providers.h"
#include "app/features/chart/application/chart_providers.h"
#include "app/features/chart/application/chart_trading.h"
#include "app/features/workspace/application/workspace_providers.h"
#include "app/features/workspace/domain/workspace_texts.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/models/broker/currency_inference.h"

namespace zedevid {

namespace {

namespace wht = workspace_texts;

// The chart key of the workspace's chart.
ChartParams hostChartParams(const BrokerWorkspaceState& state) {
  ChartParams params;
  params.broker = state.broker;
  params.isDemo = state.isDemo;
  // follow() returns early without an active market, so on its paths this epic is a real one; the
  // empty string only keeps the function total.
  params.epic = state.activeMarket ? state.activeMarket->epic() : std::string();
  params.resolution = state.activeResolution;
  params.candleType = state.activeCandleType;
  params.indicators = state.activeIndicators;
  params.startDate = state.startDate;
  params.endDate = state.endDate;
  return params;
}

// A refusal as the ticket shows it: the workspace's own texts unchanged, a missing order route in
// the user's language, other failures through the error texts.
std::string refusalText(const OtcOrderResult& result, Language language) {
  // A message from the result wins over its exception. With neither, the reason stays empty and
  // the text is the prefix alone.
  std::string reason;
  if (result.message) {
    reason = *result.message;
  } else {
    try {
      // Rethrowing lets the catch clauses choose by type. The check is needed because rethrowing a
      // null exception_ptr is undefined behaviour.
      if (result.error) std::rethrow_exception(result.error);
    } catch (const PreconditionException&) {
      reason = wht::kNoOrderRoute.str(language);
    } catch (...) {
      reason = getExceptionString(result.error, language);
    }
  }
  return wht::kFailedToPlace.str(language) + reason;
}

}  // namespace

WorkspaceDealTicketHost::WorkspaceDealTicketHost(ProviderContainer& container,
                                                 std::shared_ptr<BrokerWorkspaceController> controller, QWidget* parent)
    : QWidget(parent), container_(container), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("dealTicketHost"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  hide();
}

WorkspaceDealTicketHost::~WorkspaceDealTicketHost() {
  // Withdraws the published ticket as well, so the chart does not go on drawing an order whose
  // panel is destroyed with this widget.
  chart_.close();
  if (panel_ != nullptr) container_.notifier(chartTradingProvider).clearTicket();
}

void WorkspaceDealTicketHost::applyContext(const ScreenContext& context) {
  // Kept even without a panel, because follow() hands it to the next one it builds.
  context_ = context;
  if (panel_ != nullptr) panel_->applyContext(context);
}

void WorkspaceDealTicketHost::setController(std::shared_ptr<BrokerWorkspaceController> controller) {
  if (controller == controller_) return;
  controller_ = std::move(controller);
  if (panel_ != nullptr) {
    // deleteLater leaves the panel alive until the event loop runs again. Clearing the callback
    // first stops it from publishing its state in the meantime.
    panel_->setOnStateChanged(nullptr);
    panel_->deleteLater();
    panel_ = nullptr;
  }
  shownEpic_.reset();
}

void WorkspaceDealTicketHost::follow(const BrokerWorkspaceState& state) {
  // A visible ticket without an active market is treated as hidden, since the code below reads the
  // market's epic without further checks.
  if (!state.isDealTicketVisible || !state.activeMarket) {
    if (panel_ != nullptr) {
      panel_->setOnStateChanged(nullptr);
      panel_->deleteLater();
      panel_ = nullptr;
    }
    chart_.close();
    chartController_.reset();
    shownEpic_.reset();
    shownKey_.reset();
    container_.notifier(chartTradingProvider).clearTicket();
    hide();
    return;
  }
  // The limits come from the market detail, so its arrival forces a rebuild. A ticket opened
  // without detail has shownDetail_ false; when the detail loads, the comparison fails and a new
  // panel is made, starting from the workspace state and not from the old panel's entries. A
  // changed detail for the same epic does not rebuild.
  const bool sameMarket = panel_ != nullptr && shownEpic_ == state.activeMarket->epic() &&
                          shownDetail_ == state.activeMarketDetail.has_value();
  if (sameMarket) {
    if (panel_->state().direction != state.dealTicketDirection) panel_->setDirection(state.dealTicketDirection);
    // Another period or range is another chart: the ticket reads that one and lets the old one go,
    // so no hidden chart of the old key stays alive.
    const ChartParams key = hostChartParams(state);
    if (!(shownKey_ && *shownKey_ == key)) {
      chart_.close();
      // The listener is empty on purpose: the subscription is there to hold the chart's provider,
      // not to react to it.
      chart_ = container_.listen(chartControllerProvider(key),
                                 [](const std::shared_ptr<ChartController>*, const std::shared_ptr<ChartController>&) {});
      chartController_ = container_.read(chartControllerProvider(key));
      // Until this call the panel still points at the former chart's feed, so it belongs directly
      // after the controller is replaced.
      panel_->setFeed(chartController_ ? const_cast<CandlesFeed*>(&chartController_->feed()) : nullptr);
      shownKey_ = key;
    }
    show();
    return;
  }
  if (panel_ != nullptr) {
    panel_->setOnStateChanged(nullptr);
    panel_->deleteLater();
  }
  // The chart's controller: its feed gives the ticket its prices; held while the ticket shows.
  chart_.close();
  const ChartParams params = hostChartParams(state);
  chart_ = container_.listen(chartControllerProvider(params),
                             [](const std::shared_ptr<ChartController>*, const std::shared_ptr<ChartController>&) {});
  chartController_ = container_.read(chartControllerProvider(params));

  DealTicketInputs inputs;
  inputs.broker = state.broker;
  inputs.direction = state.dealTicketDirection;
  inputs.marketDetail = state.activeMarketDetail;
  inputs.epic = state.activeMarket->epic();
  inputs.limits = DealTicketLimits::fromDetail(state.broker, state.activeMarketDetail ? &*state.activeMarketDetail : nullptr);
  inputs.feed = chartController_ ? const_cast<CandlesFeed*>(&chartController_->feed()) : nullptr;
  // The closures below capture the container and not this host, so the container must outlive
  // whatever holds them.
  ProviderContainer* c = &container_;
  inputs.connectionDown = [c] {
    ConnectivityController* connectivity = c->read(connectivityControllerProvider);
    // With no connectivity controller the connection counts as up; just reconnecting and offline
    // count as down.
    if (connectivity == nullptr) return false;
    const ConnectionStatus s = connectivity->state().status;
    return s == ConnectionStatus::reconnecting || s == ConnectionStatus::offline;
  };
  inputs.alerts = c->read(priceAlertStoreProvider);
  // A copy of its own, because inputs is moved into the panel further down.
  const std::string epic = inputs.epic;
  inputs.workingOrders = [c, epic]() -> std::size_t {
    WorkspacePositions* positions = c->read(workspacePositionsProvider);
    return positions != nullptr ? positions->workingOrdersFor(epic).size() : 0;
  };
  // The panel must not keep the workspace controller alive; once that is gone, the close callback
  // does nothing.
  std::weak_ptr<BrokerWorkspaceController> weak = controller_;
  panel_ = new DealTicketPanel(
      std::move(inputs),
      [weak] {
        if (auto controller = weak.lock()) controller->closeDealTicket();
      },
      [this](const CreatePositionRequest& request, std::function<void(std::optional<DealTicketPanel::Refusal>)> done) {
        submit(request, std::move(done));
      },
      this);
  layout()->addWidget(panel_);
  // The chart draws the ticket's order and writes its dragged stop and limit back.
  ChartDealTicket shared;
  // The fixed part of the published ticket. Each publish copies it and adds the current state, so
  // detail and limits stay as they were when the panel was built, another reason why arriving
  // detail needs a rebuild.
  shared.epic = state.activeMarket->epic();
  shared.broker = state.broker;
  shared.detail = state.activeMarketDetail;
  shared.limits = DealTicketLimits::fromDetail(state.broker, state.activeMarketDetail ? &*state.activeMarketDetail : nullptr);
  // The chart's write-back callback can outlive the panel; the QPointer turns null then and the
  // change is dropped.
  QPointer<DealTicketPanel> written(panel_);
  auto publish = [c, shared, written](const DealTicketState& ticket) {
    ChartDealTicket next = shared;
    next.state = ticket;
    c->notifier(chartTradingProvider).showTicket(std::move(next), [written](const DealTicketState& change) {
      if (written) written->applyState(change);
    });
  };
  panel_->setOnStateChanged(publish);
  // The callback reports later changes, so the opening state is published by hand; otherwise the
  // chart would have no ticket until the first edit.
  publish(panel_->state());
  shownEpic_ = state.activeMarket->epic();
  shownKey_ = params;
  shownDetail_ = state.activeMarketDetail.has_value();
  panel_->applyContext(context_);
  show();
}

void WorkspaceDealTicketHost::submit(const CreatePositionRequest& request,
                                     std::function<void(std::optional<DealTicketPanel::Refusal>)> done) {
  const BrokerWorkspaceState& state = controller_->state();
  // A refusal is a function of the language and not a finished text, so it can be worded again
  // after a language switch.
  if (!state.activeMarket) return done([](Language l) { return wht::kNoActiveMarket.str(l); });
  CreatePositionRequest::Fields f = request.fields();
  std::string currency;
  // The currency marked as default wins, otherwise the first listed. With USD and EUR where EUR is
  // the default, the order gets EUR; with no default it gets USD. Without detail or with an empty
  // list, it is inferred from the epic and broker.
  if (state.activeMarketDetail && !state.activeMarketDetail->instrument().currencies().empty()) {
    const auto& currencies = state.activeMarketDetail->instrument().currencies();
    currency = currencies.front().code();
    for (const auto& c : currencies) {
      if (c.isDefault()) {
        currency = c.code();
        break;
      }
    }
  } else {
    currency = CurrencyInference::inferQuoteCurrency(state.activeMarket->epic(), state.broker);
  }
  f.currencyCode = currency;
  f.epic = state.activeMarket->epic();
  f.expiry = state.activeMarket->expiry();
  // Whatever the ticket put in these three fields is dropped before the order goes out.
  f.level.reset();
  f.quoteId.reset();
  f.timeInForce.reset();
  // The result may come after this host is destroyed. The callback then finds the token expired
  // and returns without refreshing positions or calling done.
  std::weak_ptr<int> alive = alive_;
  ProviderContainer* c = &container_;
  // Holds the controller the order was sent through, so the closing step reaches that one even if
  // setController() has replaced it since.
  auto controller = controller_;
  controller_->placeOtcOrder(CreatePositionRequest(std::move(f)),
                             [alive, c, controller, done = std::move(done)](OtcOrderResult result) {
                               if (alive.expired()) return;
                               if (!result.ok) return done([result](Language l) { return refusalText(result, l); });
                               if (WorkspacePositions* positions = c->read(workspacePositionsProvider)) positions->refresh();
                               // An empty refusal means success. It is reported before the ticket
                               // is closed, because closing can lead follow() to drop the panel
                               // that waits for the answer.
                               done(std::nullopt);
                               controller->closeDealTicket();
                             });
}

}  // namespace zedevid
