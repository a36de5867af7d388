#pragma once

// `RollingSslHybrid::addNewCandlesTo`, for passes that take each candle's output as it is composed.

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "domain/indicators/trend/rolling_ssl_hybrid.h"

namespace zedevid {

namespace ssl_hybrid_detail {

inline constexpr SharedColor kGrey{0xFF666666};

// The colour's red, green and blue with alpha `alpha`; its own alpha is discarded.
inline SharedColor withAlpha(SharedColor c, int alpha) {
  return SharedColor((c.value & 0x00FFFFFFu) | (static_cast<std::uint32_t>(alpha & 0xFF) << 24));
}

// `a` where `cond` holds, else `b`, by masks rather than a branch: the conditions follow the
// prices, and a branch would be guessed wrong on every cross.
inline std::uint64_t pickBits(bool cond, std::uint64_t a, std::uint64_t b) {
  const std::uint64_t m = std::uint64_t{0} - static_cast<std::uint64_t>(cond);
  return (a & m) | (b & ~m);
}
inline double pick(bool cond, double a, double b) {
  return std::bit_cast<double>(pickBits(cond, std::bit_cast<std::uint64_t>(a), std::bit_cast<std::uint64_t>(b)));
}

}  // namespace ssl_hybrid_detail

inline int RollingSslHybrid::alphaOf(double atrPercentile) {
  // A rank takes one of a window's few fractions: the alpha of each is worked out once.
  const auto bits = std::bit_cast<std::uint64_t>(atrPercentile);
  const AlphaEntry& e = alphaEntryOf(bits);
  if (e.known && e.bits == bits) [[likely]] return e.alpha;
  return alphaMiss(atrPercentile);
}

template <typename Sink>
std::size_t RollingSslHybrid::addNewCandlesTo(const CandlesFeed& feed, std::size_t k, std::size_t most, Sink&& sink) {
  RunBars a;
  const std::size_t n = runAverages(feed, k, most, a);
  if (n == 0) return 0;
  // `compose` over the run, with the states of the step lines and the exit in locals written back
  // once, and each candle's output built in registers and stored once. Every candle of a run is a
  // new one: it commits the states the one before left.
  const bool overClose = config_.source == CandleSource::close;
  const double mult = config_.mult;
  const double multy = config_.multy;
  const double atrCrit = config_.atrCrit;
  const SharedColor bullish = config_.masterBullishColor;
  const SharedColor bearish = config_.masterBearishColor;
  // A state is 1 or -1, carried as whether it is below; what the last candle committed is kept
  // from the top of its step.
  bool below1 = ssl1_.current < 0;
  bool below2 = ssl2_.current < 0;
  bool below3 = exit_.current < 0;
  bool hasCurrentExit = currentExit_.has_value();
  double currentExit = currentExit_.value_or(0.0);
  bool committedBelow1 = below1;
  bool committedBelow2 = below2;
  bool committedBelow3 = below3;
  bool committedHasExit = hasCurrentExit;
  double committedExit = currentExit;
  // A branch: a reading is missing only over an average's first candles.
  const auto valueOr = [](RollingReading<double> r, double fallback) { return r.present ? r.value : fallback; };
  for (std::size_t i = 0; i < n; ++i) {
    committedBelow1 = below1;
    committedBelow2 = below2;
    committedBelow3 = below3;
    committedHasExit = hasCurrentExit;
    committedExit = currentExit;
    const double c = a.close[i];
    const double h = a.high[i];
    const double l = a.low[i];
    const double p = a.previous[i];
    const double bbmcValue = valueOr(a.bbmc[i], c);
    // The channel's average is the baseline's kind and length: over the close it is the baseline.
    const double keltmaValue = overClose ? bbmcValue : valueOr(a.keltma[i], a.source[i]);
    const double atrValue = a.atr[i];
    const double upperBand = c + atrValue * mult;
    const double lowerBand = c - atrValue * mult;
    const double atrPercentile = a.rank[i].value_or(0.0);
    const double rangemaValue = valueOr(a.rangema[i], a.range[i]);
    const double width = rangemaValue * multy;
    const double upperk = keltmaValue + width;
    const double lowerk = keltmaValue - width;
    // One step line: the state flips when the close leaves the pair; the line is the side against it.
    const auto step = [&](std::size_t pair, bool& below, int& hlv, double& value) {
      const double hi = valueOr(a.steps[pair][i], h);
      const double lo = valueOr(a.steps[pair + 1][i], l);
      const bool notAbove = !(c > hi);
      below = notAbove & ((c < lo) | below);
      hlv = 1 - 2 * static_cast<int>(below);
      value = ssl_hybrid_detail::pick(below, hi, lo);
    };
    int hlv = 0, hlv2 = 0, hlv3 = 0;
    double sslDown = 0.0, sslDown2 = 0.0, sslExit = 0.0;
    step(0, below1, hlv, sslDown);
    step(2, below2, hlv2, sslDown2);
    step(4, below3, hlv3, sslExit);
    // Only the run's first candle can find no exit before it: a branch guessed right.
    const double previousExit = hasCurrentExit ? currentExit : sslExit;
    hasCurrentExit = true;
    currentExit = sslExit;

    const bool isBullish = (c > bbmcValue) & (c > sslDown2);
    const bool isBearish = (c < bbmcValue) & (c < sslDown2);
    const bool buyAtr = isBullish & (c - atrValue * atrCrit < sslDown2);
    const bool sellAtr = isBearish & (c + atrValue * atrCrit > sslDown2);

    const int alpha = alphaOf(atrPercentile);
    const SharedColor bullColor = ssl_hybrid_detail::withAlpha(bullish, alpha);
    const SharedColor bearColor = ssl_hybrid_detail::withAlpha(bearish, alpha);
    // The colour of the first of two conditions that holds, by its place: no mask per pick.
    const std::array<SharedColor, 3> shades{bullColor, bearColor, ssl_hybrid_detail::kGrey};
    const auto shade = [&shades](bool first, bool second) {
      return shades[static_cast<std::size_t>(2 - 2 * static_cast<int>(first) - static_cast<int>(second & !first))];
    };
    const bool baseCrossLong = (c > sslExit) & (p <= previousExit);
    const bool baseCrossShort = (c < sslExit) & (p >= previousExit);
    const bool candlesizeViolation = (std::abs(c - a.open[i]) > atrValue) & (upperBand > bbmcValue) & (lowerBand < bbmcValue);
    const SslHybridOutput o{
        .atr = atrValue,
        .atrPercentile = atrPercentile,
        .baseCrossLong = baseCrossLong,
        .baseCrossShort = baseCrossShort,
        .baselineColor = shade(c > upperk, c < lowerk),
        .bbmc = bbmcValue,
        .bearColor = bearColor,
        .bullColor = bullColor,
        .buyAtr = buyAtr,
        .candlesizeViolation = candlesizeViolation,
        .hlv = hlv,
        .hlv2 = hlv2,
        .hlv3 = hlv3,
        .lowerBand = lowerBand,
        .lowerk = lowerk,
        .rangema = rangemaValue,
        .sellAtr = sellAtr,
        .ssl2Color = shade(buyAtr, sellAtr),
        .sslColor = shades[static_cast<std::size_t>(!(c > sslDown))],
        .sslDown = sslDown,
        .sslDown2 = sslDown2,
        .sslExit = sslExit,
        .upperBand = upperBand,
        .upperk = upperk,
    };
    if (i + 1 == n) output_ = o;
    sink(i, o);
  }
  ssl1_.committed = committedBelow1 ? -1 : 1;
  ssl2_.committed = committedBelow2 ? -1 : 1;
  exit_.committed = committedBelow3 ? -1 : 1;
  committedExit_ = committedHasExit ? std::optional<double>(committedExit) : std::nullopt;
  ssl1_.current = below1 ? -1 : 1;
  ssl2_.current = below2 ? -1 : 1;
  exit_.current = below3 ? -1 : 1;
  currentExit_ = currentExit;
  seen_.valid = false;
  return n;
}

}  // namespace zedevid
