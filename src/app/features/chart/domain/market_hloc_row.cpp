/*
 * Turns a candle feed and a hover index into the finished texts of one legend row. `compute` picks
 * the shown candle and the one before it through the two argument methods, settles the number of
 * decimals from the close, and formats every price with the same helpers. The feed is read newest
 * first, so a higher index lies further back in time.
 */
#include "app/features/chart/domain/market_hloc_row.h"

#include <cstdio>

#include "app/features/chart/domain/chart_formats.h"
#include "domain/models/broker/currency_inference.h"

namespace zedevid::chart {
namespace {

std::string fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

std::string signedFixed(double value, int decimals) {
  // Negative values bring their own minus from printf, so only zero and above need a sign added.
  return (value >= 0 ? "+" : "") + fixed(value, decimals);
}

}  // namespace

std::optional<Candle> MarketAndHlocRowArgs::selectedCandle() const {
  if (feed == nullptr || feed->isEmpty()) return std::nullopt;
  const auto n = static_cast<std::int64_t>(feed->length());
  if (hoverIndex >= 0 && hoverIndex < n) return (*feed)[hoverIndex];
  return (*feed)[0];
}

std::optional<Candle> MarketAndHlocRowArgs::previousCandle() const {
  if (feed == nullptr || feed->isEmpty()) return std::nullopt;
  const auto n = static_cast<std::int64_t>(feed->length());
  // A negative index shows candle 0, whose predecessor is candle 1; a feed of one candle has none.
  if (hoverIndex < 0) return n >= 2 ? std::optional<Candle>((*feed)[1]) : std::nullopt;
  if (hoverIndex + 1 < n) return (*feed)[hoverIndex + 1];
  return std::nullopt;
}

MarketAndHlocRowState MarketAndHlocRowState::compute(const MarketAndHlocRowArgs& args) {
  MarketAndHlocRowState s;
  s.instrumentName = args.instrumentName;
  s.resolutionLabel = formatResolutionLabel(args.resolution);
  s.broker = args.broker;
  s.isDemo = args.isDemo;
  const std::optional<Candle> candle = args.selectedCandle();
  // Without a candle the name, period and account fields are still filled, while `hasCandle` stays
  // false and the price texts stay empty.
  if (!candle) return s;
  const double close = candle->close();
  const int decimals = CurrencyInference::inferPrecision(args.instrumentName, close);
  const std::optional<Candle> previous = args.previousCandle();
  const double reference = previous ? previous->close() : candle->open();
  const double change = close - reference;
  // A close of 105 against a reference of 100 gives 5, shown as "+5.00%". A zero reference yields
  // 0 instead of a division by zero.
  const double percent = reference != 0 ? change / reference * 100 : 0;
  s.hasCandle = true;
  s.openText = fixed(candle->open(), decimals);
  s.highText = fixed(candle->high(), decimals);
  s.lowText = fixed(candle->low(), decimals);
  s.closeText = fixed(close, decimals);
  s.changeText = signedFixed(change, decimals);
  s.changePercentText = signedFixed(percent, 2) + "%";
  s.isUp = close >= reference;
  return s;
}

const char* environmentBadgeText(bool isDemo) { return isDemo ? "PAPER" : "REAL"; }

}  // namespace zedevid::chart
