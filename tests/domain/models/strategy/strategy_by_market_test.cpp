#include "domain/models/strategy/strategy_by_market.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../record_test_support.h"
#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "support/fixtures.h"

namespace zedevid {
namespace {

Json fixture() {
  return decodeJson(testing::readTextFile(testing::fixturePath("strategies/ema_cross_rsi_filter_atr.json")));
}

std::string text(const Json& j) { return encodeJson(j); }

// Field-by-field equality of two strategies (the record itself has identity semantics).
void expectSameStrategy(const StrategyByMarket& a, const StrategyByMarket& b) {
  EXPECT_EQ(a.id(), b.id());
  EXPECT_EQ(a.recommendedMarkets(), b.recommendedMarkets());
  EXPECT_EQ(a.resolutions(), b.resolutions());
  ASSERT_EQ(a.strategyReasonStringAndCompositeList().size(), b.strategyReasonStringAndCompositeList().size());
  for (std::size_t i = 0; i < a.strategyReasonStringAndCompositeList().size(); ++i) {
    const auto& [ra, ca] = a.strategyReasonStringAndCompositeList().entries()[i];
    const auto& [rb, cb] = b.strategyReasonStringAndCompositeList().entries()[i];
    EXPECT_EQ(ra, rb);
    // Equality leaves the close settings out; the written form holds them all.
    EXPECT_EQ(text(ra.toMap()), text(rb.toMap()));
    EXPECT_EQ(ca, cb);
  }
  ASSERT_EQ(a.indicatorSettings().size(), b.indicatorSettings().size());
  for (std::size_t i = 0; i < a.indicatorSettings().size(); ++i) {
    const auto& sa = a.indicatorSettings()[i];
    const auto& sb = b.indicatorSettings()[i];
    EXPECT_EQ(sa.id, sb.id);
    EXPECT_EQ(sa.isVisible, sb.isVisible);
    EXPECT_TRUE(sa.hasSameConfiguration(sb));
    EXPECT_EQ(text(sa.toMap()), text(sb.toMap()));
  }
  EXPECT_EQ(a.tradeSubscription() == nullptr, b.tradeSubscription() == nullptr);
  if (a.tradeSubscription() && b.tradeSubscription()) {
    EXPECT_EQ(text(a.tradeSubscription()->toMap()), text(b.tradeSubscription()->toMap()));
  }
  EXPECT_EQ(a.marketDetail() == nullptr, b.marketDetail() == nullptr);
  if (a.marketDetail() && b.marketDetail()) {
    EXPECT_EQ(text(a.marketDetail()->toMap()), text(b.marketDetail()->toMap()));
  }
  EXPECT_EQ(a.maxConsecutiveLoss(), b.maxConsecutiveLoss());
  EXPECT_EQ(a.contractSize(), b.contractSize());
  EXPECT_EQ(a.contractSize().isInteger(), b.contractSize().isInteger());
  EXPECT_EQ(a.userId(), b.userId());
  ASSERT_EQ(a.triggerFunctions().size(), b.triggerFunctions().size());
  for (std::size_t i = 0; i < a.triggerFunctions().size(); ++i) {
    const auto& ta = a.triggerFunctions()[i];
    const auto& tb = b.triggerFunctions()[i];
    EXPECT_EQ(ta.id(), tb.id());
    EXPECT_EQ(ta.name(), tb.name());
    EXPECT_EQ(ta.actionType(), tb.actionType());
    EXPECT_EQ(ta.reasonId(), tb.reasonId());
    EXPECT_EQ(ta.params(), tb.params());
    EXPECT_EQ(text(ta.strategyReasons().toPairList()), text(tb.strategyReasons().toPairList()));
  }
  EXPECT_EQ(a.status(), b.status());
  EXPECT_EQ(a.priceDomain(), b.priceDomain());
  EXPECT_EQ(a.name(), b.name());
  EXPECT_EQ(a.properties(), b.properties());
  EXPECT_EQ(a.rating(), b.rating());
  EXPECT_EQ(a.followersCount(), b.followersCount());
  EXPECT_EQ(a.usingCount(), b.usingCount());
  EXPECT_EQ(a.totalPnl(), b.totalPnl());
  EXPECT_EQ(a.aiManager() == nullptr, b.aiManager() == nullptr);
  if (a.aiManager() && b.aiManager()) {
    EXPECT_EQ(*a.aiManager(), *b.aiManager());
  }
  EXPECT_EQ(a.isVerified(), b.isVerified());
  EXPECT_EQ(a.parentId(), b.parentId());
  EXPECT_EQ(a.broker(), b.broker());
  EXPECT_EQ(a.structuralHash(), b.structuralHash());
}

TEST(StrategyByMarket, FixtureWritesBackByteForByte) {
  const Json file = fixture();
  EXPECT_EQ(text(StrategyByMarket::fromMap(file).toFullMap()), text(file));
}

TEST(StrategyByMarket, FixtureRoundTripIsEqualFieldByField) {
  const auto s = StrategyByMarket::fromMap(fixture());
  expectSameStrategy(StrategyByMarket::fromMap(s.toFullMap()), s);

  // What the fixture holds, as the engine's tests will read it.
  EXPECT_EQ(s.epic(), "EURUSD");
  EXPECT_EQ(s.resolutions(), std::vector<Resolution>{Resolution::HOUR});
  EXPECT_EQ(s.broker(), SupportedBroker::igGroup);
  const auto& reasons = s.strategyReasonStringAndCompositeList().entries();
  ASSERT_EQ(reasons.size(), 3u);
  EXPECT_EQ(reasons[0].first.category(), ReasonCategory::buy);
  EXPECT_EQ(reasons[0].first.dealTicketId(), "atr-ticket");
  ASSERT_EQ(reasons[0].second.size(), 2u);
  EXPECT_EQ(reasons[0].second[0].children().at(0).second.name(), "CompareValuesCondition");
  EXPECT_EQ(*reasons[0].second[0].children().at(0).second.params()->find("operator"), "crossover");
  EXPECT_EQ(reasons[1].first.category(), ReasonCategory::sell);
  EXPECT_EQ(reasons[2].first.category(), ReasonCategory::close);
  EXPECT_EQ(reasons[2].first.closePercentage(), 50.0);
  EXPECT_TRUE(reasons[2].first.moveToBreakevenOnPartialClose());
  EXPECT_EQ(reasons[2].second.at(0).expressionString(), "0 OR 1");
  ASSERT_EQ(s.indicatorSettings().size(), 4u);
  EXPECT_EQ(s.indicatorSettings()[0].indicatorName, IndicatorName::exponentialMovingAverage);
  EXPECT_EQ(s.indicatorSettings()[1].inputIndicators.at(0).intValue(), 21);
  EXPECT_EQ(s.indicatorSettings()[3].indicatorName, IndicatorName::atrBands);
  ASSERT_EQ(s.properties().dealTickets().size(), 1u);
  EXPECT_EQ(s.properties().dealTickets()[0].stopLossType(), StopLossType::atrBands);
  EXPECT_EQ(s.properties().dealTickets()[0].takeProfitType(), TakeProfitType::riskReward);
  EXPECT_EQ(s.properties().positionSizingModel(), PositionSizingModel::volatilityTargetAtr);
  ASSERT_EQ(s.triggerFunctions().size(), 1u);
  EXPECT_EQ(s.triggerFunctions()[0].actionType(), TriggerActionType::setIsNotTrading);
}

std::string marketDetail() { return testing::readTextFile(testing::fixturePath("ig/market_detail_eurusd.json")); }

const char* const kSubscription =
    R"({"CONFIRMS":{"direction":"BUY","limitLevel":1.1,"dealId":"D1","affectedDeals":[],"stopLevel":1.05,)"
    R"("expiry":"-","size":2.0,"status":"OPEN","epic":"CS.D.EURUSD.CFD.IP","level":1.0855,"guaranteedStop":false,)"
    R"("dealReference":"R1","dealStatus":"ACCEPTED"}})";

// Every key of the row form, in order.
std::string fullRow() {
  const Json file = fixture();
  Json row = Json::object();
  for (const char* key : {"id", "recommended_markets", "epic", "resolutions", "indicator_settings"})
    row[key] = file[key];
  row["trade_subscription"] = decodeJson(kSubscription);
  row["market_detail"] = decodeJson(marketDetail());
  for (const char* key :
       {"max_consecutive_loss", "contract_size", "author_id", "trigger_functions", "status", "price_domain", "name",
        "properties", "rating", "followers_count", "active_copiers_count", "total_pnl", "total_profit_pips"}) {
    row[key] = file[key];
  }
  row["ai_manager"] = AiManagerProfile().toMap();
  row["is_verified"] = true;
  row["parent_id"] = "0c1d2e3f-4a5b-4c6d-8e7f-8091a2b3c4d5";
  row["broker"] = "binance";
  row["structural_hash"] = "sha256:ab12";
  return text(row);
}

TEST(StrategyByMarket, RowFormWritesEveryKeyInOrder) {
  testing::expectWritesBack(fullRow(), [](const Json& m) { return StrategyByMarket::fromMap(m).toMap(); });
  const auto s = StrategyByMarket::fromMap(decodeJson(fullRow()));
  ASSERT_NE(s.marketDetail(), nullptr);
  EXPECT_EQ(s.marketDetail()->instrument().toMap()["epic"], "CS.D.EURUSD.CFD.IP");
  ASSERT_NE(s.tradeSubscription(), nullptr);
  ASSERT_NE(s.aiManager(), nullptr);
  EXPECT_EQ(s.broker(), SupportedBroker::binance);
  // The row carries no reasons; the full form adds them last.
  EXPECT_FALSE(s.toMap().contains("strategy_reasons"));
  expectSameStrategy(StrategyByMarket::fromMap(s.toFullMap()), s);
}

TEST(StrategyByMarket, DefaultsForAnEmptyRow) {
  const auto s = StrategyByMarket::fromMap(Json::object());
  std::string expected(
      R"({"recommended_markets":[],"epic":"","resolutions":["MINUTE"],"indicator_settings":{},)"
      R"("trade_subscription":null,"market_detail":null,"max_consecutive_loss":3,"contract_size":1.0,)"
      R"("author_id":"","trigger_functions":[],"status":"stopped","price_domain":"mid","name":"","properties":)");
  expected += text(StrategyProperties::defaults().toMap());
  expected += R"(,"rating":0.0,"followers_count":0,"active_copiers_count":0,"total_pnl":0.0,)"
              R"("total_profit_pips":0.0,"is_verified":false})";
  EXPECT_EQ(text(s.toMap()), expected);
  EXPECT_TRUE(s.strategyReasonStringAndCompositeList().empty());
  EXPECT_EQ(text(s.toFullMap()["strategy_reasons"]), "[]");

  // A new strategy holds the integer 0 as contract size and no loss limit.
  const auto fresh = StrategyByMarket::createDefault("s-1", "u-1");
  EXPECT_EQ(text(fresh.toMap()["contract_size"]), "0");
  EXPECT_EQ(fresh.maxConsecutiveLoss(), 0);
  EXPECT_EQ(fresh.resolutions(), std::vector<Resolution>{Resolution::MINUTE});
  EXPECT_EQ(fresh.id(), "s-1");
  EXPECT_EQ(fresh.toMap()["author_id"], "u-1");
  EXPECT_EQ(fresh.properties(), StrategyProperties::defaults());
  EXPECT_EQ(fresh.aiManager(), nullptr);
  EXPECT_EQ(fresh.epic(), "");
}

StrategyByMarket strategyByMarketRead(const char* row) { return StrategyByMarket::fromMap(decodeJson(row)); }

TEST(StrategyByMarket, MarketsResolutionsAndStatus) {
  EXPECT_EQ(strategyByMarketRead(R"({"epic":"GOLD"})").recommendedMarkets(), std::vector<std::string>{"GOLD"});
  EXPECT_TRUE(strategyByMarketRead(R"({"epic":"GOLD","recommended_markets":[]})").recommendedMarkets().empty());
  EXPECT_EQ(strategyByMarketRead(R"({"recommendedMarkets":["A",5]})").recommendedMarkets(), (std::vector<std::string>{"A", "5"}));
  EXPECT_EQ(strategyByMarketRead(R"({"resolutions":[],"timeframe":"4h"})").resolutions(), std::vector<Resolution>{Resolution::HOUR_4});
  EXPECT_EQ(strategyByMarketRead(R"({"resolutions":["bogus","15m","HOUR"]})").resolutions(),
            (std::vector<Resolution>{Resolution::MINUTE_15, Resolution::HOUR}));
  EXPECT_EQ(strategyByMarketRead(R"({"resolutions":["bogus"],"timeframe":"nope"})").resolutions(),
            std::vector<Resolution>{Resolution::MINUTE});
  struct Case {
    const char* status;
    StrategyStatus expected;
  };
  for (const Case& c : std::initializer_list<Case>{{"running", StrategyStatus::running},
                                                   {"paused", StrategyStatus::paused},
                                                   {"RUNNING", StrategyStatus::stopped},
                                                   {"stopped", StrategyStatus::stopped},
                                                   {"archived", StrategyStatus::stopped}}) {
    Json m = Json::object();
    m["status"] = c.status;
    EXPECT_EQ(StrategyByMarket::fromMap(m).status(), c.expected) << c.status;
  }
  EXPECT_EQ(statusAfter(StrategyControlAction::resume), StrategyStatus::running);
  EXPECT_EQ(statusAfter(StrategyControlAction::pause), StrategyStatus::paused);
  EXPECT_EQ(statusAfter(StrategyControlAction::stop), StrategyStatus::stopped);
}

TEST(StrategyByMarket, OtherKeysAndLenientReads) {
  const auto s =
      strategyByMarketRead(R"({"id":42,"user_id":"u-2","userId":"u-3","using_count":2.7,"usingCount":9,"total_profit_pips":-3,)"
           R"("maxConsecutiveLoss":5.9,"contractSize":2,"followersCount":4,"priceDomain":"bid","isVerified":true,)"
           R"("parentId":"p","structuralHash":7,"broker":"IGGROUP","properties":"none","ai_manager":[],)"
           R"("trade_subscription":"x","market_detail":5,"indicatorSettings":[{"id":8,"indicatorName":"atr"}],)"
           R"("triggerFunctions":[1,{"name":"T"}]})");
  EXPECT_EQ(s.id(), "42");
  EXPECT_EQ(s.userId(), "u-2");
  EXPECT_EQ(s.usingCount(), 2);
  EXPECT_EQ(s.totalPnl(), -3.0);
  EXPECT_EQ(s.maxConsecutiveLoss(), 5);
  EXPECT_EQ(s.contractSize(), NumberValue::real(2.0));
  EXPECT_FALSE(s.contractSize().isInteger());
  EXPECT_EQ(s.followersCount(), 4);
  EXPECT_EQ(s.priceDomain(), PriceDomain::bid);
  EXPECT_TRUE(s.isVerified());
  EXPECT_EQ(s.parentId(), "p");
  EXPECT_EQ(s.structuralHash(), "7");
  EXPECT_EQ(s.broker(), SupportedBroker::igGroup);
  EXPECT_EQ(s.properties(), StrategyProperties::defaults());
  EXPECT_EQ(s.aiManager(), nullptr);
  EXPECT_EQ(s.tradeSubscription(), nullptr);
  EXPECT_EQ(s.marketDetail(), nullptr);
  ASSERT_EQ(s.indicatorSettings().size(), 1u);
  EXPECT_EQ(s.indicatorSettings()[0].id, 8);
  ASSERT_EQ(s.triggerFunctions().size(), 1u);
  EXPECT_EQ(s.triggerFunctions()[0].name(), "T");

  EXPECT_FALSE(strategyByMarketRead(R"({"broker":"Robinhood"})").broker().has_value());
  EXPECT_FALSE(strategyByMarketRead(R"({"indicator_settings":"none"})").toMap()["indicator_settings"].size());
  EXPECT_FALSE(strategyByMarketRead(R"({"id":""})").toMap().contains("id"));
  const Json written = strategyByMarketRead(R"({"total_pnl":12.34})").toMap();
  EXPECT_EQ(written["total_pnl"], written["total_profit_pips"]);
}

TEST(StrategyByMarket, ReasonForms) {
  // Backend rows carry their composites under "composite_conditions", older rows under
  // "composite_condition"; an element with a "key" map is an export pair.
  const auto rows = strategyByMarketRead(
      R"({"strategy_reasons":[7,)"
      R"({"id":"r1","reason":"Row","category":"sell","composite_conditions":[{"id":"c1"},3],"composite_condition":[{"id":"x"}]},)"
      R"({"id":"r2","reason":"Old","composite_conditions":null,"composite_condition":[{"id":"c2"}]},)"
      R"({"key":{"id":"r3","reason":"Pair"},"value":[{"id":"c3"}]},)"
      R"({"key":"not a map","id":"r4","reason":"Row with a key"},)"
      R"({"key":{"id":"r1","reason":"Row","category":"sell","close_percentage":10},"value":[{"id":"c4"}]}]})");
  const auto& entries = rows.strategyReasonStringAndCompositeList().entries();
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].first.category(), ReasonCategory::sell);
  // The later equal reason replaced the composites of the first, in the first's place.
  ASSERT_EQ(entries[0].second.size(), 1u);
  EXPECT_EQ(entries[0].second[0].id(), "c4");
  EXPECT_FALSE(entries[0].first.closePercentage().has_value());
  EXPECT_EQ(entries[1].second.at(0).id(), "c2");
  EXPECT_EQ(entries[2].first.reason(), "Pair");
  EXPECT_EQ(entries[2].second.at(0).id(), "c3");
  EXPECT_EQ(entries[3].first.id(), "r4");
  EXPECT_TRUE(entries[3].second.empty());

