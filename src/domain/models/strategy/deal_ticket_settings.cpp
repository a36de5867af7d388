/*
 * Turns a deal ticket between its map, text and in-memory forms around one field table, kTicket.
 * Reading, map writing and text writing go through that table, so the key spellings and defaults
 * agree between them; the two exit kinds plug in their own readers. Copying and hashing list the
 * members by hand. A new member of Fields therefore needs an entry in the table, in the changes
 * struct, in copyWith and in hash, while equality picks it up by itself.
 */
#include "domain/models/strategy/deal_ticket_settings.h"

#include <nlohmann/json.hpp>

#include "domain/core/map_reader.h"
#include "domain/models/record_codec.h"
#include "domain/models/record_fields.h"

namespace zedevid {

// Built on the first call and kept for the rest of the program, so callers may hold the reference.
// Just the id and name are set here; the numbers, exit kinds and switch come from the initialisers
// in Fields.
const DealTicketSettings& DealTicketSettings::defaultTicket() {
  static const DealTicketSettings ticket = [] {
    Fields f;
    f.id = "default";
    f.name = "Default Ticket";
    return DealTicketSettings(std::move(f));
  }();
  return ticket;
}

namespace {
using DealTicketSettingsFields = DealTicketSettings::Fields;

// Describes a member stored under two spellings of its key, falling back to the value that a fresh
// Fields holds. With contractSize that is 1.0, so changing an initialiser in the header also
// changes how stored maps lacking the key are read.
template <typename M>
auto dealTicketSettingsLenientField(std::string_view snake, std::string_view camel, M DealTicketSettingsFields::*member) {
  return record::storedField(snake, camel, member).orOwnDefault();
}
// Looks up both spellings itself and so ignores the key passed in. A missing key gives atrBands,
// the initialiser in Fields; a name that is present is left to stopLossTypeFromName.
StopLossType readStopLossType(const MapReader& r, std::string_view) {
  const auto name = optTextForm(r, {"stop_loss_type", "stopLossType"});
  return name ? stopLossTypeFromName(*name) : DealTicketSettingsFields().stopLossType;
}
TakeProfitType readTakeProfitType(const MapReader& r, std::string_view) {
  const auto name = optTextForm(r, {"take_profit_type", "takeProfitType"});
  return name ? takeProfitTypeFromName(*name) : DealTicketSettingsFields().takeProfitType;
}

const auto kTicket = record::recordFields<DealTicketSettingsFields>(
    "DealTicketSettings", record::field("id", &DealTicketSettingsFields::id).textForm().orOwnDefault(),
    record::field("name", &DealTicketSettingsFields::name).textForm().orOwnDefault(),
    dealTicketSettingsLenientField("contract_size", "contractSize", &DealTicketSettingsFields::contractSize),
    dealTicketSettingsLenientField("risk_reward_ratio", "riskRewardRatio", &DealTicketSettingsFields::riskRewardRatio),
    record::field("stop_loss_type", &DealTicketSettingsFields::stopLossType).reads(readStopLossType),
    dealTicketSettingsLenientField("fixed_stop_loss_pips", "fixedStopLossPips", &DealTicketSettingsFields::fixedStopLossPips),
    record::field("take_profit_type", &DealTicketSettingsFields::takeProfitType).reads(readTakeProfitType),
    dealTicketSettingsLenientField("fixed_take_profit_pips", "fixedTakeProfitPips", &DealTicketSettingsFields::fixedTakeProfitPips),
    dealTicketSettingsLenientField("is_trailing_stop_enabled", "isTrailingStopEnabled", &DealTicketSettingsFields::isTrailingStopEnabled));
}  // namespace

// Keys are written in snake case and read in either case; every key may be missing.
DealTicketSettings DealTicketSettings::fromMap(const Json& map) { return DealTicketSettings(kTicket.read(map)); }
Json DealTicketSettings::toMap() const { return kTicket.write(f_); }
void DealTicketSettings::writeJson(JsonTextWriter& out) const { kTicket.writeText(out, f_); }

// The changes struct has no id, which is why the copy keeps the current one. An omitted value
// leaves its member alone, while a given false or 0 is applied, because the tests ask whether a
// value is present and not what it is.
DealTicketSettings DealTicketSettings::copyWith(const DealTicketSettingsChanges& c) const {
  Fields f = f_;
  if (c.name) f.name = *c.name;
  if (c.contractSize) f.contractSize = *c.contractSize;
  if (c.riskRewardRatio) f.riskRewardRatio = *c.riskRewardRatio;
  if (c.stopLossType) f.stopLossType = *c.stopLossType;
  if (c.fixedStopLossPips) f.fixedStopLossPips = *c.fixedStopLossPips;
  if (c.takeProfitType) f.takeProfitType = *c.takeProfitType;
  if (c.fixedTakeProfitPips) f.fixedTakeProfitPips = *c.fixedTakeProfitPips;
  if (c.isTrailingStopEnabled) f.isTrailingStopEnabled = *c.isTrailingStopEnabled;
  return DealTicketSettings(std::move(f));
}

// Covers the same nine members that the defaulted equality of Fields compares, so equal tickets
// hash alike. A member mixed in here but left out of the comparison would break hash containers.
std::size_t DealTicketSettings::hash() const {
  std::size_t seed = std::hash<std::string>{}(f_.id);
  hashCombine(seed, std::hash<std::string>{}(f_.name));
  hashCombine(seed, std::hash<double>{}(f_.contractSize));
  hashCombine(seed, std::hash<double>{}(f_.riskRewardRatio));
  hashCombine(seed, static_cast<std::size_t>(f_.stopLossType));
  hashCombine(seed, std::hash<double>{}(f_.fixedStopLossPips));
  hashCombine(seed, static_cast<std::size_t>(f_.takeProfitType));
  hashCombine(seed, std::hash<double>{}(f_.fixedTakeProfitPips));
  hashCombine(seed, std::hash<bool>{}(f_.isTrailingStopEnabled));
  return seed;
}

}  // namespace zedevid
