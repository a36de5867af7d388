/*
 * Turns each candle into volatility bands, a channel, three step lines, colours and cross flags,
 * all resting on moving averages whose kind is picked by name at run time. For one candle, add
 * feeds the calculators whose inputs changed, keeps their readings in a single bar and lets
 * compose derive the output from it. For many candles, runAverages feeds the same calculators
 * oldest first and writes their readings to arrays without composing them. Compose also carries
 * the state of the step lines and the last exit value from one candle to the next.
 */
#include "domain/indicators/trend/rolling_ssl_hybrid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "domain/candles/candles_feed.h"
#include "domain/indicators/trend/rolling_ssl_hybrid_run.h"

namespace zedevid {

namespace {

// The alpha byte of the risk transparency.
int riskAlpha(bool enabled, double atrPercentile, double sensitivity) {
  // Transparency in percent: 0 up to a score of 25, 10 up to 50, then climbing from 25 to 50 as
  // the score goes from 50 to 100. A score of 75 gives 37.5, rounded to 38, and so an alpha of
  // 158. Disabled, or with a NaN score, the colour stays opaque at 255.
  double t = 0.0;
  if (enabled) {
    // The power works on the fraction, so a sensitivity above 1 mutes middle percentiles: with 2,
    // a percentile of 50 scores 25 and is still opaque.
    const double score = std::pow(atrPercentile / 100.0, sensitivity) * 100.0;
    if (score > 50.0) {
      t = std::round(25.0 + (score - 50.0) / 50.0 * 25.0);
    } else if (score > 25.0) {
      t = 10.0;
    }
  }
  return static_cast<int>(std::round((1.0 - t / 100.0) * 255.0));
}

}  // namespace

// Names are matched exactly, and whatever is not listed falls back to rma.
SmoothType sslHybridSmoothType(const std::string& name) {
  if (name == "SMA") return SmoothType::sma;
  if (name == "EMA") return SmoothType::ema;
  if (name == "WMA") return SmoothType::wma;
  return SmoothType::rma;
}

// A name that matches no branch emplaces nothing. The other methods treat std::monostate as an
// average without a value, and compose then falls back to prices.
SslHybridSubMA::SslHybridSubMA(const std::string& kind, int length, const SslHybridConfig& c) {
  const int n = clampLength(length);
  if (kind == "SMA") {
    calc_.emplace<RollingSMA>(n);
  } else if (kind == "EMA") {
    calc_.emplace<RollingEMA>(n);
  } else if (kind == "WMA") {
    calc_.emplace<RollingWMA>(n);
  } else if (kind == "HMA") {
    calc_.emplace<RollingHMA>(n);
  } else if (kind == "TEMA") {
    calc_.emplace<RollingTEMA>(n);
  } else if (kind == "LSMA") {
    calc_.emplace<RollingLsma>(n, 0);
  } else if (kind == "DEMA") {
    calc_.emplace<RollingDema>(LengthConfig{n});
  } else if (kind == "TMA") {
    calc_.emplace<RollingTma>(LengthConfig{n});
  } else if (kind == "JMA") {
    calc_.emplace<RollingJma>(JmaConfig{n, c.jurikPhase, c.jurikPower});
  } else if (kind == "Kijun v2") {
    // These configs are filled by position: this one takes the length second and the modular
    // filter takes it third, while the others lead with it.
    calc_.emplace<RollingKijunV2>(KijunV2Config{c.kidiv, n});
  } else if (kind == "McGinley") {
    calc_.emplace<RollingMcGinley>(LengthConfig{n});
  } else if (kind == "EDSMA") {
    calc_.emplace<RollingEdsma>(EdsmaConfig{n, clampLength(c.ssfLength), c.ssfPoles});
  } else if (kind == "MF") {
    calc_.emplace<RollingModularFilter>(ModularFilterConfig{c.beta, c.feedback, n, c.feedbackWeighting});
  } else if (kind == "VAMA") {
    calc_.emplace<RollingVama>(VamaConfig{n, clampLength(c.volatilityLookback)});
  }
}

namespace {

// One add of a sub-average of kind T and its reading after it, as `SslHybridSubMA::add`.
template <typename T>
RollingReading<double> sslHybridSubAdd(T& calc, bool isNewCandle, double high, double low, double value) {
  // The choice is made at compile time because the kinds differ in interface: std::monostate has
  // no add at all, so its branch must not reach the calls below.
  if constexpr (std::is_same_v<T, std::monostate>) {
    return RollingReading<double>{0.0, false};
  } else {
    // This kind works from the bar's high and low and ignores the value, so a high-side and a
    // low-side average of it get the same input.
    if constexpr (std::is_same_v<T, RollingKijunV2>) {
      calc.add(HighLowInput{high, isNewCandle, low});
    } else {
      calc.add(ValueInput{isNewCandle, value});
    }
    if constexpr (std::is_same_v<T, RollingHMA>) {
      return calc.inlineReading();
    } else {
      const std::optional<double> v = calc.currentValue();
      // The 0.0 is filler; readers have to test the present flag before using the value.
      return RollingReading<double>{v.value_or(0.0), v.has_value()};
    }
  }
}

}  // namespace

RollingReading<double> SslHybridSubMA::add(bool isNewCandle, double high, double low, double value) {
  return std::visit([&](auto& calc) { return sslHybridSubAdd(calc, isNewCandle, high, low, value); }, calc_);
}

void SslHybridSubMA::addPair(SslHybridSubMA& lows, bool isNewCandle, double high, double low,
                             RollingReading<double>* out) {
  // Two different kinds cannot share one dispatch: the std::get_if below would return null for the
  // second. Each then dispatches by itself, with the high as value for this average and the low
  // for the other.
  if (calc_.index() != lows.calc_.index()) [[unlikely]] {
    out[0] = add(isNewCandle, high, low, high);
    out[1] = lows.add(isNewCandle, high, low, low);
    return;
  }
  std::visit(
      [&](auto& calc) {
        auto& other = *std::get_if<std::decay_t<decltype(calc)>>(&lows.calc_);
        out[0] = sslHybridSubAdd(calc, isNewCandle, high, low, high);
        out[1] = sslHybridSubAdd(other, isNewCandle, high, low, low);
      },
      calc_);
}

// Treats each of the count bars as a new candle and writes the reading after bar i to out[i], so
// out needs room for count entries. The kind is resolved once, outside the loop. Kinds with a bulk
// method use it; the others go through add and currentValue bar by bar.
void SslHybridSubMA::addNewBars(std::size_t count, const double* high, const double* low, const double* value,
                                RollingReading<double>* out) {
  std::visit(
      [&](auto& calc) {
        using T = std::decay_t<decltype(calc)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          std::fill_n(out, count, RollingReading<double>{0.0, false});
        } else if constexpr (std::is_same_v<T, RollingSMA> || std::is_same_v<T, RollingEMA> ||
                             std::is_same_v<T, RollingWMA> || std::is_same_v<T, RollingHMA> ||
                             std::is_same_v<T, RollingTEMA>) {
          calc.addNewBars(
              count, [value](std::size_t i) { return value[i]; },
              [out](std::size_t i, RollingReading<double> r) { out[i] = r; });
        } else {
          for (std::size_t i = 0; i < count; ++i) {
            if constexpr (std::is_same_v<T, RollingKijunV2>) {
              calc.add(HighLowInput{high[i], true, low[i]});
            } else {
              calc.add(ValueInput{true, value[i]});
            }
            const std::optional<double> v = calc.currentValue();
            out[i] = RollingReading<double>{v.value_or(0.0), v.has_value()};
          }
        }
      },
      calc_);
}

