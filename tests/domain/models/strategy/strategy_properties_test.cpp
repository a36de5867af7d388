/*
 * Checks how strategy properties and the deal tickets nested in them travel between JSON maps and
 * typed values. Literal tickets, and a function that splices ticket text into a full document,
 * supply the input; tests read it with fromMap, write it with toMap and compare encoded text, so
 * key order and number format count too. Others cover missing and null keys, camelCase keys, wrong
 * kinds, copies with changes, and the name parsers, which are lenient for the enums but strict for
 * the price domain.
 */
#include "domain/models/strategy/strategy_properties.h"

#include <gtest/gtest.h>

#include "../record_test_support.h"
#include "domain/core/errors.h"
#include "domain/core/json.h"

namespace zedevid {
namespace {

// Every value here differs from the default that fromMap would fill in, so a field lost in reading
// or writing shows up instead of being hidden by its default.
const char* const kTicket =
    R"({"id":"t-1","name":"Tight","contract_size":2.5,"risk_reward_ratio":3.0,"stop_loss_type":"chandelierExit",)"
    R"("fixed_stop_loss_pips":20.0,"take_profit_type":"fixedPips","fixed_take_profit_pips":60.0,)"
    R"("is_trailing_stop_enabled":true})";

// This is also pasted into the expected text for empty properties below, so it must keep the
// encoder's key order, its lack of spaces and its number format, such as 1.0 rather than 1.
const char* const kDefaultTicket =
    R"({"id":"default","name":"Default Ticket","contract_size":1.0,"risk_reward_ratio":1.5,"stop_loss_type":"atrBands",)"
    R"("fixed_stop_loss_pips":50.0,"take_profit_type":"atrBands","fixed_take_profit_pips":75.0,)"
    R"("is_trailing_stop_enabled":false})";

// The ticket text goes in as it is, so it has to be a complete JSON value. That need not be a
// list: null or a quoted text lets a test put a wrong kind in that place.
std::string properties(const std::string& tickets) {
  std::string out(
      R"({"initial_capital":5000.0,"base_currency":"EUR","default_order_size":2.0,"order_size_type":"contracts",)"
      R"("pyramiding":2,"commission":1.5,"commission_type":"perContract","verify_price_for_limit_orders":1,)"
      R"("slippage":0,"margin_long":50.0,"margin_short":25.0,"is_trailing_stop_enabled":true,)"
      R"("is_walk_forward_enabled":true,"walk_forward_window_size":500,"walk_forward_step_size":100,)"
      R"("is_risk_engine_enabled":false,"hedging_enabled":true,"is_basket_execution_enabled":true,)"
      R"("position_sizing_model":"halfKelly","position_sizing_atr_multiplier":2.0,"is_market_impact_enabled":true,)"
      R"("market_impact_coefficient":0.2,"max_participation_rate_cap":0.1,"deal_tickets":)");
  out += tickets;
  // The default ticket id stays t-1 whatever was passed in, so with an empty list it names a
  // ticket that is not there, and reading must still succeed.
  out += R"(,"default_deal_ticket_id":"t-1","trailing_stop_distance":15.0,"trailing_stop_activation_pips":10.0,)"
         R"("partial_tp_percent":50.0,"partial_tp_pips":30.0,"fallback_order_size":0.5})";
  return out;
}

std::string fullProperties() { return properties(std::string("[") + kTicket + "," + kDefaultTicket + "]"); }

StrategyProperties strategyPropertiesRead(const std::string& text) { return StrategyProperties::fromMap(decodeJson(text)); }

TEST(DealTicketSettings, WritesAFullExampleBackInOrder) {
  testing::expectWritesBack(kTicket, [](const Json& m) { return DealTicketSettings::fromMap(m).toMap(); });
  EXPECT_EQ(encodeJson(DealTicketSettings::defaultTicket().toMap()), encodeJson(decodeJson(kDefaultTicket)));
  const auto t = DealTicketSettings::fromMap(decodeJson(kTicket));
  EXPECT_EQ(DealTicketSettings::fromMap(t.toMap()), t);
  EXPECT_EQ(DealTicketSettings::fromMap(t.toMap()).hash(), t.hash());
}

TEST(DealTicketSettings, DefaultsCamelCaseAndCopies) {
  // An empty map does not give the default ticket: the numbers and kinds agree, but id and name
  // come back empty.
  EXPECT_EQ(encodeJson(DealTicketSettings::fromMap(Json::object()).toMap()),
            R"({"id":"","name":"","contract_size":1.0,"risk_reward_ratio":1.5,"stop_loss_type":"atrBands",)"
            R"("fixed_stop_loss_pips":50.0,"take_profit_type":"atrBands","fixed_take_profit_pips":75.0,)"
            R"("is_trailing_stop_enabled":false})");
  // A numeric id turns into text, whole numbers are accepted for decimal fields, and a null counts
  // as a missing key, so the null take profit pips become 75.0.
  const auto camel = DealTicketSettings::fromMap(decodeJson(
      R"({"id":4,"contractSize":3,"riskRewardRatio":2,"stopLossType":"Parabolic SAR","takeProfitType":"parabolicSar",)"
      R"("fixedStopLossPips":10,"fixedTakeProfitPips":null,"isTrailingStopEnabled":true})"));
  EXPECT_EQ(camel.id(), "4");
  EXPECT_EQ(camel.contractSize(), 3.0);
  EXPECT_EQ(camel.stopLossType(), StopLossType::parabolicSar);
  // Take profits offer no parabolic SAR.
  EXPECT_EQ(camel.takeProfitType(), TakeProfitType::atrBands);
  EXPECT_EQ(camel.fixedTakeProfitPips(), 75.0);
  EXPECT_TRUE(camel.isTrailingStopEnabled());

  DealTicketSettingsChanges c;
  c.name = "Wide";
  c.fixedStopLossPips = 90.0;
  const auto wide = camel.copyWith(c);
  EXPECT_EQ(wide.id(), "4");
  EXPECT_EQ(wide.name(), "Wide");
  EXPECT_EQ(wide.fixedStopLossPips(), 90.0);
  EXPECT_EQ(wide.contractSize(), 3.0);
  EXPECT_FALSE(wide == camel);
}

TEST(DealTicketSettings, WrongKindsFail) {
  // Each entry pairs a path into the valid example with a value that must make reading fail. Text
  // that looks like a number or a boolean is not converted, and true is not taken as 1.
  testing::expectWrongKindsFail(decodeJson(kTicket),
                                {{"/contract_size", "2.5"},
                                 {"/risk_reward_ratio", true},
                                 {"/fixed_stop_loss_pips", Json::array()},
                                 {"/fixed_take_profit_pips", "60"},
                                 {"/is_trailing_stop_enabled", "true"}},
                                [](const Json& m) { (void)DealTicketSettings::fromMap(m); });
}

TEST(StrategyProperties, WritesAFullExampleBackInOrder) {
  testing::expectWritesBack(fullProperties(), [](const Json& m) { return StrategyProperties::fromMap(m).toMap(); });
  const auto p = strategyPropertiesRead(fullProperties());
  EXPECT_EQ(StrategyProperties::fromMap(p.toMap()), p);
  EXPECT_EQ(StrategyProperties::fromMap(p.toMap()).hash(), p.hash());
  ASSERT_EQ(p.dealTickets().size(), 2u);
  EXPECT_EQ(p.dealTickets()[0].stopLossType(), StopLossType::chandelierExit);
}

TEST(StrategyProperties, EmptyMapReadsTheDefaults) {
  const auto p = StrategyProperties::fromMap(Json::object());
  EXPECT_EQ(p, StrategyProperties::defaults());
  EXPECT_EQ(p.hash(), StrategyProperties::defaults().hash());
  // The five optional numbers are written as null instead of being left out, and the default
  // ticket id points to the one ticket in the list. Reading this back must give equal properties,
  // so an explicit null and a missing key mean the same.
  EXPECT_EQ(encodeJson(p.toMap()),
            R"({"initial_capital":10000.0,"base_currency":"USD","default_order_size":10.0,)"
            R"("order_size_type":"percentOfEquity","pyramiding":0,"commission":0.04,"commission_type":"percent",)"
            R"("verify_price_for_limit_orders":0,"slippage":2,"margin_long":100.0,"margin_short":100.0,)"
            R"("is_trailing_stop_enabled":false,"is_walk_forward_enabled":false,"walk_forward_window_size":1000,)"
            R"("walk_forward_step_size":200,"is_risk_engine_enabled":true,"hedging_enabled":false,)"
            R"("is_basket_execution_enabled":false,"position_sizing_model":"fixedRiskFraction",)"
            R"("position_sizing_atr_multiplier":null,"is_market_impact_enabled":false,"market_impact_coefficient":0.1,)"
            R"("max_participation_rate_cap":0.25,"deal_tickets":[)" +
                std::string(kDefaultTicket) +
                R"(],"default_deal_ticket_id":"default","trailing_stop_distance":null,)"
                R"("trailing_stop_activation_pips":null,"partial_tp_percent":null,"partial_tp_pips":null,)"
                R"("fallback_order_size":1.0})");
  EXPECT_EQ(StrategyProperties::fromMap(p.toMap()), p);
}

TEST(StrategyProperties, DealTicketsAreNeverEmpty) {
  // Each of these inputs must give exactly one default ticket. List items that are not maps are
  // skipped without an error, whereas a ticket map with a bad field makes the whole read fail, as
  // /deal_tickets/0/contract_size shows further down.
  for (const char* tickets : {"[]", "[1,\"x\",null]", "\"none\"", "{}", "null"}) {
    const auto p = strategyPropertiesRead(properties(tickets));
    ASSERT_EQ(p.dealTickets().size(), 1u) << tickets;
    EXPECT_EQ(p.dealTickets()[0], DealTicketSettings::defaultTicket()) << tickets;
  }
  const auto camel = StrategyProperties::fromMap(decodeJson(std::string(R"({"dealTickets":[)") + kTicket + "]}"));
  EXPECT_EQ(camel.dealTickets().at(0).id(), "t-1");
}

TEST(StrategyProperties, PositionSizingModel) {
  struct Case {
    const char* map;
    PositionSizingModel expected;
  };
  using M = PositionSizingModel;
  // The order size type matters only when no sizing model is given: contracts then means
  // fixedUnits. A model that is given but not recognised yields fixedRiskFraction without that
  // fallback, so Martingale with contracts is not fixedUnits. A null under the snake_case key lets
  // the camelCase key be read. The list type is spelled out because it cannot be deduced from
  // nested braces.
  for (const Case& c : std::initializer_list<Case>{
           {R"({"order_size_type":"contracts"})", M::fixedUnits},
           {R"({"orderSizeType":"Contracts"})", M::fixedUnits},
           {R"({"order_size_type":"usd"})", M::fixedRiskFraction},
           {R"({})", M::fixedRiskFraction},
           {R"({"position_sizing_model":"HALFKELLY","order_size_type":"contracts"})", M::halfKelly},
           {R"({"position_sizing_model":"volatility_target_atr"})", M::fixedRiskFraction},
           {R"({"position_sizing_model":null,"positionSizingModel":"fixedUnits"})", M::fixedUnits},
           {R"({"positionSizingModel":"Martingale","order_size_type":"contracts"})", M::fixedRiskFraction}}) {
    EXPECT_EQ(StrategyProperties::fromMap(decodeJson(c.map)).positionSizingModel(), c.expected) << c.map;
  }
}

TEST(StrategyProperties, NumbersAndCamelCase) {
  // Integer fields drop the fraction towards zero: 2.9 gives 2 and -1.5 gives -1, where rounding
  // down would give -2. The null walk-forward flag gives way to its camelCase twin.
  const auto p = StrategyProperties::fromMap(decodeJson(
      R"({"initialCapital":7000,"baseCurrency":"GBP","pyramiding":2.9,"slippage":-1.5,"walkForwardWindowSize":300,)"
      R"("commission_type":"Per_Contract","orderSizeType":"Risk % of equity","trailingStopDistance":12,)"
      R"("is_walk_forward_enabled":null,"isWalkForwardEnabled":true})"));
  EXPECT_EQ(p.initialCapital(), 7000.0);
  EXPECT_EQ(p.baseCurrency(), "GBP");
  EXPECT_EQ(p.pyramiding(), 2);
  EXPECT_EQ(p.slippage(), -1);
  EXPECT_EQ(p.walkForwardWindowSize(), 300);
  EXPECT_EQ(p.commissionType(), CommissionType::perContract);
  EXPECT_EQ(p.orderSizeType(), OrderSizeType::riskPercent);
  EXPECT_EQ(p.trailingStopDistance(), 12.0);
  EXPECT_TRUE(p.isWalkForwardEnabled());
}

TEST(StrategyProperties, WrongKindsFail) {
  // Unlike a ticket's id, the currency and the default ticket id must already be text, so 978 and
  // 1 fail. A flag does not accept 1 for true, and an optional number may be null or missing but
  // not text.
  testing::expectWrongKindsFail(decodeJson(fullProperties()),
                                {{"/initial_capital", "5000"},
                                 {"/base_currency", 978},
                                 {"/pyramiding", "2"},
                                 {"/commission", true},
                                 {"/slippage", Json::array()},
                                 {"/is_trailing_stop_enabled", 1},
                                 {"/walk_forward_step_size", "100"},
                                 {"/hedging_enabled", "yes"},
                                 {"/deal_tickets/0/contract_size", "2"},
                                 {"/default_deal_ticket_id", 1},
                                 {"/trailing_stop_distance", "15"},
                                 {"/fallback_order_size", false},
                                 {"/position_sizing_atr_multiplier", "2"},
                                 {"/max_participation_rate_cap", Json::object()}},
                                [](const Json& m) { (void)StrategyProperties::fromMap(m); });
}

TEST(StrategyProperties, CopyWithAndEquality) {
  const auto p = StrategyProperties::defaults();
  StrategyPropertiesChanges c;
  c.commission = 0.1;
  // The given list takes the place of the old one: index 0 then holds t-1, not the default ticket.
  c.dealTickets = std::vector<DealTicketSettings>{DealTicketSettings::fromMap(decodeJson(kTicket))};
  c.partialTpPips = 40.0;
  const auto q = p.copyWith(c);
  EXPECT_EQ(q.commission(), 0.1);
  EXPECT_EQ(q.dealTickets().at(0).id(), "t-1");
  EXPECT_EQ(q.partialTpPips(), 40.0);
  EXPECT_EQ(q.initialCapital(), p.initialCapital());
  EXPECT_FALSE(q == p);
  EXPECT_EQ(p.copyWith({}), p);
}

TEST(StrategyEnums, LenientNamesAndLabels) {
  // Case, underscores and spaces do not matter, and labels are accepted too. An unknown name does
  // not throw but gives the default: fee becomes percent and lots becomes percentOfEquity.
  EXPECT_EQ(commissionTypeFromName("%"), CommissionType::percent);
  EXPECT_EQ(commissionTypeFromName("per_order"), CommissionType::perOrder);
  EXPECT_EQ(commissionTypeFromName("PER CONTRACT"), CommissionType::perContract);
  EXPECT_EQ(commissionTypeFromName("fee"), CommissionType::percent);
  EXPECT_EQ(orderSizeTypeFromName("risk_percent_of_equity"), OrderSizeType::riskPercent);
  EXPECT_EQ(orderSizeTypeFromName("% of equity"), OrderSizeType::percentOfEquity);
  EXPECT_EQ(orderSizeTypeFromName("USD"), OrderSizeType::usd);
  EXPECT_EQ(orderSizeTypeFromName("lots"), OrderSizeType::percentOfEquity);
  EXPECT_EQ(stopLossTypeFromName("None (Market)"), StopLossType::none);
  EXPECT_EQ(stopLossTypeFromName("fixed_pips"), StopLossType::fixedPips);
  EXPECT_EQ(stopLossTypeFromName("Super Trend"), StopLossType::superTrend);
  // The label None (Market) is understood for stop losses only. For a take profit it is an unknown
  // name and ends up as atrBands, while the plain none gives none.
  EXPECT_EQ(takeProfitTypeFromName("None (Market)"), TakeProfitType::atrBands);
  EXPECT_EQ(takeProfitTypeFromName("none"), TakeProfitType::none);
  EXPECT_EQ(takeProfitTypeFromName("Risk Reward Ratio"), TakeProfitType::riskReward);
  EXPECT_EQ(takeProfitTypeFromName("Parabolic SAR"), TakeProfitType::atrBands);
  EXPECT_EQ(label(StopLossType::parabolicSar), "Parabolic SAR");
  EXPECT_EQ(label(TakeProfitType::riskReward), "Risk Reward Ratio");
  EXPECT_EQ(label(OrderSizeType::riskPercent), "Risk % of equity");
  EXPECT_EQ(label(CommissionType::perOrder), "per order");

  EXPECT_EQ(priceDomainFromJson("bid"), PriceDomain::bid);
  // Names must match in exact lower case here, and an unknown or empty one throws instead of
  // falling back to a default.
  for (const char* text : {"Bid", "MID", "last", ""})
    EXPECT_THROW((void)priceDomainFromJson(text), ArgumentError) << text;
}

}  // namespace
}  // namespace zedevid
