/*
 * Checks two readers of similar deal rows that follow different rules. DealHistory keeps the
 * fields of the row, holds times in UTC and falls back to fixed defaults; TradeActivity turns a
 * row into a result in percent and short texts, with local times and a current moment passed in by
 * the caller. They part ways on odd input: an unknown direction becomes NO_DEAL in the first and
 * an exception in the second. A rule seen in one set of tests should therefore not be carried over
 * to the other.
 */
#include "domain/models/deals/deal_history.h"

#include <gtest/gtest.h>

#include "../record_test_support.h"
#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "domain/models/deals/trade_activity.h"

namespace zedevid {
namespace {

// The two times use different spellings, one with slashes and no zone, one in ISO form with Z.
// Whole numbers such as 43 stand in fields that are read as doubles.
const char* const kDealHistoryRow =
    R"({"deal_id":"D1","market_name":"EURUSD","opened_at":"2024/05/01 10:00:00","closed_at":"2024-05-01T12:30:00Z",)"
    R"("entry_price":1.0712,"exit_price":1.0755,"profit":43,"direction":"SELL","status":"CLOSED",)"
    R"("open_reason":"RSI cross","close_reason":"TP","trading_style":"trendFollowing","contract_size":1,)"
    R"("min_pips":-3.5,"max_pips":45,"min_rrr":-0.2,"max_rrr":2.5,"strategy_id":"s1","verification_signature":"ab12"})";

TEST(DealHistory, ReadsAFullRow) {
  const auto d = DealHistory::fromMap(decodeJson(kDealHistoryRow));
  // The opening time has no zone and is taken as UTC, so 10:00 stays 10:00. Whole numbers print
  // with a decimal, as in 43.0.
  EXPECT_EQ(d.toString(),
            "DealHistory{dealId: D1, marketName: EURUSD, openTime: 2024-05-01 10:00:00.000Z, "
            "closeTime: 2024-05-01 12:30:00.000Z, openLevel: 1.0712, closeLevel: 1.0755, profit: 43.0, "
            "direction: DealDirection.SELL, status: DealStatus.CLOSED, openReason: RSI cross, closeReason: TP, "
            "tradingStyle: TradingStyle.trendFollowing, contractSize: 1.0, minPips: -3.5, maxPips: 45.0, "
            "minRRR: -0.2, maxRRR: 2.5, strategyId: s1, verificationSignature: ab12}");
}

TEST(DealHistory, DefaultsForAnEmptyRow) {
  const auto d = DealHistory::fromMap(Json::object());
  // Required fields get a default, such as the epoch for the opening time, while optional ones
  // stay null.
  EXPECT_EQ(d.toString(),
            "DealHistory{dealId: , marketName: , openTime: 1970-01-01 00:00:00.000Z, closeTime: null, openLevel: 0.0, "
            "closeLevel: null, profit: null, direction: DealDirection.BUY, status: DealStatus.OPEN, openReason: , "
            "closeReason: null, tradingStyle: TradingStyle.scalping, contractSize: 0.0, minPips: null, maxPips: null, "
            "minRRR: null, maxRRR: null, strategyId: null, verificationSignature: null}");
}

TEST(DealHistory, Times) {
  const DateTime may1 = DateTime::utc(2024, 5, 1, 10);
  struct Case {
    Json value;
    DateTime expected;
  };
  // The first four values mean the same instant: 12:00 at +02:00 is 10:00 UTC, and milliseconds
  // may come as a number or as digits in text. Unreadable text gives the default DateTime. That
  // holds for closed_at too, so only a missing closing time reads as null, not a garbled one.
  const Case cases[] = {
      {"2024/05/01 10:00:00", may1},
      {"2024-05-01T12:00:00+02:00", may1},
      {may1.millisecondsSinceEpoch(), may1},
      {std::to_string(may1.millisecondsSinceEpoch()), may1},
      {"whenever", DateTime()},
      {0, DateTime()},
  };
  for (const auto& c : cases) {
    Json row = Json::object();
    row["opened_at"] = c.value;
    row["closed_at"] = c.value;
    const auto d = DealHistory::fromMap(row);
    EXPECT_EQ(d.openTime(), c.expected) << encodeJson(c.value);
    EXPECT_EQ(d.closeTime(), c.expected) << encodeJson(c.value);
  }
  Json row = Json::object();
  // This count of milliseconds lies some 285,000 years after 1970. It is refused with an exception
  // and does not fall back to the default as unreadable text does.
  row["opened_at"] = 9'000'000'000'000'000LL;
  EXPECT_THROW((void)DealHistory::fromMap(row), FormatException);
}

TEST(DealHistory, EnumerationsIgnoreLetterCaseAndInventNoDirection) {
  struct Case {
    Json direction, status, style;
    DealDirection d;
    DealStatus s;
    TradingStyle t;
  };
  // Direction and status ignore letter case, but the trading style must match exactly, so
  // "trendfollowing" gives scalping. A null direction means BUY, while unknown text such as "LONG"
  // gives NO_DEAL, so no side is made up for it. An unknown status gives OPEN.
  const Case cases[] = {
      {"SELL", "CLOSED", "trendFollowing", DealDirection::SELL, DealStatus::CLOSED, TradingStyle::trendFollowing},
      {"sell", "closed", "TREND", DealDirection::SELL, DealStatus::CLOSED, TradingStyle::scalping},
      {"Buy", "fully_closed", "scalping", DealDirection::BUY, DealStatus::FULLY_CLOSED, TradingStyle::scalping},
      {"no_deal", "Opened", nullptr, DealDirection::NO_DEAL, DealStatus::OPENED, TradingStyle::scalping},
      {"LONG", "PENDING", "trendfollowing", DealDirection::NO_DEAL, DealStatus::OPEN, TradingStyle::scalping},
      {nullptr, nullptr, nullptr, DealDirection::BUY, DealStatus::OPEN, TradingStyle::scalping},
  };
  for (const auto& c : cases) {
    Json row = Json::object();
    row["direction"] = c.direction;
    row["status"] = c.status;
    row["trading_style"] = c.style;
    const auto d = DealHistory::fromMap(row);
    EXPECT_EQ(d.direction(), c.d) << encodeJson(row);
    EXPECT_EQ(d.status(), c.s) << encodeJson(row);
    EXPECT_EQ(d.tradingStyle(), c.t) << encodeJson(row);
  }
}

TEST(DealHistory, WrongKindsFail) {
  // Text fields are strict here: a deal_id of 1 fails, while TradeActivity reads a number there as
  // text. A trading style of 0 fails as well, although null or unknown text falls back to
  // scalping.
  testing::expectWrongKindsFail(decodeJson(kDealHistoryRow),
                                {{"/deal_id", 1},
                                 {"/market_name", false},
                                 {"/entry_price", "1.07"},
                                 {"/exit_price", "1.07"},
                                 {"/profit", true},
                                 {"/direction", 1},
                                 {"/status", Json::array()},
                                 {"/open_reason", 3},
                                 {"/close_reason", 3},
                                 {"/trading_style", 0},
                                 {"/contract_size", "1"},
                                 {"/min_pips", "x"},
                                 {"/max_rrr", Json::object()},
                                 {"/strategy_id", 9},
                                 {"/verification_signature", 9}},
                                [](const Json& m) { (void)DealHistory::fromMap(m); });
}

// A fixed moment takes the place of the clock, so rows without an opening time give the same
// result on each run.
const DateTime kDealHistoryNow = DateTime::utc(2024, 6, 1, 8);

TEST(TradeActivity, ResultAndTexts) {
  struct Case {
    const char* row;
    TradeDirection direction;
    double percent;
    const char* price;
    const char* percentText;
    const char* description;
  };
  // The percent is the price change over the entry price: 100 to 101 gives 1.0 for a buy and -1.0
  // for a sell. With an entry of 0 there is nothing to divide by, and the row's profit of 12.5 is
  // used as it is. Without an exit price the result is 0.0.
  const Case cases[] = {
      {R"({"market_name":"EURUSD","entry_price":100,"exit_price":101,"direction":"long"})", TradeDirection::buy, 1.0,
       "@ 101.00", "+1.00%", "Long EURUSD Exit"},
      {R"({"market_name":"EURUSD","entry_price":100,"exit_price":101,"direction":"SHORT"})", TradeDirection::sell, -1.0,
       "@ 101.00", "-1.00%", "Short EURUSD Exit"},
      {R"({"entry_price":0,"exit_price":5,"profit":12.5,"direction":"Sell"})", TradeDirection::sell, 12.5, "@ 5.00",
       "+12.50%", "Short Unknown Exit"},
      {R"({"market_name":"EURUSD","entry_price":1.0875})", TradeDirection::buy, 0.0, "@ 1.09", "+0.00%",
       "Long EURUSD Entry"},
      {R"({"entry_price":3,"exit_price":2,"direction":"buy"})", TradeDirection::buy, -33.33, "@ 2.00", "-33.33%",
       "Long Unknown Exit"},
      {R"({"entry_price":100,"exit_price":99.6,"direction":"BUY"})", TradeDirection::buy, -0.4, "@ 99.60", "-0.40%",
       "Long Unknown Exit"},
  };
  for (const auto& c : cases) {
    const auto t = TradeActivity::fromJson(decodeJson(c.row), kDealHistoryNow);
    EXPECT_EQ(t.direction(), c.direction) << c.row;
    // The comparison allows only a tiny floating-point error, so the getter itself must round to
    // two decimals: 3 to 2 is -33.333..., which would not match -33.33.
    EXPECT_DOUBLE_EQ(t.profitLossPercent(), c.percent) << c.row;
    // The price shown is the exit price, or the entry price while there is no exit: 1.0875 gives
    // "@ 1.09".
    EXPECT_EQ(t.formattedPrice(), c.price) << c.row;
    EXPECT_EQ(t.formattedProfitLossPercent(), c.percentText) << c.row;
    EXPECT_EQ(t.tradeDescription(), c.description) << c.row;
  }
}

TEST(TradeActivity, DefaultsIdsAndTimes) {
  const auto empty = TradeActivity::fromJson(Json::object(), kDealHistoryNow);
  EXPECT_EQ(empty.dealId(), "unknown");
  EXPECT_EQ(empty.marketName(), "Unknown");
  EXPECT_EQ(empty.direction(), TradeDirection::buy);
  // Only the opening time is filled from the moment passed in; a missing closing time stays empty.
  EXPECT_EQ(empty.openedAt(), kDealHistoryNow.toLocal());
  EXPECT_FALSE(empty.closedAt() || empty.exitPrice() || empty.profit() || empty.contractSize() || empty.closeReason());

  const auto t = TradeActivity::fromJson(
      decodeJson(R"({"deal_id":42,"opened_at":"2024-05-01T10:00:00Z","closed_at":"garbage","contract_size":2,)"
                 R"("close_reason":"SL"})"),
      kDealHistoryNow);
  EXPECT_EQ(t.dealId(), "42");
  EXPECT_EQ(t.openedAt(), DateTime::utc(2024, 5, 1, 10).toLocal());
  EXPECT_FALSE(t.openedAt().isUtc());
  // An unreadable closing time gives no value here, where DealHistory would give its default time.
  EXPECT_FALSE(t.closedAt().has_value());
  EXPECT_EQ(t.contractSize(), 2.0);
  EXPECT_EQ(t.closeReason(), "SL");
  // A number is not read as milliseconds in this reader: 12 is passed over and the given moment is
  // used.
  EXPECT_EQ(TradeActivity::fromJson(decodeJson(R"({"opened_at":12})"), kDealHistoryNow).openedAt(), kDealHistoryNow.toLocal());
}

TEST(TradeActivity, FailuresAndUnknownDirections) {
  const Json row = decodeJson(R"({"deal_id":"d","market_name":"EURUSD","entry_price":1,"exit_price":2,"profit":1,)"
                              R"("contract_size":1,"direction":"BUY","close_reason":"TP"})");
  // The deal_id is left out of the list because a number there is accepted and becomes text.
  testing::expectWrongKindsFail(row,
                                {{"/entry_price", "1"},
                                 {"/exit_price", "2"},
                                 {"/profit", false},
                                 {"/contract_size", "1"},
                                 {"/market_name", 7},
                                 {"/direction", 1},
                                 {"/close_reason", 1}},
                                [](const Json& m) { (void)TradeActivity::fromJson(m, kDealHistoryNow); });
  // A missing direction means buy, but text that names no side throws, even when it is empty or is
  // the NO_DEAL that DealHistory accepts.
  for (const char* direction : {"NO_DEAL", "flat", ""}) {
    // Each pass changes its own copy, so the shared row keeps its valid direction.
    Json r = row;
    r["direction"] = direction;
    EXPECT_THROW((void)TradeActivity::fromJson(r, kDealHistoryNow), FormatException) << direction;
  }
}

}  // namespace
}  // namespace zedevid
