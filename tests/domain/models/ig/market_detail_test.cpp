#include "domain/models/ig/market_detail.h"

#include <gtest/gtest.h>

#include "../record_test_support.h"
#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "support/fixtures.h"

namespace zedevid {
namespace {

using testing::expectWrongKindsFail;
using testing::expectWritesBack;

// A full market detail, every key in its written order.
// A complete market detail as the broker sends it.
std::string fullDetail() { return testing::readTextFile(testing::fixturePath("ig/market_detail_eurusd.json")); }

TEST(MarketDetail, WritesAFullExampleBackInOrder) {
  expectWritesBack(fullDetail(), [](const Json& m) { return MarketDetail::fromMap(m).toMap(); });
  const MarketDetail d = MarketDetail::fromMap(decodeJson(fullDetail()));
  EXPECT_EQ(d.instrument().currencies().at(0).baseExchangeRate().isInteger(), true);
  EXPECT_EQ(d.instrument().marginDepositBands().at(1).max(), std::nullopt);
  EXPECT_EQ(d.instrument().openingHours()->marketTimes().at(1).days(), std::nullopt);
  EXPECT_EQ(d.dealingRules().minDealSize()->value(), 0.5);
  EXPECT_TRUE(d.instrument().rolloverDetails()->lastRolloverTime().isUtc());
}

TEST(MarketDetail, EqualOnlyWhenHoldingTheSameComponents) {
  const Json map = decodeJson(fullDetail());
  const MarketDetail a = MarketDetail::fromMap(map);
  const MarketDetail b = MarketDetail::fromMap(map);
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a == a);
  const MarketDetail copy = a;  // shares the components
  EXPECT_TRUE(copy == a);
  EXPECT_EQ(copy.hash(), a.hash());
}

TEST(MarketSnapshotData, DefaultsForMissingPrices) {
  const Json map = decodeJson(R"({"decimalPlacesFactor": 5, "delayTime": 0, "marketStatus": "CLOSED",
                                   "scalingFactor": 1, "bid": null})");
  const auto s = MarketSnapshotData::fromMap(map);
  for (NumberValue v : {s.bid(), s.controlledRiskExtraSpread(), s.high(), s.low(), s.netChange(), s.offer(),
                        s.percentageChange()}) {
    EXPECT_TRUE(v.isInteger());
    EXPECT_EQ(v.toDouble(), 0.0);
  }
  EXPECT_FALSE(s.binaryOdds().has_value());
  EXPECT_EQ(s.updateTime(), "");
  EXPECT_EQ(encodeJson(s.toMap()),
            R"({"bid":0,"binaryOdds":null,"controlledRiskExtraSpread":0,"decimalPlacesFactor":5,"delayTime":0,)"
            R"("high":0,"low":0,"marketStatus":"CLOSED","netChange":0,"offer":0,"percentageChange":0,)"
            R"("scalingFactor":1,"updateTime":""})");
}

TEST(Instrument, DefaultsAndTextForms) {
  Json map = decodeJson(fullDetail())["instrument"];
  for (const char* key : {"chartCode", "country", "expiryDetails", "marginFactor", "onePipMeans", "openingHours",
                          "rolloverDetails", "specialInfo", "sprintMarketsMaximumExpiryTime", "valueOfOnePip"}) {
    map.erase(key);
  }
  const Instrument a = Instrument::fromMap(map);
  EXPECT_EQ(a.onePipMeans(), "0");
  EXPECT_EQ(a.valueOfOnePip(), "0");
  EXPECT_TRUE(a.specialInfo().empty());
  EXPECT_EQ(a.toMap()["specialInfo"], Json::array());
  EXPECT_TRUE(a.toMap()["chartCode"].is_null());

  map["valueOfOnePip"] = 1;
  map["onePipMeans"] = 0.5;
  map["lotSize"] = 1;
  const Instrument b = Instrument::fromMap(map);
  EXPECT_EQ(b.valueOfOnePip(), "1");
  EXPECT_EQ(b.onePipMeans(), "0.5");
  EXPECT_EQ(encodeJson(b.toMap()["lotSize"]), "1.0");  // read as a real
}

