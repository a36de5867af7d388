/*
 * Connects the community explorer to the strategy service through provider entries. Reads flow one
 * way: a list entry fetches through the service, and the derived entries (map, deals, insight)
 * watch a list entry and are worked out again from its answer, so a filter change or a new
 * followed list travels on by itself. Writes go the other way: a controller calls the service and,
 * on success, invalidates the entries whose answers may have changed. Tasks and service callbacks
 * that capture `this` hold an aliveToken and check it first, since they can run after the notifier
 * is gone.
 */
#include "app/features/community/application/community_providers.h"

#include "app/core/preferences/preferences.h"
#include "app/core/state/core_providers.h"
#include "domain/core/event_loop.h"
#include "domain/logging/app_log.h"

namespace zedevid {

// The filter.

void StrategiesFilterNotifier::setSearchQuery(const std::string& text) {
  // An equal value returns before setState, so retyping the same text does not set off another
  // fetch in strategiesListProvider, which watches this state.
  if (text == state().searchQuery) return;
  // The whole state is copied and one field replaced, so the other criteria survive the change.
  StrategiesFilter next = state();
  next.searchQuery = text;
  setState(next);
}
void StrategiesFilterNotifier::setTimeframe(const std::string& timeframe) {
  if (timeframe == state().timeframe) return;
  StrategiesFilter next = state();
  next.timeframe = timeframe;
  setState(next);
}
void StrategiesFilterNotifier::setSortBy(const std::string& key, std::optional<bool> sortAscending) {
  // There is no equality check here: the key and the direction are both written on each call.
  // setSortBy("rank") stores true, and setSortBy("rank", false) then keeps the key and turns the
  // order round.
  StrategiesFilter next = state();
  next.sortBy = key;
  next.sortAscending = sortAscending.value_or(key == "rank");
  setState(next);
}
void StrategiesFilterNotifier::setOnlyOriginalBlueprints(bool value) {
  if (value == state().onlyOriginalBlueprints) return;
  StrategiesFilter next = state();
  next.onlyOriginalBlueprints = value;
  setState(next);
}
void StrategiesFilterNotifier::setOnlyImmutable(bool value) {
  if (value == state().onlyImmutable) return;
  StrategiesFilter next = state();
  next.onlyImmutable = value;
  setState(next);
}
void StrategiesFilterNotifier::setMinWinRate(std::optional<double> value) {
  // Two empty optionals compare equal, so clearing a limit that is not set changes nothing. A
  // limit of 0.0 differs from no limit.
  if (value == state().minWinRate) return;
  StrategiesFilter next = state();
  next.minWinRate = value;
  setState(next);
}
void StrategiesFilterNotifier::setMaxDrawdown(std::optional<double> value) {
  if (value == state().maxDrawdown) return;
  StrategiesFilter next = state();
  next.maxDrawdown = value;
  setState(next);
}
// Clears the four advanced criteria in a single setState, so watchers see one change instead of
// four. Search text, timeframe and sorting stay as they are.
void StrategiesFilterNotifier::resetAdvancedFilters() {
  StrategiesFilter next = state();
  next.onlyOriginalBlueprints = false;
  next.onlyImmutable = false;
  next.minWinRate.reset();
  next.maxDrawdown.reset();
  setState(next);
}

const NotifierProvider<StrategiesFilterNotifier> strategiesFilterProvider("strategiesFilterProvider", Lifetime::keepAlive);

// The lists.

const AsyncProvider<std::vector<StrategyModel>> strategiesListProvider(
    "strategiesListProvider", [](Ref& ref, AsyncSink<std::vector<StrategyModel>> sink) {
      // The filter is copied and travels with the callback, so the answer is narrowed by the same
      // criteria that made the request, even if the user has changed them since. It acts twice:
      // its server form goes into the request, and apply() works on the list that comes back.
      const StrategiesFilter filter = ref.watch(strategiesFilterProvider);
      ref.watch(strategyServiceProvider)
          ->fetchStrategies(filter.toServerFilter(), std::nullopt,
                            [sink, filter](std::vector<StrategyModel> list) { sink.data(filter.apply(std::move(list))); });
    });

const AsyncProvider<StrategyStats> strategiesStatsProvider("strategiesStatsProvider", [](Ref& ref, AsyncSink<StrategyStats> sink) {
  ref.watch(strategyServiceProvider)->fetchLeaderboardStats([sink](StrategyStats stats) { sink.data(stats); });
});

const AsyncProvider<std::vector<StrategyModel>> usedStrategiesProvider(
    "usedStrategiesProvider", [](Ref& ref, AsyncSink<std::vector<StrategyModel>> sink) {
      ref.watch(strategyServiceProvider)->fetchUsedStrategies([sink](std::vector<StrategyModel> list) { sink.data(std::move(list)); });
    });

const AsyncProvider<std::vector<StrategyModel>> followedStrategiesProvider(
    "followedStrategiesProvider", [](Ref& ref, AsyncSink<std::vector<StrategyModel>> sink) {
      // A failed read is an error here, so the following view can offer a retry.
      ref.watch(strategyServiceProvider)
          ->fetchFollowedStrategies([sink](std::vector<StrategyModel> list) { sink.data(std::move(list)); },
                                    [sink](std::exception_ptr error) { sink.error(error); });
    });

const Provider<std::map<std::string, StrategyModel>> followedStrategiesMapProvider(
    "followedStrategiesMapProvider", [](Ref& ref) {
      // Stays empty while the followed list is loading or has failed, so a reader cannot tell
      // "nothing followed" from "not known yet" by this map alone.
      std::map<std::string, StrategyModel> map;
      const auto followed = ref.watch(followedStrategiesProvider);
      if (!followed.isLoading() && !followed.hasError() && followed.valueOrNull() != nullptr) {
        // If an id occurs twice in the list, the later strategy wins.
        for (const auto& s : *followed.valueOrNull()) map.insert_or_assign(s.id(), s);
      }
      return map;
    });

// Chained behind the followed list, whose ids form the request. An error there is passed on as
// this entry's own error.
const AsyncProvider<std::shared_ptr<const std::vector<DealHistory>>> followedDealsProvider(
    "followedDealsProvider", [](Ref& ref, AsyncSink<std::shared_ptr<const std::vector<DealHistory>>> sink) {
      const auto followed = ref.watch(followedStrategiesProvider);
      if (followed.hasError()) return sink.error(followed.errorOrNull());
      // Returns without answering the sink: there are no ids to ask for yet, and the watch above
      // runs this body again when the list arrives.
      if (followed.isLoading() || followed.valueOrNull() == nullptr) return;
      std::vector<std::string> ids;
      for (const auto& s : *followed.valueOrNull()) ids.push_back(s.id());
      // Following nobody is answered at once with an empty list, without a service call.
      if (ids.empty()) return sink.data(std::make_shared<const std::vector<DealHistory>>());
      ref.watch(strategyServiceProvider)
          ->fetchFollowedDeals(
              ids,
              [sink](std::vector<DealHistory> deals) {
                // FollowedDealsArgs compares this pointer, not the deals, so each answer gets its
                // own allocation and thereby its own key. A new fetch with identical deals still
                // leads to a new controller entry.
                sink.data(std::make_shared<const std::vector<DealHistory>>(std::move(deals)));
              },
              [sink](std::exception_ptr error) { sink.error(error); });
    });

const AsyncProvider<std::vector<StrategyModel>> spotlightStrategiesProvider(
    "spotlightStrategiesProvider", [](Ref& ref, AsyncSink<std::vector<StrategyModel>> sink) {
      // Uses the public filter instead of the explorer's, so the spotlight and the insight built
      // on it do not move when the user filters the leaderboard.
      ref.watch(strategyServiceProvider)->fetchStrategies(StrategyFilter::publicFilter(), std::nullopt,
                                                          [sink](std::vector<StrategyModel> list) { sink.data(std::move(list)); });
    });

const Provider<std::shared_ptr<const EmergingStrategyAnalyzer>> emergingStrategyAnalyzerProvider(
    "emergingStrategyAnalyzerProvider", [](Ref&) { return std::make_shared<const EmergingStrategyAnalyzer>(); },
    Lifetime::keepAlive);

const Provider<std::optional<EmergingStrategyInsight>> emergingStrategyInsightProvider(
    "emergingStrategyInsightProvider", [](Ref& ref) {
      const auto spotlight = ref.watch(spotlightStrategiesProvider);
      const auto analyzer = ref.watch(emergingStrategyAnalyzerProvider);
      // Stands in while the spotlight has no value. The analyzer answers an empty list with
      // nullopt, so there is no insight until the list is loaded.
      static const std::vector<StrategyModel> kNone;
      return analyzer->findEmergingStrategy(spotlight.valueOrNull() ? *spotlight.valueOrNull() : kNone);
    });

namespace {

// Shared body of both marks; `usingMark` picks the question put to the service. The id is captured
// by value because the body runs after this function has returned. A failed answer becomes an
// error, so it is not mistaken for a mark that is false.
AsyncProvider<bool> markProvider(const char* name, const std::string& id, bool usingMark) {
  return AsyncProvider<bool>(name, [id, usingMark](Ref& ref, AsyncSink<bool> sink) {
    auto service = ref.watch(strategyServiceProvider);
    auto done = [sink](Outcome<bool> answer) {
      if (!answer) return sink.error(answer.error());
      sink.data(answer.value());
    };
    usingMark ? service->isUsingStrategy(id, done) : service->isFollowingStrategy(id, done);
  });
}

}  // namespace

// Each id has its own entry, which lets StrategyEngagementController::run refresh the marks of a
// single strategy.
const Family<AsyncProvider<bool>, std::string> isUsingStrategyProvider(
    [](const std::string& id) { return markProvider("isUsingStrategyProvider", id, true); });
const Family<AsyncProvider<bool>, std::string> isFollowingStrategyProvider(
    [](const std::string& id) { return markProvider("isFollowingStrategyProvider", id, false); });

// The explorer's tab.

StrategiesTabState StrategiesActiveTabController::build(Ref& ref) {
  // Kept because the other methods are called outside build, where there is no Ref to reach the
  // container or the loop.
  container_ = &ref.container();
  loop_ = ref.loop();
  return {};
}

void StrategiesActiveTabController::selectTab(int tab) {
  if (tab != state().tab) setState({tab, state().syncedStrategyId});
}

// The last id seen is remembered, so a repeated build with the same id does nothing. From tab 0,
// "a" gives {0, "a"} and then {1, "a"}; if the user goes back to tab 0, the next build with "a"
// returns at the first line and leaves them there. An absent id is stored too, so "a" counts as
// new when it comes back later.
void StrategiesActiveTabController::syncStrategyId(const std::optional<std::string>& id) {
  if (id == state().syncedStrategyId) return;
  // Kept without telling the screens: the explorer calls this while it builds.
  const int tab = state().tab;
  setState({tab, id});
  if (!id || tab == 1) return;
  auto switchTab = [this, alive = aliveToken()] {
    if (!alive.expired()) selectTab(1);
  };
  if (loop_ != nullptr) {
    // Posted, because the caller is still building; without a loop the switch happens at once.
    loop_->post(switchTab);
  } else {
    switchTab();
  }
}

void StrategiesActiveTabController::refreshAll(std::function<void()> done) {
  ProviderContainer& c = *container_;
  c.invalidate(strategiesListProvider);
  c.invalidate(strategiesStatsProvider);
  c.invalidate(spotlightStrategiesProvider);
  c.invalidate(followedStrategiesProvider);
  c.invalidate(usedStrategiesProvider);
  c.invalidate(followedDealsProvider);
  // Shared by the copies of the listener, so `done` runs at most once for this refresh however
  // often the list changes afterwards.
  auto finished = std::make_shared<bool>(false);
  auto complete = [finished, done](const AsyncValue<std::vector<StrategyModel>>& value) {
    // Any settled value ends the wait, an error included, so a caller showing a spinner is
    // released after a failure as well.
    if (*finished || value.isLoading()) return;
    *finished = true;
    if (done) done();
  };
  // Held in a member because the list answers after this method has returned.
  reload_ = c.listen(
      strategiesListProvider,
      [complete](const AsyncValue<std::vector<StrategyModel>>*, const AsyncValue<std::vector<StrategyModel>>& next) {
        complete(next);
      },
      true);
}

const NotifierProvider<StrategiesActiveTabController> strategiesActiveTabProvider("strategiesActiveTabProvider",
                                                                                 Lifetime::keepAlive);

// Engagement.

AsyncValue<Unit> StrategyEngagementController::build(Ref& ref) {
  service_ = ref.watch(strategyServiceProvider);
  container_ = &ref.container();
  // Starts as data, so "nothing run yet" and "last action succeeded" look the same to a reader.
  return AsyncValue<Unit>::data(Unit{});
}

void StrategyEngagementController::followStrategy(const std::string& id) { run(&StrategyService::followStrategy, id); }
void StrategyEngagementController::unfollowStrategy(const std::string& id) { run(&StrategyService::unfollowStrategy, id); }
void StrategyEngagementController::useStrategy(const std::string& id) { run(&StrategyService::useStrategy, id); }
void StrategyEngagementController::unuseStrategy(const std::string& id) { run(&StrategyService::unuseStrategy, id); }

// Common path of the four actions, which differ just in the service method passed as a member
// pointer.
void StrategyEngagementController::run(Call call, const std::string& id) {
  // Set before the call, so an answer that comes back synchronously is not overwritten by loading.
  setState(AsyncValue<Unit>::loading());
  ((*service_).*call)(id, [this, alive = aliveToken(), id](std::exception_ptr error) {
    if (alive.expired()) return;
    // After a failure no entry is invalidated: marks and lists keep what they showed.
    if (error) return setState(AsyncValue<Unit>::error(error));
    ProviderContainer& c = *container_;
    // Both marks are dropped whichever action ran. followedDealsProvider needs no line here, as it
    // watches the followed list and follows its refresh.
    c.invalidate(isFollowingStrategyProvider(id));
    c.invalidate(isUsingStrategyProvider(id));
    c.invalidate(strategiesListProvider);
    c.invalidate(strategiesStatsProvider);
    c.invalidate(followedStrategiesProvider);
    c.invalidate(usedStrategiesProvider);
    // Success is published last, when the outdated entries have already been invalidated.
    setState(AsyncValue<Unit>::data(Unit{}));
  });
}

const NotifierProvider<StrategyEngagementController> strategyEngagementControllerProvider(
    "strategyEngagementControllerProvider", Lifetime::keepAlive);

// Followed deals.

FollowedDealsState FollowedDealsController::build(Ref&) {
  static const std::vector<DealHistory> kNone;
  // Opens on the executed deals. Args without a deal list are treated as an empty one.
  return FollowedDealsState::compute(args_.deals ? *args_.deals : kNone, args_.strategyId, false);
}

void FollowedDealsController::setShowOngoing(bool showOngoing) {
  if (showOngoing == state().showOngoing) return;
  static const std::vector<DealHistory> kNone;
  // Computed again from the full list in args_, because state().deals holds just the kind shown so
  // far.
  setState(FollowedDealsState::compute(args_.deals ? *args_.deals : kNone, args_.strategyId, showOngoing));
}

const Family<NotifierProvider<FollowedDealsController>, FollowedDealsArgs> followedDealsControllerProvider(
    [](const FollowedDealsArgs& args) {
      return NotifierProvider<FollowedDealsController>(
          "followedDealsControllerProvider", [args] { return std::make_unique<FollowedDealsController>(args); });
    });

// The manifesto banner.

bool CommunityManifestoController::build(Ref& ref) {
  // The banner starts expanded and the stored choice is read in a posted task. Without a loop, a
  // stored value or a readable store it stays expanded.
  preferences_ = ref.watch(preferencesProvider);
  if (EventLoop* loop = ref.loop()) {
    loop->post([this, alive = aliveToken()] {
      // toggled_ is tested here, when the task runs, so a click made between build and this moment
      // counts.
      if (alive.expired() || toggled_ || !preferences_) return;
      try {
        if (const auto stored = preferences_->store().getBool(kManifestoBannerKey)) setState(*stored);
      } catch (const std::exception& e) {
        AppLog::d(std::string("Failed to load manifesto banner state: ") + e.what(), "CommunityManifestoController");
      }
    });
  }
  return true;
}

void CommunityManifestoController::toggle() {
  // A flip before the stored value is read wins over it.
  toggled_ = true;
  const bool next = !state();
  setState(next);
  // The state has already flipped, so the banner reacts even when the choice cannot be saved; a
  // failed write is just logged.
  if (!preferences_) return;
  try {
    preferences_->store().setBool(kManifestoBannerKey, next);
  } catch (const std::exception& e) {
    AppLog::d(std::string("Failed to save manifesto banner state: ") + e.what(), "CommunityManifestoController");
  }
}

const NotifierProvider<CommunityManifestoController> communityManifestoControllerProvider(
    "communityManifestoControllerProvider", Lifetime::keepAlive);

}  // namespace zedevid
