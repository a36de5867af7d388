// The strategy search's lists and the AI assistant's JSON reading: which strategies each category
// and search section holds (own strategies for the personal ones, the published community list
// for "Top" and "Trending"), the store search's match rule, and what a chat message's text loads.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/features/workspace/domain/ai_strategy_json.h"
#include "app/features/workspace/domain/strategy_search.h"

namespace zedevid {
namespace {

StrategySearchItem searchItem(std::string id, std::string user, double rating = 0, std::int64_t followers = 0,
                        std::vector<std::string> markets = {}) {
  return {id, "Name " + id, std::move(user), std::move(markets), rating, followers};
}

// Keeps the order of the items, so a comparison of ids also checks how a list is sorted.
std::vector<std::string> ids(const std::vector<StrategySearchItem>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i.id);
  return out;
}

// The ratings 1, 3, 2 are out of order on purpose: a list of own strategies sorted by rating would
// read b, c, a instead of the result order a, b, c.
const std::vector<StrategySearchItem> kOwn = {searchItem("a", "me", 1), searchItem("b", "me", 3), searchItem("c", "me", 2)};
// Published strategies of others (and one of the user's own that is published).
const std::vector<StrategySearchItem> kCommunity = {searchItem("p1", "x", 4.0, 9), searchItem("p2", "y", 4.8, 3), searchItem("p3", "z", 2.1, 8),
                                                    searchItem("p4", "x", 3.3, 7), searchItem("p5", "y", 1.0, 6), searchItem("p6", "z", 5.0, 5),
                                                    searchItem("p7", "x", 3.9, 4)};

// A row fills either the category with its title or the two match lists, since a search replaces
// the category view. The other half is expected empty.
struct StateCase {
  std::string name;
  std::string query;
  StrategySearchFilter filter;
  // These ids may name own or published strategies, and their order is not the display order:
  // {"p2", "b"} is shown as b, p2 because own strategies come first.
  std::vector<std::string> favourites;
  // Without a user nothing counts as own, even though the same three results are passed in.
  std::optional<std::string> user;
  std::vector<std::string> category;
  std::string title;
  std::vector<std::string> favouriteMatches;
  std::vector<std::string> myMatches;
};

// "Top" sorts all seven published strategies by rating, from p6 with 5.0 down to p5 with 1.0.
// "Trending" sorts by followers and stops at five: 9, 8, 7, 6, 5 are p1, p3, p4, p5, p6, while p7
// with 4 and p2 with 3 drop out.
TEST(StrategySearchState, CategoriesAndSectionsHoldTheirStrategies) {
  const std::vector<StateCase> cases = {
      {"my strategies in result order", "", StrategySearchFilter::myStrategy, {}, "me", {"a", "b", "c"}, "MY STRATEGIES", {}, {}},
      {"favourites: own first, then published", "", StrategySearchFilter::favorites, {"p2", "b"}, "me", {"b", "p2"}, "FAVORITES", {}, {}},
      {"an empty category keeps its heading", "", StrategySearchFilter::favorites, {}, "me", {}, "FAVORITES", {}, {}},
      {"top: every published strategy by rating", "", StrategySearchFilter::top, {}, "me",
       {"p6", "p2", "p1", "p7", "p4", "p3", "p5"}, "TOP", {}, {}},
      {"trending: five of seven by followers", "", StrategySearchFilter::trending, {}, "me", {"p1", "p3", "p4", "p5", "p6"},
       "TRENDING", {}, {}},
      {"a spaces-only query is a search", "  ", StrategySearchFilter::top, {"a"}, "me", {}, "", {"a"}, {"a", "b", "c"}},
      {"a favourite and own strategy is in both sections", "x", StrategySearchFilter::myStrategy, {"b"}, "me", {}, "", {"b"},
       {"a", "b", "c"}},
      {"signed out: nothing is own", "", StrategySearchFilter::myStrategy, {}, std::nullopt, {}, "MY STRATEGIES", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The results are taken as already matching the query: "x" returns all three own strategies
    // although none of their names contains it. The text match itself is tested below with
    // searchOwnStrategies.
    const auto s = StrategySearchState::compute(c.user, c.favourites, false, c.query, kOwn, c.filter, kCommunity);
    EXPECT_EQ(ids(s.categoryResults()), c.category);
    EXPECT_EQ(s.categoryTitle(), c.title);
    EXPECT_EQ(ids(s.favoriteMatches()), c.favouriteMatches);
    EXPECT_EQ(ids(s.myMatches()), c.myMatches);
    // The query is not trimmed here, so two spaces start a search, whereas searchOwnStrategies
    // treats spaces as no query at all.
    EXPECT_EQ(s.isSearchActive(), !c.query.empty());
  }
}

// Absent results differ from an empty category: without results even the heading is missing, while
// an empty favourites list keeps its own.
TEST(StrategySearchState, NoResultsYetMeansNoListsAndTheSortsLeaveTheInputsAlone) {
  const auto none = StrategySearchState::compute("me", {"a"}, true, "", std::nullopt, StrategySearchFilter::myStrategy, kCommunity);
  EXPECT_TRUE(none.categoryResults().empty());
  EXPECT_TRUE(none.categoryTitle().empty());
  StrategySearchState::Changes toTop;
  toTop.results = kOwn;
  toTop.selectedFilter = StrategySearchFilter::top;
  const auto top = none.copyWith(toTop);
  EXPECT_EQ(top.categoryTitle(), "TOP");
  // The "Top" order starts p6, p2, but the stored community list must still start p1, p2, or the
  // other categories would inherit the sorting.
  EXPECT_EQ(ids(top.community()), ids(kCommunity));
  EXPECT_EQ(ids(*top.results()), ids(kOwn));
  // A copy that clears the results clears the lists.
  StrategySearchState::Changes clear;
  // The change has to hold an empty optional. Assigning std::nullopt would leave the change itself
  // unset, which copyWith reads as "keep the results".
  clear.results = std::optional<std::vector<StrategySearchItem>>();
  const auto cleared = top.copyWith(clear);
  EXPECT_FALSE(cleared.results());
  EXPECT_TRUE(cleared.categoryResults().empty());
}

// One query is tried against the name, the markets and the indicators of each own strategy, and a
// hit in one of them is enough.
TEST(StrategySearchState, TheStoreSearchMatchesNameMarketsAndIndicators) {
  auto strategy = [](std::string id, std::string name, std::vector<std::string> markets, std::vector<IndicatorSettings> settings) {
    StrategyByMarketChanges c;
    c.name = std::move(name);
    c.recommendedMarkets = std::move(markets);
    c.indicatorSettings = std::move(settings);
    return StrategyByMarket::createDefault(std::move(id), "me").copyWith(c);
  };
  // The third strategy has an empty id and is left out of every result, even of the empty query
  // that returns all the others.
  const std::vector<StrategyByMarket> own = {
      strategy("1", "Golden Cross", {"BTCUSDT"}, {}),
      strategy("2", "Mean revert", {"ETHUSDT"}, {IndicatorSettings::createDefault(1, IndicatorName::relativeStrengthIndex, {})}),
      strategy("", "No id", {"BTCUSDT"}, {}),
  };
  struct Case {
    std::string query;
    std::vector<std::string> expected;
  };
  // The query is trimmed and compared without regard to case. "rsi" finds the second strategy only
  // through its indicator, by the short name rather than by the enumerator's
  // relativeStrengthIndex.
  for (const auto& c : std::vector<Case>{{"", {"1", "2"}}, {"   ", {"1", "2"}}, {" golden ", {"1"}}, {"ethusdt", {"2"}},
                                         {"rsi", {"2"}}, {"nothing", {}}}) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(ids(searchOwnStrategies(own, c.query)), c.expected);
  }
}

// The extracted text is checked apart from the kind because text can be found and still be
// refused, as with the fenced list [1, 2].
struct JsonCase {
  std::string name;
  std::string text;
  AiStrategyJson::Kind kind;
  std::string extracted;
};

// A closed fence is tried first, so the braces in the prose around it are ignored. Without one the
// text between an opening brace and a later closing brace is taken, which is why a bare list or
// reversed braces yield nothing.
TEST(AiStrategyJson, AMessagesTextGivesItsStrategyObject) {
  const std::vector<JsonCase> cases = {
      {"fence with braces outside", "Note {x} first\n```json\n{\"name\":\"A\"}\n```\nthen {y}", AiStrategyJson::Kind::object,
       "{\"name\":\"A\"}"},
      {"open fence only falls back to the braces", "```json\n{\"name\":\"B\"} and more", AiStrategyJson::Kind::object,
       "{\"name\":\"B\"}"},
      {"a fenced list is not an object", "```json\n[1, 2]\n```", AiStrategyJson::Kind::notAnObject, "[1, 2]"},
      {"unfenced numbers give nothing", "[1, 2, 3]", AiStrategyJson::Kind::nothing, ""},
      {"reversed braces give nothing", "} before {", AiStrategyJson::Kind::nothing, ""},
      {"broken JSON is not an object", "here {\"name\": } there", AiStrategyJson::Kind::notAnObject, "{\"name\": }"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(extractStrategyJson(c.text), c.extracted);
    const AiStrategyJson read = readStrategyJson(c.text);
    EXPECT_EQ(read.kind, c.kind);
    // Finding no JSON is not an error: the error text is set exactly when something was extracted
    // that does not parse to an object.
    EXPECT_EQ(read.kind == AiStrategyJson::Kind::notAnObject, !read.error.empty());
  }
}

// The role is decisive first, then a saved strategy is opened even while another is attached, and
// only then does attachment choose between applying and loading. JSON without a fence gets no
// button here, though readStrategyJson would accept it.
TEST(AiStrategyJson, OnlyTheAssistantsMessagesAreLoadableAndNoneIsNotAttached) {
  const std::string fenced = "```json\n{}\n```";
  struct Case {
    std::string name, role;
    std::optional<std::string> savedId, text, active;
    AiMessageButton expected;
  };
  const std::vector<Case> cases = {
      {"a user's JSON", "user", std::nullopt, fenced, "s1", AiMessageButton::none},
      {"a saved strategy opens", "model", "s9", fenced, "s1", AiMessageButton::openStrategy},
      {"attached: apply", "model", std::nullopt, fenced, "s1", AiMessageButton::applyChanges},
      {"none is not attached", "model", std::nullopt, fenced, "none", AiMessageButton::loadStrategy},
      {"nothing attached", "model", std::nullopt, fenced, std::nullopt, AiMessageButton::loadStrategy},
      {"no fence", "model", std::nullopt, "{\"a\":1}", "s1", AiMessageButton::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The text is dereferenced unchecked, so a new row must always give one.
    EXPECT_EQ(aiMessageButton(c.role, c.savedId, *c.text, c.active), c.expected);
  }
  // An absent id and the word "none" both count as no strategy attached.
  EXPECT_FALSE(isAttachedStrategyId(std::string("none")));
  EXPECT_FALSE(isAttachedStrategyId(std::nullopt));
  EXPECT_TRUE(isAttachedStrategyId(std::string("s1")));
}

// Attaching a strategy keeps the chart's market when the strategy can trade it, and asks otherwise.
TEST(StrategyAttachPlan, KeepsTheMarketOnScreenWhenTheStrategyCanTradeItElseAsks) {
  using P = StrategyAttachPlan;
  struct Row {
    // Absent and empty both mean that no market is on the chart, and both lead to opening the
    // strategy's own market.
    std::optional<std::string> active;
    std::vector<std::string> markets;
    P plan;
  };
  // One match anywhere in the strategy's list keeps the chart, however the symbol is written. With
  // no market on the chart and none in the strategy there is nothing to open, so that row keeps
  // things as they are.
  const std::vector<Row> rows{
      {"BTCUSDT", {"BTCUSDT"}, P::keepMarket},
      {"BTCUSDT", {"TTRC", "BTCUSDT"}, P::keepMarket},      // not only the first market
      {"BTCUSDT", {"btc/usdt"}, P::keepMarket},             // case and separator
      {"BTCUSDT", {"BTC-USD"}, P::keepMarket},              // the dollar quote written another way
      {"EURUSD", {"EURUSD=X"}, P::keepMarket},              // the finance service's name
      {"EUR_USD", {"EURUSD"}, P::keepMarket},
      {"BTCUSDT", {}, P::keepMarket},                       // a strategy of no market runs anywhere
      {"BTCUSDT", {"TTRC"}, P::ask},
      {"BTCUSDT", {"ETHUSDT", "SOLUSDT"}, P::ask},
      {"EURUSD", {"EURGBP"}, P::ask},
      {"USDT", {"USD"}, P::ask},                            // a bare quote is no instrument of its own
      {std::nullopt, {"TTRC"}, P::openStrategyMarket},
      {std::string(""), {"TTRC"}, P::openStrategyMarket},
      {std::nullopt, {}, P::keepMarket},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(strategyAttachPlan(r.active, r.markets), r.plan) << r.active.value_or("(none)") << " / " << r.markets.size();
  }
}

}  // namespace
}  // namespace zedevid
