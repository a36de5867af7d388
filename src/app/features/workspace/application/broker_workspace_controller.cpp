#include "app/features/workspace/application/broker_workspace_controller.h"

#include "app/core/state/core_providers.h"
#include "app/features/market_data/application/market_data_providers.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "domain/core/crypto.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/logging/app_log.h"
#include "domain/services/outcome.h"

namespace zedevid {

namespace {

constexpr const char* kWorkspaceControllerTag = "BrokerWorkspaceController";

bool publicFeedBroker(SupportedBroker broker) {
  return broker == SupportedBroker::binance || broker == SupportedBroker::bybit;
}

}  // namespace

BrokerWorkspaceController::BrokerWorkspaceController(BrokerWorkspaceParams params, Deps deps)
    : params_(std::move(params)), deps_(std::move(deps)), state_(BrokerWorkspaceState::empty(params_.broker, params_.isDemo)) {
  BrokerWorkspaceChanges first;
  first.activeResolution = workspaceResolutionFromText(params_.resolution);
  first.isStrategyBuilderVisible = params_.showBuilder;
  first.isStrategyReportVisible = params_.showReport.value_or(params_.showBuilder);
  state_ = state_.copyWith(first);
  currentProfileId_ = params_.profileId;
  building_ = true;
  if (params_.initialMarketData) {
    addMarket(*params_.initialMarketData);
  } else if (params_.epic && deps_.markets) {
    MarketData::Fields placeholder;
    placeholder.epic = *params_.epic;
    placeholder.instrumentName = *params_.epic;
    placeholder.expiry = "-";
    placeholder.updateTime = DateTime::now();
    placeholder.updateTimeUTC = DateTime::now().toUtc();
    addMarket(MarketData(std::move(placeholder)));
  }
  building_ = false;
}

BrokerWorkspaceController::~BrokerWorkspaceController() {
  if (saveTimer_ == 0) return;
  // Flushed, not dropped: the last change before the workspace closed is kept.
  if (deps_.loop != nullptr) deps_.loop->cancel(saveTimer_);
  saveTimer_ = 0;
  if (pendingSnapshot_) writeProfile(*pendingSnapshot_, pendingHeights_);
}

void BrokerWorkspaceController::saveProfile(std::optional<std::vector<double>> panelHeights) {
  // The first state is the route's, not a change of the layout.
  if (building_) return;
  if (!state_.activeMarket || deps_.loop == nullptr) return;
  pendingSnapshot_ = state_;
  pendingHeights_ = std::move(panelHeights);
  if (saveTimer_ != 0) deps_.loop->cancel(saveTimer_);
  std::weak_ptr<int> alive = alive_;
  saveTimer_ = deps_.loop->schedule(kSaveDebounce, [this, alive] {
    if (alive.expired()) return;
    saveTimer_ = 0;
    if (!pendingSnapshot_) return;
    const BrokerWorkspaceState snapshot = std::move(*pendingSnapshot_);
    pendingSnapshot_.reset();
    writeProfile(snapshot, pendingHeights_);
    if (pendingHeights_) {
      BrokerWorkspaceChanges c;
      c.chartPanelHeights = pendingHeights_;
      replace(state_.copyWith(c));
    }
  });
}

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
  f.chartPanelHeights = heights ? heights : snapshot.chartPanelHeights;
  f.isDemo = snapshot.isDemo;
  f.broker = snapshot.broker;
  f.createdAt = now;
  f.updatedAt = now;
  deps_.upsertProfile(ChartProfile(std::move(f)), [](std::exception_ptr error) {
    if (error) AppLog::e("Failed to save the workspace layout", kWorkspaceControllerTag, errorText(error));
  });
}

void BrokerWorkspaceController::replace(BrokerWorkspaceState next) {
  state_ = std::move(next);
  changes_.emit(state_);
}

