#include "domain/indicators/trend/rolling_ssl_hybrid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "domain/candles/candles_feed.h"

namespace zedevid {

namespace {

constexpr SharedColor kRollingSslHybridGrey{0xFF666666};

// The colour's red, green and blue with alpha `alpha`; its own alpha is discarded.
SharedColor rollingSslHybridWithAlpha(SharedColor c, int alpha) {
  return SharedColor((c.value & 0x00FFFFFFu) | (static_cast<std::uint32_t>(alpha & 0xFF) << 24));
}

// The alpha byte of the risk transparency.
int riskAlpha(bool enabled, double atrPercentile, double sensitivity) {
  double t = 0.0;
  if (enabled) {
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

SmoothType sslHybridSmoothType(const std::string& name) {
  if (name == "SMA") return SmoothType::sma;
  if (name == "EMA") return SmoothType::ema;
  if (name == "WMA") return SmoothType::wma;
  return SmoothType::rma;
}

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

void SslHybridSubMA::add(bool isNewCandle, double high, double low, double value) {
  std::visit(
      [&](auto& calc) {
        using T = std::decay_t<decltype(calc)>;
        if constexpr (std::is_same_v<T, RollingKijunV2>) {
          calc.add(HighLowInput{high, isNewCandle, low});
        } else if constexpr (!std::is_same_v<T, std::monostate>) {
          calc.add(ValueInput{isNewCandle, value});
        }
      },
      calc_);
}

std::optional<double> SslHybridSubMA::currentValue() const {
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

void RollingSslHybrid::add(const FeedIndexInput& input) {
  const bool isNew = input.isNewCandle;
  if (isNew) {
    for (StepLine* line : {&ssl1_, &ssl2_, &exit_}) line->committed = line->current;
    committedExit_ = currentExit_;
  }
  const CandlesFeed& feed = input.candlesFeed;
  const Candle& candle = feed[input.index];
  const double c = candle.close();
  const double o = candle.open();
  const double h = candle.high();
  const double l = candle.low();
  const double s = candle.getSourceValue(config_.source);
  SslHybridOutput out{};

  bbmc_.add(isNew, h, l, c);
  out.bbmc = bbmc_.currentValue().value_or(c);
  // The channel's average is the baseline's kind and length: over the close it is the baseline.
  double keltma = out.bbmc;
  if (config_.source != CandleSource::close) {
    keltma_.add(isNew, h, l, s);
    keltma = keltma_.currentValue().value_or(s);
  }

  atr_.add(input);
  out.atr = atr_.currentValue().value_or(h - l);
  out.upperBand = c + out.atr * config_.mult;
  out.lowerBand = c - out.atr * config_.mult;

  atrPercentile_.add(ValueInput{isNew, out.atr});
  out.atrPercentile = atrPercentile_.currentValue().value_or(0.0);

  const bool hasOlder = input.index + 1 < static_cast<std::int64_t>(feed.length());
  const double p = hasOlder ? feed[input.index + 1].close() : c;
  const double tr = hasOlder ? std::max({h - l, std::abs(h - p), std::abs(l - p)}) : h - l;
  const double range = config_.useTrueRange ? tr : h - l;
  rangema_.add(ValueInput{isNew, range});
  out.rangema = rangema_.currentValue().value_or(range);
  const double width = out.rangema * config_.multy;
  out.upperk = keltma + width;
  out.lowerk = keltma - width;

  // One step line: the state flips when the close leaves the pair; the line is the side against it.
  const auto step = [&](SslHybridSubMA& high, SslHybridSubMA& low, StepLine& line, int& hlv, double& value) {
    high.add(isNew, h, l, h);
    low.add(isNew, h, l, l);
    const double hi = high.currentValue().value_or(h);
    const double lo = low.currentValue().value_or(l);
    hlv = line.committed;
    if (c > hi) {
      hlv = 1;
    } else if (c < lo) {
      hlv = -1;
    }
    line.current = hlv;
    value = hlv < 0 ? hi : lo;
  };
  step(emaHigh_, emaLow_, ssl1_, out.hlv, out.sslDown);
  step(maHigh_, maLow_, ssl2_, out.hlv2, out.sslDown2);
  step(exitHigh_, exitLow_, exit_, out.hlv3, out.sslExit);
  currentExit_ = out.sslExit;

  const bool bullish = c > out.bbmc && c > out.sslDown2;
  const bool bearish = c < out.bbmc && c < out.sslDown2;
  out.buyAtr = bullish && c - out.atr * config_.atrCrit < out.sslDown2;
  out.sellAtr = bearish && c + out.atr * config_.atrCrit > out.sslDown2;

  const int alpha = alphaOf(out.atrPercentile);
  out.bullColor = rollingSslHybridWithAlpha(config_.masterBullishColor, alpha);
  out.bearColor = rollingSslHybridWithAlpha(config_.masterBearishColor, alpha);
  out.baselineColor = c > out.upperk ? out.bullColor : c < out.lowerk ? out.bearColor : kRollingSslHybridGrey;
  out.sslColor = c > out.sslDown ? out.bullColor : out.bearColor;
  out.ssl2Color = out.buyAtr ? out.bullColor : out.sellAtr ? out.bearColor : kRollingSslHybridGrey;

  const double previousExit = committedExit_.value_or(out.sslExit);
  out.baseCrossLong = c > out.sslExit && p <= previousExit;
  out.baseCrossShort = c < out.sslExit && p >= previousExit;
  out.candlesizeViolation = std::abs(c - o) > out.atr && out.upperBand > out.bbmc && out.lowerBand < out.bbmc;
  output_ = out;
}

int RollingSslHybrid::alphaOf(double atrPercentile) {
  // A rank takes one of a window's few fractions: the alpha of each is worked out once.
  const auto bits = std::bit_cast<std::uint64_t>(atrPercentile);
  AlphaEntry& e = alphas_[(bits ^ (bits >> 29) ^ (bits >> 47)) & (alphas_.size() - 1)];
  if (e.known && e.bits == bits) return e.alpha;
  e = AlphaEntry{bits, riskAlpha(config_.enableRiskGradient, atrPercentile, config_.riskSensitivity), true};
  return e.alpha;
}

void RollingSslHybrid::clear() {
  for (SslHybridSubMA* ma : {&bbmc_, &keltma_, &emaHigh_, &emaLow_, &maHigh_, &maLow_, &exitHigh_, &exitLow_}) {
    ma->clear();
  }
  rangema_.clear();
  atr_.clear();
  atrPercentile_.clear();
  ssl1_ = ssl2_ = exit_ = StepLine{};
  committedExit_.reset();
  currentExit_.reset();
  output_.reset();
}

}  // namespace zedevid
