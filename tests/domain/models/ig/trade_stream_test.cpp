#include "domain/models/ig/trade_stream.h"

#include <gtest/gtest.h>

#include "../record_test_support.h"
#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "domain/models/ig/account_response.h"
#include "domain/models/ig/ig_date_time.h"

namespace zedevid {
namespace {

using testing::expectWrongKindsFail;
using testing::expectWritesBack;

const char* const kConfirmation =
    R"({"direction":"BUY","limitLevel":1.1,"dealId":"D1","affectedDeals":[{"dealId":"D0","status":"FULLY_CLOSED"}],)"
    R"("stopLevel":1.05,"expiry":"-","size":2.0,"status":"OPEN","epic":"CS.D.EURUSD.CFD.IP","level":1.0855,)"
    R"("guaranteedStop":false,"dealReference":"R1","dealStatus":"ACCEPTED"})";
const char* const kOpenPosition =
    R"({"direction":"SELL","limitLevel":1.0,"dealId":"D2","dealIdOrigin":"D1","stopLevel":1.2,"expiry":"-",)"
    R"("timestamp":"2024-01-15T10:30:00.000Z","size":1.5,"status":"UPDATED","epic":"E","level":1.1,)"
    R"("guaranteedStop":true,"dealReference":"R2","dealStatus":"ACCEPTED","currency":"USD",)"
    R"("trailingStopDistance":15.0,"trailingStep":1.0})";
const char* const kWorkingOrder =
    R"({"direction":"BUY","limitDistance":20.0,"dealId":"D3","stopDistance":10.0,"expiry":"DFB",)"
    R"("timestamp":1700000000000,"size":1.0,"status":"OPEN","epic":"E","level":1.08,"guaranteedStop":false,)"
    R"("dealReference":"R3","dealStatus":"ACCEPTED","currency":"GBP","orderType":"LIMIT",)"
    R"("timeInForce":"GOOD_TILL_DATE","goodTillDate":1700003600000,"channel":"WEB"})";

std::string subscriptionText() {
  return std::string(R"({"CONFIRMS":)") + kConfirmation + R"(,"OPU":)" + kOpenPosition + R"(,"WOU":)" + kWorkingOrder +
         "}";
}

TEST(TradeSubscription, WritesFullItemsBackInOrder) {
  const auto rw = [](const Json& m) { return TradeSubscription::fromMap(m).toMap(); };
  expectWritesBack(subscriptionText(), rw);
  expectWritesBack(kConfirmation, [](const Json& m) { return TradeConfirmation::fromMap(m).toMap(); });
  expectWritesBack(kOpenPosition, [](const Json& m) { return OpenPositionUpdate::fromMap(m).toMap(); });
  expectWritesBack(kWorkingOrder, [](const Json& m) { return WorkingOrderUpdate::fromMap(m).toMap(); });

  const auto sub = TradeSubscription::fromMap(decodeJson(subscriptionText()));
  EXPECT_EQ(sub.workingOrderUpdate()->timestamp(), DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000LL, false));
  EXPECT_EQ(sub.openPositionUpdate()->timestamp(), DateTime::utc(2024, 1, 15, 10, 30));
  EXPECT_EQ(sub.tradeConfirmation()->affectedDeals().at(0).status(), DealStatus::FULLY_CLOSED);
}

TEST(TradeSubscription, ItemsAndEmptyFields) {
  EXPECT_EQ(encodeJson(TradeSubscription::fromMap(Json::object()).toMap()), "{}");
  const std::string onlyOpu = std::string(R"({"OPU":)") + kOpenPosition + "}";
  EXPECT_EQ(encodeJson(TradeSubscription::fromMap(decodeJson(onlyOpu)).toMap()), encodeJson(decodeJson(onlyOpu)));
  EXPECT_THROW((void)TradeSubscription::fromMap(decodeJson(R"({"WOU": null})")), TypeError);

  // A minimal confirmation: defaults, and no empty entries written.
  const auto c = TradeConfirmation::fromMap(
      decodeJson(R"({"direction":"SELL","dealId":"D","affectedDeals":[],"epic":"E","dealReference":"R","status":""})"));
  EXPECT_EQ(c.status(), DealStatus::UNKNOWN);
  EXPECT_EQ(c.dealStatus(), TradeDealStatus::REJECTED);
  EXPECT_EQ(c.size(), 0.0);
  EXPECT_EQ(c.level(), 0.0);
  EXPECT_TRUE(c.affectedDeals().empty());
  EXPECT_EQ(encodeJson(c.toMap()),
            R"({"direction":"SELL","dealId":"D","affectedDeals":[],"size":0.0,"status":"UNKNOWN","epic":"E",)"
            R"("level":0.0,"dealReference":"R","dealStatus":"REJECTED"})");

  // An open-position update with an unreadable time stamp holds none and writes none.
  Json opu = decodeJson(kOpenPosition);
  opu["timestamp"] = "not a time";
  opu.erase("size");
  opu.erase("level");
  const auto p = OpenPositionUpdate::fromMap(opu);
  EXPECT_FALSE(p.timestamp().has_value());
  EXPECT_FALSE(p.toMap().contains("timestamp"));
  EXPECT_FALSE(p.toMap().contains("size"));
  EXPECT_EQ(p.level(), 0.0);

  Json wou = decodeJson(kWorkingOrder);
  wou.erase("timestamp");
  EXPECT_FALSE(WorkingOrderUpdate::fromMap(wou).toMap().contains("timestamp"));
}

TEST(TradeSubscription, DirectionsAndStatusesIgnoreLetterCase) {
  Json c = decodeJson(kConfirmation);
  c["direction"] = "sell";
  c["status"] = "closed";
  c["dealStatus"] = "accepted";
  c["affectedDeals"][0]["status"] = "Partially_Closed";
  const auto read = TradeConfirmation::fromMap(c);
  EXPECT_EQ(read.direction(), DealDirection::SELL);
  EXPECT_EQ(read.status(), DealStatus::CLOSED);
  EXPECT_EQ(read.dealStatus(), TradeDealStatus::ACCEPTED);
  EXPECT_EQ(read.affectedDeals()[0].status(), DealStatus::PARTIALLY_CLOSED);
  EXPECT_EQ(read.toMap()["direction"], "SELL");  // written by the exact name

  Json w = decodeJson(kWorkingOrder);
  w["direction"] = "Buy";
  w["status"] = "deleted";
  EXPECT_EQ(WorkingOrderUpdate::fromMap(w).status(), PositionStatus::DELETED);
}

TEST(TradeSubscription, UnknownNamesFail) {
  const Json sub = decodeJson(subscriptionText());
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"/CONFIRMS/dealStatus", "PENDING"}, {"/CONFIRMS/direction", "LONG"},
      {"/CONFIRMS/status", "NOPE"},        {"/CONFIRMS/affectedDeals/0/status", "GONE"},
      {"/OPU/direction", "sideways"},      {"/OPU/dealStatus", "maybe"},
      {"/WOU/orderType", "market"},        {"/WOU/timeInForce", "GTC"},
  };
  for (const auto& c : cases) {
    Json map = sub;
    map[Json::json_pointer(c.path)] = c.name;
    EXPECT_THROW((void)TradeSubscription::fromMap(map), StateError) << c.path;
  }
}

