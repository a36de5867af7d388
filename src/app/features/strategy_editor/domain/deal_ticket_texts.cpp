/*
 * Supplies the wording of the deal-ticket section and decides whether a typed number is
 * acceptable. The four form validators go through check, which relies on isValidPositiveDouble and
 * differs between them in the message alone. The size label, helper and hint are picked together
 * by sizeTexts from the broker's trading type. buildTicketSummary reuses the exit-type labels, so
 * a ticket's summary line and the labels use the same words. Nothing here changes a ticket, and
 * the calls need no particular order.
 */
#include "app/features/strategy_editor/domain/deal_ticket_texts.h"

#include <cmath>

#include "domain/core/number_text.h"
#include "domain/core/text.h"
#include "domain/models/broker/broker_vocabulary.h"

namespace zedevid {

namespace {

// The result is inverted compared with the test it uses: nullopt means the text is valid, and a
// string is the message to show. Absent text counts as invalid, so an untouched required field
// gets its message too.
std::optional<std::string> check(const std::optional<std::string>& text, const Tr& message, Language language) {
  if (DealTicketValidators::isValidPositiveDouble(text)) return std::nullopt;
  return message.str(language);
}

// The three texts for one kind of market, kept together so that the label, helper and hint can't
// come from different kinds.
struct SizeTexts {
  Tr label, help, hint;
};

// Returns a reference to a function-local static, which stays valid after the call and is built
// once, on first use. A new kind of market needs its own SizeTexts and a case in the switch.
const SizeTexts& sizeTexts(SupportedBroker broker) {
  static const SizeTexts kCryptoSpot{
      {"Order Size (Coins / Tokens)", "Taille de l'ordre (Coins / Tokens)", "Размер ордера (монеты / токены)"},
      {"Quantity in coins or tokens to trade", "Quantité en coins ou tokens à négocier",
       "Количество монет или токенов для торговли"},
      {"e.g. 0.05, 1.0, 100", "ex. 0.05, 1.0, 100", "напр. 0.05, 1.0, 100"}};
  static const SizeTexts kCryptoFutures{
      {"Order Size (Contracts / Coins)", "Taille de l'ordre (Contrats / Coins)", "Размер ордера (контракты / монеты)"},
      {"Leveraged perpetual contracts or coin quantity",
       "Contrats perpétuels avec effet de levier ou quantité de coins",
       "Бессрочные контракты с кредитным плечом или количество монет"},
      {"e.g. 1, 10, 100", "ex. 1, 10, 100", "напр. 1, 10, 100"}};
  static const SizeTexts kEquity{
      {"Order Size (Shares)", "Taille de l'ordre (Actions)", "Размер ордера (акции)"},
      {"Number of shares to trade", "Nombre d'actions à négocier", "Количество акций для торговли"},
      {"e.g. 10, 50, 100", "ex. 10, 50, 100", "напр. 10, 50, 100"}};
  static const SizeTexts kForex{
      {"Order Size (Lots)", "Taille de l'ordre (Lots)", "Размер ордера (лоты)"},
      {"Standard lot (1.0 = 100k units), mini (0.10), micro (0.01)",
       "Lot standard (1.0 = 100k unités), mini (0.10), micro (0.01)",
       "Стандартный лот (1.0 = 100 тыс. единиц), мини (0.10), микро (0.01)"},
      {"e.g. 0.01, 0.10, 1.0", "ex. 0.01, 0.10, 1.0", "напр. 0.01, 0.10, 1.0"}};
  static const SizeTexts kContracts{
      {"Order Size (Contracts)", "Taille de l'ordre (Contrats)", "Размер ордера (контракты)"},
      {"Number of contracts per position", "Nombre de contrats par position", "Количество контрактов на позицию"},
      {"e.g. 1.0", "ex. 1.0", "напр. 1.0"}};
  // There is no default label, so a compiler that warns about unhandled enumerators can point to a
  // trading type added later. CFD, futures and multi-asset brokers share the contract wording
  // after the switch.
  switch (tradingType(broker)) {
    case BrokerTradingType::cryptoSpot:
      return kCryptoSpot;
    case BrokerTradingType::cryptoFutures:
      return kCryptoFutures;
    case BrokerTradingType::equity:
      return kEquity;
    case BrokerTradingType::forex:
      return kForex;
    case BrokerTradingType::cfd:
    case BrokerTradingType::futures:
    case BrokerTradingType::multiAsset:
      break;
  }
  return kContracts;
}

// Exactly one decimal.
std::string oneDecimal(double value) { return toStringAsFixed(value, 1); }

}  // namespace

// Absent and blank texts are refused before parsing. " 1.5 " passes once trimmed, while "0" and
// "-2" parse but fail the comparison with zero.
bool DealTicketValidators::isValidPositiveDouble(const std::optional<std::string>& text) {
  if (!text) return false;
  const std::string_view trimmed = trim(*text);
  if (trimmed.empty()) return false;
  const std::optional<double> value = tryParseDouble(trimmed);
  // NaN compares false; an infinite size is no size.
  return value && std::isfinite(*value) && *value > 0;
}

// The check concerns the sign and readability of the number, not the instrument's minimum: a size
// of 0.001 passes here, and buildSavedTicket clamps it when the ticket is saved.
std::optional<std::string> DealTicketFormValidators::validateSize(const std::optional<std::string>& text,
                                                                  Language language) {
  return check(text,
               {"Please enter an order size greater than 0", "Veuillez saisir une taille d'ordre supérieure à 0",
                "Пожалуйста, введите размер ордера больше 0"},
               language);
}

// The text is judged as typed, with no conversion from the distance unit; that is enough because
// dividing by a positive pip size does not change the sign.
std::optional<std::string> DealTicketFormValidators::validateStopLoss(const std::optional<std::string>& text,
                                                                      Language language) {
  return check(text,
               {"Please enter a stop loss distance greater than 0",
                "Veuillez saisir une distance de Stop Loss supérieure à 0",
                "Пожалуйста, введите расстояние стоп-лосса больше 0"},
               language);
}

std::optional<std::string> DealTicketFormValidators::validateTakeProfit(const std::optional<std::string>& text,
                                                                        Language language) {
  return check(text,
               {"Please enter a take profit distance greater than 0",
                "Veuillez saisir une distance de Take Profit supérieure à 0",
                "Пожалуйста, введите расстояние тейк-профита больше 0"},
               language);
}

// Accepts ratios below 1 as well: "0.5" is valid because it is greater than zero.
std::optional<std::string> DealTicketFormValidators::validateRiskReward(const std::optional<std::string>& text,
                                                                        Language language) {
  return check(text,
               {"Please enter a risk/reward ratio greater than 0", "Veuillez saisir un ratio risque/rendement supérieur à 0",
                "Пожалуйста, введите соотношение риск/прибыль больше 0"},
               language);
}

std::string getSizeFieldLabel(SupportedBroker broker, Language language) { return sizeTexts(broker).label.str(language); }
std::string getSizeHelperText(SupportedBroker broker, Language language) { return sizeTexts(broker).help.str(language); }
std::string getSizeHintText(SupportedBroker broker, Language language) { return sizeTexts(broker).hint.str(language); }

// The price case leaves the switch and shares the final return, which also gives the function a
// result for a value outside the enumerators.
std::string getDistanceUnitLabel(Language language, DealDistanceUnitType unit) {
  switch (unit) {
    case DealDistanceUnitType::points:
      return Tr{"Points", "Points", "Пункты"}.str(language);
    case DealDistanceUnitType::pips:
      return Tr{"Pips", "Pips", "Пипсы"}.str(language);
    case DealDistanceUnitType::ticks:
      return Tr{"Ticks", "Ticks", "Тики"}.str(language);
    case DealDistanceUnitType::price:
      break;
  }
  return Tr{"Price Level", "Niveau de prix", "Ценовой уровень"}.str(language);
}

namespace {
// Shared by the stop-loss and take-profit labels, so an exit type that exists on both sides reads
// the same in both. A change of wording here shows up in the two label functions and in the ticket
// summary.
constexpr Tr kAtrBands{"ATR Bands", "Bandes ATR", "Полосы ATR"};
constexpr Tr kChandelier{"Chandelier Exit", "Chandelier Exit", "Chandelier Exit"};
constexpr Tr kSuperTrend{"SuperTrend", "SuperTrend", "SuperTrend"};
constexpr Tr kFixedPips{"Fixed Pips", "Pips fixes", "Фиксированные пипсы"};
}  // namespace

// The wording for none differs from the take-profit side: here it is "None (Market)", there plain
// "None". That is why this text is not among the shared constants.
std::string getStopLossTypeLabel(Language language, StopLossType type) {
  switch (type) {
    case StopLossType::atrBands:
      return kAtrBands.str(language);
    case StopLossType::chandelierExit:
      return kChandelier.str(language);
    case StopLossType::superTrend:
      return kSuperTrend.str(language);
    case StopLossType::parabolicSar:
      return Tr{"Parabolic SAR", "SAR parabolique", "Parabolic SAR"}.str(language);
    case StopLossType::fixedPips:
      return kFixedPips.str(language);
    case StopLossType::none:
      break;
  }
  return Tr{"None (Market)", "Aucun (Marché)", "Нет (по рынку)"}.str(language);
}

// Has a risk/reward case that the stop-loss labels lack, and no Parabolic SAR case.
std::string getTakeProfitTypeLabel(Language language, TakeProfitType type) {
  switch (type) {
    case TakeProfitType::atrBands:
      return kAtrBands.str(language);
    case TakeProfitType::chandelierExit:
      return kChandelier.str(language);
    case TakeProfitType::superTrend:
      return kSuperTrend.str(language);
    case TakeProfitType::riskReward:
      return Tr{"Risk Reward Ratio", "Ratio risque/rendement", "Соотношение риск/прибыль"}.str(language);
    case TakeProfitType::fixedPips:
      return kFixedPips.str(language);
    case TakeProfitType::none:
      break;
  }
  return Tr{"None", "Aucun", "Нет"}.str(language);
}

// Builds the size, stop and take-profit parts first, without regard to the sentence around them,
// and then joins them with the separators of the chosen language.
std::string buildTicketSummary(Language language, const DealTicketSettings& ticket, SupportedBroker broker) {
  const BrokerVocabulary& vocabulary = BrokerVocabulary::forBroker(broker);
  const std::string distance(unitText(vocabulary.distanceUnit));
  // The size is passed to quantityUnit as well, so the unit's word is chosen for that quantity.
  const std::string size = formatDouble(ticket.contractSize()) + " " + textIn(quantityUnit(vocabulary, ticket.contractSize()), language);
  std::string stop = getStopLossTypeLabel(language, ticket.stopLossType());
  // The stored distance is added for the fixed type alone, since it has no bearing on the label of
  // the others. A distance of 20 gives "Fixed Pips (20.0 pips)" where the broker's unit text is
  // "pips".
  if (ticket.stopLossType() == StopLossType::fixedPips) {
    stop += " (" + oneDecimal(ticket.fixedStopLossPips()) + " " + distance + ")";
  }
  std::string take;
  if (ticket.takeProfitType() == TakeProfitType::fixedPips) {
    take = getTakeProfitTypeLabel(language, ticket.takeProfitType()) + " (" + oneDecimal(ticket.fixedTakeProfitPips()) +
           " " + distance + ")";
  } else if (ticket.takeProfitType() == TakeProfitType::riskReward) {
    // The ratio replaces the type's label instead of following it. One decimal is shown although
    // buildSavedTicket keeps two, so a stored 1.57 appears as "1:1.6".
    take = "R:R 1:" + oneDecimal(ticket.riskRewardRatio());
  } else {
    take = getTakeProfitTypeLabel(language, ticket.takeProfitType());
  }
  // French needs its own line for the space before the colon, Russian for its word for size;
  // English leaves the switch and uses the final return.
  switch (language) {
    case Language::fr:
      return "Taille : " + size + " | SL : " + stop + " | TP : " + take;
    case Language::ru:
      return "Размер: " + size + " | SL: " + stop + " | TP: " + take;
    case Language::en:
      break;
  }
  return "Size: " + size + " | SL: " + stop + " | TP: " + take;
}

}  // namespace zedevid
