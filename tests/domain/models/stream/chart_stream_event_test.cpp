#include "domain/models/stream/chart_stream_event.h"

#include <gtest/gtest.h>

#include "../record_test_support.h"
#include "domain/core/errors.h"
#include "domain/core/json.h"

namespace zedevid {
namespace {

const char* const kCandle =
    R"({"open_time":"2024-03-01T09:00:00.000Z","close_time":"2024-03-01T09:59:59.999Z","ask":null,"bid":null,)"
    R"("high":1.0875,"low":1.0841,"open":1.085,"close":1.0869,"volume":1520.0})";

std::string fullResponse() {
  std::string out(R"({"candle":)");
  out += kCandle;
  out += R"(,"indicators":[{"id":3,"name":"RSI","values":{"RSI":61.25,"SMA RSI":null}},)"
         R"({"id":1,"name":"EMA","values":{"EMA":1.0862}}],)"
         R"("conditions":{"isBuyConditionReasonIdCompositeId":{"key":true,"value":{"r1":{"c1":true}}},)"
         R"("isSellConditionReasonIdCompositeId":{"key":false,"value":{}},)"
         R"("isCloseConditionReasonIdCompositeId":{"key":false,"value":{}}},)"
         R"("trade_metrics":[{"tradeId":"t-1","entryPrice":1.0851,"direction":"BUY","profit":null,"profitPips":1.8,)"
         R"("maxPips":null,"minPips":null,"maxRRR":null,"minRRR":null,"maxEuros":null,"minEuros":null,)"
         R"("entryTime":"2024-03-01T09:00:00.000Z","closeTime":null,"isClosed":false,"isRejected":false,)"
         R"("openReason":"EMA cross up","closeReason":null}],)"
         R"("controller_state":{"isTrading":true,"isBusy":false,"tradingStyle":"scalping","biasDirection":"neutral",)"
         R"("dailyTradesRemaining":3,"consecutiveWins":0,"consecutiveLosses":2,"marketIsTradeable":true,)"
         R"("allReasonsIsNotInverted":false,"allReasonsIsInverted":false}})";
  return out;
}

TEST(CandleResponse, WritesAFullExampleBackInOrder) {
  testing::expectWritesBack(fullResponse(), [](const Json& m) { return CandleResponse::fromMap(m).toMap(); });
  const auto r = CandleResponse::fromMap(decodeJson(fullResponse()));
  ASSERT_EQ(r.indicators().size(), 2u);
  EXPECT_EQ(r.indicators()[0].values()[1].second, std::nullopt);
  EXPECT_EQ(r.tradeMetrics().at(0).direction(), DealDirection::BUY);
  EXPECT_EQ(r.controllerState()->consecutiveLosses(), 2);
}

TEST(CandleResponse, OptionalPartsAndNumbers) {
  // A bare candle, as the direct exchange streams send it.
  const CandleResponse bare(Candle::fromMap(decodeJson(kCandle)));
  const Json written = bare.toMap();
  EXPECT_EQ(encodeJson(written), std::string(R"({"candle":)") + kCandle + R"(,"indicators":[],"trade_metrics":[]})");
  const auto read =
      CandleResponse::fromMap(decodeJson(std::string(R"({"candle":)") + kCandle + R"(,"indicators":[]})"));
  EXPECT_TRUE(read.tradeMetrics().empty());
  EXPECT_FALSE(read.conditions().has_value());
  EXPECT_FALSE(read.controllerState().has_value());
  const auto nulls = CandleResponse::fromMap(decodeJson(std::string(R"({"candle":)") + kCandle +
                                                        R"(,"indicators":[],"trade_metrics":null,"conditions":null,)"
                                                        R"("controller_state":null})"));
  EXPECT_TRUE(nulls.tradeMetrics().empty());

  const auto data = IndicatorData::fromMap(decodeJson(R"({"id":7,"name":"MACD","values":{"MACD":3,"Signal":null}})"));
  EXPECT_EQ(data.values()[0].second, 3.0);
  EXPECT_EQ(encodeJson(data.toMap()), R"({"id":7,"name":"MACD","values":{"MACD":3.0,"Signal":null}})");
}

TEST(CandleResponse, WrongKindsFail) {
  testing::expectWrongKindsFail(decodeJson(fullResponse()),
                                {{"/candle", "2024-03-01"},
                                 {"/candle/high", "1.0875"},
                                 {"/indicators", Json::object()},
                                 {"/indicators/0", 3},
                                 {"/indicators/0/id", 3.0},
                                 {"/indicators/0/name", 1},
                                 {"/indicators/0/values", Json::array()},
                                 {"/indicators/0/values/RSI", "61.25"},
                                 {"/conditions", Json::array()},
                                 {"/conditions/isBuyConditionReasonIdCompositeId/key", 1},
                                 {"/trade_metrics", Json::object()},
                                 {"/trade_metrics/0/profitPips", "1.8"},
                                 {"/controller_state", true},
                                 {"/controller_state/consecutiveWins", nullptr}},
                                [](const Json& m) { (void)CandleResponse::fromMap(m); });
  Json noIndicators = decodeJson(fullResponse());
  noIndicators.erase("indicators");
  EXPECT_THROW((void)CandleResponse::fromMap(noIndicators), TypeError);
}

TEST(ChartStreamEvent, DecodesEachKindByItsKeys) {
  const Json response = decodeJson(fullResponse());
  const auto withType = [&](const char* type) {
    Json m = Json::object();
    m["type"] = type;
    for (auto& [k, v] : response.items()) m[k] = v;
    return m;
  };

  const auto live = ChartStreamEvent::fromJson(withType("new_candle"));
  ASSERT_NE(live.as<NewCandleEvent>(), nullptr);
  EXPECT_EQ(encodeJson(live.toJson()), encodeJson(withType("new_candle")));

  // A bare candle record without "type", even without trade metrics.
  const auto bare =
      ChartStreamEvent::fromJson(decodeJson(std::string(R"({"candle":)") + kCandle + R"(,"indicators":[]})"));
  ASSERT_NE(bare.as<NewCandleEvent>(), nullptr);
  EXPECT_TRUE(bare.as<NewCandleEvent>()->response.tradeMetrics().empty());

  const Json history = decodeJson(std::string(R"({"type":"indicators_updated","history":[)") + fullResponse() + "]}");
  const auto updated = ChartStreamEvent::fromJson(history);
  ASSERT_NE(updated.as<IndicatorsUpdatedEvent>(), nullptr);
  EXPECT_EQ(updated.as<IndicatorsUpdatedEvent>()->history.size(), 1u);
  EXPECT_EQ(encodeJson(updated.toJson()), encodeJson(history));

  const Json one = decodeJson(R"({"type":"indicator_updated","indicator":{"id":3,"history":[{"RSI":50}]}})");
  const auto single = ChartStreamEvent::fromJson(one);
  ASSERT_NE(single.as<IndicatorUpdatedEvent>(), nullptr);
  EXPECT_EQ(encodeJson(single.toJson()), encodeJson(one));
}

TEST(ChartStreamEvent, ErrorMessages) {
  struct Case {
    const char* map;
    const char* message;
  };
  for (const Case& c :
       std::initializer_list<Case>{{R"({"type":"error"})", "Unknown error"},
                                   {R"({"type":"error","message":"Feed lost"})", "Feed lost"},
                                   {R"({"error":"Socket closed","candle":{},"type":"new_candle"})", "Socket closed"},
                                   {R"({"error":404})", "404"},
                                   {R"({"type":"error","message":null,"error":"Fallback"})", "Fallback"}}) {
    const auto event = ChartStreamEvent::fromJson(decodeJson(c.map));
    ASSERT_NE(event.as<ErrorStreamEvent>(), nullptr) << c.map;
    EXPECT_EQ(event.as<ErrorStreamEvent>()->message, c.message) << c.map;
  }
  EXPECT_EQ(encodeJson(ChartStreamEvent(ErrorStreamEvent{"x"}).toJson()), R"({"type":"error","message":"x"})");
}

TEST(ChartStreamEvent, UnknownShapesAndWrongKindsFail) {
  struct Case {
    const char* map;
    const char* message;
  };
  for (const Case& c : std::initializer_list<Case>{{R"({"indicators":[]})", "Unknown ChartStreamEvent format"},
                                                   {R"({"type":"tick"})", "Unknown ChartStreamEvent type: tick"},
                                                   {R"({"type":5})", "Unknown ChartStreamEvent type: 5"}}) {
    try {
      (void)ChartStreamEvent::fromJson(decodeJson(c.map));
      ADD_FAILURE() << c.map;
    } catch (const FormatException& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  for (const char* map : {R"({"type":"new_candle","indicators":[]})", R"({"type":"indicators_updated"})",
                          R"({"type":"indicators_updated","history":[1]})", R"({"type":"indicator_updated"})",
                          R"({"type":"indicator_updated","indicator":[]})"}) {
    EXPECT_THROW((void)ChartStreamEvent::fromJson(decodeJson(map)), TypeError) << map;
  }
}

}  // namespace
}  // namespace zedevid
