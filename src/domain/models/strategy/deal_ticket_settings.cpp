#include "domain/models/strategy/deal_ticket_settings.h"

#include <nlohmann/json.hpp>

#include "domain/core/map_reader.h"
#include "domain/models/record_codec.h"

namespace zedevid {

const DealTicketSettings& DealTicketSettings::defaultTicket() {
  static const DealTicketSettings ticket = [] {
    Fields f;
    f.id = "default";
    f.name = "Default Ticket";
    return DealTicketSettings(std::move(f));
  }();
  return ticket;
}

DealTicketSettings DealTicketSettings::fromMap(const Json& map) {
  const MapReader r(map, "DealTicketSettings");
  const Fields d;
  Fields f;
  f.id = optTextForm(r, {"id"}).value_or("");
  f.name = optTextForm(r, {"name"}).value_or("");
  f.contractSize = r.getDouble({"contract_size", "contractSize"}, d.contractSize);
  f.riskRewardRatio = r.getDouble({"risk_reward_ratio", "riskRewardRatio"}, d.riskRewardRatio);
  if (const auto stop = optTextForm(r, {"stop_loss_type", "stopLossType"}))
    f.stopLossType = stopLossTypeFromName(*stop);
  f.fixedStopLossPips = r.getDouble({"fixed_stop_loss_pips", "fixedStopLossPips"}, d.fixedStopLossPips);
  if (const auto take = optTextForm(r, {"take_profit_type", "takeProfitType"})) {
    f.takeProfitType = takeProfitTypeFromName(*take);
  }
  f.fixedTakeProfitPips = r.getDouble({"fixed_take_profit_pips", "fixedTakeProfitPips"}, d.fixedTakeProfitPips);
  f.isTrailingStopEnabled = r.getBool({"is_trailing_stop_enabled", "isTrailingStopEnabled"}, d.isTrailingStopEnabled);
  return DealTicketSettings(std::move(f));
}

Json DealTicketSettings::toMap() const {
  Json m = Json::object();
  m["id"] = f_.id;
  m["name"] = f_.name;
  m["contract_size"] = f_.contractSize;
  m["risk_reward_ratio"] = f_.riskRewardRatio;
  m["stop_loss_type"] = enumName(f_.stopLossType);
  m["fixed_stop_loss_pips"] = f_.fixedStopLossPips;
  m["take_profit_type"] = enumName(f_.takeProfitType);
  m["fixed_take_profit_pips"] = f_.fixedTakeProfitPips;
  m["is_trailing_stop_enabled"] = f_.isTrailingStopEnabled;
  return m;
}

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
