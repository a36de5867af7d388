#include "domain/models/ig/position_request.h"

#include <gtest/gtest.h>

#include <limits>

#include "domain/core/json.h"

namespace zedevid {
namespace {

CreatePositionRequest::Fields marketOrder(NumberValue size) {
  CreatePositionRequest::Fields f;
  f.currencyCode = "USD";
  f.direction = DealDirection::BUY;
  f.epic = "CS.D.EURUSD.CFD.IP";
  f.expiry = "-";
  f.orderType = OrderType::MARKET;
  f.size = size;
  return f;
}

TEST(CreatePositionRequest, MarketOrderMapsToItsKeysOnly) {
  auto f = marketOrder(NumberValue::real(1.0));
  f.dealReference = "ref-1";
  EXPECT_EQ(encodeJson(CreatePositionRequest(f).toMap()),
            R"({"currencyCode":"USD","dealReference":"ref-1","direction":"BUY","epic":"CS.D.EURUSD.CFD.IP",)"
            R"("expiry":"-","forceOpen":false,"guaranteedStop":false,"orderType":"MARKET","size":"1.0"})");
  EXPECT_FALSE(CreatePositionRequest(marketOrder(NumberValue::integer(1))).toMap().contains("dealReference"));
  EXPECT_EQ(CreatePositionRequest(marketOrder(NumberValue::integer(1))).toMap()["size"], "1");
}

TEST(CreatePositionRequest, FullRequestWritesAmountsAsText) {
  auto f = marketOrder(NumberValue::real(0.5));
  f.dealReference = "r";
  f.direction = DealDirection::SELL;
  f.forceOpen = true;
  f.guaranteedStop = true;
  f.level = NumberValue::real(1.1);
  f.limitDistance = NumberValue::integer(40);
  f.limitLevel = NumberValue::real(1.05);
  f.quoteId = "q-7";
  f.stopDistance = NumberValue::real(20.0);
  f.stopLevel = NumberValue::real(1.1234);
  f.timeInForce = TimeInForce::GOOD_TILL_DATE;
  f.trailingStop = true;
  f.trailingStopDistance = 20.0;
  f.trailingStopIncrement = 1.0;
  const CreatePositionRequest r(f);
  EXPECT_EQ(encodeJson(r.toMap()),
            R"({"currencyCode":"USD","dealReference":"r","direction":"SELL","epic":"CS.D.EURUSD.CFD.IP",)"
            R"("expiry":"-","forceOpen":true,"guaranteedStop":true,"limitDistance":"40","limitLevel":"1.05",)"
            R"("orderType":"MARKET","quoteId":"q-7","size":"0.5","stopDistance":"20.0","stopLevel":"1.1234",)"
            R"("trailingStop":true,"trailingStopDistance":"20.0","trailingStopIncrement":"1.0"})");
  EXPECT_EQ(r.toString(),
            "CreatePositionRequest{currencyCode: USD, dealReference: r, direction: DealDirection.SELL, "
            "epic: CS.D.EURUSD.CFD.IP, expiry: -, forceOpen: true, guaranteedStop: true, level: 1.1, "
            "limitDistance: 40, limitLevel: 1.05, orderType: OrderType.MARKET, quoteId: q-7, size: 0.5, "
            "stopDistance: 20.0, stopLevel: 1.1234, timeInForce: TimeInForce.GOOD_TILL_DATE, trailingStop: true, "
            "trailingStopIncrement: 1.0}");

  const CreatePositionRequest copy = r.copyWith("new-ref");
  EXPECT_EQ(copy.dealReference(), "new-ref");
  EXPECT_FALSE(copy.level() || copy.quoteId() || copy.timeInForce());
  auto carried = copy.toMap();
  auto original = r.toMap();
  carried.erase("dealReference");
  original.erase("dealReference");
  original.erase("quoteId");
  EXPECT_EQ(carried, original);
  EXPECT_EQ(PositionResponse("RUNNER-MOD-D1").toString(), "PositionResponse{dealReference: RUNNER-MOD-D1}");
}

TEST(CreatePositionRequest, PreTradeValidation) {
  struct Case {
    NumberValue size;
    bool guaranteedStop;
    std::optional<NumberValue> stopDistance;
    std::optional<NumberValue> limitDistance;
    SupportedBroker broker;
    std::optional<std::string> message;
  };
  const auto ig = SupportedBroker::igGroup;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {NumberValue::real(0.0), false, {}, {}, ig, "Order size must be a positive finite number (got 0.0)."},
      {NumberValue::real(nan), false, {}, {}, ig, "Order size must be a positive finite number (got NaN)."},
      {NumberValue::integer(-2), false, {}, {}, ig, "Order size must be a positive finite number (got -2)."},
      {NumberValue::real(0.005), false, {}, {}, ig, "Order size (0.005) is below minimum allowable size of 0.01."},
      {NumberValue::real(1.234), false, {}, {}, ig,
       "Order size (1.234) does not align with broker step increment of 0.01 (expected 1.23)."},
      {NumberValue::real(0.01), false, {}, {}, ig, std::nullopt},
      {NumberValue::real(0.29), false, {}, {}, ig, std::nullopt},
      {NumberValue::real(1.0), false, {}, {}, ig, std::nullopt},
      {NumberValue::real(1.13), false, {}, {}, ig, std::nullopt},
      {NumberValue::real(2.5), false, {}, {}, ig, std::nullopt},
      {NumberValue::integer(3), false, {}, {}, ig, std::nullopt},
      {NumberValue::real(1.0), true, {}, {}, ig, std::nullopt},
      {NumberValue::real(1.0), true, {}, {}, SupportedBroker::binance,
       "Guaranteed stop is not supported by broker Binance."},
      {NumberValue::real(1.0), true, {}, {}, SupportedBroker::tinkoff,
       "Guaranteed stop is not supported by broker T-Bank (Tinkoff)."},
      {NumberValue::real(1.0), false, NumberValue::integer(0), {}, ig, "Stop distance must be a positive finite number."},
      {NumberValue::real(1.0), false, {}, NumberValue::real(-5), ig, "Limit distance must be a positive finite number."},
      {NumberValue::real(1.0), false, NumberValue::real(12.5), NumberValue::integer(30), ig, std::nullopt},
      {NumberValue::real(0.005), false, NumberValue::integer(-1), {}, ig,
       "Order size (0.005) is below minimum allowable size of 0.01."},
  };
  for (const auto& c : cases) {
    auto f = marketOrder(c.size);
    f.guaranteedStop = c.guaranteedStop;
    f.stopDistance = c.stopDistance;
    f.limitDistance = c.limitDistance;
    const auto [ok, message] = CreatePositionRequest(f).validatePreTrade(c.broker);
    EXPECT_EQ(ok, !c.message.has_value()) << c.size.toString();
    EXPECT_EQ(message, c.message) << c.size.toString();
  }
}

}  // namespace
}  // namespace zedevid
