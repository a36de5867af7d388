#include <gtest/gtest.h>

#include "../record_test_support.h"
#include "domain/core/json.h"
#include "domain/models/engine/condition_met_at_last_candle.h"
#include "domain/models/engine/controller_state.h"
#include "domain/models/engine/trade_metrics.h"
#include "support/scoped_time_zone.h"

namespace zedevid {
namespace {

const char* const kConditions =
    R"({"isBuyConditionReasonIdCompositeId":{"key":true,"value":{"11":{"21":true,"22":true},"12":{}}},)"
    R"("isSellConditionReasonIdCompositeId":{"key":false,"value":{"13":{"23":false}}},)"
    R"("isCloseConditionReasonIdCompositeId":{"key":false,"value":{}}})";

TEST(ConditionMetAtLastCandle, WritesAFullExampleBackInOrder) {
  testing::expectWritesBack(
      kConditions, [](const Json& m) { return ConditionMetAtLastCandleReasonAndComposite::fromMap(m).toMap(); });
  const auto c = ConditionMetAtLastCandleReasonAndComposite::fromMap(decodeJson(kConditions));
  EXPECT_TRUE(c.isBuyConditionReasonIdCompositeId().met);
  ASSERT_EQ(c.isBuyConditionReasonIdCompositeId().details.size(), 2u);
  EXPECT_EQ(c.isBuyConditionReasonIdCompositeId().details[0].second, (CompositeMetMap{{"21", true}, {"22", true}}));
  EXPECT_EQ(ConditionMetAtLastCandleReasonAndComposite::fromMap(c.toMap()), c);
  EXPECT_EQ(encodeJson(ConditionMetAtLastCandleReasonAndComposite::empty().toMap()),
            R"({"isBuyConditionReasonIdCompositeId":{"key":false,"value":{}},)"
            R"("isSellConditionReasonIdCompositeId":{"key":false,"value":{}},)"
            R"("isCloseConditionReasonIdCompositeId":{"key":false,"value":{}}})");
}

TEST(ConditionMetAtLastCandle, MissingDetailsAreEmpty) {
  Json m = decodeJson(kConditions);
  m["isBuyConditionReasonIdCompositeId"].erase("value");
  m["isSellConditionReasonIdCompositeId"]["value"] = nullptr;
  const auto c = ConditionMetAtLastCandleReasonAndComposite::fromMap(m);
  EXPECT_TRUE(c.isBuyConditionReasonIdCompositeId().met);
  EXPECT_TRUE(c.isBuyConditionReasonIdCompositeId().details.empty());
  EXPECT_TRUE(c.isSellConditionReasonIdCompositeId().details.empty());
}

TEST(ConditionMetAtLastCandle, StrictReadingFails) {
  const Json example = decodeJson(kConditions);
  testing::expectWrongKindsFail(example,
                                {{"/isBuyConditionReasonIdCompositeId", true},
                                 {"/isSellConditionReasonIdCompositeId/key", "false"},
                                 {"/isSellConditionReasonIdCompositeId/key", nullptr},
                                 {"/isCloseConditionReasonIdCompositeId/value", Json::array()},
                                 {"/isBuyConditionReasonIdCompositeId/value/11", true},
                                 {"/isBuyConditionReasonIdCompositeId/value/11/21", 1}},
                                [](const Json& m) { (void)ConditionMetAtLastCandleReasonAndComposite::fromMap(m); });
  for (const char* key : {"isBuyConditionReasonIdCompositeId", "isSellConditionReasonIdCompositeId",
                          "isCloseConditionReasonIdCompositeId"}) {
    Json m = example;
    m.erase(key);
    EXPECT_THROW((void)ConditionMetAtLastCandleReasonAndComposite::fromMap(m), TypeError) << key;
  }
}

const char* const kMetrics =
    R"({"tradeId":"t-1","entryPrice":1.1,"direction":"SELL","profit":18.0,"profitPips":10.5,"maxPips":12.0,)"
    R"("minPips":-3.0,"maxRRR":1.2,"minRRR":-0.3,"maxEuros":24.0,"minEuros":-6.0,)"
    R"("entryTime":"2024-03-01T09:00:00.000Z","closeTime":"2024-03-01T11:30:00.250Z","isClosed":true,)"
    R"("isRejected":false,"openReason":"EMA cross down","closeReason":"Take profit"})";

TEST(TradeMetrics, WritesAFullExampleBackInOrder) {
  testing::expectWritesBack(kMetrics, [](const Json& m) { return TradeMetrics::fromMap(m).toMap(); });
  const auto t = TradeMetrics::fromMap(decodeJson(kMetrics));
  EXPECT_EQ(TradeMetrics::fromMap(t.toMap()), t);
  EXPECT_EQ(t.toString(),
            "TradeMetrics(tradeId: t-1, entryPrice: 1.1, direction: DealDirection.SELL, profit: 18.0, "
            "profitPips: 10.5, maxPips: 12.0, minPips: -3.0, maxRRR: 1.2, minRRR: -0.3, maxEuros: 24.0, "
            "minEuros: -6.0, entryTime: 2024-03-01 09:00:00.000Z, closeTime: 2024-03-01 11:30:00.250Z, "
            "isClosed: true, isRejected: false, openReason: EMA cross down, closeReason: Take profit)");
}

TEST(TradeMetrics, DefaultsDirectionsAndTimes) {
  EXPECT_EQ(encodeJson(TradeMetrics::fromMap(Json::object()).toMap()),
            R"({"tradeId":null,"entryPrice":null,"direction":"NO_DEAL","profit":null,"profitPips":null,)"
            R"("maxPips":null,"minPips":null,"maxRRR":null,"minRRR":null,"maxEuros":null,"minEuros":null,)"
            R"("entryTime":null,"closeTime":null,"isClosed":false,"isRejected":false,"openReason":null,)"
            R"("closeReason":null})");
  for (const char* direction : {"buy", "LONG", ""}) {
    Json m = Json::object();
    m["direction"] = direction;
    EXPECT_EQ(TradeMetrics::fromMap(m).direction(), DealDirection::NO_DEAL) << direction;
  }
  const auto t = TradeMetrics::fromMap(decodeJson(R"({"profit":3,"direction":"BUY","entryTime":null})"));
  EXPECT_EQ(t.profit(), 3.0);
  EXPECT_EQ(t.direction(), DealDirection::BUY);
  EXPECT_FALSE(t.entryTime().has_value());

  // A local time keeps its offset in the written text, so a reader gets the same instant back.
  testing::ScopedTimeZone zone("Europe/Paris");
  TradeMetrics::Fields f;
  f.entryTime = DateTime::local(2024, 7, 1, 10, 0);
  const Json written = TradeMetrics(f).toMap();
  EXPECT_EQ(written["entryTime"], "2024-07-01T10:00:00.000+02:00");
  EXPECT_TRUE(TradeMetrics::fromMap(written).entryTime()->isAtSameMomentAs(*f.entryTime));
}

TEST(TradeMetrics, WrongKindsFail) {
  testing::expectWrongKindsFail(decodeJson(kMetrics),
                                {{"/tradeId", 1},
                                 {"/entryPrice", "1.1"},
                                 {"/direction", 0},
                                 {"/maxRRR", true},
                                 {"/entryTime", "yesterday"},
                                 {"/closeTime", 1709290800000LL},
                                 {"/isClosed", 1},
                                 {"/isRejected", "false"},
                                 {"/closeReason", false}},
                                [](const Json& m) { (void)TradeMetrics::fromMap(m); });
}

const char* const kState =
    R"({"isTrading":true,"isBusy":true,"tradingStyle":"trendFollowing","biasDirection":"bearish",)"
    R"("dailyTradesRemaining":4,"consecutiveWins":2,"consecutiveLosses":1,"marketIsTradeable":false,)"
    R"("allReasonsIsNotInverted":true,"allReasonsIsInverted":false})";

TEST(ControllerState, WritesAFullExampleBackInOrder) {
  testing::expectWritesBack(kState, [](const Json& m) { return ControllerState::fromMap(m).toMap(); });
  const auto s = ControllerState::fromMap(decodeJson(kState));
  EXPECT_EQ(ControllerState::fromMap(s.toMap()), s);
  EXPECT_EQ(s.toString(),
            "ControllerState(isTrading: true, isBusy: true, tradingStyle: TradingStyle.trendFollowing, "
            "biasDirection: BiasDirection.bearish, dailyTradesRemaining: 4, consecutiveWins: 2, consecutiveLosses: 1, "
            "marketIsTradeable: false, allReasonsIsNotInverted: true, allReasonsIsInverted: false)");
}

TEST(ControllerState, DefaultsAndRequiredCounts) {
  const auto s = ControllerState::fromMap(decodeJson(R"({"consecutiveWins":0,"consecutiveLosses":0,)"
                                                     R"("tradingStyle":"swing","biasDirection":"BULLISH"})"));
  EXPECT_EQ(encodeJson(s.toMap()),
            R"({"isTrading":false,"isBusy":false,"tradingStyle":"scalping","biasDirection":"neutral",)"
            R"("dailyTradesRemaining":0,"consecutiveWins":0,"consecutiveLosses":0,"marketIsTradeable":true,)"
            R"("allReasonsIsNotInverted":false,"allReasonsIsInverted":false})");
  EXPECT_THROW((void)ControllerState::fromMap(decodeJson(R"({"consecutiveWins":0})")), TypeError);
  EXPECT_THROW((void)ControllerState::fromMap(decodeJson(R"({"consecutiveLosses":0})")), TypeError);
}

TEST(ControllerState, WrongKindsFail) {
  testing::expectWrongKindsFail(decodeJson(kState),
                                {{"/isTrading", "true"},
                                 {"/isBusy", 0},
                                 {"/dailyTradesRemaining", 4.5},
                                 {"/consecutiveWins", "2"},
                                 {"/consecutiveLosses", 1.0},
                                 {"/marketIsTradeable", 1},
                                 {"/allReasonsIsInverted", "no"}},
                                [](const Json& m) { (void)ControllerState::fromMap(m); });
}

}  // namespace
}  // namespace zedevid
