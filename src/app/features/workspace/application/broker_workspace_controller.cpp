/*
 * Runs one broker chart workspace: it holds the open markets, resolution, indicators and panel
 * visibility, and saves that layout as a chart profile. User actions build a set of changes, copy
 * them onto the current state and pass the result through replace, which stores and emits it;
 * those that alter the saved layout then call saveProfile, which writes after a delay. Callbacks
 * that may outlive the controller hold a weak reference to alive_ and check it before touching
 * members. The same code guards order placement, through an OrderGate that can also be used
 * without a workspace. At the end, providers wire the controller to repositories and services, and
 * a notifier republishes the state of the active workspace.
 */
#include "app/features/workspace/application/broker_workspace_controller.h"

#include "app/features/market_data/application/multi_window_manager.h"

#include "app/core/state/core_providers.h"
#include "app/features/strategies/application/ai_strategy_intake.h"
#include "app/features/market_data/application/market_data_providers.h"
#include "app/features/market_data/application/market_search_providers.h"
#include "app/features/market_data/domain/default_symbols.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "domain/core/crypto.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/logging/app_log.h"
#include "domain/services/outcome.h"

namespace zedevid {

namespace {

constexpr const char* kWorkspaceControllerTag = "BrokerWorkspaceController";

// Decides the read-only default in OrderGate::readOnlyNow when no explicit flag is known: these
// two brokers then count as read-only, the others as tradable.
bool publicFeedBroker(SupportedBroker broker) {
  return broker == SupportedBroker::binance || broker == SupportedBroker::bybit;
}

// A market known only by its symbol, until (or unless) its lookup answers.
MarketData placeholderMarket(const std::string& epic) {
  // The epic doubles as the display name, and the market counts as closed until real data replaces
  // it.
  MarketData::Fields placeholder;
  placeholder.epic = epic;
  placeholder.instrumentName = epic;
  placeholder.expiry = "-";
  placeholder.marketStatus = MarketStatus::CLOSED;
  placeholder.updateTime = DateTime::now();
  placeholder.updateTimeUTC = DateTime::now().toUtc();
  return MarketData(std::move(placeholder));
}

}  // namespace

// Builds the first state from the route parameters, then picks one source for the layout: a named
// profile wins, then an explicit epic, then the signed-in user's latest profile. The lookups may
// answer at once or later, so their handlers manage building_ and restoring_ themselves.
BrokerWorkspaceController::BrokerWorkspaceController(BrokerWorkspaceParams params, Deps deps)
    : params_(std::move(params)), deps_(std::move(deps)), state_(BrokerWorkspaceState::empty(params_.broker, params_.isDemo)) {
  BrokerWorkspaceChanges first;
  first.activeResolution = workspaceResolutionFromText(params_.resolution);
  first.isStrategyBuilderVisible = params_.showBuilder;
  // An explicit showReport wins; without one the report follows the builder. With showBuilder true
  // and showReport unset, both panels open.
  first.isStrategyReportVisible = params_.showReport.value_or(params_.showBuilder);
  state_ = state_.copyWith(first);
  currentProfileId_ = params_.profileId;
  // While this is set saveProfile returns at once, so filling in the first state never schedules a
  // write.
  building_ = true;
  if (params_.initialMarketData) openMarket(*params_.initialMarketData);
  std::weak_ptr<int> alive = alive_;
  if (params_.profileId && deps_.getProfile) {
    restoring_ = true;
    deps_.getProfile(*params_.profileId, [this, alive](std::optional<ChartProfile> profile) {
      if (alive.expired()) return;
      restoreProfile(profile);
    });
  } else if (params_.epic && !params_.profileId) {
    if (!state_.activeMarket || state_.activeMarket->epic() != *params_.epic) {
      openMarket(placeholderMarket(*params_.epic));
    }
  } else if (!params_.profileId && deps_.getLatestProfile && deps_.userId && deps_.userId()) {
    // Layouts are the signed-in user's own: signed out there is none to redirect to and none to save.
    restoring_ = true;
    deps_.getLatestProfile([this, alive](std::optional<ChartProfile> latest) {
      if (alive.expired()) return;
      openLatestOrDefault(latest);
    });
  }
  building_ = false;
}

// Applies a stored profile in two steps: settings and panels first, then its market once the
// lookup answers. A missing profile yields the minute resolution and no indicators, and leaves the
// open market alone.
void BrokerWorkspaceController::restoreProfile(const std::optional<ChartProfile>& profile) {
  building_ = true;
  BrokerWorkspaceChanges c;
  if (!profile) {
    c.activeResolution = Resolution::MINUTE;
    c.activeIndicators = std::vector<IndicatorSettings>{};
  } else {
    c.activeResolution = profile->resolution();
    c.activeIndicators = profile->indicators();
    // A read-only workspace keeps the strategy panels closed, whatever the profile or the route
    // asks for.
    if (isReadOnlySync()) {
      c.isStrategyBuilderVisible = c.isStrategyViewVisible = c.isStrategyReportVisible = false;
    } else {
      // The route can force the builder open but cannot force it closed: showBuilder false still
      // opens it when the profile had it visible.
      c.isStrategyBuilderVisible = params_.showBuilder || profile->isStrategyBuilderVisible();
      c.isStrategyViewVisible = profile->isStrategyViewVisible();
      c.isStrategyReportVisible =
          params_.showReport.value_or(params_.showBuilder || profile->isStrategyReportVisible());
    }
    c.strategyReportHeightRatio = profile->strategyReportHeightRatio();
    c.strategyBuilderWidthRatio = profile->strategyBuilderWidthRatio();
    c.chartPanelHeights = profile->chartPanelHeights();
    // The active strategy is stored per market, so a profile without an epic has nothing to attach
    // its strategy to.
    if (profile->activeStrategyId() && deps_.setActiveStrategy && !profile->marketEpic().empty()) {
      deps_.setActiveStrategy(profile->marketEpic(), *profile->activeStrategyId());
    }
  }
  replace(state_.copyWith(c));
  // A lookup is needed only when the profile names a market other than the active one. With BTC
  // active and a profile for BTC, the market already open is kept.
  const bool lookUp = profile && !profile->marketEpic().empty() &&
                      (!state_.activeMarket || state_.activeMarket->epic() != profile->marketEpic());
  if (!lookUp || !deps_.findMarket) {
    building_ = false;
    restoring_ = false;
    // The state is unchanged here; it is emitted again so that listeners are notified after
    // restoring_ has been cleared.
    if (profile) replace(state_);
    return;
  }
  building_ = false;
  std::weak_ptr<int> alive = alive_;
  deps_.findMarket(profile->marketEpic(), [this, alive](std::optional<MarketData> market) {
    if (alive.expired()) return;
    // Raised again because the answer can come long after the constructor ended. If no market is
    // found, nothing is opened and the current market stays.
    building_ = true;
    if (market) openMarket(*market);
    building_ = false;
    restoring_ = false;
    replace(state_);
  });
}

// Handles the answer for a workspace opened without profile or epic. A latest profile becomes a
// pending redirect rather than being applied here; otherwise an open market is kept, and failing
// that the broker's default market is opened.
void BrokerWorkspaceController::openLatestOrDefault(const std::optional<ChartProfile>& latest) {
  if (latest) {
    // Taking over the id makes any later save update this profile instead of creating a new one.
    currentProfileId_ = latest->id();
    // Only the first build sets the redirect; no copy does.
    BrokerWorkspaceState next = state_;
    next.pendingRedirect = latest->id();
    restoring_ = false;
    replace(std::move(next));
    return;
  }
  if (state_.activeMarket) {
    restoring_ = false;
    replace(state_);
    return;
  }
  const MarketData fallback = DefaultSymbols::defaultFirstMarket(params_.broker);
  std::weak_ptr<int> alive = alive_;
  // Shared by both paths below: an empty answer, or no lookup at all, falls back to the built-in
  // default market. building_ is cleared before the save at the end, which would otherwise be
  // ignored, even when all this runs inside the constructor.
  auto open = [this, alive, fallback](std::optional<MarketData> market) {
    if (alive.expired()) return;
    // A market the trader picked while the lookup ran is kept, and is not a first layout.
    if (state_.activeMarket) {
      restoring_ = false;
      return replace(state_);
    }
    building_ = true;
    openMarket(market.value_or(fallback));
    building_ = false;
    restoring_ = false;
    replace(state_);
    // A workspace that opened on the default market is saved as the account's first layout.
    saveProfile();
  };
  if (deps_.findMarket) return deps_.findMarket(fallback.epic(), std::move(open));
  open(std::nullopt);
}

// Removes the redirect from the state and emits; the layout is not saved, as the redirect is not
// part of a profile.
void BrokerWorkspaceController::clearPendingRedirect() {
  BrokerWorkspaceChanges c;
  c.clearPendingRedirect = true;
  replace(state_.copyWith(c));
}

void BrokerWorkspaceController::updateStrategyReportHeightRatio(double ratio) {
  BrokerWorkspaceChanges c;
  c.strategyReportHeightRatio = ratio;
  replace(state_.copyWith(c));
  saveProfile();
}

void BrokerWorkspaceController::updateStrategyBuilderWidthRatio(double ratio) {
  BrokerWorkspaceChanges c;
  c.strategyBuilderWidthRatio = ratio;
  replace(state_.copyWith(c));
  saveProfile();
}

BrokerWorkspaceController::~BrokerWorkspaceController() {
  // Zero means that no save is waiting, so there is nothing to flush.
  if (saveTimer_ == 0) return;
  // Flushed, not dropped: the last change before the workspace closed is kept.
  if (deps_.loop != nullptr) deps_.loop->cancel(saveTimer_);
  saveTimer_ = 0;
  // Uses the snapshot and strategy id captured by saveProfile, so the write needs no fresh read of
  // the workspace.
  if (pendingSnapshot_) writeProfile(*pendingSnapshot_, pendingHeights_);
}

// Schedules a delayed write of the current layout. Each call replaces the snapshot and restarts
// the delay, so three quick changes lead to one write holding the last state. Nothing is scheduled
// without an active market or an event loop. Call it after replace, since it copies state_ as it
// stands.
void BrokerWorkspaceController::saveProfile(std::optional<std::vector<double>> panelHeights) {
  // The first state is the route's, not a change of the layout.
  if (building_) return;
  if (!state_.activeMarket || deps_.loop == nullptr) return;
  pendingSnapshot_ = state_;
  pendingHeights_ = std::move(panelHeights);
  // Read now: a save flushed at the end must not read the window's entries as they go.
  pendingStrategyId_ = deps_.activeStrategyId ? deps_.activeStrategyId(state_.activeMarket->epic()) : std::nullopt;
  if (saveTimer_ != 0) deps_.loop->cancel(saveTimer_);
  std::weak_ptr<int> alive = alive_;
  saveTimer_ = deps_.loop->schedule(kSaveDebounce, [this, alive] {
    if (alive.expired()) return;
    // Cleared first, as the timer has fired: a later save must not cancel it and the destructor
    // must not take it for a waiting one.
    saveTimer_ = 0;
    if (!pendingSnapshot_) return;
    // Moved out and reset before writing, so the same snapshot cannot be written twice.
    const BrokerWorkspaceState snapshot = std::move(*pendingSnapshot_);
    pendingSnapshot_.reset();
    writeProfile(snapshot, pendingHeights_);
    if (pendingHeights_) {
      BrokerWorkspaceChanges c;
      // Panel heights reach the state only after the write; later snapshots then carry them
      // without the caller passing them again. This uses replace alone, so it does not schedule
      // another save.
      c.chartPanelHeights = pendingHeights_;
      replace(state_.copyWith(c));
    }
  });
}

// Turns a snapshot into a chart profile and hands it to the store. Without a signed-in user, a
// store or an active market the write is dropped silently.
void BrokerWorkspaceController::writeProfile(const BrokerWorkspaceState& snapshot,
                                             const std::optional<std::vector<double>>& heights) {
  const std::optional<std::string> user = deps_.userId ? deps_.userId() : std::nullopt;
  if (!user || !deps_.upsertProfile || !snapshot.activeMarket) return;
  // A whole UUID: short ids collide between users.
  if (!currentProfileId_) currentProfileId_ = uuidV4();
  const DateTime now = DateTime::now();
  ChartProfile::Fields f;
  f.id = *currentProfileId_;
  f.userId = *user;
  f.name = snapshot.activeMarket->instrumentName() + " - " + std::string(workspaceResolutionText(snapshot.activeResolution));
  f.marketEpic = snapshot.activeMarket->epic();
  f.resolution = snapshot.activeResolution;
  f.indicators = snapshot.activeIndicators;
  f.isStrategyBuilderVisible = snapshot.isStrategyBuilderVisible;
  f.isStrategyViewVisible = snapshot.isStrategyViewVisible;
  f.isStrategyReportVisible = snapshot.isStrategyReportVisible;
  f.strategyReportHeightRatio = snapshot.strategyReportHeightRatio;
  f.strategyBuilderWidthRatio = snapshot.strategyBuilderWidthRatio;
  // Heights given with the save win over those in the snapshot; without them the snapshot's own
  // heights are kept.
  f.chartPanelHeights = heights ? heights : snapshot.chartPanelHeights;
  f.isDemo = snapshot.isDemo;
  f.broker = snapshot.broker;
  // An empty id and the text "none" both mean no strategy, so neither is stored as one.
  if (pendingStrategyId_ && !pendingStrategyId_->empty() && *pendingStrategyId_ != "none") f.activeStrategyId = pendingStrategyId_;
  f.createdAt = now;
  f.updatedAt = now;
  // The callback captures nothing from the controller, so it can still run after the destructor
  // has flushed a save. A failure is only logged.
  deps_.upsertProfile(ChartProfile(std::move(f)), [](std::exception_ptr error) {
    if (error) AppLog::e("Failed to save the workspace layout", kWorkspaceControllerTag, errorText(error));
  });
}

// The single path by which state changes reach listeners. The new state is stored before the emit,
// so a listener that asks the controller for its state sees the new one.
void BrokerWorkspaceController::replace(BrokerWorkspaceState next) {
  state_ = std::move(next);
  changes_.emit(state_);
}

void BrokerWorkspaceController::logEvent(AnalyticsEventType type, Json metadata) {
  if (deps_.analytics != nullptr) deps_.analytics->logEvent(type, AnalyticsFeature::broker, std::nullopt, std::move(metadata));
}

// The trader's way to add a market: it opens the market, logs the event and saves. Restoring code
// calls openMarket directly and so avoids the event.
void BrokerWorkspaceController::addMarket(const MarketData& market) {
  openMarket(market);
  logEvent(AnalyticsEventType::symbolSearched,
           Json{{"epic", market.epic()}, {"instrument_name", market.instrumentName()}, {"action", "add_market"}});
  saveProfile();
}

// Makes the market active and adds it to the open ones unless its epic is already there. With A
// and B open, opening B leaves two entries and only moves the active mark. It does not save;
// callers decide that.
void BrokerWorkspaceController::openMarket(const MarketData& market) {
  BrokerWorkspaceChanges changes;
  std::vector<MarketData> markets = state_.selectedMarkets;
  bool open = false;
  for (const auto& m : markets) open = open || m.epic() == market.epic();
  if (!open) markets.push_back(market);
  changes.selectedMarkets = std::move(markets);
  changes.activeMarket = market;
  // The old detail belongs to the previous market. Kept, it would let placeOtcOrder check an order
  // against the wrong market's rules.
  changes.clearActiveMarketDetail = true;
  replace(state_.copyWith(changes));
  if (!deps_.gate.markets) return;
  // The detail is read from the market's naming rules at once; a detail for a market that is no
  // longer the active one is dropped.
  try {
    MarketDetail detail = deps_.gate.markets->getMarketDetails(market.epic());
    if (!state_.activeMarket || state_.activeMarket->epic() != market.epic()) return;
    BrokerWorkspaceChanges withDetail;
    withDetail.activeMarketDetail = std::move(detail);
    replace(state_.copyWith(withDetail));
  } catch (const std::exception& error) {
    // A failed detail read leaves the market open and active, only without detail; orders are then
    // checked without the market's own limits.
    AppLog::e("Error in _fetchAndUpdateDetail for " + market.epic(), kWorkspaceControllerTag, std::string(error.what()));
  }
}

// The analytics event is logged only for a real change, but choosing the current resolution again
// still emits and saves.
void BrokerWorkspaceController::setResolution(Resolution resolution) {
  if (resolution != state_.activeResolution) {
    // Built before the state is replaced, since the old resolution is read from state_.
    Json metadata{{"from_resolution", workspaceResolutionText(state_.activeResolution)},
                  {"to_resolution", workspaceResolutionText(resolution)}};
    if (state_.activeMarket) metadata["epic"] = state_.activeMarket->epic();
    logEvent(AnalyticsEventType::timeframeChanged, std::move(metadata));
  }
  BrokerWorkspaceChanges c;
  c.activeResolution = resolution;
  replace(state_.copyWith(c));
  saveProfile();
}

void BrokerWorkspaceController::setDateRange(std::optional<DateTime> start, std::optional<DateTime> end) {
  BrokerWorkspaceChanges c;
  c.startDate = start;
  c.endDate = end;
  // An empty date in the changes cannot by itself say "remove", so clearing has its own flag, set
  // only when both ends are absent.
  c.clearDates = !start && !end;
  replace(state_.copyWith(c));
  saveProfile();
}

void BrokerWorkspaceController::toggleStrategyBuilder(bool visible) {
  BrokerWorkspaceChanges c;
  c.isStrategyBuilderVisible = visible;
  // Builder, strategy view and AI assistant exclude each other, so showing one closes the other
  // two. Hiding the builder leaves the others untouched.
  if (visible) c.isStrategyViewVisible = c.isAiAssistantVisible = false;
  replace(state_.copyWith(c));
  saveProfile();
}

void BrokerWorkspaceController::toggleStrategyView(bool visible) {
  BrokerWorkspaceChanges c;
  c.isStrategyViewVisible = visible;
  if (visible) c.isStrategyBuilderVisible = c.isAiAssistantVisible = false;
  replace(state_.copyWith(c));
  saveProfile();
}

void BrokerWorkspaceController::toggleAiAssistant() {
  BrokerWorkspaceChanges c;
  c.isAiAssistantVisible = !state_.isAiAssistantVisible;
  // Only opening the assistant closes the other two panels. Unlike their toggles, this one
  // schedules no save, as the assistant's visibility is not among the profile's fields.
  if (*c.isAiAssistantVisible) c.isStrategyBuilderVisible = c.isStrategyViewVisible = false;
  replace(state_.copyWith(c));
}

void BrokerWorkspaceController::toggleStrategyReport() {
  BrokerWorkspaceChanges c;
  // The report stands outside the exclusive group, so it can be open beside the builder or the
  // strategy view.
  c.isStrategyReportVisible = !state_.isStrategyReportVisible;
  replace(state_.copyWith(c));
  saveProfile();
}

void BrokerWorkspaceController::hideStrategyPanels() {
  BrokerWorkspaceChanges c;
  c.isStrategyBuilderVisible = c.isStrategyViewVisible = c.isStrategyReportVisible = c.isAiAssistantVisible = false;
  replace(state_.copyWith(c));
  saveProfile();
}

void BrokerWorkspaceController::toggleDom(std::optional<bool> value) {
  BrokerWorkspaceChanges c;
  // An explicit value is applied as given; without one the current visibility is flipped. The
  // result is emitted but not saved.
  c.isDomVisible = value.value_or(!state_.isDomVisible);
  replace(state_.copyWith(c));
}

void BrokerWorkspaceController::updateIndicators(std::vector<IndicatorSettings> indicators) {
  BrokerWorkspaceChanges c;
  c.activeIndicators = std::move(indicators);
  replace(state_.copyWith(c));
  saveProfile();
}

void BrokerWorkspaceController::toggleVolumeProfile() {
  BrokerWorkspaceChanges c;
  c.isVolumeProfileVisible = !state_.isVolumeProfileVisible;
  replace(state_.copyWith(c));
}

void BrokerWorkspaceController::setDrawingTool(std::optional<std::string> tool) {
  BrokerWorkspaceChanges c;
  // No tool means deselect, which needs the separate clear flag because an unset field in the
  // changes says nothing about removal.
  if (tool) c.activeDrawingTool = std::move(tool);
  else c.clearActiveDrawingTool = true;
  replace(state_.copyWith(c));
}

// Creates a default strategy for the active market and reports through done whether it was stored.
// The creating flag is raised at the start and lowered on both success and failure. Without an
// active market it reports false and changes nothing.
void BrokerWorkspaceController::createNewStrategy(std::function<void(bool)> done) {
  if (!state_.activeMarket) return done(false);
  const std::string epic = state_.activeMarket->epic();
  BrokerWorkspaceChanges start;
  start.activeIndicators = std::vector<IndicatorSettings>{};
  start.isCreatingStrategy = true;
  replace(state_.copyWith(start));
  saveProfile();
  StrategyByMarketChanges changes;
  // Ties the new strategy to the market active now; the epic is captured, so a later market switch
  // does not change which market the strategy is set for.
  changes.recommendedMarkets = std::vector<std::string>{epic};
  changes.broker = state_.broker;
  const std::string user = deps_.userId ? deps_.userId().value_or("") : "";
  const StrategyByMarket strategy = StrategyByMarket::createDefault(uuidV4(), user).copyWith(changes);
  auto stored = [this, alive = std::weak_ptr<int>(alive_), epic, id = strategy.id(), done](std::optional<std::string> error) {
    if (error) AppLog::e("Error generating new strategy state", kWorkspaceControllerTag, *error);
    // The controller is gone, so no state is touched, but the caller still learns whether the
    // store succeeded.
    if (alive.expired()) return done(!error.has_value());
    if (error) {
      BrokerWorkspaceChanges back;
      back.isCreatingStrategy = false;
      replace(state_.copyWith(back));
      return done(false);
    }
    // Must come before the save below, because saveProfile reads the market's active strategy id
    // at the moment it is called.
    if (deps_.setActiveStrategy) deps_.setActiveStrategy(epic, id);
    if (deps_.reloadStrategy) deps_.reloadStrategy(epic, id);
    BrokerWorkspaceChanges shown;
    shown.isStrategyBuilderVisible = true;
    shown.isStrategyReportVisible = true;
    shown.isCreatingStrategy = false;
    replace(state_.copyWith(shown));
    // The layout names the market's new strategy, so a restart reopens it.
    saveProfile();
    done(true);
  };
  // A missing store goes through the same error path, which lowers the creating flag and reports
  // false.
  if (!deps_.createStrategy) return stored(std::string("no strategy store"));
  deps_.createStrategy(strategy, std::move(stored));
}

void BrokerWorkspaceController::openDealTicket(TradeDirection direction) {
  BrokerWorkspaceChanges c;
  c.isDealTicketVisible = true;
  c.dealTicketDirection = direction;
  replace(state_.copyWith(c));
}

void BrokerWorkspaceController::closeDealTicket() {
  BrokerWorkspaceChanges c;
  c.isDealTicketVisible = false;
  replace(state_.copyWith(c));
}

bool BrokerWorkspaceController::isReadOnlySync() const { return deps_.gate.readOnlyNow(params_.broker); }

// Places an order under this workspace's gate and the active market's detail, if loaded. The
// analytics event is logged only after the order has been accepted, and only while the controller
// lives; done is passed on regardless of that.
void BrokerWorkspaceController::placeOtcOrder(const CreatePositionRequest& request,
                                              std::function<void(OtcOrderResult)> done) {
  std::weak_ptr<int> alive = alive_;
  placeGuardedOrder(params_.broker, deps_.gate, request, state_.activeMarketDetail ? &*state_.activeMarketDetail : nullptr,
                    std::move(done), [this, alive](const CreatePositionRequest& order) {
                      if (alive.expired()) return;
                      logEvent(AnalyticsEventType::orderPlaced,
                               Json{{"epic", order.epic()}, {"direction", enumName(order.direction())},
                                    {"size", order.size().toDouble()}, {"deal_reference", order.dealReference().value_or("")}});
                    });
}

// An explicit flag wins. Without one the broker decides: binance with no flag is read-only, while
// binance with the flag false can trade.
bool OrderGate::readOnlyNow(SupportedBroker broker) const {
  const std::optional<bool> flag = readOnly ? readOnly() : std::nullopt;
  return flag.value_or(publicFeedBroker(broker));
}

// The common path for orders: forward if the gate has a forwarder, otherwise check read-only mode,
// connection and the market's limits in that order, then create the position. Each outcome reaches
// done: refusals carry a message, failures an exception. The detail pointer is used only before
// this function returns, so it may point to a caller's local.
void placeGuardedOrder(SupportedBroker broker, const OrderGate& gate, const CreatePositionRequest& request,
                       const MarketDetail* detail, std::function<void(OtcOrderResult)> done,
                       std::function<void(const CreatePositionRequest&)> placed) {
  if (gate.forward) {
    // Forwarding comes before the checks below, so none of them run in the sending window. Here
    // placed receives the request as sent, possibly without a deal reference.
    return gate.forward(request, [request, done = std::move(done), placed = std::move(placed)](OtcOrderResult result) {
      if (result.ok && placed) placed(request);
      done(std::move(result));
    });
  }
  if (gate.readOnlyNow(broker)) return done(OtcOrderResult{false, std::string("Workspace is in read-only mode."), nullptr});
  // A gate without a connection source counts as connected. Only reconnecting and offline block
  // the order; other states let it through.
  const ConnectionStatus status = gate.connection ? gate.connection() : ConnectionStatus::connected;
  if (status == ConnectionStatus::reconnecting || status == ConnectionStatus::offline) {
    AppLog::w("OTC order rejected: Market connection is degraded or offline", kWorkspaceControllerTag);
    return done(OtcOrderResult{false, std::string("Order rejected: Market connection is degraded or offline."), nullptr});
  }
  // Keeps the caller's deal reference or generates one, so the order sent and the one handed to
  // placed carry the same reference.
  const CreatePositionRequest order = request.copyWith(request.dealReference().value_or(uuidV4()));
  std::optional<double> minSize;
  std::optional<double> step;
  // Each limit stays empty unless the market supplies it. With a minimum deal size of 0.5 and no
  // step distance, validation gets 0.5 and an empty step.
  if (detail != nullptr) {
    const auto& rules = detail->dealingRules();
    if (rules.minDealSize()) minSize = rules.minDealSize()->value();
    if (rules.minStepDistance()) step = rules.minStepDistance()->value();
  }
  const auto [accepted, message] = order.validatePreTrade(broker, minSize, step);
  if (!accepted) {
    AppLog::w("Pre-trade validation rejected: " + message.value_or(""), kWorkspaceControllerTag);
    return done(OtcOrderResult{false, message, nullptr});
  }
  // Checked last, so a missing market service shows as an error only for an order that passed the
  // other checks.
  if (!gate.markets) return done(OtcOrderResult{false, std::nullopt, std::make_exception_ptr(PreconditionException())});
  gate.markets->createPosition(order, [order, done = std::move(done), placed = std::move(placed)](Outcome<PositionResponse> answer) {
    if (answer) {
      if (placed) placed(order);
      return done(OtcOrderResult{true, std::nullopt, nullptr});
    }
    AppLog::e("Error placing OTC order", kWorkspaceControllerTag, errorText(answer.error()));
    done(OtcOrderResult{false, std::nullopt, answer.error()});
  });
}

// Builds a gate from the container's providers. The read-only flag and connection status are read
// at each order, so later changes count, while the market service and the window host are fixed
// now. The gate keeps a plain pointer to the container, which must outlive it.
OrderGate orderGateFor(ProviderContainer& container, const BrokerEnvKey& key) {
  OrderGate gate;
  ProviderContainer* c = &container;
  gate.readOnly = [c, key]() -> std::optional<bool> {
    // A value still loading or failed gives no flag, which leaves the decision to the broker
    // default in readOnlyNow.
    const auto value = c->read(isBrokerReadOnlyProvider(key));
    if (const bool* flag = value.valueOrNull()) return *flag;
    return std::nullopt;
  };
  ConnectivityController* connectivity = container.read(connectivityControllerProvider);
  gate.connection = [connectivity] {
    return connectivity != nullptr ? connectivity->state().status : ConnectionStatus::connected;
  };
  gate.markets = container.read(marketsServiceProvider);
  auto host = container.read(windowHostProvider);
  // Only windows other than the main one get a forwarder; their orders are placed by a call to the
  // main window.
  if (host && host->currentWindowId() != kMainWindowId) {
    gate.forward = [host](const CreatePositionRequest& request, std::function<void(OtcOrderResult)> done) {
      // The main window reads the sender from the host; this id is only what the contract carries.
      Json argument = request.toMap();
      argument["windowId"] = host->currentWindowId();
      // Success here means the main window answered without an error; the content of its answer is
      // not examined.
      host->invokeMethod(kMainWindowId, "place_trade", argument, [done = std::move(done)](Outcome<Json> answer) {
        if (answer) return done(OtcOrderResult{true, std::nullopt, nullptr});
        done(OtcOrderResult{false, std::nullopt, answer.error()});
      });
    };
  }
  return gate;
}

// Places an order without a workspace, building the gate and reading the market's detail on the
// spot. No placed callback is given, so this path logs no analytics event itself.
void placeAccountOrder(ProviderContainer& container, const BrokerEnvKey& key, const CreatePositionRequest& request,
                       std::function<void(OtcOrderResult)> done) {
  OrderGate gate = orderGateFor(container, key);
  std::optional<MarketDetail> detail;
  if (gate.markets) {
    try {
      detail = gate.markets->getMarketDetails(request.epic());
    } catch (const std::exception& error) {
      // Without the market's own rules the pre-trade check uses its defaults.
      AppLog::w("No market detail for the order on " + request.epic(), kWorkspaceControllerTag, std::string(error.what()));
    }
  }
  placeGuardedOrder(key.broker, gate, request, detail ? &*detail : nullptr, std::move(done));
}

// Makes a strategy the active one for its market, brings that market to the front and opens the
// builder and report. The choice is recorded first, since both saves and reloads depend on it.
void BrokerWorkspaceController::selectStrategy(const std::string& epic, const std::string& strategyId) {
  if (deps_.setActiveStrategy) deps_.setActiveStrategy(epic, strategyId);
  saveProfile();
  auto showPanels = [this] {
    toggleStrategyBuilder(true);
    // toggleStrategyReport flips the panel, so calling it without this check would hide a report
    // that is already open.
    if (!state_.isStrategyReportVisible) toggleStrategyReport();
  };
  // The market is already on screen: only its strategy entries need reloading, with no lookup and
  // no search event.
  if (state_.activeMarket && state_.activeMarket->epic() == epic) {
    if (deps_.reloadStrategy) deps_.reloadStrategy(epic, strategyId);
    return showPanels();
  }
  if (!deps_.findMarket) {
    addMarket(placeholderMarket(epic));
    return showPanels();
  }
  deps_.findMarket(epic, [this, alive = std::weak_ptr<int>(alive_), epic, showPanels](std::optional<MarketData> market) {
    if (alive.expired()) return;
    if (!market) AppLog::w("Failed to fetch market details: " + epic, "BrokerWorkspaceScreen");
    // Unlike a profile restore, a failed lookup still opens the market, as a placeholder, so the
    // chosen strategy has a market to show.
    addMarket(market ? *market : placeholderMarket(epic));
    showPanels();
  });
}

// Takes a strategy map through intake, saving and display. A refusal by intake returns its list of
// errors, while a missing store or failed save returns an exception. With attached given, the map
// is treated as an update of that strategy.
void BrokerWorkspaceController::loadAiStrategy(Json map, const std::optional<StrategyByMarket>& attached,
                                               std::function<void(AiStrategyLoadResult)> done) {
  if (!state_.activeMarket) return;
  // Captured at the start: the strategy is set active for this market even if another is on screen
  // when the save answers.
  const std::string epic = state_.activeMarket->epic();
  {
    BrokerWorkspaceChanges c;
    c.isCreatingStrategy = true;
    replace(state_.copyWith(c));
  }
  // Common exit for failures: it logs an exception if there is one, lowers the creating flag while
  // the controller lives, and still tells the caller after it is gone.
  auto fail = [this, alive = std::weak_ptr<int>(alive_), done](AiStrategyLoadResult result) {
    if (result.error) AppLog::e("Error loading AI strategy", kWorkspaceControllerTag, errorText(result.error));
    if (!alive.expired()) {
      BrokerWorkspaceChanges c;
      c.isCreatingStrategy = false;
      replace(state_.copyWith(c));
    }
    if (done) done(std::move(result));
  };
  if (map.is_object()) {
    // A new strategy trades the market on screen; an update keeps its markets unless the map names some.
    if (!attached) {
      // Overwrites any markets the map brought along. A map naming X while Y is on screen yields a
      // new strategy for Y.
      map["recommended_markets"] = Json::array({epic});
      map["epic"] = epic;
    } else if (!map.contains("recommended_markets") && !map.contains("recommendedMarkets")) {
      // Reached only when neither spelling of the key is present, so markets named in an update
      // are respected.
      map["recommended_markets"] = attached->recommendedMarkets();
    }
  }
  const std::string userId = deps_.userId ? deps_.userId().value_or("") : std::string();
  const AiIntakeOutcome intake = AiStrategyIntake::prepare(std::move(map), attached ? &*attached : nullptr, userId);
  if (!intake.strategy) {
    AppLog::w("AI strategy refused: " + intake.refusal(), kWorkspaceControllerTag);
    AiStrategyLoadResult refused;
    refused.errors = intake.errors;
    return fail(std::move(refused));
  }
  if (!deps_.saveStrategy) {
    AiStrategyLoadResult failed;
    failed.error = std::make_exception_ptr(UnavailableException());
    return fail(std::move(failed));
  }
  // The flag tells the store whether this is an update of the attached strategy or a new one.
  deps_.saveStrategy(*intake.strategy, attached.has_value(),
                     [this, alive = std::weak_ptr<int>(alive_), epic, done, fail](Outcome<StrategyByMarket> saved) {
                       if (!saved) {
                         AiStrategyLoadResult failed;
                         failed.error = saved.error();
                         return fail(std::move(failed));
                       }
                       const StrategyByMarket& stored = saved.value();
                       AiStrategyLoadResult result;
                       result.strategy = stored;
                       // The strategy is stored even though the workspace has closed, so the
                       // caller gets it as a success while no state is changed.
                       if (alive.expired()) {
                         if (done) done(std::move(result));
                         return;
                       }
                       if (deps_.setActiveStrategy) deps_.setActiveStrategy(epic, stored.id());
                       if (deps_.reloadStrategy) deps_.reloadStrategy(epic, stored.id());
                       BrokerWorkspaceChanges c;
                       // The chart takes over the stored strategy's indicators, replacing those
                       // shown before.
                       c.activeIndicators = stored.indicatorSettings();
                       c.isStrategyBuilderVisible = true;
                       c.isStrategyReportVisible = true;
                       c.isCreatingStrategy = false;
                       replace(state_.copyWith(c));
                       saveProfile();
                       if (done) done(std::move(result));
                     });
}

// One controller per set of parameters. The dependencies are small functions around providers, so
// the controller never sees the container; each one handles its own missing service where that can
// occur.
const Family<Provider<std::shared_ptr<BrokerWorkspaceController>>, BrokerWorkspaceParams> brokerWorkspaceControllerProvider(
    [](const BrokerWorkspaceParams& params) {
      return Provider<std::shared_ptr<BrokerWorkspaceController>>(
          "brokerWorkspaceControllerProvider", [params](Ref& ref) {
            BrokerWorkspaceController::Deps deps;
            deps.gate = orderGateFor(ref.container(), BrokerEnvKey{params.broker, params.isDemo});
            deps.analytics = ref.read(strategyAnalyticsProvider);
            deps.loop = ref.read(eventLoopProvider);
            SupabaseService* gateway = ref.read(supabaseServiceProvider);
            // Evaluated at each call, so signing in or out while the workspace is open takes
            // effect. A missing or uninitialized gateway counts as signed out.
            deps.userId = [gateway]() -> std::optional<std::string> {
              if (gateway == nullptr || !gateway->isInitialized()) return std::nullopt;
              const auto user = gateway->repository().currentUser();
              return user ? std::optional<std::string>(user->id) : std::nullopt;
            };
            // The repository itself, not the container: a save flushed at the end outlives the entry.
            auto profiles = ref.read(chartProfileRepositoryProvider);
            deps.upsertProfile = [profiles](const ChartProfile& profile, std::function<void(std::exception_ptr)> done) {
              if (!profiles) return done(nullptr);
              profiles->createOrUpdateProfile(profile, [done = std::move(done)](Outcome<ChartProfile> stored) {
                done(stored ? nullptr : stored.error());
              });
            };
            deps.getProfile = [profiles](const std::string& id, std::function<void(std::optional<ChartProfile>)> done) {
              if (!profiles) return done(std::nullopt);
              profiles->getProfile(id, std::move(done));
            };
            deps.getLatestProfile = [profiles, params](std::function<void(std::optional<ChartProfile>)> done) {
              if (!profiles) return done(std::nullopt);
              profiles->getLatestProfile(params.broker, params.isDemo, std::move(done));
            };
            ProviderContainer* container = &ref.container();
            deps.findMarket = [container, broker = params.broker](const std::string& epic,
                                                                  std::function<void(std::optional<MarketData>)> done) {
              std::shared_ptr<MarketService> service;
              // Reading the provider may throw; that is turned into "no market", which lets the
              // callers fall back instead of failing.
              try {
                service = container->read(marketServiceProvider);
              } catch (...) {
                service.reset();
              }
              if (!service) return done(std::nullopt);
              service->getMarketByEpic(broker, epic, [done = std::move(done)](MarketData market) { done(std::move(market)); });
            };
            deps.activeStrategyId = [container](const std::string& epic) -> std::optional<std::string> {
              return container->read(activeStrategyIdProvider(epic));
            };
            deps.setActiveStrategy = [container](const std::string& epic, const std::string& strategyId) {
              container->notifier(activeStrategyIdProvider(epic)).setState(strategyId);
            };
            deps.createStrategy = [container](const StrategyByMarket& strategy,
                                              std::function<void(std::optional<std::string>)> done) {
              container->read(myStrategyServiceProvider)
                  ->createStrategyByMarket(strategy, [done = std::move(done)](Result<StrategyByMarket> saved) {
                    done(saved ? std::nullopt : std::optional<std::string>(saved.error()->what()));
                  });
            };
            deps.saveStrategy = [container](const StrategyByMarket& strategy, bool update,
                                            std::function<void(Outcome<StrategyByMarket>)> done) {
              container->read(strategyByMarketServiceProvider)->saveStrategy(strategy, update, std::move(done));
            };
            // Drops the cached entries for the market and the strategy so that the next read
            // builds them again from what was stored.
            deps.reloadStrategy = [container](const std::string& epic, const std::string& strategyId) {
              container->invalidate(activeStrategyByMarketProvider(epic));
              container->invalidate(strategyByMarketInitPanelWidgetProvider(strategyId));
              container->invalidate(fullStrategyProvider(strategyId));
            };
            return std::make_shared<BrokerWorkspaceController>(params, std::move(deps));
          });
    });

const NotifierProvider<ActiveBrokerWorkspaceParamsNotifier> activeBrokerWorkspaceParamsProvider(
    "activeBrokerWorkspaceParamsProvider", Lifetime::keepAlive);

// Mirrors the controller of the active parameters. Both the parameters and the controller are
// watched, so a change in either runs this again; with no active workspace the state is empty.
std::optional<BrokerWorkspaceState> BrokerWorkspaceNotifier::build(Ref& ref) {
  container_ = &ref.container();
  // Ends the subscription to the previous controller first, before the early return below, so an
  // old workspace cannot overwrite the state after a switch.
  changes_.close();
  const auto params = ref.watch(activeBrokerWorkspaceParamsProvider);
  if (!params) return std::nullopt;
  const auto controller = ref.watch(brokerWorkspaceControllerProvider(*params));
  changes_ = controller->onChanged().listen([this](const BrokerWorkspaceState& state) { setState(state); });
  return controller->state();
}

// Looks up the active controller at call time, so the command goes to the workspace that is active
// now. It needs build to have set container_, and does nothing when no workspace is active.
void BrokerWorkspaceNotifier::toggleDom() {
  const auto params = container_->read(activeBrokerWorkspaceParamsProvider);
  if (params) container_->read(brokerWorkspaceControllerProvider(*params))->toggleDom();
}

void BrokerWorkspaceNotifier::toggleVolumeProfile() {
  const auto params = container_->read(activeBrokerWorkspaceParamsProvider);
  if (params) container_->read(brokerWorkspaceControllerProvider(*params))->toggleVolumeProfile();
}

void BrokerWorkspaceNotifier::setDrawingTool(std::optional<std::string> tool) {
  const auto params = container_->read(activeBrokerWorkspaceParamsProvider);
  if (params) container_->read(brokerWorkspaceControllerProvider(*params))->setDrawingTool(std::move(tool));
}

// Returns null before the first build or without an active workspace, so callers must check. The
// shared pointer keeps the controller alive for as long as the caller holds it.
std::shared_ptr<WorkspaceControls> BrokerWorkspaceNotifier::controls() {
  const auto params = container_ != nullptr ? container_->read(activeBrokerWorkspaceParamsProvider) : std::nullopt;
  if (!params) return nullptr;
  return container_->read(brokerWorkspaceControllerProvider(*params));
}

}  // namespace zedevid
