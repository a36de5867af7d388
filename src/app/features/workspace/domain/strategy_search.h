#pragma once

// The strategy search of the workspace as plain values: one row per strategy (the user's own from
// the store, or a published one from the community list), the state of one search dialog with its
// derived lists, and the store search's match rule. Own strategies fill the personal categories
// and the search sections; "Top" and "Trending" are drawn from the community list of published
// strategies only, never from the user's own list. Pure; no Qt.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/models/community/strategy_model.h"
#include "domain/models/strategy/strategy_by_market.h"

namespace zedevid {

enum class StrategySearchFilter { favorites, myStrategy, top, trending };

struct StrategySearchItem {
  std::string id;
  std::string name;
  std::string userId;  // the author; empty when unknown
  std::vector<std::string> recommendedMarkets;
  double rating = 0.0;
  std::int64_t followersCount = 0;

  // The primary market: the first recommended market, or "".
  std::string epic() const { return recommendedMarkets.empty() ? std::string() : recommendedMarkets.front(); }
  static StrategySearchItem of(const StrategyByMarket& strategy);
  static StrategySearchItem of(const StrategyModel& strategy);
  bool operator==(const StrategySearchItem&) const = default;
};

// "Trending" lists at most this many.
inline constexpr std::size_t kTrendingLimit = 5;

class StrategySearchState {
 public:
  // results: the last completed search of the user's strategies (none until one completes);
  // community: the published strategies (empty until they arrive).
  static StrategySearchState compute(std::optional<std::string> currentUserId, std::vector<std::string> favoriteStrategies,
                                     bool isLoading, std::string query, std::optional<std::vector<StrategySearchItem>> results,
                                     StrategySearchFilter selectedFilter, std::vector<StrategySearchItem> community = {});

  struct Changes {
    std::optional<std::optional<std::string>> currentUserId;
    std::optional<std::vector<std::string>> favoriteStrategies;
    std::optional<bool> isLoading;
    std::optional<std::string> query;
    std::optional<std::optional<std::vector<StrategySearchItem>>> results;
    std::optional<StrategySearchFilter> selectedFilter;
    std::optional<std::vector<StrategySearchItem>> community;
  };
  StrategySearchState copyWith(Changes changes) const;

  // Inputs.
  const std::optional<std::vector<StrategySearchItem>>& results() const { return results_; }
  const std::vector<StrategySearchItem>& community() const { return community_; }
  bool isLoading() const { return isLoading_; }
  StrategySearchFilter selectedFilter() const { return selectedFilter_; }
  const std::vector<std::string>& favoriteStrategies() const { return favoriteStrategies_; }
  const std::optional<std::string>& currentUserId() const { return currentUserId_; }
  const std::string& query() const { return query_; }
  // Derived.
  const std::vector<StrategySearchItem>& favoriteMatches() const { return favoriteMatches_; }
  const std::vector<StrategySearchItem>& myMatches() const { return myMatches_; }
  const std::vector<StrategySearchItem>& categoryResults() const { return categoryResults_; }
  // "FAVORITES", "MY STRATEGIES", "TOP" or "TRENDING" in browse mode; empty otherwise.
  const std::string& categoryTitle() const { return categoryTitle_; }

  // The query as typed is not trimmed for this: a space is a search.
  bool isSearchActive() const { return !query_.empty(); }
  bool isFavorite(const std::string& id) const;
  bool isOwner(const StrategySearchItem& item) const { return currentUserId_ && item.userId == *currentUserId_; }

 private:
  std::optional<std::vector<StrategySearchItem>> results_;
  std::vector<StrategySearchItem> community_;
  bool isLoading_ = false;
  StrategySearchFilter selectedFilter_ = StrategySearchFilter::myStrategy;
  std::vector<std::string> favoriteStrategies_;
  std::optional<std::string> currentUserId_;
  std::string query_;
  std::vector<StrategySearchItem> favoriteMatches_;
  std::vector<StrategySearchItem> myMatches_;
  std::vector<StrategySearchItem> categoryResults_;
  std::string categoryTitle_;
};

// The store search: a blank query (after trimming) keeps every strategy; otherwise one whose name
// or one of whose recommended markets contains the lower-cased trimmed query, or one of whose
// indicators matches it. Strategies without an id are dropped; the order stays.
std::vector<StrategySearchItem> searchOwnStrategies(const std::vector<StrategyByMarket>& strategies, const std::string& query);
// The same rule on a listing, which carries no indicators: name or recommended markets.
bool searchItemMatches(const StrategySearchItem& item, const std::string& query);

// Whether two market names are the same instrument written the ways brokers write it: letter case,
// separators ("BTC/USDT", "EUR_USD", "BTC-USD"), the finance service's "=X" and a dollar or
// dollar-stablecoin quote (USD, USDT, USDC) do not count.
bool sameInstrument(std::string_view a, std::string_view b);

// Where a picked strategy goes. Onto the market on screen when the strategy can trade it (one of
// its markets is that instrument) or names no market; to the strategy's market when nothing is on
// screen; else the trader chooses between the two (the chart never moves silently).
enum class StrategyAttachPlan { keepMarket, openStrategyMarket, ask };
StrategyAttachPlan strategyAttachPlan(const std::optional<std::string>& activeEpic,
                                      const std::vector<std::string>& strategyMarkets);

}  // namespace zedevid
