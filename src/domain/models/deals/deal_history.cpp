/*
 * Builds a deal record from a database row and prints it for logs. Each column is read by one key,
 * and the optional ones stay empty when absent, so a missing profit can be told from a profit of
 * zero. Texts for direction, status and trading style that name no value fall back to a fixed
 * choice, whereas a time outside the allowed range stops the read.
 */
#include "domain/models/deals/deal_history.h"

#include <nlohmann/json.hpp>

#include "domain/core/errors.h"
#include "domain/core/map_reader.h"
#include "domain/core/number_text.h"
#include "domain/models/ig/ig_date_time.h"
#include "domain/models/record_codec.h"
#include "domain/models/record_text.h"

namespace zedevid {
namespace {

// The bound holds on both sides of the epoch and equals 100,000,000 days of 86,400,000
// milliseconds.
constexpr std::int64_t kMaxEpochMillis = 8'640'000'000'000'000LL;

// Works on the text form, so a number and a text of digits are treated alike. The broker format is
// tried first; if it declines, 1700000000000 counts as milliseconds and gives 2023-11-14 22:13:20
// UTC. Text that is neither becomes 0, the epoch.
DateTime dealHistoryReadTime(const Json& value, std::string_view key) {
  const std::string text = jsonTextForm(value);
  if (const auto t = parseIgDateTime(text)) return *t;
  const std::int64_t ms = tryParseInt(text).value_or(0);
  // Checked before the conversion, so no instant is built from a count out of range.
  if (ms > kMaxEpochMillis || ms < -kMaxEpochMillis) {
    throw FormatException("DealHistory: \"" + std::string(key) + "\" lies outside the range of instants: " + text);
  }
  return DateTime::fromMillisecondsSinceEpoch(ms, true);
}

}  // namespace

DealHistory DealHistory::fromMap(const Json& row) {
  const MapReader r(row, "DealHistory");
  Fields f;
  f.dealId = r.getString({"deal_id"}, "");
  f.marketName = r.getString({"market_name"}, "");
  if (const Json* opened = findFirst(r, {"opened_at"})) f.openTime = dealHistoryReadTime(*opened, "opened_at");
  // An absent column leaves closeTime empty, while a present but unreadable text gives the epoch.
  if (const Json* closed = findFirst(r, {"closed_at"})) f.closeTime = dealHistoryReadTime(*closed, "closed_at");
  f.openLevel = r.getDouble({"entry_price"}, 0.0);
  f.closeLevel = r.optDouble({"exit_price"});
  f.profit = r.optDouble({"profit"});
  // The fallback for an unknown text differs from the one for a missing column, which keeps the
  // default in Fields.
  if (const auto direction = r.optString({"direction"})) {
    f.direction = enumFromNameIgnoreCase<DealDirection>(*direction).value_or(DealDirection::NO_DEAL);
  }
  if (const auto status = r.optString({"status"})) {
    f.status = enumFromNameIgnoreCase<DealStatus>(*status).value_or(DealStatus::OPEN);
  }
  f.openReason = r.getString({"open_reason"}, "");
  f.closeReason = r.optString({"close_reason"});
  // Matched by exact letter case, unlike direction and status, so a style in other capitals reads
  // as scalping.
  if (const auto style = r.optString({"trading_style"})) {
    f.tradingStyle = enumFromName<TradingStyle>(*style).value_or(TradingStyle::scalping);
  }
  f.contractSize = r.getDouble({"contract_size"}, 0.0);
  f.minPips = r.optDouble({"min_pips"});
  f.maxPips = r.optDouble({"max_pips"});
  f.minRRR = r.optDouble({"min_rrr"});
  f.maxRRR = r.optDouble({"max_rrr"});
  f.strategyId = r.optString({"strategy_id"});
  f.verificationSignature = r.optString({"verification_signature"});
  return DealHistory(std::move(f));
}

std::string DealHistory::toString() const {
  return RecordText("DealHistory")
      .add("dealId", f_.dealId)
      .add("marketName", f_.marketName)
      .add("openTime", f_.openTime)
      .add("closeTime", f_.closeTime)
      .add("openLevel", f_.openLevel)
      .add("closeLevel", f_.closeLevel)
      .add("profit", f_.profit)
      .add("direction", f_.direction)
      .add("status", f_.status)
      .add("openReason", f_.openReason)
      .add("closeReason", f_.closeReason)
      .add("tradingStyle", f_.tradingStyle)
      .add("contractSize", f_.contractSize)
      .add("minPips", f_.minPips)
      .add("maxPips", f_.maxPips)
      .add("minRRR", f_.minRRR)
      .add("maxRRR", f_.maxRRR)
      .add("strategyId", f_.strategyId)
      .add("verificationSignature", f_.verificationSignature)
      .str();
}

}  // namespace zedevid
