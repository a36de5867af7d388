// The rows the strategy store writes, built without a backend: write maps without the server's
// figures, repaired ids, the reasons procedure's argument, duplicates, the stock close reason, the
// trigger-function cleanup, the popularity rows and the market detail of a bare symbol.

#include <gtest/gtest.h>

#include "app/features/market_data/domain/market_detail_rules.h"
#include "app/features/strategies/domain/strategy_rows.h"
#include "domain/core/crypto.h"
#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "domain/core/number_text.h"
#include "domain/models/broker/currency_inference.h"

namespace zedevid {
namespace {

// Ids "id-1", "id-2", … in order: tests name what each fresh id replaces.
IdSource counted() {
  // The counter sits behind a shared_ptr, so every copy of the returned function goes on from the
  // same number; a plain captured int would count separately in each copy. Each call of counted()
  // begins again at 1.
  auto n = std::make_shared<int>(0);
  // Eleven zeros and one digit make the twelve characters of a UUID's last group. That holds for
  // the first nine ids; a tenth would make the group thirteen long.
  return [n] { return "00000000-0000-4000-8000-" + std::string(11, '0') + std::to_string(++*n); };
}

const std::string kA = "aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa";
const std::string kB = "bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb";

ReasonString reason(const std::string& id, const std::string& text) {
  ReasonString::Fields f;
  f.id = id;
  f.reason = text;
  return ReasonString(std::move(f));
}

CompositeConditionString composite(const std::string& id, const std::string& name) {
  CompositeConditionString::Fields f;
  f.id = id;
  f.name = name;
  return CompositeConditionString(std::move(f));
}

// Has to build the same text as counted(): fresh(n) is what the nth call of a new source returns.
std::string fresh(int n) { return "00000000-0000-4000-8000-" + std::string(11, '0') + std::to_string(n); }

// The check is on the shape: hex digits in either case, grouped 8-4-4-4-12 with the hyphens in
// place. The longer refused ids each break one part of it: a missing hyphen, one digit short, one
// digit over, and g and h, which are not hex digits.
TEST(StrategyRows, UuidsOfEitherCaseAreStoredIds) {
  const std::vector<std::pair<std::string, bool>> cases{
      {kA, true},
      {"ABCDEF01-2345-4678-9ABC-DEF012345678", true},
      {"abcdef01-2345-1678-9abc-def012345678", true},  // any version
      {"r-1", false},
      {"", false},
      {"abcdef0123454678-9abc-def012345678", false},
      {"abcdef01-2345-4678-9abc-def01234567", false},
      {"abcdef01-2345-4678-9abc-def0123456789", false},
      {"ghcdef01-2345-4678-9abc-def012345678", false},
  };
  for (const auto& [id, ok] : cases) EXPECT_EQ(isStoredUuid(id), ok) << id;
}

TEST(StrategyRows, TheWriteMapLeavesTheServersFiguresToTheServer) {
  const Json map = strategyWriteMap(StrategyByMarket::fromMap(Json{{"id", kA},
                                                                    {"name", "Alpha"},
                                                                    {"author_id", kB},
                                                                    {"rating", 4.5},
                                                                    {"followers_count", 3},
                                                                    {"active_copiers_count", 2},
                                                                    {"total_pnl", 12.0},
                                                                    {"is_verified", true}}));
  // total_profit_pips, win_rate and trades_count are not in the input, so the loop also shows that
  // a column left at its default is absent from the map rather than written as zero or null.
  for (const char* column : {"rating", "followers_count", "active_copiers_count", "total_pnl", "total_profit_pips",
                             "is_verified", "win_rate", "trades_count"}) {
    EXPECT_FALSE(map.contains(column)) << column;
  }
  EXPECT_EQ(map["id"], kA);
  EXPECT_EQ(map["name"], "Alpha");
  EXPECT_EQ(map["author_id"], kB);
}

TEST(StrategyRows, RowsFillTheStoredDefaults) {
  // The helper leaves these fields unset, so the values come from the defaults and have to be
  // written out in the row. The parent's id is a separate argument, which is how a reason gets its
  // strategy_id and a composite its reason_id.
  const Json r = reasonRow(reason(kA, "RSI < 30"), "s-1");
  EXPECT_EQ(r["strategy_id"], "s-1");
  EXPECT_EQ(r["is_enable"], true);
  EXPECT_EQ(r["inverted_type"], "isNotInverted");
  const Json c = compositeRow(composite(kB, "c"), kA);
  EXPECT_EQ(c["reason_id"], kA);
  EXPECT_EQ(c["always_occurred_on_x_periods"], false);
  EXPECT_EQ(c["is_opposite"], false);
}

TEST(StrategyRows, TheReasonsArgumentRepairsIdsAcrossTheWholeCall) {
  ReasonCompositeMap m;
  // kB is used by three composites in two reasons. Its first use keeps it; composite b and, in a
  // later reason, composite d get new ids, so the ids already taken have to be remembered across
  // the whole call and not per reason.
  m.set(reason("not-a-uuid", "one"), {composite(kB, "a"), composite(kB, "b")});
  m.set(reason(kA, "two"), {composite("c-1", "c")});
  m.set(reason(kA, "three"), {composite(kB, "d")});  // same id as "two": a different reason text
  const auto payload = reasonsPayload(m, counted());
  ASSERT_EQ(payload.reasons.size(), 3u);
  // Fresh ids in the order they are needed: reason one, composite b, composite c, reason three,
  // composite d.
  EXPECT_EQ(payload.reasons[0]["id"], fresh(1));
  EXPECT_EQ(payload.reasons[0]["conditions"][0]["id"], kB);
  EXPECT_EQ(payload.reasons[0]["conditions"][1]["id"], fresh(2));
  // The composite points at its reason's new id. Had the row kept "not-a-uuid" here, it would
  // refer to a reason that is not in the payload.
  EXPECT_EQ(payload.reasons[0]["conditions"][1]["reason_id"], fresh(1));
  EXPECT_EQ(payload.reasons[1]["id"], kA);
  EXPECT_EQ(payload.reasons[1]["conditions"][0]["id"], fresh(3));
  EXPECT_EQ(payload.reasons[2]["id"], fresh(4));
  EXPECT_EQ(payload.reasons[2]["conditions"][0]["id"], fresh(5));
  EXPECT_EQ(payload.reasons[2]["conditions"][0]["reason_id"], fresh(4));
  EXPECT_EQ(payload.reasons[2]["conditions"][0]["is_opposite"], false);
  // The answer is the map exactly as stored.
  ASSERT_EQ(payload.stored.size(), 3u);
  EXPECT_EQ(payload.stored.entries()[0].first.id(), fresh(1));
  EXPECT_EQ(payload.stored.entries()[0].second[1].id(), fresh(2));
  EXPECT_EQ(payload.stored.entries()[2].first.reason(), "three");
  EXPECT_TRUE(reasonsPayload({}, counted()).reasons.empty());
}

TEST(StrategyRows, ThreeEqualCompositeIdsKeepTheFirstAndGetTwoFresh) {
  // The set of used ids starts empty, so the first kA counts as free and keeps its id. The second
  // and third meet it in the set and draw fresh(1) and fresh(2); order and names stay as they
  // were.
  std::set<std::string> taken;
  const auto out = withStoredIds({composite(kA, "a"), composite(kA, "b"), composite(kA, "c")}, taken, counted());
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].id(), kA);
  EXPECT_EQ(out[1].id(), fresh(1));
  EXPECT_EQ(out[2].id(), fresh(2));
  EXPECT_EQ(out[2].name(), "c");
  EXPECT_EQ(withStoredId(reason("r-1", "x"), counted()).id(), fresh(1));
  EXPECT_EQ(withStoredId(reason(kA, "x"), counted()).id(), kA);
}

