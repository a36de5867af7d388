// The community side's pure rules: the list query a filter becomes, the leaderboard's advanced
// filters and collective order, the crowd texts, the emerging-strategy analysis, and the
// followed-deal split with its pips.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/features/community/domain/emerging_strategy_analyzer.h"
#include "app/features/community/domain/followed_deals.h"
#include "app/features/community/domain/leaderboard_filter.h"
#include "app/features/strategies/domain/strategy_filter.h"
#include "domain/core/json.h"

namespace zedevid {
namespace community_lists_test {

// Feeds small hand-made strategies and deals to the community rules and compares the results with
// values worked out by hand. A test names only the fields it cares about in this struct, the rest
// staying zero or absent, and model() turns it into the real strategy. Queries are flattened to
// one line of text by describe(), so filters, their values and the sort order are compared
// together. Deals have their own builder further down. The rules run on plain values, with no
// server or event loop.
struct Listed {
  std::string id{};
  double pips = 0, winRate = 0, drawdown = 0;
  std::int64_t users = 0, followers = 0, rank = 0, activeDays = 0, trades = 0;
  bool verified = false;
  std::optional<std::string> market{};
  // Absent and empty both mean no parent: the filter and the badge text below treat "" as an
  // original.
  std::optional<std::string> parentId{};
};

// The id doubles as the name. Fields not copied here keep the model's defaults, which the asset
// class fallback below relies on.
StrategyModel model(const Listed& l) {
  StrategyModel::Fields f;
  f.id = l.id;
  f.name = l.id;
  f.totalProfitPips = l.pips;
  f.winRate = l.winRate;
  f.drawdown = l.drawdown;
  f.activeCopiersCount = l.users;
  f.followersCount = l.followers;
  f.rank = l.rank;
  f.activeDays = l.activeDays;
  f.tradesCount = l.trades;
  f.isVerified = l.verified;
  f.market = l.market;
  f.parentId = l.parentId;
  return StrategyModel(f);
}

// Filters come first, then orders, each in the query's own sequence, so a reordering fails the
// test as well. Values are written as JSON, which keeps types apart: a string shows as "paused" in
// quotes, a boolean as a bare true.
std::string describe(const SupabaseQuery& q) {
  std::string out;
  for (const auto& f : q.filters()) out += f.column + " " + std::string(enumName(f.type)) + " " + encodeJson(f.value) + "; ";
  for (const auto& o : q.orders()) out += "order " + o.column + (o.ascending ? " asc" : " desc") + "; ";
  return out;
}

TEST(StrategyFilterQuery, FiltersBecomeTheListQuery) {
  StrategyFilter paused;
  paused.status = StrategyStatus::paused;
  // "All" stands for no restriction, so it must leave no asset_class filter in the query; the same
  // goes for the timeframe further down.
  paused.assetClass = "All";
  paused.timeframe = "H1";
  paused.searchQuery = "trend";
  StrategyFilter sorted;
  // A chosen column sorts descending unless sortAscending is set, while a filter with no column
  // falls back to rank ascending.
  sorted.sortBy = "win_rate";
  sorted.searchQuery = "";
  sorted.timeframe = "All";
  StrategyFilter crypto;
  crypto.assetClass = "Crypto";
  crypto.sortBy = "rank";
  crypto.sortAscending = true;
  struct Case {
    StrategyFilter filter;
    std::optional<std::string> user;
    std::string query;
  };
  // The user id matters only to the own filter: crypto and the public filter ignore "u1". The own
  // filter without a user adds no author condition, so its query restricts nothing.
  for (const Case& c : std::vector<Case>{
           {paused, std::nullopt, R"(status equals "paused"; timeframe equals "H1"; name ilike "%trend%"; order rank asc; )"},
           {sorted, std::nullopt, "order win_rate desc; "},
           {crypto, "u1", R"(asset_class equals "Crypto"; order rank asc; )"},
           {StrategyFilter::publicFilter(), "u1", "order rank asc; "},
           {StrategyFilter::publishedFilter(), "u1", "is_published equals true; order rank asc; "},
           {StrategyFilter::ownFilter(), std::nullopt, "order rank asc; "},
           {StrategyFilter::ownFilter(), "u1", R"(author_id equals "u1"; order rank asc; )"},
       }) {
    EXPECT_EQ(describe(c.filter.toQuery(c.user)), c.query);
  }
  StrategyFilter running = paused;
  running.status = StrategyStatus::running;
  // Passing nullopt clears the status instead of keeping it, and the other fields stay. Setting
  // the status back therefore gives an equal filter.
  const StrategyFilter all = running.copyWith(std::nullopt);
  EXPECT_FALSE(all.status.has_value());
  EXPECT_EQ(all.timeframe, running.timeframe);
  EXPECT_EQ(all.searchQuery, running.searchQuery);
  EXPECT_EQ(all.copyWith(StrategyStatus::running), running);
}

TEST(LeaderboardFilter, ServerFilterAdvancedFiltersAndCollectiveOrder) {
  const StrategiesFilter initial;
  EXPECT_EQ(initial.toServerFilter(), StrategyFilter::publicFilter().copyWith(std::nullopt)) << "no timeframe, rank order";
  EXPECT_EQ(describe(initial.toServerFilter().toQuery(std::nullopt)), "order rank asc; ");

  // The collective order is not passed to the server: the query falls back to rank, and apply()
  // does that sort on the loaded list.
  const auto collective = initial.copyWith({.timeframe = "H4", .sortBy = "collective_pips", .sortAscending = true});
  EXPECT_EQ(describe(collective.toServerFilter().toQuery(std::nullopt)), R"(timeframe equals "H4"; order rank asc; )");

  // Values sit on and just beside the limits tested below, such as 59.9 and 60 for the win rate.
  // The NaN entry shows that an unknown figure passes no threshold.
  const std::vector<StrategyModel> list = {
      model({.id = "few", .pips = 400, .winRate = 59.9, .drawdown = 20, .users = 0}),
      model({.id = "crowd", .pips = 100, .winRate = 60, .drawdown = 20.5, .users = 5}),
      model({.id = "fork", .pips = 10, .winRate = 70, .drawdown = 5, .users = 2, .parentId = "p"}),
      model({.id = "blank", .pips = 1, .winRate = 80, .drawdown = 1, .users = 1, .parentId = ""}),
      model({.id = "nan", .winRate = std::numeric_limits<double>::quiet_NaN(),
             .drawdown = std::numeric_limits<double>::quiet_NaN(), .users = 3}),
  };
  const auto ids = [](const std::vector<StrategyModel>& l) {
    std::vector<std::string> out;
    for (const auto& s : l) out.push_back(s.id());
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(ids(initial.apply(list)), (V{"few", "crowd", "fork", "blank", "nan"}));
  EXPECT_EQ(ids(initial.copyWith({.onlyOriginalBlueprints = true}).apply(list)), (V{"few", "crowd", "blank", "nan"}));
  // Decided by the number of users: 5, 2 and 3 stay, 0 and 1 go. Having a parent makes no
  // difference.
  EXPECT_EQ(ids(initial.copyWith({.onlyImmutable = true}).apply(list)), (V{"crowd", "fork", "nan"}));
  // The limit is inclusive: 60 stays and 59.9 goes. The maximum drawdown works the same way, with
  // 20 kept and 20.5 dropped.
  EXPECT_EQ(ids(initial.copyWith({.minWinRate = 60}).apply(list)), (V{"crowd", "fork", "blank"}));
  EXPECT_EQ(ids(initial.copyWith({.maxDrawdown = 20}).apply(list)), (V{"few", "fork", "blank"}));
  // Pips times users, highest first, with zero users counted as one: crowd 100 × 5 = 500, few 400
  // × 1 = 400, fork 10 × 2 = 20, blank 1, nan 0.
  EXPECT_EQ(ids(initial.copyWith({.sortBy = "collective_pips"}).apply(list)), (V{"crowd", "few", "fork", "blank", "nan"}));

  const auto thresholds = initial.copyWith({.minWinRate = 50, .maxDrawdown = 10});
  const auto cleared = thresholds.copyWith({.minWinRate = 70, .clearMinWinRate = true});
  EXPECT_FALSE(cleared.minWinRate.has_value()) << "the clear flag wins";
  // Clearing one threshold leaves the other as it was.
  EXPECT_EQ(cleared.maxDrawdown, 10.0);
}

TEST(LeaderboardFilter, CrowdTexts) {
  struct Case {
    double pips;
    std::int64_t users;
    Language language;
    std::string text;
  };
  // The total is pips times users, at least one, then shortened: 500000 × 5 gives 2.5M and −1500 ×
  // 2 gives −3.0k. Zero takes a plus sign, and the language changes the unit but not the number.
  for (const Case& c : std::vector<Case>{
           {3702, 0, Language::en, "+3.7k Pips"},
           {500000, 5, Language::fr, "+2.5M Pips"},
           {-250.5, 1, Language::en, "-250.5 Pips"},
           {0, 0, Language::en, "+0.0 Pips"},
           {0, 0, Language::ru, "+0.0 пт"},
           {-1500, 2, Language::ru, "-3.0k пт"},
       }) {
    EXPECT_EQ(getCollectivePipsFormatted(model({.id = "s", .pips = c.pips, .users = c.users}), c.language), c.text);
  }
  EXPECT_EQ(getLineageBadgeText(model({.id = "a", .parentId = ""}), Language::fr), "Plan d'origine");
  EXPECT_EQ(getLineageBadgeText(model({.id = "a", .parentId = "p"}), Language::ru), "Форк");
  EXPECT_EQ(getSortLabel("win_rate", Language::fr), "Taux de réussite");
  EXPECT_EQ(getSortLabel("followers_count", Language::en), "Users");
  // An unknown column and a missing one both get the rank label, matching the default order.
  EXPECT_EQ(getSortLabel("other", Language::ru), "Ранг");
  EXPECT_EQ(getSortLabel(std::nullopt, Language::en), "Rank");
}

// Four users give 12, so 3 each, and five followers give 10, so 2 each. The days and trades limits
// are strict: 30 and 50 earn nothing, while 31 and 51 with verification add up to 25.
TEST(EmergingStrategy, BenchmarkScores) {
  EXPECT_EQ(EmergingStrategyAnalyzer::benchmarkScore(model({.id = "a", .users = 4})), 12);
  EXPECT_EQ(EmergingStrategyAnalyzer::benchmarkScore(model({.id = "a", .followers = 5})), 10);
  EXPECT_EQ(EmergingStrategyAnalyzer::benchmarkScore(model({.id = "a", .activeDays = 31, .trades = 51, .verified = true})), 25);
  EXPECT_EQ(EmergingStrategyAnalyzer::benchmarkScore(model({.id = "a", .activeDays = 30, .trades = 50})), 0);
}

TEST(EmergingStrategy, TheBestCandidateOverItsBenchmark) {
  const EmergingStrategyAnalyzer analyzer;
  EXPECT_FALSE(analyzer.findEmergingStrategy({}).has_value());

  // 61 − 60 = 1 → 200; 900 − 1000 = −100; (12 − 10) × 1.5 = 3: 97.
  const auto benchmark = model({.id = "bench", .pips = 1000, .winRate = 60, .drawdown = 10, .users = 9, .market = "EURUSD"});
  // The market differs in case and spaces yet must join the EURUSD group; otherwise each group
  // would hold one strategy and nothing could be compared.
  const auto rising = model({.id = "rise", .pips = 900, .winRate = 61, .drawdown = 12, .market = " eurusd "});
  const auto found = analyzer.findEmergingStrategy({benchmark, rising});
  ASSERT_TRUE(found.has_value());
  EXPECT_TRUE(found->isEmerging);
  EXPECT_EQ(found->strategy.id(), "rise");
  EXPECT_EQ(found->benchmark->id(), "bench");
  EXPECT_EQ(found->market, " eurusd ") << "the strategy's own text, not the group key";
  // Candidate minus benchmark, 900 − 1000. A strategy can be emerging with fewer pips when its win
  // rate outweighs them.
  EXPECT_EQ(found->pipsSpread, -100.0);
  EXPECT_EQ(found->formattedPipsSpread(), "-100.0 Pips");

  // Far ahead on win rate and pips, so only the drawdown gap of 30 − 10 = 20 keeps it out.
  const auto deep = model({.id = "deep", .pips = 5000, .winRate = 90, .drawdown = 30, .market = "EURUSD"});
  const auto broke = model({.id = "broke", .pips = 0, .winRate = 99, .market = "EURUSD"});
  const auto fallback = analyzer.findEmergingStrategy({benchmark, deep, broke});
  ASSERT_TRUE(fallback.has_value());
  EXPECT_FALSE(fallback->isEmerging) << "drawdown 20 over the benchmark and zero pips never qualify";
  // With no candidate left, the fallback takes the most pips among the unverified: 5000 against
  // 1000 and 0. It has no benchmark, so the spread reads as zero.
  EXPECT_EQ(fallback->strategy.id(), "deep");
  EXPECT_FALSE(fallback->benchmark.has_value());
  EXPECT_EQ(fallback->formattedPipsSpread(), "+0.0 Pips");

  // Equal scores in two groups: the earlier group wins.
  const auto b2 = model({.id = "b2", .pips = 1000, .winRate = 60, .drawdown = 10, .users = 9, .market = "GBPUSD"});
  const auto r2 = model({.id = "r2", .pips = 900, .winRate = 61, .drawdown = 12, .market = "GBPUSD"});
  // Both groups score 97. GBPUSD is listed first, so a tie broken by market name would wrongly
  // give "rise".
  EXPECT_EQ(analyzer.findEmergingStrategy({b2, r2, benchmark, rising})->strategy.id(), "r2");

  // Single strategies per market: always the fallback, verified first, then pips, win rate, rank.
  const auto unverified = model({.id = "u", .pips = 5000, .market = "A"});
  const auto verified = model({.id = "v", .pips = 10, .verified = true, .market = "B"});
  EXPECT_EQ(analyzer.findEmergingStrategy({unverified, verified})->strategy.id(), "v");
  const auto rank7 = model({.id = "r7", .pips = 5, .rank = 7});
  const auto rank3 = model({.id = "r3", .pips = 5, .rank = 3});
  const auto pick = analyzer.findEmergingStrategy({rank7});
  EXPECT_EQ(pick->strategy.id(), "r7");
  EXPECT_EQ(pick->market, "Forex") << "the asset class as the last resort";
  // Pips and win rate are equal, so the rank decides: 3 beats 7 although it comes later in the
  // list.
  EXPECT_EQ(analyzer.findEmergingStrategy({model({.id = "x", .pips = 5, .rank = 7, .market = "A"}),
                                           model({.id = "y", .pips = 5, .rank = 3, .market = "B"})})->strategy.id(),
            "y");
}

// A deal without an exit level is an open one, and without a strategy id it belongs to no
// strategy.
DealHistory deal(const std::string& market, DealDirection direction, double entry, std::optional<double> exit,
                 std::optional<std::string> strategy = std::nullopt) {
  DealHistory::Fields f;
  f.marketName = market;
  f.direction = direction;
  f.openLevel = entry;
  f.closeLevel = exit;
  f.strategyId = std::move(strategy);
  return DealHistory(f);
}

TEST(FollowedDeals, PipsOfADeal) {
  // The pip size depends on the market: 0.50 yen is 50 pips, 0.0050 on EURUSD is 50, 1.0 on gold
  // is 10, and a stock counts whole points. Such prices are not exact in binary, hence the
  // tolerance.
  EXPECT_NEAR(calculatedPips(deal("USDJPY", DealDirection::BUY, 150.00, 150.50)), 50, 1e-9);
  EXPECT_NEAR(calculatedPips(deal("EURUSD", DealDirection::SELL, 1.1000, 1.0950)), 50, 1e-9);
  EXPECT_NEAR(calculatedPips(deal("xauusd", DealDirection::BUY, 2000.0, 2001.0)), 10, 1e-9);
  EXPECT_NEAR(calculatedPips(deal("NVDA", DealDirection::BUY, 450, 455)), 5, 1e-9);
  EXPECT_NEAR(calculatedPips(deal("EURUSD", DealDirection::NO_DEAL, 1.1000, 1.0950)), 50, 1e-9) << "measured as a sell";
  EXPECT_EQ(calculatedPips(deal("EURUSD", DealDirection::BUY, 1.1, std::nullopt)), 0.0) << "an open deal";
  // An empty list averages to zero instead of dividing by its size.
  EXPECT_EQ(averageWinRate({}), 0.0);
  EXPECT_EQ(averageWinRate({model({.id = "a", .winRate = 50}), model({.id = "b", .winRate = 70})}), 60.0);
  EXPECT_EQ(totalProfitPips({model({.id = "a", .pips = 5}), model({.id = "b", .pips = -2})}), 3.0);
}

TEST(FollowedDeals, OnlyTheKeyedStrategyCountsAndShows) {
  const std::vector<DealHistory> deals = {
      deal("EURUSD", DealDirection::BUY, 1, 2, "a"), deal("EURUSD", DealDirection::BUY, 1, std::nullopt, "a"),
      deal("EURUSD", DealDirection::BUY, 1, 2, "b"), deal("EURUSD", DealDirection::BUY, 1, 3, "a")};
  // The last argument picks which deals are listed, closed ones here, while both counts are filled
  // either way. For "a" that is two closed and one open; the deal of "b" is left out.
  const auto closed = FollowedDealsState::compute(deals, std::string("a"), false);
  EXPECT_EQ(closed.closedCount, 2);
  EXPECT_EQ(closed.ongoingCount, 1);
  ASSERT_EQ(closed.deals.size(), 2u);
  EXPECT_EQ(closed.deals[1].closeLevel(), 3.0) << "order kept";
  // Without a key the deals of both strategies count, so three are closed, and the list now holds
  // the single open one.
  const auto all = FollowedDealsState::compute(deals, std::nullopt, true);
  EXPECT_EQ(all.closedCount, 3);
  EXPECT_EQ(all.deals.size(), 1u);
}

}  // namespace community_lists_test
}  // namespace zedevid