  // The older map form: reason names to composite lists.
  const auto named = strategyByMarketRead(R"({"strategyReasons":{"Breakout":[{"id":"c1"},{"id":"c2"}],"Pullback":"x"}})");
  const auto& byName = named.strategyReasonStringAndCompositeList().entries();
  ASSERT_EQ(byName.size(), 2u);
  EXPECT_EQ(text(byName[0].first.toMap()),
            R"({"id":"","reason":"Breakout","category":"buy","is_enable":true,"inverted_type":"isNotInverted",)"
            R"("deal_ticket_id":null,"close_percentage":null,"move_to_breakeven_on_partial_close":false})");
  EXPECT_EQ(byName[0].second.size(), 2u);
  EXPECT_TRUE(byName[1].second.empty());

  EXPECT_TRUE(strategyByMarketRead(R"({"strategy_reasons":"none"})").strategyReasonStringAndCompositeList().empty());

  // The full form reads back as export pairs, keeping the order.
  const auto again = StrategyByMarket::fromMap(named.toFullMap());
  EXPECT_EQ(again.strategyReasonStringAndCompositeList().entries()[1].first.reason(), "Pullback");
}

TEST(StrategyByMarket, WrongKindsFail) {
  testing::expectWrongKindsFail(fixture(),
                                {{"/recommended_markets", "EURUSD"},
                                 {"/resolutions", "HOUR"},
                                 {"/trigger_functions", Json::object()},
                                 {"/max_consecutive_loss", "4"},
                                 {"/contract_size", "1"},
                                 {"/rating", true},
                                 {"/followers_count", "12"},
                                 {"/active_copiers_count", Json::array()},
                                 {"/total_pnl", "182.4"},
                                 {"/is_verified", "false"},
                                 {"/price_domain", 1},
                                 {"/indicator_settings/1", 5},
                                 {"/indicator_settings/1/isVisible", "yes"},
                                 {"/properties/commission", "0"},
                                 {"/properties/deal_tickets/0/risk_reward_ratio", "2"},
                                 {"/strategy_reasons/0/key/deal_ticket_id", 5},
                                 {"/strategy_reasons/2/value/0/children/1/previous_index", "1"},
                                 {"/trigger_functions/0/strategy_reasons/0/key", "x"},
                                 {"/trigger_functions/0/strategy_reasons/0/value/0/is_opposite", 0}},
                                [](const Json& m) { (void)StrategyByMarket::fromMap(m); });
  Json camel = fixture();
  camel.erase("max_consecutive_loss");
  camel["maxConsecutiveLoss"] = "4";
  EXPECT_THROW((void)StrategyByMarket::fromMap(camel), TypeError);
  for (const char* domain : {"ASK", "last"}) {
    Json m = fixture();
    m["price_domain"] = domain;
    EXPECT_THROW((void)StrategyByMarket::fromMap(m), ArgumentError) << domain;
  }
  Json nested = fixture();
  nested["ai_manager"] = decodeJson(R"({"risk_multiplier":"2"})");
  EXPECT_THROW((void)StrategyByMarket::fromMap(nested), TypeError);
  nested = fixture();
  nested["market_detail"] = Json::object();
  EXPECT_THROW((void)StrategyByMarket::fromMap(nested), TypeError);
}