TEST(StrategyRows, DuplicatesAreNamedOnceAndCarryNoStandingOfTheSource) {
  // The prefix is matched exactly, with its capital C and the space after "of". "Copy of Alpha"
  // therefore stays as it is and a copy of a copy gets no second prefix, while "copy of Alpha" and
  // "Copy ofAlpha" get one more. An empty name still gives "Copy of ", with the trailing space.
  const std::vector<std::pair<std::string, std::string>> names{
      {"Alpha", "Copy of Alpha"}, {"Copy of Alpha", "Copy of Alpha"}, {"copy of Alpha", "Copy of copy of Alpha"},
      {"", "Copy of "}, {"Copy ofAlpha", "Copy of Copy ofAlpha"}};
  for (const auto& [in, out] : names) EXPECT_EQ(duplicateName(in), out) << in;

  ReasonCompositeMap m;
  m.set(reason(kA, "buy"), {composite(kB, "c")});
  const auto source = StrategyByMarket::fromMap(Json{{"id", "src"},
                                                     {"name", "Alpha"},
                                                     {"author_id", "ann"},
                                                     {"status", "running"},
                                                     {"rating", 4.0},
                                                     {"followers_count", 9},
                                                     {"active_copiers_count", 3},
                                                     {"total_pnl", 7.5},
                                                     {"is_verified", true},
                                                     {"recommended_markets", {"EURUSD"}},
                                                     {"strategy_reasons", m.toPairList()}});
  // The ids are all replaced, also the well-formed kA and kB, which still belong to the source.
  // They are drawn from the inside out: reason fresh(1), composite fresh(2), then the strategy
  // itself fresh(3).
  const auto copy = duplicateOf(source, "bob", counted());
  EXPECT_EQ(copy.name(), "Copy of Alpha");
  EXPECT_EQ(copy.userId(), "bob");
  EXPECT_EQ(copy.status(), StrategyStatus::stopped);
  EXPECT_EQ(copy.parentId(), "src");
  EXPECT_EQ(copy.rating(), 0.0);
  EXPECT_EQ(copy.followersCount(), 0);
  EXPECT_EQ(copy.usingCount(), 0);
  EXPECT_EQ(copy.totalPnl(), 0.0);
  EXPECT_FALSE(copy.isVerified());
  EXPECT_EQ(copy.recommendedMarkets(), std::vector<std::string>{"EURUSD"});
  EXPECT_EQ(copy.id(), fresh(3));
  ASSERT_EQ(copy.strategyReasonStringAndCompositeList().size(), 1u);
  EXPECT_EQ(copy.strategyReasonStringAndCompositeList().entries()[0].first.id(), fresh(1));
  EXPECT_EQ(copy.strategyReasonStringAndCompositeList().entries()[0].first.reason(), "buy");
  EXPECT_EQ(copy.strategyReasonStringAndCompositeList().entries()[0].second[0].id(), fresh(2));
}

