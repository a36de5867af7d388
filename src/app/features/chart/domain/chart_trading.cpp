/*
 * Turns quotes, the deal ticket and its calculated order into the texts and shapes the chart draws
 * for manual trading. For the preview, layoutTradePreview takes an order calculated beforehand and
 * places entry, stop and limit on the price panel. A drag or a removal returns a changed copy of
 * the ticket, and the caller has to recalculate the order from that copy before laying it out
 * again. No state is kept between calls. Zero, negative and non-finite prices count as absent
 * almost everywhere, through tradingPositive.
 */
#include "app/features/chart/domain/chart_trading.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "domain/models/broker/currency_inference.h"

namespace zedevid {
namespace {

// The precision is held within 0 to 12, so an odd inferred value cannot produce a negative or very
// long fraction. With 4 decimals, 1.08432 becomes "1.0843".
std::string tradingFixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(decimals, 0, 12), value);
  return buffer;
}

// False for NaN and infinity as well as for zero, which the ticket and the workspace use for "no
// price".
bool tradingPositive(double value) { return std::isfinite(value) && value > 0; }

// The distance is written in the unit the ticket is set to, without conversion; only a ticket set
// to a level shows the calculated level instead.
std::string tradingDistanceText(DealDistanceType type, double distance, double level) {
  switch (type) {
    case DealDistanceType::level: return DealTicketUtils::formatPrice(level);
    case DealDistanceType::pts: return DealTicketUtils::formatPrice(distance) + " pts";
    case DealDistanceType::pips: return DealTicketUtils::formatPrice(distance) + " pips";
    case DealDistanceType::ticks: return DealTicketUtils::formatPrice(distance) + " ticks";
  }
  return {};
}

std::string_view tradingStopLabel(DealStopType type) {
  switch (type) {
    case DealStopType::guaranteed: return "Guaranteed Stop";
    case DealStopType::trailing: return "Trailing Stop";
    case DealStopType::normal: break;
  }
  return "Stop";
}

}  // namespace

// Both sides come from one source: a candle with only a bid falls through to the workspace pair as
// a whole, because mixing two sources would give a spread that no market quoted.
std::optional<TradeButtonPrices> tradeButtonPrices(std::string_view epic, const std::optional<Candle>& newest,
                                                   double workspaceBid, double workspaceOffer) {
  if (!newest) return std::nullopt;
  // One precision serves all three texts, so the spread has as many decimals as the prices it
  // belongs to.
  const int decimals = CurrencyInference::inferPrecision(epic, newest->close());
  TradeButtonPrices prices;
  const auto bid = newest->bid();
  const auto ask = newest->ask();
  if (bid && ask && tradingPositive(*bid) && tradingPositive(*ask)) {
    prices.sell = tradingFixed(*bid, decimals);
    prices.buy = tradingFixed(*ask, decimals);
    prices.spread = tradingFixed(*ask - *bid, decimals);
  } else if (tradingPositive(workspaceBid) && tradingPositive(workspaceOffer)) {
    prices.sell = tradingFixed(workspaceBid, decimals);
    prices.buy = tradingFixed(workspaceOffer, decimals);
    prices.spread = tradingFixed(std::abs(workspaceOffer - workspaceBid), decimals);
  } else {
    prices.sell = tradingFixed(newest->close(), decimals);
    prices.buy = prices.sell;
    prices.spread = "—";
  }
  return prices;
}

FeedBadgeTone feedBadgeTone(ConnectionStatus status) {
  switch (status) {
    case ConnectionStatus::reconnecting: return FeedBadgeTone::warning;
    case ConnectionStatus::offline: return FeedBadgeTone::error;
    case ConnectionStatus::connected:
    case ConnectionStatus::reconnected: break;
  }
  return FeedBadgeTone::hidden;
}

