// The leaderboard's pages, row texts and the reload rule that keeps the page, the lineage tree's
// connector geometry, and the originality verdict with its memoised comparison.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/features/community/domain/leaderboard_filter.h"
#include "app/features/community/domain/leaderboard_table.h"
#include "app/features/community/domain/lineage_layout.h"
#include "app/features/community/domain/originality.h"
#include "domain/core/json.h"

namespace zedevid {
namespace leaderboard_table_test {

// Checks pure functions that turn strategies into pages, labels, curves and verdicts, by feeding
// them values at the edges of their ranges and comparing the exact results. Small builders make
// the input: strategies with predictable ids for paging, and decoded strategies whose one
// structural difference is an indicator length for the originality cases. No widget or event loop
// takes part. The comparer at the end is the one object under test that keeps state between calls,
// so the order of its calls matters.
StrategyModel listed(const std::string& id, std::optional<std::string> author = std::nullopt, std::int64_t rank = 0) {
  StrategyModel::Fields f;
  f.id = id;
  f.name = id;
  f.authorId = std::move(author);
  f.rank = rank;
  return StrategyModel(f);
}

// Row i has the id prefix + i, so a slice can be checked by its first id: a page starting at index
// 20 must begin with "s20".
std::vector<StrategyModel> listOf(int n, const std::string& prefix = "s") {
  std::vector<StrategyModel> out;
  for (int i = 0; i < n; ++i) out.push_back(listed(prefix + std::to_string(i)));
  return out;
}

TEST(LeaderboardTable, PagesOfTenClampedToTheList) {
  struct Case {
    int page, total;
    TablePaginationData want;
    const char* text;
  };
  // Each expectation reads total, page, page count, start index and end index, the end being
  // exclusive. Page 5 of 12 strategies: 12 rows need 2 pages, so the page becomes 2, the start (2
  // - 1) * 10 = 10 and the end 12, shown as 11 to 12. An empty list has 0 pages but stays on page
  // 1.
  const Case cases[] = {
      {1, 0, {0, 1, 0, 0, 0}, "Showing 0 to 0 of 0 strategies"},
      {1, 10, {10, 1, 1, 0, 10}, "Showing 1 to 10 of 10 strategies"},
      {2, 11, {11, 2, 2, 10, 11}, "Showing 11 to 11 of 11 strategies"},
      {3, 25, {25, 3, 3, 20, 25}, "Showing 21 to 25 of 25 strategies"},
      {5, 12, {12, 2, 2, 10, 12}, "Showing 11 to 12 of 12 strategies"},
      {0, 12, {12, 1, 2, 0, 10}, "Showing 1 to 10 of 12 strategies"},
      {4, 0, {0, 1, 0, 0, 0}, "Showing 0 to 0 of 0 strategies"},
  };
  for (const auto& c : cases) {
    const auto got = TablePaginationData::compute(c.page, c.total);
    EXPECT_EQ(got, c.want) << "page " << c.page << " of " << c.total;
    EXPECT_EQ(paginationText(got, Language::en), c.text);
    const auto rows = got.slice(listOf(c.total));
    EXPECT_EQ(static_cast<int>(rows.size()), c.want.endIndex - c.want.startIndex);
    // An empty page has no first row, and front() on an empty vector is undefined behaviour.
    if (!rows.empty()) EXPECT_EQ(rows.front().id(), "s" + std::to_string(c.want.startIndex));
  }
  EXPECT_EQ(paginationText(TablePaginationData::compute(3, 25), Language::fr), "Affichage de 21 à 25 sur 25 stratégies");
  EXPECT_EQ(paginationText(TablePaginationData::compute(1, 0), Language::ru), "Показано 0 из 0 стратегий");
}

TEST(LeaderboardTable, AReloadWithTheSameStrategiesKeepsThePage) {
  const auto before = listOf(25);
  EXPECT_EQ(pageAfterReload(3, before, listOf(25)), 3) << "a follow reloads the same ids";
  // 24 strategies still fill three pages, so page 3 would exist. The return to page 1 comes from
  // the changed ids and not from clamping.
  EXPECT_EQ(pageAfterReload(3, before, listOf(24)), 1) << "one strategy fewer";
  auto reordered = listOf(25);
  std::swap(reordered[0], reordered[1]);
  EXPECT_EQ(pageAfterReload(3, before, reordered), 1) << "a new order";
  EXPECT_EQ(pageAfterReload(3, before, listOf(25, "t")), 1) << "other strategies";
}

TEST(LeaderboardTable, RowTexts) {
  // The second argument is the row's index from zero, used when the stored rank is 0: index 12
  // gives #13. A positive rank wins over the index.
  EXPECT_EQ(rankLabel(listed("x", std::nullopt, 0), 12), "#13");
  EXPECT_EQ(rankLabel(listed("x", std::nullopt, 3), 12), "#3");

  // Four characters are needed: "ab" is too short, so the id's first four are taken in upper case.
  // When author and id both have three, the fixed code OV1 is left.
  EXPECT_EQ(creatorCode(listed("7f3c9", std::string("ab"))), "7F3C") << "short author: the id";
  EXPECT_EQ(creatorCode(listed("7f3c9", std::string("a1b2c3"))), "A1B2");
  EXPECT_EQ(creatorCode(listed("7f3", std::string("abc"))), "OV1");
  EXPECT_EQ(creatorCode(listed("abcd")), "ABCD");

  EXPECT_EQ(profitPipsLabel(-12.4, Language::en), "-12 Pips");
  EXPECT_EQ(profitPipsLabel(0, Language::en), "+0 Pips");
  // The sign belongs to the rounded figure: -0.4 rounds to zero and gets a plus, so no "-0" is
  // shown.
  EXPECT_EQ(profitPipsLabel(-0.4, Language::en), "+0 Pips");
  EXPECT_EQ(profitPipsLabel(1234.6, Language::ru), "+1235 пт");

  EXPECT_EQ(winRateLabel(65), "65.0%");
  EXPECT_EQ(winRateLabel(66.5), "66.5%");
  EXPECT_EQ(winRateLabel(0.1), "0.1%");

  EXPECT_EQ(tradersLabel(3, Language::en), "3 Traders");
  EXPECT_EQ(tradersLabel(3, Language::ru), "Трейдеров: 3");
  EXPECT_EQ(activeAdvancedFilterCount(false, true, true, false), 2);

  EXPECT_EQ(changeChipText(-3.2), "-3.2%");
  // Zero counts as a gain here and takes the plus sign.
  EXPECT_EQ(changeChipText(0), "+0.0%");
  EXPECT_EQ(changeChipText(12.34), "+12.3%");
}

TEST(LeaderboardTable, ThresholdsAndCollectiveOrderAtTheirEdges) {
  auto with = [](const std::string& id, double pips, std::int64_t users, double winRate, double drawdown) {
    StrategyModel::Fields f;
    f.id = id;
    f.name = id;
    f.totalProfitPips = pips;
    f.activeCopiersCount = users;
    f.winRate = winRate;
    f.drawdown = drawdown;
    return StrategyModel(f);
  };
  // The figures sit on the limits used below: win rate 60 against 59.99, drawdown 10 against 10.5,
  // and 0, 1 and 5 users for the protected filter. Both limits include their own value.
  const std::vector<StrategyModel> list = {with("two-hundred", 200, 0, 60, 10.5), with("three-hundred", 300, 1, 59.99, 10),
                                           with("five-hundred", 100, 5, 61, 9)};
  auto ids = [](const std::vector<StrategyModel>& l) {
    std::string out;
    for (const auto& s : l) out += s.id() + " ";
    return out;
  };
  const StrategiesFilter none;
  EXPECT_EQ(ids(none.copyWith({.minWinRate = 60}).apply(list)), "two-hundred five-hundred ");
  EXPECT_EQ(ids(none.copyWith({.maxDrawdown = 10}).apply(list)), "three-hundred five-hundred ");
  EXPECT_EQ(ids(none.copyWith({.onlyImmutable = true}).apply(list)), "five-hundred ") << "one user is not protected";
  // Pips are weighed by users: 100 * 5 = 500 puts five-hundred ahead of 300 * 1 = 300, although
  // its own pips are the lowest. Sorting by plain pips would put three-hundred first.
  EXPECT_EQ(ids(none.copyWith({.sortBy = "collective_pips"}).apply(list)), "five-hundred three-hundred two-hundred ");
  EXPECT_EQ(ids(none.copyWith({.sortBy = "collective_pips", .sortAscending = true}).apply(list)),
            "two-hundred three-hundred five-hundred ");
}

TEST(LineageLayout, ConnectorsSpreadOverTheWidthByCount) {
  const double W = 800, H = 348;
  const auto forks = lineageConnectors(0, 3, W, H);
  ASSERT_EQ(forks.size(), 3u);
  // With n nodes, node j stands at width * (j + 1) / (n + 1), so three forks on 800 land at 200,
  // 400 and 600 and none touches an edge.
  const double wantX[] = {W / 4, W / 2, 3 * W / 4};
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(forks[j].start, (LineagePoint{W / 2, H / 2}));
    EXPECT_DOUBLE_EQ(forks[j].end.x, wantX[j]);
    EXPECT_DOUBLE_EQ(forks[j].end.y, 0.78 * H);
    // Both control points lie 20 below the centre, at y = 194 for a height of 348. The curve
    // leaves the centre straight down before it bends towards the fork.
    EXPECT_EQ(forks[j].control1, (LineagePoint{W / 2, H / 2 + 20}));
    EXPECT_EQ(forks[j].control2, (LineagePoint{wantX[j], H / 2 + 20}));
  }
  const auto ancestors = lineageConnectors(2, 0, W, H);
  ASSERT_EQ(ancestors.size(), 2u);
  // Ancestors run the other way from forks: they start at the node and end at the centre.
  EXPECT_EQ(ancestors[0].start, (LineagePoint{W / 3, 0.22 * H})) << "the parent at the left";
  EXPECT_EQ(ancestors[1].start, (LineagePoint{2 * W / 3, 0.22 * H}));
  for (const auto& a : ancestors) EXPECT_EQ(a.end, (LineagePoint{W / 2, H / 2})) << "each straight to the centre";
  EXPECT_TRUE(lineageConnectors(0, 0, W, H).empty());