TEST(TradeSubscription, WrongKindsFail) {
  const Json sub = decodeJson(subscriptionText());
  expectWrongKindsFail(sub,
                       {
                           {"/CONFIRMS", "x"},
                           {"/CONFIRMS/affectedDeals", nullptr},
                           {"/CONFIRMS/affectedDeals", Json::object()},
                           {"/CONFIRMS/affectedDeals/0", "D0"},
                           {"/CONFIRMS/affectedDeals/0/dealId", 1},
                           {"/CONFIRMS/size", "2"},
                           {"/CONFIRMS/direction", nullptr},
                           {"/CONFIRMS/dealStatus", 1},
                           {"/CONFIRMS/guaranteedStop", "no"},
                           {"/OPU/timestamp", 1700000000000LL},
                           {"/OPU/level", "1.1"},
                           {"/OPU/dealId", nullptr},
                           {"/OPU/status", nullptr},
                           {"/WOU/timestamp", nullptr},
                           {"/WOU/timestamp", 1.7e12},
                           {"/WOU/goodTillDate", "2024-01-01"},
                           {"/WOU/size", nullptr},
                           {"/WOU/epic", 5},
                           {"/WOU/channel", 5},
                       },
                       [](const Json& m) { (void)TradeSubscription::fromMap(m); });
}