void BrokerWorkspaceController::logEvent(AnalyticsEventType type, Json metadata) {
  if (deps_.analytics != nullptr) deps_.analytics->logEvent(type, AnalyticsFeature::broker, std::nullopt, std::move(metadata));
}

void BrokerWorkspaceController::addMarket(const MarketData& market) {
  BrokerWorkspaceChanges changes;
  std::vector<MarketData> markets = state_.selectedMarkets;
  bool open = false;
  for (const auto& m : markets) open = open || m.epic() == market.epic();
  if (!open) markets.push_back(market);
  changes.selectedMarkets = std::move(markets);
  changes.activeMarket = market;
  changes.clearActiveMarketDetail = true;
  replace(state_.copyWith(changes));
  logEvent(AnalyticsEventType::symbolSearched,
           Json{{"epic", market.epic()}, {"instrument_name", market.instrumentName()}, {"action", "add_market"}});
  saveProfile();
  if (!deps_.markets) return;
  // The detail is read from the market's naming rules at once; a detail for a market that is no
  // longer the active one is dropped.
  try {
    MarketDetail detail = deps_.markets->getMarketDetails(market.epic());
    if (!state_.activeMarket || state_.activeMarket->epic() != market.epic()) return;
    BrokerWorkspaceChanges withDetail;
    withDetail.activeMarketDetail = std::move(detail);
    replace(state_.copyWith(withDetail));
  } catch (const std::exception& error) {
    AppLog::e("Error in _fetchAndUpdateDetail for " + market.epic(), kWorkspaceControllerTag, std::string(error.what()));
  }
}

