#pragma once

// Momentum calculators built from moving averages: MACD (fast EMA minus slow EMA with an EMA
// signal line), the Awesome Oscillator (fast minus slow SMA of the median price) and REX (a smoothed
// bar value 3 x close - open - high - low with a smoothed signal). The rate of change is
// `RollingROC` of the rolling family.
//
// They follow the rolling protocol: a new bar commits the previous one, a replacement recomputes the
// newest bar from the committed state. A stage that is fed only once the stage before it has a value
// is fed through a gate, so that it still sees one new bar per bar.

#include <optional>

#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/rolling_calculation.h"
#include "domain/indicators/rolling/rolling_window.h"
#include "domain/indicators/rolling/smoothing_switcher.h"
#include "domain/models/indicators/smooth_type.h"

namespace zedevid {

struct MacdConfig {
  int fastLength;
  int signalSmoothing;
  int slowLength;
};

struct MacdOutput {
  std::optional<double> histogram;
  std::optional<double> macdLine;
  std::optional<double> signalLine;
};

class RollingMacd {
 public:
  RollingMacd(int fastLength, int signalSmoothing, int slowLength);

  void add(const ValueInput& input);
  // `count` new bars in one call, the i-th worth value(i); sink(i, macd, signal, histogram) after
  // each, bit for bit as `add` leaves the three lines. The averages run a block of bars at a time.
  template <typename Value, typename Sink>
  void addNewBars(std::size_t count, Value&& value, Sink&& sink);
  MacdOutput currentValue() const { return MacdOutput{histogram_, macdLine_, signalLine_}; }
  std::optional<double> macdLine() const { return macdLine_; }
  std::optional<double> signalLine() const { return signalLine_; }
  std::optional<double> histogram() const { return histogram_; }
  // The signal EMA has seen `signalSmoothing` values.
  bool isInitialized() const { return signal_.isInitialized(); }
  // A changed length resets its own EMA only; any change empties the outputs.
  void reconfigure(const MacdConfig& config);
  void clear();

  int fastLength() const { return fast_.period(); }
  int slowLength() const { return slow_.period(); }
  int signalSmoothing() const { return signal_.period(); }

 private:
  RollingEMA fast_;
  RollingEMA slow_;
  RollingEMA signal_;
  rolling_detail::GatedFeed signalGate_;
  rolling_detail::Maybe macdLine_;
  rolling_detail::Maybe signalLine_;
  rolling_detail::Maybe histogram_;
};

template <typename Value, typename Sink>
void RollingMacd::addNewBars(std::size_t count, Value&& value, Sink&& sink) {
  using rolling_detail::BlockReadings;
  using rolling_detail::Maybe;
  BlockReadings x;
  BlockReadings fast;
  BlockReadings slow;
  BlockReadings macd;
  BlockReadings signal;
  for (std::size_t start = 0; start < count; start += BlockReadings::kBars) {
    const std::size_t n = std::min(BlockReadings::kBars, count - start);
    for (std::size_t k = 0; k < n; ++k) x.value[k] = value(start + k);
    std::size_t k = 0;
    // Past the seeds and while every average gets a finite value, the three recursions step side
    // by side, the signal fed each bar's line at once.
    if (fast_.seeded().pastSeed() && slow_.seeded().pastSeed() && signal_.seeded().pastSeed()) {
      auto f = fast_.seeded().lane();
      auto s = slow_.seeded().lane();
      auto g = signal_.seeded().lane();
      double line = 0.0;
      double signalValue = 0.0;
      for (; k < n; ++k) {
        const double vf = f.step(x.value[k]);
        const double vs = s.step(x.value[k]);
        const double m = vf - vs;
        const double vg = g.step(m);
        if (!std::isfinite(vf) || !std::isfinite(vs) || !std::isfinite(vg)) [[unlikely]] break;
        f.take(vf);
        s.take(vs);
        g.take(vg);
        line = m;
        signalValue = vg;
        sink(start + k, Maybe(m), Maybe(vg), Maybe(m - vg));
      }
      if (k > 0) {
        fast_.seeded().endLane(f);
        slow_.seeded().endLane(s);
        signal_.seeded().endLane(g);
        signalGate_.endRun(true);
        macdLine_ = line;
        signalLine_ = signalValue;
        histogram_ = line - signalValue;
      }
    }
    if (k == n) continue;
    // The rest of the block average by average, the signal fed where the line has a value.
    const std::size_t from = k;
    const std::size_t rest = n - from;
    const auto input = [&x, from](std::size_t j) { return x.value[from + j]; };
    fast_.addNewBars(rest, input, fast.store());
    slow_.addNewBars(rest, input, slow.store());
    for (std::size_t j = 0; j < rest; ++j) {
      macd.value[j] = fast.value[j] - slow.value[j];
      macd.present[j] = fast.present[j] && slow.present[j];
    }
    rolling_detail::runGated(signal_, signalGate_, rest, macd, signal);
    for (std::size_t j = 0; j < rest; ++j) {
      macdLine_ = macd.present[j] ? Maybe(macd.value[j]) : Maybe();
      signalLine_ = signal.present[j] ? Maybe(signal.value[j]) : Maybe();
      histogram_ = signal.present[j] ? Maybe(macd.value[j] - signal.value[j]) : Maybe();
      sink(start + from + j, macdLine_, signalLine_, histogram_);
    }
  }
}

struct AwesomeOscillatorConfig {
  int fastLength;
  int slowLength;
};

// Keeps the value of the previous bar beside the current one, so that a colour comparing the two
// stays the same under replacements of the newest bar.
class RollingAwesomeOscillator final
    : public rolling_detail::CalculationBase<RollingAwesomeOscillator, HighLowCalculation> {
 public:
  RollingAwesomeOscillator(int fastLength, int slowLength);

  void add(const HighLowInput& input) override;
  std::optional<double> currentValue() const override { return value_; }
  std::optional<double> previousValue() const { return previous_; }
  void reconfigure(const AwesomeOscillatorConfig& config);
  void clear() override;

  int fastLength() const { return fast_.period(); }
  int slowLength() const { return slow_.period(); }

 private:
  RollingSMA fast_;
  RollingSMA slow_;
  rolling_detail::Maybe value_;
  rolling_detail::Maybe previous_;
  rolling_detail::Maybe last_;
};

struct RexInput {
  double close;
  double high;
  bool isNewCandle;
  double low;
  double open;
};

struct RexConfig {
  SmoothType rexMaType;
  SmoothType sigMaType;
  int smoothing;
  int smoothingSig;
};

struct RexOutput {
  std::optional<double> rex;
  std::optional<double> sig;
};

class RollingRex {
 public:
  RollingRex();

  void add(const RexInput& input);
  RexOutput currentValue() const { return RexOutput{rex_, sig_}; }
  std::optional<double> rex() const { return rex_; }
  std::optional<double> sig() const { return sig_; }
  // Each switcher replays its own window into the new average, so nothing is cleared.
  void reconfigure(const RexConfig& config);
  void clear();

 private:
  SmoothingSwitcher rexSmoothing_;
  SmoothingSwitcher signalSmoothing_;
  bool signalFed_ = false;  // the signal switcher has been fed on the newest bar
  rolling_detail::Maybe rex_;
  rolling_detail::Maybe sig_;
};

}  // namespace zedevid
