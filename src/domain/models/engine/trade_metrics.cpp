#include "domain/models/engine/trade_metrics.h"

#include <nlohmann/json.hpp>

#include "domain/core/map_reader.h"
#include "domain/models/record_codec.h"
#include "domain/models/record_fields.h"
#include "domain/models/record_text.h"

namespace zedevid {

namespace {
using F = TradeMetrics::Fields;

// A name no direction has reads as no deal.
DealDirection readDirection(const MapReader& r, std::string_view key) {
  const auto name = r.optString({key});
  return name ? enumFromName<DealDirection>(*name).value_or(DealDirection::NO_DEAL) : DealDirection::NO_DEAL;
}

const auto kMetrics = record::recordFieldsInParentheses<F>(
    "TradeMetrics", record::field("tradeId", &F::tradeId), record::field("entryPrice", &F::entryPrice),
    record::field("direction", &F::direction).reads(readDirection), record::field("profit", &F::profit),
    record::field("profitPips", &F::profitPips), record::field("maxPips", &F::maxPips),
    record::field("minPips", &F::minPips), record::field("maxRRR", &F::maxRRR), record::field("minRRR", &F::minRRR),
    record::field("maxEuros", &F::maxEuros), record::field("minEuros", &F::minEuros),
    record::field("entryTime", &F::entryTime), record::field("closeTime", &F::closeTime),
    record::field("isClosed", &F::isClosed).orOwnDefault(), record::field("isRejected", &F::isRejected).orOwnDefault(),
    record::field("openReason", &F::openReason), record::field("closeReason", &F::closeReason));
}  // namespace

Json TradeMetrics::toMap() const { return kMetrics.write(f_); }
TradeMetrics TradeMetrics::fromMap(const Json& map) { return TradeMetrics(kMetrics.read(map)); }
std::string TradeMetrics::toString() const { return kMetrics.text(f_); }

}  // namespace zedevid