TEST(MarketDetail, WrongKindsFailTheWholeRead) {
  expectWrongKindsFail(decodeJson(fullDetail()),
                       {
                           {"/instrument", Json::array()},
                           {"/snapshot", "x"},
                           {"/snapshot/bid", "1.2"},
                           {"/snapshot/decimalPlacesFactor", nullptr},
                           {"/snapshot/updateTime", 5},
                           {"/instrument/contractSize", 1},
                           {"/instrument/controlledRiskAllowed", "true"},
                           {"/instrument/currencies", Json::object()},
                           {"/instrument/currencies/0", "USD"},
                           {"/instrument/currencies/0/isDefault", 1},
                           {"/instrument/currencies/0/exchangeRate", "0.9"},
                           {"/instrument/epic", nullptr},
                           {"/instrument/lotSize", "1"},
                           {"/instrument/marginDepositBands/0/max", "124"},
                           {"/instrument/marginFactorUnit", nullptr},
                           {"/instrument/type", 3},
                           {"/instrument/specialInfo", "info"},
                           {"/instrument/specialInfo/0", 7},
                           {"/instrument/openingHours/marketTimes/0/days", "MON"},
                           {"/instrument/openingHours/marketTimes/1/openTime", 0},
                           {"/instrument/expiryDetails/settlementInfo", false},
                           {"/instrument/limitedRiskPremium/value", "1.5"},
                           {"/instrument/slippageFactor/unit", 1},
                           {"/instrument/chartCode", 12},
                           {"/dealingRules/minDealSize", 1},
                       },
                       [](const Json& m) { (void)MarketDetail::fromMap(m); });
}

TEST(MarketDetail, UnknownNamesFailWithTheirOwnErrors) {
  const Json full = decodeJson(fullDetail());
  struct Case {
    const char* path;
    Json value;
    const char* message;  // empty: a StateError
  };
  const Case cases[] = {
      {"/snapshot/marketStatus", "OPEN", "Invalid market status"},
      {"/dealingRules/marketOrderPreference", "ON", "Invalid market order preference value: ON"},
      {"/dealingRules/trailingStopsPreference", nullptr, "Invalid trailing stops preference value: null"},
      // A value that is no text names no value either: the field's own message, not a type error.
      {"/snapshot/marketStatus", 1, "Invalid market status"},
      {"/dealingRules/marketOrderPreference", true, "Invalid market order preference value: true"},
      {"/dealingRules/trailingStopsPreference", 2.5, "Invalid trailing stops preference value: 2.5"},
      {"/dealingRules/trailingStopsPreference", Json::array({"AVAILABLE"}),
       "Invalid trailing stops preference value: [\"AVAILABLE\"]"},
      {"/instrument/unit", "LOTS", ""},
      {"/instrument/type", "currencies", ""},
      {"/instrument/limitedRiskPremium/unit", nullptr, ""},
  };
  for (const auto& c : cases) {
    Json map = full;
    map[Json::json_pointer(c.path)] = c.value;
    if (*c.message != '\0') {
      try {
        (void)MarketDetail::fromMap(map);
        ADD_FAILURE() << c.path;
      } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), c.message);
      }
    } else {
      EXPECT_THROW((void)MarketDetail::fromMap(map), StateError) << c.path;
    }
  }
  Json badTime = full;
  badTime["instrument"]["rolloverDetails"]["lastRolloverTime"] = "yesterday";
  EXPECT_THROW((void)MarketDetail::fromMap(badTime), FormatException);
}

TEST(MarketDetail, TextForm) {
  EXPECT_EQ(DealingRule(UnitType::POINTS, 2).toString(), "DealingRule{unit: UnitType.POINTS, value: 2.0}");
  EXPECT_EQ(TimeRange(std::nullopt, "00:00", "21:00").toString(), "TimeRange{days: null, openTime: 00:00, closeTime: 21:00}");
  EXPECT_EQ(RolloverDetails(DateTime::utc(2024, 1, 15, 10, 30), "Daily").toString(),
            "RolloverDetails{lastRolloverTime: 2024-01-15 10:30:00.000Z, rolloverInfo: Daily}");
  const auto d = MarketDetail::fromMap(decodeJson(fullDetail()));
  const std::string text = d.toString();
  EXPECT_EQ(text.rfind("MarketDetail{dealingRules: DealingRules{controlledRiskSpacing: DealingRule{", 0), 0u);
  EXPECT_NE(text.find("specialInfo: [Mini contract, DEFAULT KNOCK OUT LEVEL DISTANCE]"), std::string::npos);
  EXPECT_NE(text.find("marketStatus: MarketStatus.TRADEABLE"), std::string::npos);
  EXPECT_NE(text.find("country: null"), std::string::npos);
}

}  // namespace
}  // namespace zedevid