void SslHybridSubMA::addNewBarsPair(SslHybridSubMA& lows, std::size_t count, const double* high, const double* low,
                                    RollingReading<double>* outHigh, RollingReading<double>* outLow) {
  // Hull averages are tried first, then a pair of Jurik averages, and otherwise the two run one
  // after the other. Falling through is possible because a refused attempt has fed nothing.
  if (addNewBarsSideBySide<2>({this, &lows}, {high, low}, {outHigh, outLow}, count)) return;
  RollingJma* const highs = std::get_if<RollingJma>(&calc_);
  RollingJma* const lowsJma = std::get_if<RollingJma>(&lows.calc_);
  if (highs != nullptr && lowsJma != nullptr) {
    RollingJma::addNewBarsSideBySide(*highs, high, outHigh, *lowsJma, low, outLow, count);
    return;
  }
  addNewBars(count, high, low, high, outHigh);
  lows.addNewBars(count, high, low, low, outLow);
}

template <std::size_t N>
bool SslHybridSubMA::addNewBarsSideBySide(const std::array<SslHybridSubMA*, N>& averages,
                                          const std::array<const double*, N>& values,
                                          const std::array<RollingReading<double>*, N>& out, std::size_t count) {
  // Every average is checked before any is fed, so a return of false leaves all of them as they
  // were and the caller can feed them another way.
  std::array<RollingHMA*, N> hulls{};
  for (std::size_t m = 0; m < N; ++m) {
    hulls[m] = std::get_if<RollingHMA>(&averages[m]->calc_);
    if (hulls[m] == nullptr) return false;
  }
  RollingHMA::addNewBarsSideBySide(hulls, values, out, count);
  return true;
}

