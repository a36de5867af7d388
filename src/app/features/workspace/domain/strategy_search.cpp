/*
 * Turns strategies from two sources into one kind of row, filters them by a query and derives the
 * lists a search dialog shows. The rows from searchOwnStrategies have the type compute takes as
 * results; compute stores its inputs, then fills either the two search lists or one category list.
 * copyWith runs compute again with some inputs replaced, so the derived lists cannot lag behind
 * the inputs. On a separate path, strategyAttachPlan uses sameInstrument to decide where a picked
 * strategy goes.
 */
#include "app/features/workspace/domain/strategy_search.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "domain/core/text.h"
#include "domain/models/indicators/indicator_name.h"

namespace zedevid {

namespace {

// Only the text is lowered here, so the query must arrive in lower case: "BTC" would find nothing
// in "btcusdt".
bool containsLowered(const std::string& text, const std::string& loweredQuery) {
  return toLowerAscii(text).find(loweredQuery) != std::string::npos;
}

}  // namespace

// The values are positional and must follow the field order of StrategySearchItem; id, name and
// userId are neighbouring strings, so a swap would still compile.
StrategySearchItem StrategySearchItem::of(const StrategyByMarket& strategy) {
  return {strategy.id(), strategy.name(), strategy.userId(), strategy.recommendedMarkets(), strategy.rating(),
          strategy.followersCount()};
}

// An unknown author becomes "", which isOwner cannot match to a user whose id is not empty.
StrategySearchItem StrategySearchItem::of(const StrategyModel& strategy) {
  return {strategy.id(), strategy.name(), strategy.authorId().value_or(std::string()), strategy.fields().recommendedMarkets,
          strategy.rating(), strategy.followersCount()};
}

StrategySearchState StrategySearchState::compute(std::optional<std::string> currentUserId, std::vector<std::string> favoriteStrategies,
                                                 bool isLoading, std::string query,
                                                 std::optional<std::vector<StrategySearchItem>> results,
                                                 StrategySearchFilter selectedFilter, std::vector<StrategySearchItem> community) {
  StrategySearchState s;
  s.currentUserId_ = std::move(currentUserId);
  s.favoriteStrategies_ = std::move(favoriteStrategies);
  s.isLoading_ = isLoading;
  s.query_ = std::move(query);
  s.results_ = std::move(results);
  s.selectedFilter_ = selectedFilter;
  s.community_ = std::move(community);
  // Until a search has completed, the derived lists and the title stay empty, even for the top and
  // trending filters, which read only the community list.
  if (!s.results_) return s;
  const std::vector<StrategySearchItem>& own = *s.results_;
  // Favourites may be the user's own or published ones of others; each is listed once, own first.
  auto favourites = [&s, &own](bool matchQuery) {
    std::vector<StrategySearchItem> out;
    std::unordered_set<std::string> seen;
    for (const auto& item : own) {
      // insert().second is false for an id already listed, so a strategy that is both the user's
      // own and published appears once, as the own row.
      if (s.isFavorite(item.id) && seen.insert(item.id).second) out.push_back(item);
    }
    for (const auto& item : s.community_) {
      // Only community rows are matched here: the own rows are already the outcome of a search,
      // while the community list arrives unfiltered.
      if (matchQuery && !searchItemMatches(item, s.query_)) continue;
      if (s.isFavorite(item.id) && seen.insert(item.id).second) out.push_back(item);
    }
    return out;
  };
  auto mine = [&s, &own] {
    std::vector<StrategySearchItem> out;
    for (const auto& item : own) {
      if (s.isOwner(item)) out.push_back(item);
    }
    return out;
  };
  // In search mode the category list and title stay empty. A query of one space counts as active,
  // yet searchItemMatches trims it and lets every community row through.
  if (s.isSearchActive()) {
    s.favoriteMatches_ = favourites(true);
    s.myMatches_ = mine();
    return s;
  }
  switch (s.selectedFilter_) {
    case StrategySearchFilter::favorites:
      s.categoryResults_ = favourites(false);
      s.categoryTitle_ = "FAVORITES";
      break;
    case StrategySearchFilter::myStrategy:
      s.categoryResults_ = mine();
      s.categoryTitle_ = "MY STRATEGIES";
      break;
    case StrategySearchFilter::top:
      s.categoryResults_ = s.community_;
      // A stable sort keeps rows of equal rating in their community order, so they do not change
      // places between two computations.
      std::stable_sort(s.categoryResults_.begin(), s.categoryResults_.end(),
                       [](const StrategySearchItem& a, const StrategySearchItem& b) { return a.rating > b.rating; });
      s.categoryTitle_ = "TOP";
      break;
    case StrategySearchFilter::trending:
      s.categoryResults_ = s.community_;
      std::stable_sort(s.categoryResults_.begin(), s.categoryResults_.end(),
                       [](const StrategySearchItem& a, const StrategySearchItem& b) { return a.followersCount > b.followersCount; });
      // The cut must follow the sort: with 8 rows the 5 most followed remain, not the first 5 that
      // arrived.
      if (s.categoryResults_.size() > kTrendingLimit) s.categoryResults_.resize(kTrendingLimit);
      s.categoryTitle_ = "TRENDING";
      break;
  }
  return s;
}

// An unset field keeps the current value. For currentUserId and results the inner optional is a
// value too: an outer one that holds nullopt clears the input instead of keeping it.
StrategySearchState StrategySearchState::copyWith(Changes c) const {
  return compute(c.currentUserId ? std::move(*c.currentUserId) : currentUserId_,
                 c.favoriteStrategies ? std::move(*c.favoriteStrategies) : favoriteStrategies_, c.isLoading.value_or(isLoading_),
                 c.query ? std::move(*c.query) : query_, c.results ? std::move(*c.results) : results_,
                 c.selectedFilter.value_or(selectedFilter_), c.community ? std::move(*c.community) : community_);
}

bool StrategySearchState::isFavorite(const std::string& id) const {
  return std::find(favoriteStrategies_.begin(), favoriteStrategies_.end(), id) != favoriteStrategies_.end();
}

bool searchItemMatches(const StrategySearchItem& item, const std::string& query) {
  const std::string q = toLowerAscii(trim(query));
  if (q.empty()) return true;
  if (containsLowered(item.name, q)) return true;
  return std::any_of(item.recommendedMarkets.begin(), item.recommendedMarkets.end(),
                     [&q](const std::string& market) { return containsLowered(market, q); });
}

std::vector<StrategySearchItem> searchOwnStrategies(const std::vector<StrategyByMarket>& strategies, const std::string& query) {
  const std::string q = toLowerAscii(trim(query));
  std::vector<StrategySearchItem> out;
  for (const auto& strategy : strategies) {
    if (strategy.id().empty()) continue;
    StrategySearchItem item = StrategySearchItem::of(strategy);
    // The match runs before the row is moved into the list. Indicators are looked at only when
    // name and markets do not match, and lowering and trimming q a second time changes nothing.
    const bool keep = searchItemMatches(item, q) ||
                      std::any_of(strategy.indicatorSettings().begin(), strategy.indicatorSettings().end(),
                                  [&q](const IndicatorSettings& s) { return matchesQuery(s.indicatorName, q); });
    if (keep) out.push_back(std::move(item));
  }
  return out;
}

bool sameInstrument(std::string_view a, std::string_view b) {
  auto canonical = [](std::string_view text) {
    std::string out;
    for (char c : trim(text)) {
      if (std::isalnum(static_cast<unsigned char>(c))) out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    // The suffix is tested on the raw text because "=" was dropped from out while "X" was kept:
    // "EURUSD=X" gives "EURUSDX", then "EURUSD".
    if (endsWith(toUpperAscii(trim(text)), "=X") && out.size() > 1) out.pop_back();
    for (std::string_view quote : {"USDT", "USDC"}) {
      // At least two characters must stand before the quote: "BTC/USDT" is "BTCUSDT" by now (7 >
      // 5) and becomes "BTCUSD", while a bare "USDT" stays as it is.
      if (out.size() > quote.size() + 1 && endsWith(out, quote)) {
        out.resize(out.size() - quote.size());
        out += "USD";
        break;
      }
    }
    return out;
  };
  const std::string left = canonical(a);
  // Names without a letter or digit reduce to "", so the check keeps "-" and "/" from counting as
  // the same instrument.
  return !left.empty() && left == canonical(b);
}

StrategyAttachPlan strategyAttachPlan(const std::optional<std::string>& activeEpic,
                                      const std::vector<std::string>& strategyMarkets) {
  // A blank epic counts as no market on screen, the same as a missing one.
  if (!activeEpic || trim(*activeEpic).empty()) {
    return strategyMarkets.empty() ? StrategyAttachPlan::keepMarket : StrategyAttachPlan::openStrategyMarket;
  }
  if (strategyMarkets.empty()) return StrategyAttachPlan::keepMarket;
  for (const std::string& market : strategyMarkets) {
    if (sameInstrument(market, *activeEpic)) return StrategyAttachPlan::keepMarket;
  }
  return StrategyAttachPlan::ask;
}

}  // namespace zedevid
