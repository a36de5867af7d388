#include "domain/models/ig/trade_stream.h"

#include <nlohmann/json.hpp>

#include "domain/core/errors.h"
#include "domain/core/map_reader.h"
#include "domain/models/ig/ig_date_time.h"
#include "domain/models/record_codec.h"
#include "domain/models/record_fields.h"
#include "domain/models/record_text.h"

namespace zedevid {
namespace {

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

namespace {
using WF = WorkingOrderUpdate::Fields;
const auto kWorkingOrderUpdate =
    record::recordFields<WF>(
        "WorkingOrderUpdate", record::field("direction", &WF::direction).ignoringCase(),
        record::field("limitDistance", &WF::limitDistance), record::field("dealId", &WF::dealId),
        record::field("stopDistance", &WF::stopDistance), record::field("expiry", &WF::expiry),
        record::field("timestamp", &WF::timestamp).reads(readEpochMillis).writes(epochMillisJson),
        record::field("size", &WF::size), record::field("status", &WF::status).ignoringCase(),
        record::field("epic", &WF::epic), record::field("level", &WF::level),
        record::field("guaranteedStop", &WF::guaranteedStop), record::field("dealReference", &WF::dealReference),
        record::field("dealStatus", &WF::dealStatus).ignoringCase(), record::field("currency", &WF::currency),
        record::field("orderType", &WF::orderType), record::field("timeInForce", &WF::timeInForce),
        record::field("goodTillDate", &WF::goodTillDate).reads(readEpochMillis).writes(epochMillisJson),
        record::field("channel", &WF::channel))
        .omittingNulls();
}  // namespace

WorkingOrderUpdate WorkingOrderUpdate::fromMap(const Json& map) {
  return WorkingOrderUpdate(kWorkingOrderUpdate.read(map));
}
Json WorkingOrderUpdate::toMap() const { return kWorkingOrderUpdate.write(f_); }
std::string WorkingOrderUpdate::toString() const { return kWorkingOrderUpdate.text(f_); }

// --- OpenPositionUpdate ---

namespace {
using OF = OpenPositionUpdate::Fields;
// Lenient text; unreadable text leaves the time empty.
std::optional<DateTime> readLenientTime(const MapReader& r, std::string_view key) {
  const auto text = r.optString({key});
  if (!text) return std::nullopt;
  return parseIgDateTime(*text);
}
const auto kOpenPositionUpdate =
    record::recordFields<OF>(
        "OpenPositionUpdate", record::field("direction", &OF::direction).ignoringCase(),
        record::field("limitLevel", &OF::limitLevel), record::field("dealId", &OF::dealId),
        record::field("dealIdOrigin", &OF::dealIdOrigin), record::field("stopLevel", &OF::stopLevel),
        record::field("expiry", &OF::expiry), record::field("timestamp", &OF::timestamp).reads(readLenientTime),
        record::field("size", &OF::size), record::field("status", &OF::status).ignoringCase(),
        record::field("epic", &OF::epic), record::field("level", &OF::level).orDefault(0.0),
        record::field("guaranteedStop", &OF::guaranteedStop), record::field("dealReference", &OF::dealReference),
        record::field("dealStatus", &OF::dealStatus).ignoringCase(), record::field("currency", &OF::currency),
        record::field("trailingStopDistance", &OF::trailingStopDistance),
        record::field("trailingStep", &OF::trailingStep))
        .omittingNulls();
}  // namespace

OpenPositionUpdate OpenPositionUpdate::fromMap(const Json& map) {
  return OpenPositionUpdate(kOpenPositionUpdate.read(map));
}
Json OpenPositionUpdate::toMap() const { return kOpenPositionUpdate.write(f_); }
std::string OpenPositionUpdate::toString() const { return kOpenPositionUpdate.text(f_); }

// --- TradeConfirmation ---

namespace {
using TF = TradeConfirmation::Fields;
DealStatus readDealStatus(const MapReader& r, std::string_view key) {
  return readStatusWithDefault(r, key, DealStatus::UNKNOWN);
}
TradeDealStatus readTradeDealStatus(const MapReader& r, std::string_view key) {
  return readStatusWithDefault(r, key, TradeDealStatus::REJECTED);
}
const auto kTradeConfirmation =
    record::recordFields<TF>(
        "TradeConfirmation", record::field("direction", &TF::direction).ignoringCase(),
        record::field("limitLevel", &TF::limitLevel), record::field("dealId", &TF::dealId),
        record::field("affectedDeals", &TF::affectedDeals), record::field("stopLevel", &TF::stopLevel),
        record::field("expiry", &TF::expiry), record::field("size", &TF::size).orDefault(0.0),
        record::field("status", &TF::status).reads(readDealStatus), record::field("epic", &TF::epic),
        record::field("level", &TF::level).orDefault(0.0), record::field("guaranteedStop", &TF::guaranteedStop),
        record::field("dealReference", &TF::dealReference),
        record::field("dealStatus", &TF::dealStatus).reads(readTradeDealStatus))
        .omittingNulls();
}  // namespace

TradeConfirmation TradeConfirmation::fromMap(const Json& map) {
  return TradeConfirmation(kTradeConfirmation.read(map));
}
Json TradeConfirmation::toMap() const { return kTradeConfirmation.write(f_); }
std::string TradeConfirmation::toString() const { return kTradeConfirmation.text(f_); }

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
