#include "domain/models/engine/trade_metrics.h"

#include <nlohmann/json.hpp>

#include "domain/core/map_reader.h"
#include "domain/models/record_codec.h"
#include "domain/models/record_fields.h"
#include "domain/models/record_text.h"

namespace zedevid {

namespace {
using TradeMetricsFields = TradeMetrics::Fields;

// A name no direction has reads as no deal.
DealDirection readDirection(const MapReader& r, std::string_view key) {
  const auto name = r.optString({key});
  return name ? enumFromName<DealDirection>(*name).value_or(DealDirection::NO_DEAL) : DealDirection::NO_DEAL;
}

const auto kMetrics = record::recordFieldsInParentheses<TradeMetricsFields>(
    "TradeMetrics", record::field("tradeId", &TradeMetricsFields::tradeId), record::field("entryPrice", &TradeMetricsFields::entryPrice),
    record::field("direction", &TradeMetricsFields::direction).reads(readDirection), record::field("profit", &TradeMetricsFields::profit),
    record::field("profitPips", &TradeMetricsFields::profitPips), record::field("maxPips", &TradeMetricsFields::maxPips),
    record::field("minPips", &TradeMetricsFields::minPips), record::field("maxRRR", &TradeMetricsFields::maxRRR), record::field("minRRR", &TradeMetricsFields::minRRR),
    record::field("maxEuros", &TradeMetricsFields::maxEuros), record::field("minEuros", &TradeMetricsFields::minEuros),
    record::field("entryTime", &TradeMetricsFields::entryTime), record::field("closeTime", &TradeMetricsFields::closeTime),
    record::field("isClosed", &TradeMetricsFields::isClosed).orOwnDefault(), record::field("isRejected", &TradeMetricsFields::isRejected).orOwnDefault(),
    record::field("openReason", &TradeMetricsFields::openReason), record::field("closeReason", &TradeMetricsFields::closeReason));
}  // namespace

Json TradeMetrics::toMap() const { return kMetrics.write(f_); }
TradeMetrics TradeMetrics::fromMap(const Json& map) { return TradeMetrics(kMetrics.read(map)); }
std::string TradeMetrics::toString() const { return kMetrics.text(f_); }

}  // namespace zedevid