std::string formatOfflineElapsed(const std::optional<DateTime>& since, const DateTime& now) {
  if (!since) return "0s";
  // Truncated toward zero; a clock set back reads as no time.
  const std::int64_t s = std::max<std::int64_t>(0, now.difference(*since).count() / 1'000'000);
  // Exactly 60 still reads "60s". From 61 on, the integer division drops the remainder, so 61 to
  // 119 seconds all read "1m".
  if (s <= 60) return std::to_string(s) + "s";
  return std::to_string(s / 60) + "m";
}

// The pair is ask first, then bid. There is no fallback to the workspace or the close as there is
// for the buttons.
std::optional<std::pair<double, double>> tradePreviewQuote(const std::optional<Candle>& newest) {
  if (!newest || !newest->ask() || !newest->bid()) return std::nullopt;
  const double ask = *newest->ask();
  const double bid = *newest->bid();
  if (!tradingPositive(ask) || !tradingPositive(bid)) return std::nullopt;
  return std::pair{ask, bid};
}

// Zero means that no minimum applies, which is also how dragTradePreviewLine reads it. A rule of
// 10 points at a point size of 0.0001 gives 0.001; a rule of 2 percent at an entry of 50 gives
// 1.0.
double dealingRuleDistance(const std::optional<DealingRule>& rule, double entryPrice, double pointSize) {
  if (!rule || !std::isfinite(rule->value()) || rule->value() <= 0) return 0.0;
  if (rule->unit() == UnitType::PERCENTAGE) return tradingPositive(entryPrice) ? entryPrice * rule->value() / 100.0 : 0.0;
  return rule->value() * pointSize;
}

// Only the field chosen by the distance type counts; a value left in the other field does not make
// a stop.
bool tradeTicketHasStop(const DealTicketState& state) {
  return tradingPositive(state.stopDistanceType == DealDistanceType::level ? state.stopLevel : state.stopDistance);
}

bool tradeTicketHasLimit(const DealTicketState& state) {
  return tradingPositive(state.limitDistanceType == DealDistanceType::level ? state.limitLevel : state.limitDistance);
}

TradePreviewLayout layoutTradePreview(const DealTicketOrderCalculation& c, const DealTicketState& state,
                                      const chart::ValueRange& range, const chart::Rect& area,
                                      const TradePreviewColours& colours) {
  TradePreviewLayout layout;
  if (area.width <= 0 || area.height <= 0 || !tradingPositive(c.entryPrice)) return layout;
  auto y = [&](double price) { return chart::valueToY(price, range, area.top, area.height); };
  auto inside = [&](double at) { return at >= area.top && at <= area.bottom(); };
  // Both edges are clamped to the area, so a stop beyond the visible prices still shades up to the
  // border. When both prices lie beyond the same border the edges coincide and no band is added.
  auto band = [&](TradeLineKind kind, double price, std::uint32_t argb) {
    const double a = std::clamp(y(c.entryPrice), area.top, area.bottom());
    const double b = std::clamp(y(price), area.top, area.bottom());
    // 10 % of the colour's own alpha.
    const std::uint32_t alpha = static_cast<std::uint32_t>(std::lround(((argb >> 24) & 0xFF) * 0.10));
    // For 0xFFEF4444 the alpha 255 becomes 25.5, rounded to 26, and the band is drawn in
    // 0x1AEF4444.
    if (a != b) layout.bands.push_back({kind, std::min(a, b), std::max(a, b), (alpha << 24) | (argb & 0xFFFFFF)});
  };
  const bool buy = state.direction == TradeDirection::buy;
  // The ticket must ask for a stop and the calculation must have found a price for it; either one
  // alone draws nothing.
  const bool hasStop = tradeTicketHasStop(state) && tradingPositive(c.stopLevel);
  const bool hasLimit = tradeTicketHasLimit(state) && tradingPositive(c.limitLevel);
  if (hasStop) band(TradeLineKind::stop, c.stopLevel, colours.error);
  if (hasLimit) band(TradeLineKind::limit, c.limitLevel, colours.primary);

  if (const double at = y(c.entryPrice); inside(at)) {
    layout.lines.push_back({TradeLineKind::entry, c.entryPrice, at, buy ? colours.primary : colours.error,
                            std::string(buy ? "+" : "-") + " " + dealTicketNumberText(state.quantity) + " contract",
                            "Risk/Reward Ratio " + c.riskRewardRatioStr(), false});
  }
  if (hasStop) {
    if (const double at = y(c.stopLevel); inside(at)) {
      layout.lines.push_back({TradeLineKind::stop, c.stopLevel, at, colours.error,
                              "-" + DealTicketUtils::formatPrice(c.maxLoss) + " " + c.currencySymbol + "    " +
                                  tradingDistanceText(state.stopDistanceType, state.stopDistance, c.stopLevel),
                              std::string(tradingStopLabel(state.stopType)), true});
    }
  }
  if (hasLimit) {
    if (const double at = y(c.limitLevel); inside(at)) {
      layout.lines.push_back({TradeLineKind::limit, c.limitLevel, at, colours.primary,
                              "+" + DealTicketUtils::formatPrice(c.maxGain) + " " + c.currencySymbol + "    " +
                                  tradingDistanceText(state.limitDistanceType, state.limitDistance, c.limitLevel),
                              "Limit", true});
    }
  }
  return layout;
}

