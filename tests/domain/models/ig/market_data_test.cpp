#include "domain/models/ig/market_data.h"

#include <gtest/gtest.h>

#include "../record_test_support.h"
#include "domain/core/errors.h"
#include "domain/core/json.h"

namespace zedevid {
namespace {

const char* const kSearchResult = R"({
  "bid": 1.0854, "delayTime": 5, "epic": "CS.D.EURUSD.CFD.IP", "expiry": "-", "high": 1.09,
  "instrumentName": "EUR/USD", "instrumentType": "CURRENCIES", "low": 1.08, "marketStatus": "TRADEABLE",
  "netChange": -0.001, "offer": 1.0855, "percentageChange": 0, "scalingFactor": 10000,
  "streamingPricesAvailable": true, "updateTime": "13:45:10", "updateTimeUTC": "9:5:3", "broker": "IG Group"
})";

// A fixed clock: 2024-03-10 15:00 local time.
const DateTime kMarketDataNow = DateTime::local(2024, 3, 10, 15, 0);

TEST(MarketData, ReadsASearchResult) {
  const MarketData d = MarketData::fromMap(decodeJson(kSearchResult), kMarketDataNow);
  EXPECT_EQ(d.delayTime(), minutes(5));
  EXPECT_EQ(d.updateTime(), DateTime::local(2024, 3, 10, 13, 45, 10));
  EXPECT_EQ(d.updateTimeUTC(), DateTime::local(2024, 3, 10, 9, 5, 3));
  EXPECT_EQ(d.broker(), SupportedBroker::igGroup);
  EXPECT_TRUE(d.percentageChange().isInteger());
  EXPECT_EQ(d.toString(),
            "MarketData{bid: 1.0854, delayTime: 0:05:00.000000, epic: CS.D.EURUSD.CFD.IP, expiry: -, high: 1.09, "
            "instrumentName: EUR/USD, instrumentType: InstrumentType.CURRENCIES, low: 1.08, marketStatus: "
            "MarketStatus.TRADEABLE, netChange: -0.001, offer: 1.0855, percentageChange: 0, scalingFactor: 10000, "
            "streamingPricesAvailable: true, updateTime: " +
                DateTime::local(2024, 3, 10, 13, 45, 10).toString() + ", updateTimeUTC: " +
                DateTime::local(2024, 3, 10, 9, 5, 3).toString() + ", broker: SupportedBroker.igGroup}");

  const MarketData rebound = d.copyWith(SupportedBroker::oanda);
  EXPECT_EQ(rebound.broker(), SupportedBroker::oanda);
  EXPECT_EQ(rebound.epic(), d.epic());
  EXPECT_EQ(d.copyWith(std::nullopt).broker(), SupportedBroker::igGroup);
}

TEST(MarketData, TimesAndBroker) {
  Json map = decodeJson(kSearchResult);
  map["updateTime"] = 1'700'000'000'000LL;
  map["updateTimeUTC"] = "23:59:61";  // carries over into the next day
  map.erase("broker");
  map.erase("bid");
  const MarketData d = MarketData::fromMap(map, kMarketDataNow);
  EXPECT_EQ(d.updateTime(), DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000LL, false));
  EXPECT_FALSE(d.updateTime().isUtc());
  EXPECT_EQ(d.updateTimeUTC(), DateTime::local(2024, 3, 11, 0, 0, 1));
  EXPECT_FALSE(d.broker().has_value());
  EXPECT_FALSE(d.bid().has_value());

  map["broker"] = "Nowhere Markets";
  EXPECT_FALSE(MarketData::fromMap(map, kMarketDataNow).broker().has_value());
}

TEST(MarketData, Failures) {
  const Json base = decodeJson(kSearchResult);
  testing::expectWrongKindsFail(base,
                                {{"/delayTime", 5.0},
                                 {"/scalingFactor", 1.5},
                                 {"/epic", nullptr},
                                 {"/netChange", "0"},
                                 {"/bid", "1.1"},
                                 {"/streamingPricesAvailable", "yes"},
                                 {"/updateTimeUTC", 1300}},
                                [](const Json& m) { (void)MarketData::fromMap(m, kMarketDataNow); });
  struct Case {
    const char* key;
    Json value;
    std::function<void(const Json&)> expectThrow;
  };
  auto read = [](const Json& m) { (void)MarketData::fromMap(m, kMarketDataNow); };
  const Case cases[] = {
      {"marketStatus", "OPEN", [&](const Json& m) { EXPECT_THROW(read(m), ArgumentError); }},
      {"instrumentType", "FX", [&](const Json& m) { EXPECT_THROW(read(m), ArgumentError); }},
      // A value that is no text names no value either: the field's own message, not a type error.
      {"instrumentType", 1, [&](const Json& m) { EXPECT_THROW(read(m), ArgumentError); }},
      {"marketStatus", false, [&](const Json& m) { EXPECT_THROW(read(m), ArgumentError); }},
      {"updateTimeUTC", "13:45", [&](const Json& m) { EXPECT_THROW(read(m), RangeError); }},
      {"updateTimeUTC", "13:xx:10", [&](const Json& m) { EXPECT_THROW(read(m), FormatException); }},
      {"updateTime", "soon", [&](const Json& m) { EXPECT_THROW(read(m), FormatException); }},
  };
  for (const auto& c : cases) {
    Json map = base;
    map[c.key] = c.value;
    c.expectThrow(map);
  }
}

}  // namespace
}  // namespace zedevid
