/*
 * Reads a deal row into a small display record and formats its texts. The percentage is worked out
 * once while reading, and the formatting methods just present the stored fields. An exit price,
 * not a closing time, is what makes a trade count as exited, both in the price shown and in the
 * description.
 */
#include "domain/models/deals/trade_activity.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "domain/core/errors.h"
#include "domain/core/map_reader.h"
#include "domain/core/number_text.h"
#include "domain/models/record_text.h"
#include "domain/core/text.h"
#include "domain/models/record_codec.h"

namespace zedevid {
namespace {

// Accepts text only: a time given as a number of milliseconds yields nothing, as does text that
// does not parse.
std::optional<DateTime> lenientLocalTime(const MapReader& r, std::string_view key) {
  const Json* v = findFirst(r, {key});
  if (v == nullptr || !v->is_string()) return std::nullopt;
  const auto t = DateTime::tryParse(v->get_ref<const std::string&>());
  return t ? std::optional<DateTime>(t->toLocal()) : std::nullopt;
}

}  // namespace

TradeActivity TradeActivity::fromJson(const Json& row, DateTime now) {
  const MapReader r(row, "TradeActivity");
  Fields f;
  f.dealId = optTextForm(r, {"deal_id"}).value_or("unknown");
  f.marketName = r.getString({"market_name"}, "Unknown");
  // Upper-cased for the comparison, so the error message shows the text in capitals too.
  const std::string direction = toUpperAscii(r.getString({"direction"}, "Buy"));
  if (direction == "BUY" || direction == "LONG") {
    f.direction = TradeDirection::buy;
  } else if (direction == "SELL" || direction == "SHORT") {
    f.direction = TradeDirection::sell;
  } else {
    throw FormatException("TradeActivity: \"direction\" names no trade direction: \"" + direction + "\"");
  }
  f.entryPrice = r.getDouble({"entry_price"}, 0.0);
  f.exitPrice = r.optDouble({"exit_price"});
  f.profit = r.optDouble({"profit"});
  f.contractSize = r.optDouble({"contract_size"});
  f.closeReason = r.optString({"close_reason"});
  // The test for a positive entry also prevents a division by zero, as a missing entry price reads
  // as 0.
  if (f.entryPrice > 0 && f.exitPrice) {
    const double move = f.direction == TradeDirection::buy ? *f.exitPrice - f.entryPrice : f.entryPrice - *f.exitPrice;
    // The second factor of 100 keeps two decimals through the rounding. A buy from 300 to 301
    // gives 33.33, rounded to 33, hence 0.33; a sell over the same prices gives -0.33.
    f.profitLossPercent = std::round(move / f.entryPrice * 100 * 100) / 100;
  } else {
    f.profitLossPercent = f.profit.value_or(0.0);
  }
  // The fallback is made local as well, so openedAt is a local time either way.
  f.openedAt = lenientLocalTime(r, "opened_at").value_or(now.toLocal());
  f.closedAt = lenientLocalTime(r, "closed_at");
  return TradeActivity(std::move(f));
}

std::string TradeActivity::formattedPrice() const {
  return "@ " + toStringAsFixed(f_.exitPrice.value_or(f_.entryPrice), 2);
}

std::string TradeActivity::formattedProfitLossPercent() const {
  return withSign(f_.profitLossPercent, toStringAsFixed(f_.profitLossPercent, 2)) + "%";
}

std::string TradeActivity::tradeDescription() const {
  return std::string(f_.direction == TradeDirection::buy ? "Long" : "Short") + " " + f_.marketName +
         (f_.exitPrice ? " Exit" : " Entry");
}

}  // namespace zedevid