std::optional<double> SslHybridSubMA::currentValue() const {
  // The return type is spelled out because std::visit needs one type from all alternatives, and a
  // bare std::nullopt would deduce another.
  return std::visit(
      [](const auto& calc) -> std::optional<double> {
        if constexpr (std::is_same_v<std::decay_t<decltype(calc)>, std::monostate>) {
          return std::nullopt;
        } else {
          return calc.currentValue();
        }
      },
      calc_);
}

void SslHybridSubMA::clear() {
  std::visit(
      [](auto& calc) {
        if constexpr (!std::is_same_v<std::decay_t<decltype(calc)>, std::monostate>) calc.clear();
      },
      calc_);
}

// The parameter is moved into config_ and all later initializers read the member, so config_ has
// to be initialised first. The baseline, the channel average and the first step pair share one
// kind and length; compose and runAverages rely on that to reuse or batch them.
RollingSslHybrid::RollingSslHybrid(SslHybridConfig config)
    : config_(std::move(config)),
      bbmc_(config_.maType, config_.len, config_),
      keltma_(config_.maType, config_.len, config_),
      emaHigh_(config_.maType, config_.len, config_),
      emaLow_(config_.maType, config_.len, config_),
      maHigh_(config_.ssl2Type, config_.len2, config_),
      maLow_(config_.ssl2Type, config_.len2, config_),
      exitHigh_(config_.ssl3Type, config_.len3, config_),
      exitLow_(config_.ssl3Type, config_.len3, config_),
      rangema_(clampLength(config_.len)),
      atr_(clampLength(config_.atrlen), sslHybridSmoothType(config_.smoothing)),
      atrPercentile_(clampLength(config_.riskLookback)) {}

double RollingSslHybrid::channelRange(double h, double l, bool hasOlder, double p) const {
  // A gap counts toward the true range: with high 105, low 100 and a previous close of 98 it is 7
  // instead of 5. Without an older candle only high minus low is left.
  const double tr = hasOlder ? std::max({h - l, std::abs(h - p), std::abs(l - p)}) : h - l;
  return config_.useTrueRange ? tr : h - l;
}

int RollingSslHybrid::alphaMiss(double atrPercentile) {
  // Keyed by the bit pattern, so a NaN percentile can match its own entry. The gradient switch and
  // the sensitivity are not part of the key, so cached entries hold only while those two settings
  // stay the same.
  const auto bits = std::bit_cast<std::uint64_t>(atrPercentile);
  AlphaEntry& e = alphaEntryOf(bits);
  e = AlphaEntry{bits, riskAlpha(config_.enableRiskGradient, atrPercentile, config_.riskSensitivity), true};
  return e.alpha;
}

