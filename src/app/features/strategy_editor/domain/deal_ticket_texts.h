#pragma once

// Texts and input checks of the deal-ticket section: the four field validators, the order-size
// texts by the broker's kind of market, the unit and exit-type labels, and a ticket's summary line.

#include <optional>
#include <string>
#include <string_view>

#include "app/core/l10n/language.h"
#include "domain/models/broker/supported_broker.h"
#include "domain/models/strategy/deal_distance_unit_type.h"
#include "domain/models/strategy/deal_ticket_settings.h"
#include "domain/models/strategy/strategy_enums.h"

namespace zedevid {

struct DealTicketValidators {
  // A real number greater than zero after trimming; a decimal comma does not count.
  static bool isValidPositiveDouble(const std::optional<std::string>& text);
};

// Each gives none for a valid text, else the message shown under the field.
struct DealTicketFormValidators {
  static std::optional<std::string> validateSize(const std::optional<std::string>& text, Language language);
  static std::optional<std::string> validateStopLoss(const std::optional<std::string>& text, Language language);
  static std::optional<std::string> validateTakeProfit(const std::optional<std::string>& text, Language language);
  static std::optional<std::string> validateRiskReward(const std::optional<std::string>& text, Language language);
};

std::string getSizeFieldLabel(SupportedBroker broker, Language language);
std::string getSizeHelperText(SupportedBroker broker, Language language);
std::string getSizeHintText(SupportedBroker broker, Language language);

std::string getDistanceUnitLabel(Language language, DealDistanceUnitType unit);
std::string getStopLossTypeLabel(Language language, StopLossType type);
std::string getTakeProfitTypeLabel(Language language, TakeProfitType type);

// "Size: 1.0 lot | SL: Fixed Pips (20.0 pips) | TP: R:R 1:1.5".
std::string buildTicketSummary(Language language, const DealTicketSettings& ticket, SupportedBroker broker);

}  // namespace zedevid
