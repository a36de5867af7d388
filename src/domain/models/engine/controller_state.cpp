#include "domain/models/engine/controller_state.h"

#include <nlohmann/json.hpp>

#include "domain/core/map_reader.h"
#include "domain/models/record_codec.h"
#include "domain/models/record_text.h"

namespace zedevid {

Json ControllerState::toMap() const {
  Json m = Json::object();
  m["isTrading"] = f_.isTrading;
  m["isBusy"] = f_.isBusy;
  m["tradingStyle"] = enumName(f_.tradingStyle);
  m["biasDirection"] = enumName(f_.biasDirection);
  m["dailyTradesRemaining"] = f_.dailyTradesRemaining;
  m["consecutiveWins"] = f_.consecutiveWins;
  m["consecutiveLosses"] = f_.consecutiveLosses;
  m["marketIsTradeable"] = f_.marketIsTradeable;
  m["allReasonsIsNotInverted"] = f_.allReasonsIsNotInverted;
  m["allReasonsIsInverted"] = f_.allReasonsIsInverted;
  return m;
}

ControllerState ControllerState::fromMap(const Json& map) {
  const MapReader r(map, "ControllerState");
  Fields f;
  f.isTrading = r.getBool({"isTrading"}, false);
  f.isBusy = r.getBool({"isBusy"}, false);
  if (const auto style = optTextForm(r, {"tradingStyle"})) {
    f.tradingStyle = enumFromName<TradingStyle>(*style).value_or(TradingStyle::scalping);
  }
  if (const auto bias = optTextForm(r, {"biasDirection"})) {
    f.biasDirection = enumFromName<BiasDirection>(*bias).value_or(BiasDirection::neutral);
  }
  f.dailyTradesRemaining = r.getInt({"dailyTradesRemaining"}, 0);
  f.consecutiveWins = r.requireInt({"consecutiveWins"});
  f.consecutiveLosses = r.requireInt({"consecutiveLosses"});
  f.marketIsTradeable = r.getBool({"marketIsTradeable"}, true);
  f.allReasonsIsNotInverted = r.getBool({"allReasonsIsNotInverted"}, false);
  f.allReasonsIsInverted = r.getBool({"allReasonsIsInverted"}, false);
  return ControllerState(std::move(f));
}

std::string ControllerState::toString() const {
  return RecordText("ControllerState", '(', ')')
      .add("isTrading", f_.isTrading)
      .add("isBusy", f_.isBusy)
      .add("tradingStyle", f_.tradingStyle)
      .add("biasDirection", f_.biasDirection)
      .add("dailyTradesRemaining", f_.dailyTradesRemaining)
      .add("consecutiveWins", f_.consecutiveWins)
      .add("consecutiveLosses", f_.consecutiveLosses)
      .add("marketIsTradeable", f_.marketIsTradeable)
      .add("allReasonsIsNotInverted", f_.allReasonsIsNotInverted)
      .add("allReasonsIsInverted", f_.allReasonsIsInverted)
      .str();
}

}  // namespace zedevid