void RollingSslHybrid::compose(bool isNew, const Bar& bar, SslHybridOutput& out) {
  // What the last compose left for the previous candle becomes the base for this one. Later
  // updates of the same candle skip this and keep starting from that base.
  if (isNew) {
    for (StepLine* line : {&ssl1_, &ssl2_, &exit_}) line->committed = line->current;
    committedExit_ = currentExit_;
  }
  const double c = bar.close;
  const double o = bar.open;
  const double h = bar.high;
  const double l = bar.low;
  const double p = bar.previousClose;
  const auto valueOr = [](RollingReading<double> r, double fallback) { return r.present ? r.value : fallback; };
  // Every field of `out` is set below.
  out.bbmc = valueOr(bar.bbmc, c);
  // The channel's average is the baseline's kind and length: over the close it is the baseline.
  const double keltma = config_.source == CandleSource::close ? out.bbmc : valueOr(bar.keltma, bar.source);
  // Before the ATR has a value the bar's own range takes its place, so the bands have a width from
  // the start. The percentile is fed with the same fallback in add and in runAverages.
  out.atr = valueOr(bar.atr, h - l);
  out.upperBand = c + out.atr * config_.mult;
  out.lowerBand = c - out.atr * config_.mult;
  out.atrPercentile = bar.atrPercentile.value_or(0.0);
  const double range = channelRange(h, l, bar.hasOlder, p);
  out.rangema = valueOr(bar.rangema, range);
  const double width = out.rangema * config_.multy;
  out.upperk = keltma + width;
  out.lowerk = keltma - width;

  // One step line: the state flips when the close leaves the pair; the line is the side against it.
  const auto step = [&](std::size_t pair, StepLine& line, int& hlv, double& value) {
    const double hi = valueOr(bar.steps[pair], h);
    const double lo = valueOr(bar.steps[pair + 1], l);
    // With averages at 105 and 95, a close of 106 sets the state to 1 and shows 95; a next candle
    // closing at 100 keeps both, and a close of 94 flips to -1 and shows 105. Falling back to the
    // committed state lets a break within a candle be undone when the price returns.
    hlv = c > hi ? 1 : c < lo ? -1 : line.committed;
    line.current = hlv;
    value = hlv < 0 ? hi : lo;
  };
  step(0, ssl1_, out.hlv, out.sslDown);
  step(2, ssl2_, out.hlv2, out.sslDown2);
  step(4, exit_, out.hlv3, out.sslExit);
  // Kept so that the next new candle can commit it and test its cross against this candle's exit
  // line.
  currentExit_ = out.sslExit;

  const bool bullish = c > out.bbmc && c > out.sslDown2;
  const bool bearish = c < out.bbmc && c < out.sslDown2;
  // Holds while the close is above the line but still near it: with the line at 100, an ATR of 3
  // and a factor of 0.9, a close of 102 qualifies since 99.3 is below 100, and a close of 103 does
  // not.
  out.buyAtr = bullish && c - out.atr * config_.atrCrit < out.sslDown2;
  out.sellAtr = bearish && c + out.atr * config_.atrCrit > out.sslDown2;

  const int alpha = alphaOf(out.atrPercentile);
  out.bullColor = ssl_hybrid_detail::withAlpha(config_.masterBullishColor, alpha);
  out.bearColor = ssl_hybrid_detail::withAlpha(config_.masterBearishColor, alpha);
  // Inside the channel, edges included, the baseline is grey.
  out.baselineColor = c > out.upperk ? out.bullColor : c < out.lowerk ? out.bearColor : ssl_hybrid_detail::kGrey;
  out.sslColor = c > out.sslDown ? out.bullColor : out.bearColor;
  out.ssl2Color = out.buyAtr ? out.bullColor : out.sellAtr ? out.bearColor : ssl_hybrid_detail::kGrey;

  // On the first candle no exit value is committed, so the current one serves for both sides of
  // the test.
  const double previousExit = committedExit_.value_or(out.sslExit);
  // The previous close is compared with the previous line, equality included: a candle that closed
  // exactly on its exit line can still start a cross in either direction.
  out.baseCrossLong = c > out.sslExit && p <= previousExit;
  out.baseCrossShort = c < out.sslExit && p >= previousExit;
  // A violation needs a body larger than the ATR while the baseline still lies strictly between
  // the two bands around the close.
  out.candlesizeViolation = std::abs(c - o) > out.atr && out.upperBand > out.bbmc && out.lowerBand < out.bbmc;
}

