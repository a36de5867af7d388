#include "domain/models/engine/trade_metrics.h"

#include <nlohmann/json.hpp>

#include "domain/core/map_reader.h"
#include "domain/models/record_codec.h"
#include "domain/models/record_text.h"

namespace zedevid {

Json TradeMetrics::toMap() const {
  Json m = Json::object();
  m["tradeId"] = optionalJson(f_.tradeId);
  m["entryPrice"] = optionalJson(f_.entryPrice);
  m["direction"] = enumName(f_.direction);
  m["profit"] = optionalJson(f_.profit);
  m["profitPips"] = optionalJson(f_.profitPips);
  m["maxPips"] = optionalJson(f_.maxPips);
  m["minPips"] = optionalJson(f_.minPips);
  m["maxRRR"] = optionalJson(f_.maxRRR);
  m["minRRR"] = optionalJson(f_.minRRR);
  m["maxEuros"] = optionalJson(f_.maxEuros);
  m["minEuros"] = optionalJson(f_.minEuros);
  m["entryTime"] = optionalJson(f_.entryTime);
  m["closeTime"] = optionalJson(f_.closeTime);
  m["isClosed"] = f_.isClosed;
  m["isRejected"] = f_.isRejected;
  m["openReason"] = optionalJson(f_.openReason);
  m["closeReason"] = optionalJson(f_.closeReason);
  return m;
}

TradeMetrics TradeMetrics::fromMap(const Json& map) {
  const MapReader r(map, "TradeMetrics");
  Fields f;
  f.tradeId = r.optString({"tradeId"});
  f.entryPrice = r.optDouble({"entryPrice"});
  if (const auto direction = r.optString({"direction"})) {
    f.direction = enumFromName<DealDirection>(*direction).value_or(DealDirection::NO_DEAL);
  }
  f.profit = r.optDouble({"profit"});
  f.profitPips = r.optDouble({"profitPips"});
  f.maxPips = r.optDouble({"maxPips"});
  f.minPips = r.optDouble({"minPips"});
  f.maxRRR = r.optDouble({"maxRRR"});
  f.minRRR = r.optDouble({"minRRR"});
  f.maxEuros = r.optDouble({"maxEuros"});
  f.minEuros = r.optDouble({"minEuros"});
  f.entryTime = r.optDateTime({"entryTime"});
  f.closeTime = r.optDateTime({"closeTime"});
  f.isClosed = r.getBool({"isClosed"}, false);
  f.isRejected = r.getBool({"isRejected"}, false);
  f.openReason = r.optString({"openReason"});
  f.closeReason = r.optString({"closeReason"});
  return TradeMetrics(std::move(f));
}

std::string TradeMetrics::toString() const {
  return RecordText("TradeMetrics", '(', ')')
      .add("tradeId", f_.tradeId)
      .add("entryPrice", f_.entryPrice)
      .add("direction", f_.direction)
      .add("profit", f_.profit)
      .add("profitPips", f_.profitPips)
      .add("maxPips", f_.maxPips)
      .add("minPips", f_.minPips)
      .add("maxRRR", f_.maxRRR)
      .add("minRRR", f_.minRRR)
      .add("maxEuros", f_.maxEuros)
      .add("minEuros", f_.minEuros)
      .add("entryTime", f_.entryTime)
      .add("closeTime", f_.closeTime)
      .add("isClosed", f_.isClosed)
      .add("isRejected", f_.isRejected)
      .add("openReason", f_.openReason)
      .add("closeReason", f_.closeReason)
      .str();
}

}  // namespace zedevid