TEST(StrategyRows, TheCloseReasonHasItsThreeComposites) {
  // Buy is the one case of its own. Sell and close give the same entry, with
  // CurrentDealDirectionIsBuy and the category "sell".
  for (const auto category : {ReasonCategory::buy, ReasonCategory::sell, ReasonCategory::close}) {
    const bool buy = category == ReasonCategory::buy;
    const auto [r, composites] = closeStrategyEntry(composite(kA, "Cross"), category, counted());
    EXPECT_EQ(r.id(), fresh(1));
    EXPECT_EQ(r.reason(), "close on Cross");
    EXPECT_EQ(r.category(), ReasonCategory::close);
    EXPECT_TRUE(r.isEnable());
    EXPECT_EQ(r.invertedType(), InvertedType::isNotInverted);
    ASSERT_EQ(composites.size(), 3u);
    const Json rows = Json::array({composites[0].toMap(), composites[1].toMap(), composites[2].toMap()});
    EXPECT_EQ(rows[0]["id"], fresh(2));
    EXPECT_EQ(rows[0]["name"], "CandleFullTimePassed");
    EXPECT_EQ(rows[0]["expression_string"], "0");
    EXPECT_EQ(rows[0]["children"]["0"]["name"], "CandleXTimePassed");
    EXPECT_EQ(rows[0]["children"]["0"]["params"], (Json{{"value", "1"}}));
    const std::string direction = buy ? "CurrentDealDirectionIsSell" : "CurrentDealDirectionIsBuy";
    EXPECT_EQ(rows[1]["name"], direction);
    EXPECT_EQ(rows[1]["children"]["0"]["name"], direction);
    EXPECT_EQ(rows[2]["name"], "LogicalStrategyIsMet");
    EXPECT_EQ(rows[2]["children"]["0"]["params"], (Json{{"category", buy ? "buy" : "sell"},
                                                        {"reason", "Cross"},
                                                        {"logicalStrategyName", "Cross"},
                                                        {"isEnabled", "true"}}));
    for (const auto& row : rows) {
      EXPECT_EQ(row["is_opposite"], false);
      EXPECT_EQ(row["always_occurred_on_x_periods"], false);
    }
  }
}