void RollingSslHybrid::add(const FeedIndexInput& input) {
  const bool isNew = input.isNewCandle;
  const CandlesFeed& feed = input.candlesFeed;
  const Candle& candle = feed[input.index];
  const double h = candle.high();
  const double l = candle.low();
  const double c = candle.close();
  // Feed indexes count back from the newest candle, so index + 1 is the one before. The oldest
  // candle uses its own close as the previous close.
  const bool hasOlder = input.index + 1 < static_cast<std::int64_t>(feed.length());
  const double previousClose = hasOlder ? feed[input.index + 1].close() : c;
  const double source = config_.source == CandleSource::close ? c : candle.getSourceValue(config_.source);
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  // Bit patterns are compared instead of doubles because a NaN never equals itself and would look
  // like a change on every update.
  const Seen seen{bits(h), bits(l), bits(c), bits(source), bits(previousClose), hasOlder, true};
  // An add of the same inputs again on the same candle leaves every calculator as it was.
  const bool sameRange = !isNew && seen_.valid && seen.high == seen_.high && seen.low == seen_.low &&
                         seen.previousClose == seen_.previousClose && seen.hasOlder == seen_.hasOlder;

  // The bar is written where it is kept, field by field: what an unchanged input would give again
  // stays as the last add left it. (A bar built aside and copied in costs a stalled load for
  // every wide copy of fields just stored.)
  Bar& bar = last_;
  bar.open = candle.open();
  bar.high = h;
  bar.low = l;
  bar.close = c;
  bar.hasOlder = hasOlder;
  bar.previousClose = previousClose;
  bar.source = source;
  // The range check leaves out the close, which this average is fed with, so it is checked here as
  // well. On a new candle sameRange is false and everything below is fed.
  if (!(sameRange && seen.close == seen_.close)) bar.bbmc = bbmc_.add(isNew, h, l, c);
  if (config_.source != CandleSource::close) {
    if (!(sameRange && seen.source == seen_.source)) bar.keltma = keltma_.add(isNew, h, l, source);
  } else {
    bar.keltma = RollingReading<double>{0.0, false};
  }
  // A tick that moves the close alone skips this whole block, since these calculators work from
  // the high, the low and the previous close.
  if (!sameRange) {
    atr_.add(input);
    const std::optional<double> atr = atr_.currentValue();
    bar.atr = RollingReading<double>{atr.value_or(0.0), atr.has_value()};
    // Has to follow the ATR's add, because it ranks the value just computed.
    atrPercentile_.add(ValueInput{isNew, atr.value_or(h - l)});
    bar.atrPercentile = atrPercentile_.currentValue();
    const double range = channelRange(h, l, hasOlder, previousClose);
    rangema_.add(ValueInput{isNew, range});
    const std::optional<double> rangema = rangema_.currentValue();
    bar.rangema = RollingReading<double>{rangema.value_or(0.0), rangema.has_value()};
    // Each call fills two neighbouring slots, high side first: 0 and 1, 2 and 3, 4 and 5. Compose
    // finds them by the index of the first.
    emaHigh_.addPair(emaLow_, isNew, h, l, &bar.steps[0]);
    maHigh_.addPair(maLow_, isNew, h, l, &bar.steps[2]);
    exitHigh_.addPair(exitLow_, isNew, h, l, &bar.steps[4]);
  }
  // Stored after the comparisons above, which need the inputs of the add before.
  seen_ = seen;
  // Composed in place for the same reason.
  if (!output_) output_.emplace();
  compose(isNew, bar, *output_);
}

