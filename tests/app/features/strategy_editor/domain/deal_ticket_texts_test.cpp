// The deal-ticket section's checks and texts: the positive-number reader, the four validators and
// the summary line per kind of broker in the three languages.

#include <gtest/gtest.h>

#include "app/features/strategy_editor/domain/deal_ticket_texts.h"

namespace zedevid {
namespace deal_ticket_texts_test {

// Runs tables of inputs through the deal ticket's number check, form validators and text builders,
// and compares the results with literal expected values. The validators return no value for good
// input and a translated message for bad input, while the summary picks its words from the
// ticket's types and the broker. The tests share no state, so a failing row is found by its trace
// or by the values printed.
TEST(DealTicketValidators, PositiveNumbersOnly) {
  // The C library's number parser takes "nan", "inf" and "0x10", and it reads "1.5.2" as 1.5 and
  // stops. The check therefore has to refuse these forms itself and require the whole text to be
  // used up. Surrounding spaces, a plus sign and an exponent are allowed.
  const std::pair<std::optional<std::string>, bool> cases[] = {
      {" 2.5 ", true}, {"0.01", true}, {"1e2", true}, {"+3", true},  {"0", false},    {"-1", false},
      {"abc", false},  {"", false},    {std::nullopt, false},        {"1,5", false},  {"nan", false},
      {"NaN", false},  {"inf", false}, {"Infinity", false},          {"0x10", false}, {"1.5.2", false},
  };
  for (const auto& [text, valid] : cases) {
    SCOPED_TRACE(text.value_or("<none>"));
    EXPECT_EQ(DealTicketValidators::isValidPositiveDouble(text), valid);
  }
}

TEST(DealTicketFormValidators, MessagesInThreeLanguages) {
  using V = std::optional<std::string> (*)(const std::optional<std::string>&, Language);
  struct Case {
    // The four validators share one signature, so a plain function pointer lets a single loop
    // cover them.
    V validator;
    const char* en;
    const char* fr;
    const char* ru;
  };
  const Case cases[] = {
      {&DealTicketFormValidators::validateSize, "Please enter an order size greater than 0",
       "Veuillez saisir une taille d'ordre supérieure à 0", "Пожалуйста, введите размер ордера больше 0"},
      {&DealTicketFormValidators::validateStopLoss, "Please enter a stop loss distance greater than 0",
       "Veuillez saisir une distance de Stop Loss supérieure à 0", "Пожалуйста, введите расстояние стоп-лосса больше 0"},
      {&DealTicketFormValidators::validateTakeProfit, "Please enter a take profit distance greater than 0",
       "Veuillez saisir une distance de Take Profit supérieure à 0",
       "Пожалуйста, введите расстояние тейк-профита больше 0"},
      {&DealTicketFormValidators::validateRiskReward, "Please enter a risk/reward ratio greater than 0",
       "Veuillez saisir un ratio risque/rendement supérieur à 0",
       "Пожалуйста, введите соотношение риск/прибыль больше 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.en);
    EXPECT_EQ(c.validator("0.01", Language::en), std::nullopt);
    // Comparing an optional with a literal compares the text inside, and an empty optional counts
    // as different, so a missing message fails here too.
    EXPECT_EQ(c.validator("0", Language::en), c.en);
    EXPECT_EQ(c.validator("0", Language::fr), c.fr);
    // A field with no text at all gets the same message as a zero.
    EXPECT_EQ(c.validator(std::nullopt, Language::ru), c.ru);
  }
}

// Both distances and the ratio are filled in whatever the types are, so the summary has to choose
// what to print by type and not by which numbers are present.
DealTicketSettings ticket(double size, StopLossType sl, TakeProfitType tp) {
  DealTicketSettings::Fields f;
  f.id = "t";
  f.contractSize = size;
  f.stopLossType = sl;
  f.fixedStopLossPips = 20;
  f.takeProfitType = tp;
  // 35.25 is exact in binary, so it is a true tie at one decimal. The summary expects 35.3, where
  // rounding half to even would give 35.2.
  f.fixedTakeProfitPips = 35.25;
  f.riskRewardRatio = 1.5;
  return DealTicketSettings(f);
}

TEST(BuildTicketSummary, PerBrokerAndLanguage) {
  struct Case {
    Language language;
    DealTicketSettings ticket;
    SupportedBroker broker;
    const char* summary;
  };
  // The unit is singular at 1.0, at -1.0 and at 0.5, and plural at 2.0 and 3.0, so the sign
  // doesn't count. A fixed distance is followed by its value, in "pips" for oanda and "pts" for
  // igGroup, while indicator types show their name alone. A missing stop reads "Aucun (Marché)"
  // and a missing target just "Aucun".
  const Case cases[] = {
      {Language::en, ticket(1.0, StopLossType::fixedPips, TakeProfitType::riskReward), SupportedBroker::oanda,
       "Size: 1.0 lot | SL: Fixed Pips (20.0 pips) | TP: R:R 1:1.5"},
      {Language::en, ticket(2.0, StopLossType::fixedPips, TakeProfitType::riskReward), SupportedBroker::oanda,
       "Size: 2.0 lots | SL: Fixed Pips (20.0 pips) | TP: R:R 1:1.5"},
      {Language::en, ticket(-1.0, StopLossType::fixedPips, TakeProfitType::riskReward), SupportedBroker::oanda,
       "Size: -1.0 lot | SL: Fixed Pips (20.0 pips) | TP: R:R 1:1.5"},
      {Language::fr, ticket(1.0, StopLossType::none, TakeProfitType::none), SupportedBroker::binance,
       "Taille : 1.0 jeton | SL : Aucun (Marché) | TP : Aucun"},
      {Language::ru, ticket(0.5, StopLossType::parabolicSar, TakeProfitType::fixedPips), SupportedBroker::igGroup,
       "Размер: 0.5 контракт | SL: Parabolic SAR | TP: Фиксированные пипсы (35.3 pts)"},
      {Language::fr, ticket(3, StopLossType::atrBands, TakeProfitType::superTrend), SupportedBroker::tradovate,
       "Taille : 3.0 contrats | SL : Bandes ATR | TP : SuperTrend"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.summary);
    EXPECT_EQ(buildTicketSummary(c.language, c.ticket, c.broker), c.summary);
  }
}

TEST(DealTicketTexts, SizeTextsFollowTheBrokersMarket) {
  EXPECT_EQ(getSizeFieldLabel(SupportedBroker::oanda, Language::en), "Order Size (Lots)");
  EXPECT_EQ(getSizeFieldLabel(SupportedBroker::alpaca, Language::ru), "Размер ордера (акции)");
  EXPECT_EQ(getSizeHelperText(SupportedBroker::bybit, Language::fr),
            "Contrats perpétuels avec effet de levier ou quantité de coins");
  // The example number is the same for both brokers and languages here; the words before it are
  // what gets translated.
  EXPECT_EQ(getSizeHintText(SupportedBroker::interactiveBrokers, Language::en), "e.g. 1.0");
  EXPECT_EQ(getSizeHintText(SupportedBroker::tradovate, Language::ru), "напр. 1.0");
  EXPECT_EQ(getDistanceUnitLabel(Language::fr, DealDistanceUnitType::price), "Niveau de prix");
  EXPECT_EQ(getStopLossTypeLabel(Language::en, StopLossType::none), "None (Market)");
  EXPECT_EQ(getTakeProfitTypeLabel(Language::ru, TakeProfitType::riskReward), "Соотношение риск/прибыль");
}

}  // namespace deal_ticket_texts_test
}  // namespace zedevid