void BrokerWorkspaceController::setResolution(Resolution resolution) {
  if (resolution != state_.activeResolution) {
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
  c.clearDates = !start && !end;
  replace(state_.copyWith(c));
  saveProfile();
}

void BrokerWorkspaceController::toggleStrategyBuilder(bool visible) {
  BrokerWorkspaceChanges c;
  c.isStrategyBuilderVisible = visible;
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
  if (*c.isAiAssistantVisible) c.isStrategyBuilderVisible = c.isStrategyViewVisible = false;
  replace(state_.copyWith(c));
}

void BrokerWorkspaceController::toggleStrategyReport() {
  BrokerWorkspaceChanges c;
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
  c.isDomVisible = value.value_or(!state_.isDomVisible);
  replace(state_.copyWith(c));
}

void BrokerWorkspaceController::toggleVolumeProfile() {
  BrokerWorkspaceChanges c;
  c.isVolumeProfileVisible = !state_.isVolumeProfileVisible;
  replace(state_.copyWith(c));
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

bool BrokerWorkspaceController::isReadOnlySync() const {
  const std::optional<bool> flag = deps_.readOnly ? deps_.readOnly() : std::nullopt;
  return flag.value_or(publicFeedBroker(params_.broker));
}

void BrokerWorkspaceController::placeOtcOrder(const CreatePositionRequest& request,
                                              std::function<void(OtcOrderResult)> done) {
  if (isReadOnlySync()) return done(OtcOrderResult{false, std::string("Workspace is in read-only mode."), nullptr});
  const ConnectionStatus status = deps_.connection ? deps_.connection() : ConnectionStatus::connected;
  if (status == ConnectionStatus::reconnecting || status == ConnectionStatus::offline) {
    AppLog::w("OTC order rejected: Market connection is degraded or offline", kWorkspaceControllerTag);
    return done(OtcOrderResult{false, std::string("Order rejected: Market connection is degraded or offline."), nullptr});
  }
  const CreatePositionRequest order = request.copyWith(request.dealReference().value_or(uuidV4()));
  std::optional<double> minSize;
  std::optional<double> step;
  if (state_.activeMarketDetail) {
    const auto& rules = state_.activeMarketDetail->dealingRules();
    if (rules.minDealSize()) minSize = rules.minDealSize()->value();
    if (rules.minStepDistance()) step = rules.minStepDistance()->value();
  }
  const auto [accepted, message] = order.validatePreTrade(params_.broker, minSize, step);
  if (!accepted) {
    AppLog::w("Pre-trade validation rejected: " + message.value_or(""), kWorkspaceControllerTag);
    return done(OtcOrderResult{false, message, nullptr});
  }
  if (!deps_.markets) return done(OtcOrderResult{false, std::nullopt, std::make_exception_ptr(PreconditionException())});
  std::weak_ptr<int> alive = alive_;
  deps_.markets->createPosition(order, [this, alive, order, done = std::move(done)](Outcome<PositionResponse> answer) {
    if (answer) {
      if (!alive.expired()) {
        logEvent(AnalyticsEventType::orderPlaced,
                 Json{{"epic", order.epic()}, {"direction", enumName(order.direction())},
                      {"size", order.size().toDouble()}, {"deal_reference", order.dealReference().value_or("")}});
      }
      return done(OtcOrderResult{true, std::nullopt, nullptr});
    }
    AppLog::e("Error placing OTC order", kWorkspaceControllerTag, errorText(answer.error()));
    done(OtcOrderResult{false, std::nullopt, answer.error()});
  });
}

const Family<Provider<std::shared_ptr<BrokerWorkspaceController>>, BrokerWorkspaceParams> brokerWorkspaceControllerProvider(
    [](const BrokerWorkspaceParams& params) {
      return Provider<std::shared_ptr<BrokerWorkspaceController>>(
          "brokerWorkspaceControllerProvider", [params](Ref& ref) {
            ProviderContainer* container = &ref.container();
            const BrokerEnvKey key{params.broker, params.isDemo};
            BrokerWorkspaceController::Deps deps;
            deps.readOnly = [container, key]() -> std::optional<bool> {
              const auto value = container->read(isBrokerReadOnlyProvider(key));
              if (const bool* flag = value.valueOrNull()) return *flag;
              return std::nullopt;
            };
            ConnectivityController* connectivity = ref.read(connectivityControllerProvider);
            deps.connection = [connectivity] {
              return connectivity != nullptr ? connectivity->state().status : ConnectionStatus::connected;
            };
            deps.markets = ref.read(marketsServiceProvider);
            deps.analytics = ref.read(strategyAnalyticsProvider);
            deps.loop = ref.read(eventLoopProvider);
            SupabaseService* gateway = ref.read(supabaseServiceProvider);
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
            return std::make_shared<BrokerWorkspaceController>(params, std::move(deps));
          });
    });

const NotifierProvider<ActiveBrokerWorkspaceParamsNotifier> activeBrokerWorkspaceParamsProvider(
    "activeBrokerWorkspaceParamsProvider", Lifetime::keepAlive);

std::optional<BrokerWorkspaceState> BrokerWorkspaceNotifier::build(Ref& ref) {
  container_ = &ref.container();
  changes_.close();
  const auto params = ref.watch(activeBrokerWorkspaceParamsProvider);
  if (!params) return std::nullopt;
  const auto controller = ref.watch(brokerWorkspaceControllerProvider(*params));
  changes_ = controller->onChanged().listen([this](const BrokerWorkspaceState& state) { setState(state); });
  return controller->state();
}

void BrokerWorkspaceNotifier::toggleDom() {
  const auto params = container_->read(activeBrokerWorkspaceParamsProvider);
  if (params) container_->read(brokerWorkspaceControllerProvider(*params))->toggleDom();
}

void BrokerWorkspaceNotifier::toggleVolumeProfile() {
  const auto params = container_->read(activeBrokerWorkspaceParamsProvider);
  if (params) container_->read(brokerWorkspaceControllerProvider(*params))->toggleVolumeProfile();
}

const NotifierProvider<BrokerWorkspaceNotifier> activeBrokerWorkspaceProvider("activeBrokerWorkspaceProvider",
                                                                              Lifetime::keepAlive);

}  // namespace zedevid