TEST(StrategyByMarket, CopyWithReplacesAndShares) {
  const auto s = StrategyByMarket::fromMap(decodeJson(fullRow()));
  StrategyByMarketChanges c;
  c.name = "Renamed";
  c.resolutions = std::vector<Resolution>{};
  c.status = StrategyStatus::running;
  c.contractSize = NumberValue::integer(3);
  c.broker = SupportedBroker::bybit;
  c.strategyReasonStringAndLogicalList = ReasonCompositeMap();
  const auto t = s.copyWith(c);
  EXPECT_EQ(t.name(), "Renamed");
  EXPECT_EQ(t.resolutions(), std::vector<Resolution>{Resolution::MINUTE});
  EXPECT_EQ(t.status(), StrategyStatus::running);
  EXPECT_EQ(text(t.toMap()["contract_size"]), "3");
  EXPECT_EQ(t.broker(), SupportedBroker::bybit);
  EXPECT_TRUE(t.strategyReasonStringAndCompositeList().empty());
  EXPECT_EQ(t.parentId(), s.parentId());
  EXPECT_EQ(t.structuralHash(), s.structuralHash());
  // What the copy does not replace, it shares.
  EXPECT_EQ(&t.indicatorSettings(), &s.indicatorSettings());
  EXPECT_EQ(&t.triggerFunctions(), &s.triggerFunctions());
  EXPECT_EQ(&t.properties(), &s.properties());
  EXPECT_EQ(t.marketDetail(), s.marketDetail());
  EXPECT_EQ(t.tradeSubscription(), s.tradeSubscription());
  EXPECT_EQ(t.aiManager(), s.aiManager());
  EXPECT_EQ(&t.recommendedMarkets(), &s.recommendedMarkets());
  // The original is unchanged.
  EXPECT_EQ(s.name(), "EMA cross with RSI filter");
  EXPECT_EQ(s.strategyReasonStringAndCompositeList().size(), 0u);
  EXPECT_EQ(StrategyByMarket::fromMap(fixture()).strategyReasonStringAndCompositeList().size(), 3u);
}