  // The label is the part after the last dot, or the whole text when there is no dot.
  EXPECT_EQ(lineageMarketLabel("CS.D.EURUSD.CFD.IP"), "IP");
  EXPECT_EQ(lineageMarketLabel("BTCUSDT"), "BTCUSDT");
  EXPECT_EQ(lineageMarketLabel(""), "");
}

// The id and name are pasted into the JSON text unescaped, so they must hold no quotes or
// backslashes.
StrategyByMarket strategyOf(const std::string& id, const std::string& name, int rsiLength) {
  return StrategyByMarket::fromMap(decodeJson(R"({"id": ")" + id + R"(", "name": ")" + name +
                                              R"(", "indicator_settings": [{"id": 1, "indicatorName": "relativeStrengthIndex",
       "inputIndicators": [{"title": "rsiLength", "value": )" +
                                              std::to_string(rsiLength) + R"(, "type": "integer"}]}]})"));
}

TEST(Originality, VerdictAtTheThresholdAndTheShownFigures) {
  struct Case {
    double overall;
    const char* divergence;
    const char* similarity;
    bool original;
  };
  const Case cases[] = {
      {1.0, "0.0%", "100.0%", false},
      {0.75, "25.0%", "75.0%", false},
      {0.749, "25.1%", "74.9%", true},
      {0.0, "100.0%", "0.0%", true},
      {std::numeric_limits<double>::quiet_NaN(), "", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isOriginalFork(c.overall), c.original) << c.overall;
    // The NaN case checks the verdict alone; its empty strings are fillers and not expected
    // figures.
    if (std::isnan(c.overall)) continue;
    SimilarityResult r;
    r.overallSimilarity = c.overall;
    EXPECT_EQ(originalityPercentText(r.divergencePercentage()), c.divergence);
    EXPECT_EQ(originalityPercentText(r.similarityPercentage()), c.similarity);
  }
  EXPECT_EQ(facetPercentText(0.456), "46%");
  const std::string hash64(64, 'a');
  // 64 characters are cut to 20 plus three dots, while a text of exactly 20 stays whole.
  EXPECT_EQ(shortFingerprint(hash64), std::string(20, 'a') + "...");
  EXPECT_EQ(shortFingerprint(std::string(20, 'b')), std::string(20, 'b'));
  EXPECT_EQ(originalityVerdictText(true, Language::en), "Original Blueprint Validated (≥ 25% divergence)");
  EXPECT_EQ(originalityVerdictText(false, Language::en), "Derivative Community Fork (< 25% divergence)");
}

TEST(Originality, AnUnchangedForkIsTheParentAndUnchangedHashesRunNoCompare) {
  const auto parent = strategyOf("p1", "Alpha", 14);
  const auto fork = strategyOf("f1", "Copy of Alpha", 14);
  int calls = 0;
  // The counting function stands in for the plain comparison and also checks that the hashes
  // passed along belong to the strategies beside them. It refers to calls, which must therefore
  // outlive the comparer.
  OriginalityComparer comparer(
      [&calls](const StrategyByMarket& a, const std::string& aHash, const StrategyByMarket& b, const std::string& bHash) {
        ++calls;
        EXPECT_EQ(aHash, StrategySimilarityService::computeStructuralHash(a));
        EXPECT_EQ(bHash, StrategySimilarityService::computeStructuralHash(b));
        return StrategySimilarityService::compare(a, b);
      });
  const SimilarityResult first = comparer.measure(parent, fork);
  EXPECT_DOUBLE_EQ(first.overallSimilarity, 1.0) << "names and ids are not structure";
  EXPECT_EQ(originalityPercentText(first.similarityPercentage()), "100.0%");
  EXPECT_FALSE(first.hasParameterJitter);
  EXPECT_EQ(first.structuralHash, StrategySimilarityService::computeStructuralHash(parent));

  // The renamed fork is a new object with an equal hash, so the stored result must be found by
  // hash and not by object, id or name.
  comparer.measure(parent, strategyOf("f1", "Renamed", 14));
  EXPECT_EQ(calls, 1) << "same hashes, no second compare";
  EXPECT_EQ(comparer.compareCount(), 1);

  const SimilarityResult changed = comparer.measure(parent, strategyOf("f1", "Copy of Alpha", 21));
  EXPECT_EQ(calls, 2);
  EXPECT_LT(changed.overallSimilarity, 1.0);
  // The fork keeps length 21 from the previous call, so the parent's change from 14 to 9 is what
  // forces the third comparison.
  comparer.measure(strategyOf("p1", "Alpha", 9), strategyOf("f1", "Copy of Alpha", 21));
  EXPECT_EQ(calls, 3) << "a changed parent compares again";
}

}  // namespace leaderboard_table_test
}  // namespace zedevid