// For a buy at 100 with a minimum of 2, a stop dragged to 99 has h = 1, is raised to 2 and lands
// at 98. Dragged to 101, h is -1 and the minimum still holds it at 98; with no minimum that drag
// returns none.
std::optional<DealTicketState> dragTradePreviewLine(const DealTicketOrderCalculation& c, const DealTicketState& state,
                                                    bool isStop, double price, double minDistance) {
  if (!std::isfinite(price) || !tradingPositive(c.entryPrice)) return std::nullopt;
  const bool buy = state.direction == TradeDirection::buy;
  // Measured on the side where the line belongs: below a buy's entry for its stop, and so on.
  const bool below = buy == isStop;
  double h = below ? c.entryPrice - price : price - c.entryPrice;
  const double m = std::max(0.0, minDistance);
  if (m > 0 && h < m) h = m;
  // With a minimum, h has already been raised to it and passes. This therefore stops drags without
  // a minimum that reach or cross the entry.
  if (h < m - 0.0000001 || !(h > 0)) return std::nullopt;
  const double level = below ? c.entryPrice - h : c.entryPrice + h;
  DealTicketState next = state;
  const DealDistanceType type = isStop ? state.stopDistanceType : state.limitDistanceType;
  // Back to the unit the ticket is written in, so the user's choice of points, pips or ticks
  // survives the drag. A ticket set to a level stores the level and ignores this value.
  const double distance = c.units.fromPrice(type, h);
  if (isStop) {
    if (type == DealDistanceType::level) next.stopLevel = level;
    else next.stopDistance = distance;
  } else {
    if (type == DealDistanceType::level) next.limitLevel = level;
    else next.limitDistance = distance;
  }
  return next;
}

// Zero in the active field is what tradeTicketHasStop and tradeTicketHasLimit read as absent. The
// stop type and distance type stay as they were.
DealTicketState removeTradePreviewLine(const DealTicketState& state, bool isStop) {
  DealTicketState next = state;
  if (isStop) {
    if (state.stopDistanceType == DealDistanceType::level) next.stopLevel = 0;
    else next.stopDistance = 0;
  } else {
    if (state.limitDistanceType == DealDistanceType::level) next.limitLevel = 0;
    else next.limitDistance = 0;
  }
  return next;
}

std::string positionMarkerText(bool buy, double size, double level, int decimals) {
  char sizeText[32];
  // %g drops trailing zeros, so 0.50 reads "0.5" and 2.0 reads "2".
  std::snprintf(sizeText, sizeof sizeText, "%g", size);
  return std::string(buy ? "BUY " : "SELL ") + sizeText + " @ " + tradingFixed(level, decimals);
}

}  // namespace zedevid
