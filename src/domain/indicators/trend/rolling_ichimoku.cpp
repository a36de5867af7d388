/*
 * Feeds each bar's high and low into three pairs of extreme windows and reads a line as the middle
 * between a pair's highest high and lowest low. Both windows of a pair get the same capacity and
 * the same pushes and replacements, so they fill together and one fullness check serves both.
 * Beyond the windows only the three periods are stored; the lines are worked out on each read.
 */
#include "domain/indicators/trend/rolling_ichimoku.h"

namespace zedevid {

namespace {

// Clamps as the stored periods are clamped, so a window's capacity and the period reported for it
// agree.
std::size_t slots(int period) { return static_cast<std::size_t>(clampLength(period)); }

}  // namespace

RollingIchimoku::RollingIchimoku(int conversionPeriod, int basePeriod, int leadingSpanBPeriod)
    : conversionPeriod_(clampLength(conversionPeriod)),
      basePeriod_(clampLength(basePeriod)),
      leadingSpanBPeriod_(clampLength(leadingSpanBPeriod)),
      conversionHighs_(slots(conversionPeriod)),
      conversionLows_(slots(conversionPeriod)),
      baseHighs_(slots(basePeriod)),
      baseLows_(slots(basePeriod)),
      spanBHighs_(slots(leadingSpanBPeriod)),
      spanBLows_(slots(leadingSpanBPeriod)) {}

void RollingIchimoku::add(const HighLowInput& input) {
  // Testing the conversion pair is enough, since adds and clears reach all six windows together.
  const bool append =
      input.isNewCandle || (conversionHighs_.values().isEmpty() && conversionLows_.values().isEmpty());
  for (Highs* highs : {&conversionHighs_, &baseHighs_, &spanBHighs_}) {
    append ? highs->push(input.high) : highs->replaceLast(input.high);
  }
  for (Lows* lows : {&conversionLows_, &baseLows_, &spanBLows_}) {
    append ? lows->push(input.low) : lows->replaceLast(input.low);
  }
}

void RollingIchimoku::reconfigure(const IchimokuConfig& config) {
  const int conversion = clampLength(config.conversionPeriod);
  const int base = clampLength(config.basePeriod);
  const int spanB = clampLength(config.leadingSpanBPeriod);
  // The clamped values are compared, so a request that clamps to the current period leaves its
  // windows alone.
  if (conversion != conversionPeriod_) {
    conversionPeriod_ = conversion;
    conversionHighs_.resize(slots(conversion));
    conversionLows_.resize(slots(conversion));
  }
  if (base != basePeriod_) {
    basePeriod_ = base;
    baseHighs_.resize(slots(base));
    baseLows_.resize(slots(base));
  }
  if (spanB != leadingSpanBPeriod_) {
    leadingSpanBPeriod_ = spanB;
    spanBHighs_.resize(slots(spanB));
    spanBLows_.resize(slots(spanB));
  }
}

void RollingIchimoku::clear() {
  for (Highs* highs : {&conversionHighs_, &baseHighs_, &spanBHighs_}) highs->clear();
  for (Lows* lows : {&conversionLows_, &baseLows_, &spanBLows_}) lows->clear();
}

std::optional<double> RollingIchimoku::leadingSpanA() const {
  const std::optional<double> conversion = conversionLine();
  const std::optional<double> base = baseLine();
  // The longer of the two periods decides when span A appears: with 9 and 26 it is the 26th bar.
  // Lines at 104 and 100 give 102.
  if (!conversion || !base) return std::nullopt;
  return (*conversion + *base) / 2;
}

RollingIchimoku::Lines RollingIchimoku::lines() const {
  Lines out{conversionLine(), baseLine(), std::nullopt, leadingSpanB()};
  if (out.conversion && out.base) out.spanA = (*out.conversion + *out.base) / 2;
  return out;
}

std::optional<double> RollingIchimoku::midpoint(const Highs& highs, const Lows& lows) {
  // With a period of 9 the first eight bars give nothing; at the ninth, a highest high of 110 and
  // a lowest low of 100 give 105.
  if (!highs.values().isFull()) return std::nullopt;
  return (highs.extreme() + lows.extreme()) / 2;
}

}  // namespace zedevid
