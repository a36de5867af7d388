// The deal-ticket dialog's numbers: the instrument's minimum and step from the market rules, fixed
// distances typed in each broker's unit and stored as the pips the engine reads, the typing filter
// and the saved ticket's rounding.

#include <gtest/gtest.h>

#include "app/features/market_data/domain/market_detail_rules.h"
#include "app/features/strategy_editor/domain/deal_ticket_form.h"
#include "domain/engine/deal_ticket_pricing.h"
#include "domain/models/broker/broker_vocabulary.h"

namespace zedevid {
namespace deal_ticket_form_test {

// Feeds text as a user would type it through buildSavedTicket and compares the settings that come
// out, with a default ticket from newDealTicket as the base. This helper makes the form the first
// two tests start from. Its padded name and its ratio of 1.234 are there so that trimming and
// rounding show in the result. The last test calls the typing filter and newDealTicket directly.
TicketFormValues fixedStop(std::string typed) {
  TicketFormValues v;
  v.name = " Breakout ";
  v.size = "1";
  v.stopLossType = StopLossType::fixedPips;
  v.fixedStopLoss = std::move(typed);
  v.fixedTakeProfit = "";
  v.riskReward = "1.234";
  return v;
}

TEST(DealTicketForm, FixedDistancesAreTypedInTheBrokersUnitAndStoredInPips) {
  struct Case {
    const char* epic;
    SupportedBroker broker;
    const char* typed;
    double storedPips;
  };
  // A price distance is divided by the pip size, so 2.00 stored as 200 pips means a pip of 0.01.
  // The 12.34 row shows that pips are kept to one decimal.
  for (const Case& c : {Case{"BTCUSDT", SupportedBroker::binance, "200", 200.0},
                        Case{"AAPL", SupportedBroker::alpaca, "2.00", 200.0},
                        Case{"EUR_USD", SupportedBroker::oanda, "15", 15.0},
                        Case{"EUR_USD", SupportedBroker::oanda, "12.34", 12.3}}) {
    const auto unit = BrokerVocabulary::forBroker(c.broker).distanceUnit;
    const double pip = resolvePipSize(std::nullopt, c.epic, c.broker);
    const DealTicketSettings saved = buildSavedTicket(newDealTicket(0, Language::en, 1), fixedStop(c.typed), TicketSizeRule{},
                                                      unit, pip);
    // The way back below allows 0.05 because of that rounding: 12.3 differs from the typed 12.34
    // by 0.04.
    EXPECT_NEAR(saved.fixedStopLossPips(), c.storedPips, 1e-9) << c.epic << " " << c.typed;
    // Shown again in the unit it was typed in.
    EXPECT_NEAR(pipsToDistance(saved.fixedStopLossPips(), unit, pip), std::stod(c.typed), 0.05) << c.epic;
    EXPECT_EQ(saved.name(), "Breakout");
    EXPECT_DOUBLE_EQ(saved.riskRewardRatio(), 1.23);
  }
}

TEST(DealTicketForm, TheSizeFollowsTheInstrumentsMinimumAndStep) {
  const TicketSizeRule btc = ticketSizeRuleOf(marketDetailFromRules("BTCUSDT", SupportedBroker::binance));
  EXPECT_LT(btc.minimum, 0.01);
  TicketFormValues v = fixedStop("50");
  v.size = "0.001";
  const auto unit = DealDistanceUnitType::pips;
  // The expected value takes the larger of the two, so the check holds whether the instrument's
  // minimum is below or above 0.001.
  EXPECT_DOUBLE_EQ(buildSavedTicket(newDealTicket(0, Language::en, 1), v, btc, unit, 1.0).contractSize(),
                   std::max(0.001, btc.minimum));
  // The default rule: at least 0.01, cut down to its step.
  v.size = "1.239";
  // Rounding to the nearest step would give 1.24, so this value tells cutting from rounding.
  EXPECT_DOUBLE_EQ(buildSavedTicket(newDealTicket(0, Language::en, 1), v, TicketSizeRule{}, unit, 1.0).contractSize(), 1.23);
  v.size = "0.005";
  // Cutting 0.005 to a step of 0.01 leaves 0, and the minimum then lifts it to 0.01.
  EXPECT_DOUBLE_EQ(buildSavedTicket(newDealTicket(0, Language::en, 1), v, TicketSizeRule{}, unit, 1.0).contractSize(), 0.01);
}

TEST(DealTicketForm, TypingFilterAndTheProposedTicket) {
  EXPECT_EQ(filterTicketNumber("12a", Language::en), "12");
  // The text ends at the first character that doesn't fit; what follows it is not joined on, which
  // would give 1.23.
  EXPECT_EQ(filterTicketNumber("1.2.3", Language::en), "1.2");
  EXPECT_EQ(filterTicketNumber("1,5", Language::en), "1");
  EXPECT_EQ(filterTicketNumber("1,5", Language::fr), "1.5");
  const DealTicketSettings first = newDealTicket(0, Language::fr, 1766000000000);
  EXPECT_EQ(first.id(), "ticket_1766000000000");
  EXPECT_EQ(first.name(), "Ticket 1");
  // The first argument counts the tickets already there, so 2 gives number 3.
  EXPECT_EQ(newDealTicket(2, Language::ru, 1).name(), "Тикет 3");
  EXPECT_DOUBLE_EQ(first.contractSize(), 1.0);
  EXPECT_EQ(first.stopLossType(), StopLossType::atrBands);
  EXPECT_DOUBLE_EQ(first.fixedStopLossPips(), 50.0);
  EXPECT_DOUBLE_EQ(first.fixedTakeProfitPips(), 75.0);
  EXPECT_DOUBLE_EQ(first.riskRewardRatio(), 1.5);
}

}  // namespace deal_ticket_form_test
}  // namespace zedevid