TEST(StrategyByMarket, FormattedTotalAndText) {
  struct Case {
    double total;
    const char* expected;
  };
  for (const Case& c : std::initializer_list<Case>{
           {12.34, "+12.3 pips"}, {-3.0, "-3.0 pips"}, {0.0, "+0.0 pips"}, {0.05, "+0.1 pips"}, {NAN, "NaN pips"}}) {
    StrategyByMarketChanges changes;
    changes.totalPnl = c.total;
    EXPECT_EQ(StrategyByMarket::createDefault("s", "u").copyWith(changes).formattedTotalPnlPips(), c.expected);
  }
  const std::string log = StrategyByMarket::fromMap(decodeJson(fullRow())).toString();
  EXPECT_EQ(log.rfind("StrategyByMarket(id: 3f6c2a9e-7b41-4d8a-9c5e-2a1b0c9d8e7f, name: EMA cross with RSI filter, "
                      "userId: 0e9d8c7b-6a5f-4e3d-8c2b-1a0f9e8d7c6b, status: StrategyStatus.stopped, "
                      "recommendedMarkets: [EURUSD, GBPUSD], resolutions: [Resolution.HOUR], indicatorSettings: [",
                      0),
            0u);
  EXPECT_NE(log.find(", isVerified: true)"), std::string::npos);
  EXPECT_EQ(log.find("parentId"), std::string::npos);
  EXPECT_EQ(log.find("structuralHash"), std::string::npos);
}

}  // namespace
}  // namespace zedevid