TEST(TradeSubscription, TextForm) {
  const auto deal = AffectedDeal("D0", DealStatus::OPEN);
  EXPECT_EQ(deal.toString(), "AffectedDeal{dealId: D0, status: DealStatus.OPEN}");
  const auto sub = TradeSubscription::fromMap(decodeJson(std::string(R"({"OPU":)") + kOpenPosition + "}"));
  EXPECT_EQ(sub.toString().rfind("TradeSubscription{tradeConfirmation: null, openPositionUpdate: "
                                 "OpenPositionUpdate{direction: DealDirection.SELL, limitLevel: 1.0, dealId: D2",
                                 0),
            0u);
  EXPECT_NE(sub.toString().find("timestamp: 2024-01-15 10:30:00.000Z"), std::string::npos);
  EXPECT_NE(sub.toString().find("workingOrderUpdate: null}"), std::string::npos);
}

TEST(ParseIgDateTime, LenientBrokerTimeStamps) {
  struct Case {
    std::optional<std::string_view> text;
    std::optional<DateTime> expected;
  };
  const Case cases[] = {
      {"2024/01/15 10:30:00", DateTime::utc(2024, 1, 15, 10, 30)},
      {"2024-01-15T10:30:00+02:00", DateTime::utc(2024, 1, 15, 8, 30)},
      {"2024-01-15T10:30:00-0130", DateTime::utc(2024, 1, 15, 12, 0)},
      {"2024-01-15 10:30:00.250", DateTime::utc(2024, 1, 15, 10, 30, 0, 250)},
      {"2024-01-15T10:30:00Z", DateTime::utc(2024, 1, 15, 10, 30)},
      {"20240115T1030", DateTime::utc(2024, 1, 15, 10, 30)},
      {"2024-01-15", std::nullopt},
      {"yesterday", std::nullopt},
      {"", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto t = parseIgDateTime(c.text);
    EXPECT_EQ(t, c.expected) << (c.text ? *c.text : "<none>");
    if (t) {
      EXPECT_TRUE(t->isUtc());
    }
  }
}

TEST(AccountResponse, WritesAllTenKeys) {
  AccountResponse::Fields f;
  f.accountId = "ABC12";
  f.accountName = "Demo CFD";
  f.accountType = AccountType::CFD;
  f.balance = AccountBalances(9500, 10000, 500.5, -12.25);
  f.canTransferFrom = true;
  f.currency = "EUR";
  f.preferred = true;
  const AccountResponse a(f);
  EXPECT_EQ(encodeJson(a.toJson()),
            R"({"accountAlias":null,"accountId":"ABC12","accountName":"Demo CFD","accountType":"CFD",)"
            R"("balance":{"available":9500.0,"balance":10000.0,"deposit":500.5,"profitLoss":-12.25},)"
            R"("canTransferFrom":true,"canTransferTo":false,"currency":"EUR","preferred":true,"status":"ENABLED"})");
  EXPECT_EQ(a.toString().rfind("AccountResponse{accountAlias: null, accountId: ABC12", 0), 0u);
}

}  // namespace
}  // namespace zedevid
