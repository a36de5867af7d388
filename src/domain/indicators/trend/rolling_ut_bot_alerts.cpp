/*
 * Follows the close with a stop that is a multiple of the ATR away, and derives a position and two
 * alerts from it. add() settles the previous candle's values first, then computes the stop, and
 * reads the position and alerts last.
 */
#include "domain/indicators/trend/rolling_ut_bot_alerts.h"

#include <cmath>

#include "domain/candles/candles_feed.h"

namespace zedevid {

namespace {

// A NaN on either side gives NaN (a warming ATR leaves the stop undecided).
double rollingUtBotAlertsNanMax(double a, double b) { return std::isnan(a) || std::isnan(b) ? kNaN : (a < b ? b : a); }
double rollingUtBotAlertsNanMin(double a, double b) { return std::isnan(a) || std::isnan(b) ? kNaN : (b < a ? b : a); }

}  // namespace

RollingUtBotAlerts::RollingUtBotAlerts(int atrPeriod, double keyValue)
    : keyValue_(keyValue), atr_(clampLength(atrPeriod), SmoothType::rma) {}

void RollingUtBotAlerts::add(const FeedIndexInput& input) {
  const CandlesFeed& feed = input.candlesFeed;
  const double c = feed[input.index].close();
  if (input.isNewCandle) {
    previousStop_ = stop_;
    previousPos_ = pos_;
    // A higher index is an older candle. The oldest one has no predecessor and uses its own close,
    // so it cannot flip the position.
    previousClose_ = input.index + 1 < static_cast<std::int64_t>(feed.length()) ? feed[input.index + 1].close() : c;
  }
  const double nLoss = keyValue_ * atr_.add(input);
  const double s = previousStop_;
  const double pc = previousClose_;
  if (c > s && pc > s) {
    stop_ = rollingUtBotAlertsNanMax(s, c - nLoss);
  } else if (c < s && pc < s) {
    stop_ = rollingUtBotAlertsNanMin(s, c + nLoss);
  } else if (c > s) {
    stop_ = c - nLoss;
  } else {
    // Also reached when the old stop is NaN, since comparisons with NaN are false; the first stop
    // after the ATR warms up is therefore the close plus nLoss.
    stop_ = c + nLoss;
  }
  pos_ = pc < s && c > s ? 1 : pc > s && c < s ? -1 : previousPos_;
  isBuySignal_ = pc <= s && c > stop_;
  isSellSignal_ = pc >= s && c < stop_;
}

void RollingUtBotAlerts::clear() {
  atr_.clear();
  previousStop_ = 0.0;
  previousPos_ = 0;
  previousClose_ = 0.0;
  stop_ = 0.0;
  pos_ = 0;
  isBuySignal_ = false;
  isSellSignal_ = false;
}

}  // namespace zedevid