// Feeds candles from position k, counted from the oldest, and returns how many were taken, 0 when
// k is past the end. Every candle is added as a new one, so k has to continue where the
// calculators stand. The last bar, the remembered inputs, the step states and the output are not
// touched.
std::size_t RollingSslHybrid::runAverages(const CandlesFeed& feed, std::size_t k, std::size_t most, RunBars& a) {
  const std::size_t length = feed.length();
  if (k >= length) return 0;
  // With 1000 candles and k at 950, no more than 50 are taken, however large the request.
  const std::size_t n = std::min({most, kRun, length - k});
  const auto from = static_cast<std::int64_t>(length - 1 - k);
  // The run's arrays by their names.
  auto& open = a.open;
  auto& high = a.high;
  auto& low = a.low;
  auto& close = a.close;
  auto& source = a.source;
  auto& previous = a.previous;
  auto& atr = a.atr;
  auto& range = a.range;
  auto& trueRange = a.trueRange;
  auto& bbmc = a.bbmc;
  auto& keltma = a.keltma;
  auto& rangema = a.rangema;
  auto& rank = a.rank;
  auto& steps = a.steps;
  {
    auto candles = feed.readFromOldest(from);
    bool hasOlder = k > 0;
    // The first candle of a run still needs the close before it, which lies one index further back
    // in the feed; after that the loop carries it along.
    double previousClose = hasOlder ? feed[from + 1].close() : 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      const Candle& candle = candles.next();
      CandlesFeed::readAheadOf(candle);
      open[i] = candle.open();
      high[i] = candle.high();
      low[i] = candle.low();
      close[i] = candle.close();
      // Over the close, the channel reads no source of its own.
      if (config_.source != CandleSource::close) source[i] = candle.getSourceValue(config_.source);
      // The oldest candle of the feed has no predecessor and takes its own close, as in add.
      previous[i] = hasOlder ? previousClose : close[i];
      range[i] = channelRange(high[i], low[i], hasOlder, previous[i]);
      // The ATR's, which gives NaN where a price is not finite.
      trueRange[i] = AverageTrueRange::trueRange(high[i], low[i], hasOlder, previous[i]);
      hasOlder = true;
      previousClose = close[i];
    }
  }
  // The baseline and SSL1 are of one kind: as Hull's averages they step side by side.
  if (!SslHybridSubMA::addNewBarsSideBySide<3>({&bbmc_, &emaHigh_, &emaLow_}, {close.data(), high.data(), low.data()},
                                               {bbmc.data(), steps[0].data(), steps[1].data()}, n)) {
    // Reached when the three are not Hull averages; the refused attempt fed none of them, so no
    // bar is counted twice.
    bbmc_.addNewBars(n, high.data(), low.data(), close.data(), bbmc.data());
    emaHigh_.addNewBarsPair(emaLow_, n, high.data(), low.data(), steps[0].data(), steps[1].data());
  }
  // Over the close neither source nor keltma is written, so their contents mean nothing in that
  // case.
  if (config_.source != CandleSource::close) {
    keltma_.addNewBars(n, high.data(), low.data(), source.data(), keltma.data());
  }
  // Fills the atr array that the percentile reads further down, so the order of the two calls
  // matters. Where the ATR is absent the bar's range is stored, leaving no gap in what is ranked.
  atr_.addNewTrueRanges(trueRange.data(), n,
                        [&](std::size_t i, RollingReading<double> r) { atr[i] = r.present ? r.value : high[i] - low[i]; });
  rangema_.addNewBars(
      n, [&](std::size_t i) { return range[i]; }, [&](std::size_t i, RollingReading<double> r) { rangema[i] = r; });
  atrPercentile_.addNewBars(n, atr.data(), rank.data());
  // Rows 2 and 3, then 4 and 5, match the slots that add fills for a single bar.
  maHigh_.addNewBarsPair(maLow_, n, high.data(), low.data(), steps[2].data(), steps[3].data());
  exitHigh_.addNewBarsPair(exitLow_, n, high.data(), low.data(), steps[4].data(), steps[5].data());
  return n;
}

void RollingSslHybrid::clear() {
  for (SslHybridSubMA* ma : {&bbmc_, &keltma_, &emaHigh_, &emaLow_, &maHigh_, &maLow_, &exitHigh_, &exitLow_}) {
    ma->clear();
  }
  rangema_.clear();
  atr_.clear();
  atrPercentile_.clear();
  // The step states must go together with the averages, otherwise the first candles of a recompute
  // would inherit a side from the old data.
  ssl1_ = ssl2_ = exit_ = StepLine{};
  committedExit_.reset();
  currentExit_.reset();
  output_.reset();
  // Without this reset, an update with the same prices could be taken for a repeat and leave the
  // emptied calculators unfed. Cached alphas can stay, as they depend on the percentile and the
  // configuration but not on the candles.
  seen_ = Seen{};
}

}  // namespace zedevid
