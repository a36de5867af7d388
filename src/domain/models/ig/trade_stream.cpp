#include "domain/models/ig/trade_stream.h"

#include <nlohmann/json.hpp>

#include "domain/core/errors.h"
#include "domain/core/map_reader.h"
#include "domain/models/ig/ig_date_time.h"
#include "domain/models/record_codec.h"
#include "domain/models/record_text.h"

namespace zedevid {
namespace {

double requireReal(const MapReader& r, std::string_view key) { return r.requireDouble({key}); }

bool containsKey(const MapReader& r, std::string_view key) { return r.map().contains(key); }

// Integer epoch milliseconds as a local time; the key, when present, must not be empty.
std::optional<DateTime> readEpochMillis(const MapReader& r, std::string_view key) {
  if (!containsKey(r, key)) return std::nullopt;
  const Json& v = r.map().at(key);
  if (v.is_null()) throw TypeError(r.recordName() + ": \"" + std::string(key) + "\" must not be empty");
  return DateTime::fromMillisecondsSinceEpoch(*r.optInt({key}), false);
}

// A status with a default for an absent or empty value; any other text must name a value.
template <typename E>
E readStatusWithDefault(const MapReader& r, std::string_view key, E fallback) {
  const auto text = r.optString({key});
  if (!text || text->empty()) return fallback;
  const auto value = enumFromNameIgnoreCase<E>(*text);
  if (!value) failUnknownName(r, key, EnumTraits<E>::typeName, *text);
  return *value;
}

Json epochMillisJson(const std::optional<DateTime>& t) {
  return t ? Json(t->millisecondsSinceEpoch()) : Json(nullptr);
}

}  // namespace

// --- AffectedDeal ---

AffectedDeal AffectedDeal::fromMap(const Json& map) {
  const MapReader r(map, "AffectedDeal");
  return AffectedDeal(r.requireString({"dealId"}), requireEnumName<DealStatus>(r, "status", true));
}

Json AffectedDeal::toMap() const {
  Json m = Json::object();
  m["dealId"] = dealId_;
  m["status"] = enumName(status_);
  return m;
}

std::string AffectedDeal::toString() const {
  return RecordText("AffectedDeal").add("dealId", dealId_).add("status", status_).str();
}

// --- WorkingOrderUpdate ---

WorkingOrderUpdate WorkingOrderUpdate::fromMap(const Json& map) {
  const MapReader r(map, "WorkingOrderUpdate");
  Fields f;
  f.direction = requireEnumName<DealDirection>(r, "direction", true);
  f.limitDistance = r.optDouble({"limitDistance"});
  f.dealId = r.requireString({"dealId"});
  f.stopDistance = r.optDouble({"stopDistance"});
  f.expiry = r.optString({"expiry"});
  f.timestamp = readEpochMillis(r, "timestamp");
  f.size = requireReal(r, "size");
  f.status = requireEnumName<PositionStatus>(r, "status", true);
  f.epic = r.requireString({"epic"});
  f.level = requireReal(r, "level");
  f.guaranteedStop = r.optBool({"guaranteedStop"});
  f.dealReference = r.requireString({"dealReference"});
  f.dealStatus = requireEnumName<TradeDealStatus>(r, "dealStatus", true);
  f.currency = r.optString({"currency"});
  f.orderType = requireEnumName<OrderType>(r, "orderType");
  f.timeInForce = requireEnumName<TimeInForce>(r, "timeInForce");
  f.goodTillDate = readEpochMillis(r, "goodTillDate");
  f.channel = r.optString({"channel"});
  return WorkingOrderUpdate(std::move(f));
}

Json WorkingOrderUpdate::toMap() const {
  Json m = Json::object();
  m["direction"] = enumName(f_.direction);
  m["limitDistance"] = optionalJson(f_.limitDistance);
  m["dealId"] = f_.dealId;
  m["stopDistance"] = optionalJson(f_.stopDistance);
  m["expiry"] = optionalJson(f_.expiry);
  m["timestamp"] = epochMillisJson(f_.timestamp);
  m["size"] = f_.size;
  m["status"] = enumName(f_.status);
  m["epic"] = f_.epic;
  m["level"] = f_.level;
  m["guaranteedStop"] = optionalJson(f_.guaranteedStop);
  m["dealReference"] = f_.dealReference;
  m["dealStatus"] = enumName(f_.dealStatus);
  m["currency"] = optionalJson(f_.currency);
  m["orderType"] = enumName(f_.orderType);
  m["timeInForce"] = enumName(f_.timeInForce);
  m["goodTillDate"] = epochMillisJson(f_.goodTillDate);
  m["channel"] = optionalJson(f_.channel);
  eraseNullEntries(m);
  return m;
}

std::string WorkingOrderUpdate::toString() const {
  return RecordText("WorkingOrderUpdate")
      .add("direction", f_.direction)
      .add("limitDistance", f_.limitDistance)
      .add("dealId", f_.dealId)
      .add("stopDistance", f_.stopDistance)
      .add("expiry", f_.expiry)
      .add("timestamp", f_.timestamp)
      .add("size", f_.size)
      .add("status", f_.status)
      .add("epic", f_.epic)
      .add("level", f_.level)
      .add("guaranteedStop", f_.guaranteedStop)
      .add("dealReference", f_.dealReference)
      .add("dealStatus", f_.dealStatus)
      .add("currency", f_.currency)
      .add("orderType", f_.orderType)
      .add("timeInForce", f_.timeInForce)
      .add("goodTillDate", f_.goodTillDate)
      .add("channel", f_.channel)
      .str();
}

// --- OpenPositionUpdate ---

OpenPositionUpdate OpenPositionUpdate::fromMap(const Json& map) {
  const MapReader r(map, "OpenPositionUpdate");
  Fields f;
  f.direction = requireEnumName<DealDirection>(r, "direction", true);
  f.limitLevel = r.optDouble({"limitLevel"});
  f.dealId = r.requireString({"dealId"});
  f.dealIdOrigin = r.optString({"dealIdOrigin"});
  f.stopLevel = r.optDouble({"stopLevel"});
  f.expiry = r.optString({"expiry"});
  if (const auto text = r.optString({"timestamp"})) f.timestamp = parseIgDateTime(*text);
  f.size = r.optDouble({"size"});
  f.status = requireEnumName<PositionStatus>(r, "status", true);
  f.epic = r.requireString({"epic"});
  f.level = r.getDouble({"level"}, 0.0);
  f.guaranteedStop = r.optBool({"guaranteedStop"});
  f.dealReference = r.requireString({"dealReference"});
  f.dealStatus = requireEnumName<TradeDealStatus>(r, "dealStatus", true);
  f.currency = r.optString({"currency"});
  f.trailingStopDistance = r.optDouble({"trailingStopDistance"});
  f.trailingStep = r.optDouble({"trailingStep"});
  return OpenPositionUpdate(std::move(f));
}

Json OpenPositionUpdate::toMap() const {
  Json m = Json::object();
  m["direction"] = enumName(f_.direction);
  m["limitLevel"] = optionalJson(f_.limitLevel);
  m["dealId"] = f_.dealId;
  m["dealIdOrigin"] = optionalJson(f_.dealIdOrigin);
  m["stopLevel"] = optionalJson(f_.stopLevel);
  m["expiry"] = optionalJson(f_.expiry);
  m["timestamp"] = optionalJson(f_.timestamp);
  m["size"] = optionalJson(f_.size);
  m["status"] = enumName(f_.status);
  m["epic"] = f_.epic;
  m["level"] = f_.level;
  m["guaranteedStop"] = optionalJson(f_.guaranteedStop);
  m["dealReference"] = f_.dealReference;
  m["dealStatus"] = enumName(f_.dealStatus);
  m["currency"] = optionalJson(f_.currency);
  m["trailingStopDistance"] = optionalJson(f_.trailingStopDistance);
  m["trailingStep"] = optionalJson(f_.trailingStep);
  eraseNullEntries(m);
  return m;
}

std::string OpenPositionUpdate::toString() const {
  return RecordText("OpenPositionUpdate")
      .add("direction", f_.direction)
      .add("limitLevel", f_.limitLevel)
      .add("dealId", f_.dealId)
      .add("dealIdOrigin", f_.dealIdOrigin)
      .add("stopLevel", f_.stopLevel)
      .add("expiry", f_.expiry)
      .add("timestamp", f_.timestamp)
      .add("size", f_.size)
      .add("status", f_.status)
      .add("epic", f_.epic)
      .add("level", f_.level)
      .add("guaranteedStop", f_.guaranteedStop)
      .add("dealReference", f_.dealReference)
      .add("dealStatus", f_.dealStatus)
      .add("currency", f_.currency)
      .add("trailingStopDistance", f_.trailingStopDistance)
      .add("trailingStep", f_.trailingStep)
      .str();
}

// --- TradeConfirmation ---

TradeConfirmation TradeConfirmation::fromMap(const Json& map) {
  const MapReader r(map, "TradeConfirmation");
  Fields f;
  f.direction = requireEnumName<DealDirection>(r, "direction", true);
  f.limitLevel = r.optDouble({"limitLevel"});
  f.dealId = r.requireString({"dealId"});
  const Json* deals = r.optList({"affectedDeals"});
  if (deals == nullptr) throw TypeError("TradeConfirmation: \"affectedDeals\" is required");
  for (const Json& e : *deals) {
    if (!e.is_object()) r.fail("affectedDeals", e, "a list of maps");
    f.affectedDeals.push_back(AffectedDeal::fromMap(e));
  }
  f.stopLevel = r.optDouble({"stopLevel"});
  f.expiry = r.optString({"expiry"});
  f.size = r.getDouble({"size"}, 0.0);
  f.status = readStatusWithDefault(r, "status", DealStatus::UNKNOWN);
  f.epic = r.requireString({"epic"});
  f.level = r.getDouble({"level"}, 0.0);
  f.guaranteedStop = r.optBool({"guaranteedStop"});
  f.dealReference = r.requireString({"dealReference"});
  f.dealStatus = readStatusWithDefault(r, "dealStatus", TradeDealStatus::REJECTED);
  return TradeConfirmation(std::move(f));
}

Json TradeConfirmation::toMap() const {
  Json m = Json::object();
  m["direction"] = enumName(f_.direction);
  m["limitLevel"] = optionalJson(f_.limitLevel);
  m["dealId"] = f_.dealId;
  Json deals = Json::array();
  for (const auto& d : f_.affectedDeals) deals.push_back(d.toMap());
  m["affectedDeals"] = std::move(deals);
  m["stopLevel"] = optionalJson(f_.stopLevel);
  m["expiry"] = optionalJson(f_.expiry);
  m["size"] = f_.size;
  m["status"] = enumName(f_.status);
  m["epic"] = f_.epic;
  m["level"] = f_.level;
  m["guaranteedStop"] = optionalJson(f_.guaranteedStop);
  m["dealReference"] = f_.dealReference;
  m["dealStatus"] = enumName(f_.dealStatus);
  eraseNullEntries(m);
  return m;
}

std::string TradeConfirmation::toString() const {
  return RecordText("TradeConfirmation")
      .add("direction", f_.direction)
      .add("limitLevel", f_.limitLevel)
      .add("dealId", f_.dealId)
      .add("affectedDeals", f_.affectedDeals)
      .add("stopLevel", f_.stopLevel)
      .add("expiry", f_.expiry)
      .add("size", f_.size)
      .add("status", f_.status)
      .add("epic", f_.epic)
      .add("level", f_.level)
      .add("guaranteedStop", f_.guaranteedStop)
      .add("dealReference", f_.dealReference)
      .add("dealStatus", f_.dealStatus)
      .str();
}

// --- TradeSubscription ---

namespace {

template <typename Item>
std::optional<Item> readItem(const MapReader& r, std::string_view key) {
  if (!r.map().contains(key)) return std::nullopt;
  const Json& v = r.map().at(key);
  if (!v.is_object()) r.fail(key, v, "a map");
  return Item::fromMap(v);
}

}  // namespace

TradeSubscription TradeSubscription::fromMap(const Json& map) {
  const MapReader r(map, "TradeSubscription");
  return TradeSubscription(readItem<TradeConfirmation>(r, "CONFIRMS"), readItem<OpenPositionUpdate>(r, "OPU"),
                           readItem<WorkingOrderUpdate>(r, "WOU"));
}

Json TradeSubscription::toMap() const {
  Json m = Json::object();
  if (tradeConfirmation_) m["CONFIRMS"] = tradeConfirmation_->toMap();
  if (openPositionUpdate_) m["OPU"] = openPositionUpdate_->toMap();
  if (workingOrderUpdate_) m["WOU"] = workingOrderUpdate_->toMap();
  return m;
}

std::string TradeSubscription::toString() const {
  return RecordText("TradeSubscription")
      .add("tradeConfirmation", tradeConfirmation_)
      .add("openPositionUpdate", openPositionUpdate_)
      .add("workingOrderUpdate", workingOrderUpdate_)
      .str();
}

}  // namespace zedevid
