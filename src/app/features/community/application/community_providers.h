#pragma once

// The community explorer's entries: the leaderboard filter with the filtered public list, totals,
// followed and used lists, followed deals, spotlight and emerging insight, the per-strategy follow
// and use marks, the explorer's tab, and the engagement, followed-deals and manifesto controllers.
// Lists are dropped when no screen reads them and fetched again at the next read; a failed list
// read is an empty list (the service logs it).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/preferences/preferences.h"
#include "app/core/state/provider_container.h"
#include "app/features/community/domain/emerging_strategy_analyzer.h"
#include "app/features/community/domain/followed_deals.h"
#include "app/features/community/domain/leaderboard_filter.h"
#include "app/features/strategies/application/community_providers.h"
#include "domain/core/exceptions/result.h"

namespace zedevid {

class StrategiesFilterNotifier : public Notifier<StrategiesFilter> {
 public:
  StrategiesFilter build(Ref&) override { return {}; }
  void setSearchQuery(const std::string& text);
  void setTimeframe(const std::string& timeframe);
  // Without a direction: ascending exactly for "rank".
  void setSortBy(const std::string& key, std::optional<bool> sortAscending = std::nullopt);
  void setOnlyOriginalBlueprints(bool value);
  void setOnlyImmutable(bool value);
  void setMinWinRate(std::optional<double> value);
  void setMaxDrawdown(std::optional<double> value);
  void resetAdvancedFilters();
};

extern const NotifierProvider<StrategiesFilterNotifier> strategiesFilterProvider;
extern const AsyncProvider<std::vector<StrategyModel>> strategiesListProvider;
extern const AsyncProvider<StrategyStats> strategiesStatsProvider;
extern const AsyncProvider<std::vector<StrategyModel>> usedStrategiesProvider;
extern const AsyncProvider<std::vector<StrategyModel>> followedStrategiesProvider;
extern const Provider<std::map<std::string, StrategyModel>> followedStrategiesMapProvider;
extern const AsyncProvider<std::shared_ptr<const std::vector<DealHistory>>> followedDealsProvider;
extern const AsyncProvider<std::vector<StrategyModel>> spotlightStrategiesProvider;
extern const Provider<std::shared_ptr<const EmergingStrategyAnalyzer>> emergingStrategyAnalyzerProvider;
extern const Provider<std::optional<EmergingStrategyInsight>> emergingStrategyInsightProvider;
extern const Family<AsyncProvider<bool>, std::string> isUsingStrategyProvider;
extern const Family<AsyncProvider<bool>, std::string> isFollowingStrategyProvider;
struct StrategiesTabState {
  int tab = 0;  // 0 leaderboard, 1 following
  std::optional<std::string> syncedStrategyId;
  bool operator==(const StrategiesTabState&) const = default;
};

class StrategiesActiveTabController : public Notifier<StrategiesTabState> {
 public:
  StrategiesTabState build(Ref& ref) override;
  void selectTab(int tab);
  // Called on every build of the explorer with the route's "strategyId": a new id switches to the
  // following tab right after the build.
  void syncStrategyId(const std::optional<std::string>& id);
  // Refreshes every community list; `done` once the leaderboard list has loaded again.
  void refreshAll(std::function<void()> done);

 private:
  ProviderContainer* container_ = nullptr;
  EventLoop* loop_ = nullptr;
  Subscription reload_;
};
extern const NotifierProvider<StrategiesActiveTabController> strategiesActiveTabProvider;

// Follow, unfollow, use and stop using: loading while one runs, then data or the failure; after
// a success the marks and lists that depend on it are fetched again.
class StrategyEngagementController : public Notifier<AsyncValue<Unit>> {
 public:
  AsyncValue<Unit> build(Ref& ref) override;
  void followStrategy(const std::string& id);
  void unfollowStrategy(const std::string& id);
  void useStrategy(const std::string& id);
  void unuseStrategy(const std::string& id);

 private:
  using Call = void (StrategyService::*)(const std::string&, StrategyRepository::Done);
  void run(Call call, const std::string& id);
  std::shared_ptr<StrategyService> service_;
  ProviderContainer* container_ = nullptr;
};
extern const NotifierProvider<StrategyEngagementController> strategyEngagementControllerProvider;

class FollowedDealsController : public Notifier<FollowedDealsState> {
 public:
  explicit FollowedDealsController(FollowedDealsArgs args) : args_(std::move(args)) {}
  FollowedDealsState build(Ref&) override;
  void setShowOngoing(bool showOngoing);

 private:
  FollowedDealsArgs args_;
};
extern const Family<NotifierProvider<FollowedDealsController>, FollowedDealsArgs> followedDealsControllerProvider;

// Whether the community manifesto banner is expanded, kept under "ov_manifesto_banner_expanded".
class CommunityManifestoController : public Notifier<bool> {
 public:
  bool build(Ref& ref) override;
  void toggle();

 private:
  std::shared_ptr<Preferences> preferences_;
  bool toggled_ = false;
};
extern const NotifierProvider<CommunityManifestoController> communityManifestoControllerProvider;

inline constexpr const char* kManifestoBannerKey = "ov_manifesto_banner_expanded";

}  // namespace zedevid