TEST(StrategyRows, ARemovedReasonLeavesOnlyTheTriggerFunctionsThatHeldIt) {
  // Two reasons are held and one of them is removed, which tells dropping the one entry from
  // dropping the whole function or all its reasons. The second function holds none and has to come
  // back with an equal map.
  ReasonCompositeMap held;
  held.set(reason(kA, "held"), {composite(kB, "c")});
  held.set(reason("other", "kept"), {});
  TriggerFunctionString::Fields with;
  with.id = "t1";
  with.name = "With";
  with.strategyReasons = held;
  TriggerFunctionString::Fields without;
  without.id = "t2";
  without.name = "Without";
  const std::vector<TriggerFunctionString> functions{TriggerFunctionString(with), TriggerFunctionString(without)};
  const auto cleaned = triggerFunctionsWithoutReason(functions, kA);
  ASSERT_TRUE(cleaned);
  ASSERT_EQ(cleaned->size(), 2u);
  EXPECT_EQ((*cleaned)[0].id(), "t1");
  EXPECT_EQ((*cleaned)[0].name(), "With");
  ASSERT_EQ((*cleaned)[0].strategyReasons().size(), 1u);
  EXPECT_EQ((*cleaned)[0].strategyReasons().entries()[0].first.id(), "other");
  EXPECT_EQ((*cleaned)[1].toMap(), functions[1].toMap());
  // No function holds this id, so the result is empty instead of an unchanged list; a caller can
  // tell from it that there is nothing to write.
  EXPECT_FALSE(triggerFunctionsWithoutReason(functions, "nobody"));
  EXPECT_EQ(triggerFunctionsColumn(*cleaned).size(), 2u);
}

TEST(StrategyRows, PopularityRowsSkipNamelessRowsAndCountMissingAsZero) {
  // A repeated name takes the later count: rsi ends at 4, not 3 + 4 = 7. A fraction is cut, so 2.9
  // counts as 2, and ema without a count is 0. Rows whose name is missing or null are left out.
  EXPECT_EQ(readIndicatorPopularity(Json::parse(
                R"([{"indicator_name": "rsi", "usage_count": 3}, {"usage_count": 5}, {"indicator_name": "ema"},
                    {"indicator_name": null, "usage_count": 1}, {"indicator_name": "macd", "usage_count": 2.9},
                    {"indicator_name": "rsi", "usage_count": 4}])")),
            (std::map<std::string, std::int64_t>{{"rsi", 4}, {"ema", 0}, {"macd", 2}}));
  // A null or missing name is tolerated, a wrong type is not: a numeric name or a count given as
  // text throws, even though "3" could be read as a number.
  EXPECT_THROW(readIndicatorPopularity(Json::parse(R"([{"indicator_name": 3}])")), TypeError);
  EXPECT_THROW(readIndicatorPopularity(Json::parse(R"([{"indicator_name": "x", "usage_count": "3"}])")), TypeError);
}

TEST(StrategyRows, ReasonUpdatesNameOnlyReasonColumns) {
  // Both spellings of a column are accepted and lead to the snake_case one. strategy_id is a
  // column of the reason row too, yet it gets nullopt like id and created_at, so no update column
  // is offered for moving a reason to another strategy.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
      {"isEnable", "is_enable"},           {"invertedType", "inverted_type"}, {"dealTicketId", "deal_ticket_id"},
      {"reason", "reason"},                {"category", "category"},          {"is_enable", "is_enable"},
      {"close_percentage", "close_percentage"},
      {"strategy_id", std::nullopt},       {"strategyId", std::nullopt},      {"id", std::nullopt},
      {"created_at", std::nullopt},        {"", std::nullopt}};
  for (const auto& [name, column] : cases) EXPECT_EQ(reasonUpdateColumn(name), column) << name;
}

TEST(StrategyRows, IndicatorSettingsAreInSyncByIdAndName) {
  auto setting = [](std::int64_t id, IndicatorName name) {
    return IndicatorSettings::createDefault(id, name, IndicatorSettings::getIndicatorSettingsByIndicatorName(name));
  };
  const auto rsi7 = setting(7, IndicatorName::relativeStrengthIndex);
  const auto rsi8 = setting(8, IndicatorName::relativeStrengthIndex);
  const auto macd7 = setting(7, IndicatorName::macd);
  // The order of the two lists does not matter, but both id and name have to match: rsi7 and macd7
  // share the id 7 and are still out of sync.
  EXPECT_TRUE(indicatorSettingsInSync({rsi7, rsi8}, {rsi8, rsi7}));
  EXPECT_FALSE(indicatorSettingsInSync({rsi7}, {macd7}));
  EXPECT_FALSE(indicatorSettingsInSync({rsi7, rsi8}, {rsi7}));
  const Json column = indicatorSettingsColumn({rsi8, rsi7});
  ASSERT_EQ(column.size(), 2u);
  // The column keeps the order of the input, with 8 before 7; an object that sorted its keys would
  // begin with "7". The keys are the ids as text.
  EXPECT_EQ(column.begin().key(), "8");
  EXPECT_EQ(column["7"], rsi7.toMap());
}

TEST(MarketDetailRules, SymbolsGetTheirTypeUnitCurrencyAndPipFromNamingRules) {
  struct Case {
    std::string epic;
    std::optional<SupportedBroker> broker;
    InstrumentType type;
    TradeUnit unit;
    std::string quote;
    std::string pip;
  };
  // For NVDA and BTCUSDT the expected pip comes from CurrencyInference itself, so these cases show
  // that the same rule is used and do not fix its figure. The forex pips are written out: 0.01 for
  // a yen quote, 0.0001 for a dollar quote.
  const std::vector<Case> cases{
      {"EURUSD", std::nullopt, InstrumentType::CURRENCIES, TradeUnit::CONTRACTS, "USD", "0.0001"},
      {"USDJPY", std::nullopt, InstrumentType::CURRENCIES, TradeUnit::CONTRACTS, "JPY", "0.01"},
      {"NVDA", std::nullopt, InstrumentType::SHARES, TradeUnit::SHARES, "USD", formatDouble(CurrencyInference::inferPipSize("NVDA"))},
      {"BTCUSDT", SupportedBroker::binance, InstrumentType::CRYPTOCURRENCIES, TradeUnit::SHARES, "USDT",
       formatDouble(CurrencyInference::inferPipSize("BTCUSDT", SupportedBroker::binance))},
      // A crypto broker's workspace makes every symbol crypto; a forex pair keeps its contracts.
      {"EURUSD", SupportedBroker::bybit, InstrumentType::CRYPTOCURRENCIES, TradeUnit::CONTRACTS, "USD", "0.0001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.epic);
    const MarketDetail d = marketDetailFromRules(c.epic, c.broker);
    EXPECT_EQ(d.instrument().type(), c.type);
    EXPECT_EQ(d.instrument().unit(), c.unit);
    ASSERT_EQ(d.instrument().currencies().size(), 1u);
    EXPECT_EQ(d.instrument().currencies()[0].code(), c.quote);
    EXPECT_TRUE(d.instrument().currencies()[0].isDefault());
    EXPECT_EQ(d.instrument().currencies()[0].symbol(), CurrencyInference::symbolForCurrency(c.quote));
    EXPECT_EQ(d.instrument().onePipMeans(), c.pip);
    EXPECT_EQ(d.instrument().valueOfOnePip(), c.pip);
    EXPECT_EQ(d.instrument().epic(), c.epic);
    EXPECT_EQ(d.instrument().name(), c.epic);
    EXPECT_EQ(d.instrument().expiry(), "-");
    EXPECT_EQ(d.instrument().contractSize(), "1");
    EXPECT_TRUE(d.instrument().stopsLimitsAllowed());
    EXPECT_EQ(d.snapshot().marketStatus(), MarketStatus::TRADEABLE);
    EXPECT_EQ(d.snapshot().bid().toDouble(), 0.0);
    EXPECT_EQ(d.snapshot().offer().toDouble(), 0.0);
    EXPECT_EQ(d.snapshot().scalingFactor().toDouble(), 1.0);
    EXPECT_EQ(d.snapshot().updateTime(), "00:00:00");
    EXPECT_EQ(d.dealingRules().marketOrderPreference(), MarketOrderPreference::AVAILABLE_DEFAULT_ON);
    // The rule is optional and is dereferenced on the next line, so its presence has to be
    // asserted first. The maximum distance is left unset, which is different from the minimum of
    // 0.
    ASSERT_TRUE(d.dealingRules().minDealSize());
    EXPECT_EQ(d.dealingRules().minDealSize()->value(), 0.001);
    EXPECT_EQ(d.dealingRules().minNormalStopOrLimitDistance()->value(), 0.0);
    EXPECT_FALSE(d.dealingRules().maxStopOrLimitDistance());
  }
}

}  // namespace
}  // namespace zedevid
