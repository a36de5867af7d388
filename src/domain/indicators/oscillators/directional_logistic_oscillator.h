#pragma once

// The directional logistic oscillator: +DI, -DI and ADX (Wilder, one length for both) each passed
// through a logistic curve centred on its own long mean, smoothed, and combined into a market
// strength tanh((p+ - p-) x pADX x scale) between -1 and 1, smoothed again. Around the strength it
// keeps a simple and an exponential average, the nearest-rank percentile bands of both over the long
// window, and the three newest values of a faster average of the simple one (the cycle line).
//
// The rolling protocol holds: a new bar commits the bands, averages and cycle value of the bar
// before (the queries compare the newest bar with them), a replacement recomputes every stage from
// the committed state. A stage is fed only once the stage before it has a value; until then it has
// none, never 0. A gap candle (a price that is no number) has no values. Single-threaded; copies
// are deep.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>
#include <type_traits>

#include "domain/candles/candles_feed.h"
#include "domain/indicators/oscillators/directional_movement.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/rolling/rolling_calculation.h"
#include "domain/indicators/rolling/rolling_window.h"
#include "domain/indicators/rolling/seeded_averages.h"
#include "domain/indicators/rolling/window_sums.h"

namespace zedevid {

struct DirectionalLogisticConfig {
  int diLength = 14;
  int meanLb = 360;
  double oscScale = 2.0;
  int oscSmoothLen = 7;
  double slope = 0.18;
  int smoothLen = 3;

  bool operator==(const DirectionalLogisticConfig&) const = default;
};

struct DirectionalLogisticOutput {
  std::optional<double> tSEma;
  std::optional<double> tSSma;
  std::optional<double> tStrength;
};

class RollingDirectionalLogisticOscillator {
 public:
  explicit RollingDirectionalLogisticOscillator(const DirectionalLogisticConfig& config = {});

  void add(const HighLowCloseInput& input);
  class SteadyBars;
  // A history pass on a cleared calculator: every candle of `feed`, oldest first, as a new one;
  // sink(candle) after each, the accessors reading as `add` leaves them. The ADX takes a block of
  // candles in one call, then each candle of the block goes through the later stages. A sink that
  // also takes a `SteadyBars` gets the runs of bars in the steady state that way instead, one call
  // a run, the accessors reading as the run's last bar leaves them.
  template <typename Sink>
  void addHistory(const CandlesFeed& feed, Sink&& sink);
  DirectionalLogisticOutput currentValue() const { return {tSEma_, tSSma_, tStrength_}; }
  // A changed value rebuilds every stage and clears; an unchanged configuration does nothing.
  void reconfigure(const DirectionalLogisticConfig& config);
  void clear();

  const DirectionalLogisticConfig& config() const { return config_; }

  std::optional<double> tStrength() const { return tStrength_; }
  std::optional<double> tSSma() const { return tSSma_; }
  std::optional<double> tSEma() const { return tSEma_; }
  // Bands of the newest bar and of the bar before (absent until their window is full).
  std::optional<double> lowerSmaThreshold() const { return lowerSma_; }
  std::optional<double> upperSmaThreshold() const { return upperSma_; }
  std::optional<double> lowerEmaThreshold() const { return lowerEma_; }
  std::optional<double> upperEmaThreshold() const { return upperEma_; }
  std::optional<double> prevTSSma() const { return prevTSSma_; }
  std::optional<double> prevTSEma() const { return prevTSEma_; }
  std::optional<double> prevLowerSmaThreshold() const { return prevLowerSma_; }
  std::optional<double> prevUpperSmaThreshold() const { return prevUpperSma_; }
  std::optional<double> prevLowerEmaThreshold() const { return prevLowerEma_; }
  std::optional<double> prevUpperEmaThreshold() const { return prevUpperEma_; }
  // The cycle line's values, 0 = the newest bar; absent beyond what it holds (at most 3).
  std::optional<double> cycle(std::size_t i) const;
  std::size_t cycleCount() const { return cycleRing_.size() + (cycleNow_ ? 1 : 0); }

  // The strength's averages coming back inside their lower band (buy) or upper band (sell) since
  // the bar before; the cycle line turning up (or down) after falling or standing still.
  bool mrBuy() const;
  bool mrSell() const;
  bool revUp() const;
  bool revDn() const;

 private:
  void resetOutputs();
  // `add` around its ADX: `open` before it (false when there is no bar to replace), `settle` after
  // it with what the ADX gave (`complete` as `RollingAdx::complete`).
  bool open(bool isNew);
  void settle(bool complete, double adx, double plus, double minus);
  // The bar's averages become the previous bar's, as a new bar opens.
  void keepAsPrevious() {
    prevTSSma_ = tSSma_;
    prevTSEma_ = tSEma_;
    prevLowerSma_ = lowerSma_;
    prevUpperSma_ = upperSma_;
    prevLowerEma_ = lowerEma_;
    prevUpperEma_ = upperEma_;
  }

  // The history pass once every stage has a value (the cycle line on the bar before too): the
  // averages' recursions in registers and the gates, whose every bar then passes, left out. A bar
  // that would leave a stage without a value goes back through `open` and `settle`.
  struct Steady {
    rolling_detail::SeededAverages<3>::Values probCommitted;
    rolling_detail::SeededAverages<3>::Values probCurrent;
    rolling_detail::SeededAverage::Lane strength;
    rolling_detail::SeededAverage::Lane average;
    rolling_detail::SeededAverage::Lane cycle;
    // Whether a bar went through `stepSteadyRun`: before one the stages hold their own state.
    bool stepped = false;
  };
  bool steadyReady() const;
  Steady enterSteady() const;
  void leaveSteady(const Steady& s);
  // The history pass's ADX of a bar (0 where absent; `complete` as `RollingAdx::complete`).
  struct HistoryAdx {
    double adx;
    double plus;
    double minus;
    bool complete;
  };
  // The stages of a run of new bars in the steady state, each stage over the run before the next.
  struct SteadyRun {
    static constexpr std::size_t kBars = 256;
    // Slots of the outputs before bar 0: the bars before the run, for the comparisons with them.
    static constexpr std::size_t kBefore = 2;
    using Lanes = std::array<std::array<double, kBars>, 3>;
    using Slots = std::array<double, kBefore + kBars>;
    Lanes means;  // the long means of +DI, -DI and ADX: given
    Lanes curve;  // the logistic curves' `exp`s
    Lanes probs;
    Slots strengthSlots;
    Slots averageSlots;
    Slots meanSlots;
    Slots cycleSlots;
    // The bands, NaN where absent (which every comparison with them then fails, as an absent one).
    Slots lowerSmaSlots;
    Slots upperSmaSlots;
    Slots lowerEmaSlots;
    Slots upperEmaSlots;
    double* strength() { return strengthSlots.data() + kBefore; }
    double* average() { return averageSlots.data() + kBefore; }
    double* mean() { return meanSlots.data() + kBefore; }
    double* cycle() { return cycleSlots.data() + kBefore; }
    const double* strength() const { return strengthSlots.data() + kBefore; }
    const double* average() const { return averageSlots.data() + kBefore; }
    const double* mean() const { return meanSlots.data() + kBefore; }
    const double* cycle() const { return cycleSlots.data() + kBefore; }
  };
  // Bars 0 .. count - 1 of `a`, complete and with their means (`means_` took them) in `run`, up
  // to the first that would leave a stage without a value: how many, their stages in `run` and in
  // `s` except the bands; the bar that stops it and those after it changed nothing else.
  std::size_t stepSteadyRun(Steady& s, const HistoryAdx* a, std::size_t count, SteadyRun& run);
  // Bar i of a run from `stepSteadyRun`: its bands, and its values as the outputs.
  void finishSteady(const SteadyRun& run, std::size_t i);
  // Bars 0 .. count - 1 of a run from `stepSteadyRun` at once: their bands and the values of the
  // bars before into `run`, the outputs as `finishSteady` of each leaves them.
  SteadyBars finishSteadyRun(SteadyRun& run, std::size_t count);
  // `settle` past the means: the stages from the logistic curves on, with the bar's means.
  void settleMeans(double adx, double plus, double minus, double mPlus, double mMinus, double mAdx);
  // From the first stage without a value on, the later stages forget what this bar gave them.
  void skipFrom(int stage);
  // A value back inside its band since the bar before: from below it (a lower band) or above it.
  static bool crossedBack(const rolling_detail::Maybe& now, const rolling_detail::Maybe& band,
                          const rolling_detail::Maybe& before, const rolling_detail::Maybe& bandBefore, bool fromBelow);
  static double logistic(double x, double mean, double slope) { return 1.0 / (1.0 + std::exp(-(x - mean) * slope)); }

  DirectionalLogisticConfig config_;
  RollingAdx adx_;
  // The long means of +DI, -DI and ADX (lanes 0, 1, 2), fed on the same bars: one ring of
  // triples, each lane summed as a `RollingSMA` sums it.
  rolling_detail::WindowSums<3> means_;
  double perMean_;  // 1 / meanLb
  // Their logistic curves' EMAs, in the same lanes.
  rolling_detail::SeededAverages<3> probEmas_;
  RollingEMA strengthEma_;
  RollingSMA sSma_;
  RollingEMA sEma_;
  RollingEMA sSmaCycle_;
  RollingPercentileBands thresholdsSma_;
  RollingPercentileBands thresholdsEma_;
  // Whether `means_` and `probEmas_` took the newest bar.
  bool meansOpened_ = false;
  bool probsOpened_ = false;
  rolling_detail::GatedFeed strengthGate_;
  rolling_detail::GatedFeed averageGate_;
  rolling_detail::GatedFeed cycleGate_;
  rolling_detail::GatedFeed smaBandGate_;
  rolling_detail::GatedFeed emaBandGate_;
  bool barOpen_ = false;
  // Committed cycle values of the bars before, newest last; the newest bar's beside them.
  rolling_detail::ValueRing cycleRing_{2};
  rolling_detail::Maybe cycleNow_;
  rolling_detail::Maybe tStrength_;
  rolling_detail::Maybe tSSma_;
  rolling_detail::Maybe tSEma_;
  rolling_detail::Maybe lowerSma_;
  rolling_detail::Maybe upperSma_;
  rolling_detail::Maybe lowerEma_;
  rolling_detail::Maybe upperEma_;
  rolling_detail::Maybe prevTSSma_;
  rolling_detail::Maybe prevTSEma_;
  rolling_detail::Maybe prevLowerSma_;
  rolling_detail::Maybe prevUpperSma_;
  rolling_detail::Maybe prevLowerEma_;
  rolling_detail::Maybe prevUpperEma_;
};

// A run of bars in the steady state from a history pass: bar i (0 .. count() - 1) as the
// accessors would read after it, every value present. Valid until the pass goes on.
class RollingDirectionalLogisticOscillator::SteadyBars {
 public:
  std::size_t count() const { return count_; }
  double tStrength(std::size_t i) const { return run_->strength()[i]; }
  double tSSma(std::size_t i) const { return run_->mean()[i]; }
  double tSEma(std::size_t i) const { return run_->average()[i]; }
  bool mrBuy(std::size_t i) const {
    const bool sma = crossed(run_->mean(), run_->lowerSmaSlots, i, true);
    const bool ema = crossed(run_->average(), run_->lowerEmaSlots, i, true);
    return sma | ema;
  }
  bool mrSell(std::size_t i) const {
    const bool sma = crossed(run_->mean(), run_->upperSmaSlots, i, false);
    const bool ema = crossed(run_->average(), run_->upperEmaSlots, i, false);
    return sma | ema;
  }
  bool revUp(std::size_t i) const {
    const double* c = run_->cycle() + i;
    return (c[0] > c[-1]) & !(c[-1] > c[-2]);
  }
  bool revDn(std::size_t i) const {
    const double* c = run_->cycle() + i;
    return (c[0] < c[-1]) & !(c[-1] < c[-2]);
  }
  // As the above for bars i .. i + n - 1 at once, n the lanes of `Lanes` (a generic vector of
  // doubles) and lane b bar i + b; the markers as lanes of all ones where they show.
  template <typename Lanes>
  Lanes tStrengths(std::size_t i) const {
    return lanes<Lanes>(run_->strength() + i);
  }
  template <typename Lanes>
  Lanes tSSmas(std::size_t i) const {
    return lanes<Lanes>(run_->mean() + i);
  }
  template <typename Lanes>
  Lanes tSEmas(std::size_t i) const {
    return lanes<Lanes>(run_->average() + i);
  }
  template <typename Lanes>
  auto mrBuys(std::size_t i) const {
    return crossedLanes<Lanes>(run_->mean(), run_->lowerSmaSlots, i, true) |
           crossedLanes<Lanes>(run_->average(), run_->lowerEmaSlots, i, true);
  }
  template <typename Lanes>
  auto mrSells(std::size_t i) const {
    return crossedLanes<Lanes>(run_->mean(), run_->upperSmaSlots, i, false) |
           crossedLanes<Lanes>(run_->average(), run_->upperEmaSlots, i, false);
  }
  template <typename Lanes>
  auto revUps(std::size_t i) const {
    const double* c = run_->cycle() + i;
    const Lanes c0 = lanes<Lanes>(c), c1 = lanes<Lanes>(c - 1), c2 = lanes<Lanes>(c - 2);
    return (c0 > c1) & ~(c1 > c2);
  }
  template <typename Lanes>
  auto revDns(std::size_t i) const {
    const double* c = run_->cycle() + i;
    const Lanes c0 = lanes<Lanes>(c), c1 = lanes<Lanes>(c - 1), c2 = lanes<Lanes>(c - 2);
    return (c0 < c1) & ~(c1 < c2);
  }

 private:
  friend class RollingDirectionalLogisticOscillator;
  SteadyBars(const SteadyRun& run, std::size_t count) : run_(&run), count_(count) {}
  // As `crossedBack` with every value present: an absent band is a NaN, with which it fails.
  static bool crossed(const double* value, const SteadyRun::Slots& bandSlots, std::size_t i, bool fromBelow) {
    const double* band = bandSlots.data() + SteadyRun::kBefore;
    const double x = value[i], y = band[i], u = (value - 1)[i], v = (band - 1)[i];
    return fromBelow ? (u < v) & (x >= y) : (u > v) & (x <= y);
  }

  template <typename Lanes>
  static Lanes lanes(const double* from) {
    Lanes v;
    std::memcpy(&v, from, sizeof v);
    return v;
  }
  template <typename Lanes>
  static auto crossedLanes(const double* value, const SteadyRun::Slots& bandSlots, std::size_t i, bool fromBelow) {
    const double* band = bandSlots.data() + SteadyRun::kBefore + i;
    const Lanes x = lanes<Lanes>(value + i), y = lanes<Lanes>(band), u = lanes<Lanes>(value + i - 1),
                v = lanes<Lanes>(band - 1);
    if (fromBelow) return (u < v) & (x >= y);
    return (u > v) & (x <= y);
  }

  const SteadyRun* run_;
  std::size_t count_;
};

template <typename Sink>
void RollingDirectionalLogisticOscillator::addHistory(const CandlesFeed& feed, Sink&& sink) {
  if (feed.isEmpty()) return;
  const std::size_t length = feed.length();
  constexpr std::size_t kBlock = SteadyRun::kBars;
  std::array<const Candle*, kBlock> candle;
  std::array<HistoryAdx, kBlock> adx;
  auto candles = feed.readFromOldest(static_cast<std::int64_t>(length) - 1);
  Steady st{};
  SteadyRun run;
  bool steady = false;
  // A bar through `open` and `settle`; the steady state taken up again once every stage has a value.
  auto slow = [&](std::size_t k, auto&& settleIt) {
    leaveSteady(st);
    open(true);
    settleIt();
    steady = steadyReady();
    st = steady ? enterSteady() : Steady{};
    sink(*candle[k]);
  };
  for (std::size_t start = 0; start < length; start += kBlock) {
    const std::size_t n = std::min(kBlock, length - start);
    for (std::size_t k = 0; k < n; ++k) {
      candle[k] = &candles.next();
      // Both lines the prices span: a candle is a line and a half.
      CandlesFeed::readAheadOf(*candle[k]);
      CandlesFeed::readAheadOf(*candle[k], 0, 64);
    }
    adx_.addNewBars(
        n, [&](std::size_t k) { return HighLowClose{candle[k]->high(), candle[k]->low(), candle[k]->close()}; },
        [&](std::size_t k, const auto& a, const auto& plus, const auto& minus) {
          // The ADX's averages have their seeds once it steps without `add`, so asking it is exact.
          adx[k] = HistoryAdx{a.value_or(0.0), plus.value_or(0.0), minus.value_or(0.0),
                              a && plus && minus && adx_.isInitialized()};
        });
    for (std::size_t k = 0; k < n;) {
      const HistoryAdx& a = adx[k];
      if (!steady) {
        slow(k, [&] { settle(a.complete, a.adx, a.plus, a.minus); });
        ++k;
        continue;
      }
      // The means of the bars up to the first that would leave the steady state. An incomplete bar
      // stops it before the means; the means stop on a bar they took.
      std::size_t complete = k;
      while (complete < n && adx[complete].complete) ++complete;
      const std::size_t given = means_.addFullBars(
          complete - k,
          [&](std::size_t i) {
            const HistoryAdx& b = adx[k + i];
            return rolling_detail::WindowSums<3>::Values{b.plus, b.minus, b.adx};
          },
          [&](std::size_t i, const rolling_detail::WindowSums<3>::Values& sums) {
            run.means[0][i] = sums[0] * perMean_;
            run.means[1][i] = sums[1] * perMean_;
            run.means[2][i] = sums[2] * perMean_;
          });
      const std::size_t end = k + given;
      const bool meansTook = end < complete;
      const std::size_t stepped = stepSteadyRun(st, adx.data() + k, end - k, run);
      if constexpr (std::is_invocable_v<Sink&, const SteadyBars&>) {
        if (stepped != 0) {
          const SteadyBars bars = finishSteadyRun(run, stepped);
          sink(bars);
        }
      } else {
        for (std::size_t i = 0; i < stepped; ++i) {
          finishSteady(run, i);
          sink(*candle[k + i]);
        }
      }
      // A bar whose stages would go without a value, and the bars after it whose means are taken.
      for (std::size_t i = stepped; i < end - k; ++i) {
        const HistoryAdx& b = adx[k + i];
        slow(k + i, [&] {
          meansOpened_ = true;
          settleMeans(b.adx, b.plus, b.minus, run.means[0][i], run.means[1][i], run.means[2][i]);
        });
      }
      k = end;
      if (k == n) break;
      const HistoryAdx& b = adx[k];
      slow(k, [&] {
        // A second add of the same bar leaves the means as the first did.
        if (meansTook) meansOpened_ = true;
        settle(b.complete, b.adx, b.plus, b.minus);
      });
      ++k;
    }
  }
  if (steady) leaveSteady(st);
}

inline bool RollingDirectionalLogisticOscillator::steadyReady() const {
  return tStrength_ && tSSma_ && tSEma_ && cycleNow_ && !cycleRing_.empty() && lowerSma_ && upperSma_ && lowerEma_ &&
         upperEma_ && probEmas_.hasValue() && strengthEma_.seeded().pastSeed() && sEma_.seeded().pastSeed() &&
         sSmaCycle_.seeded().pastSeed();
}

inline RollingDirectionalLogisticOscillator::Steady RollingDirectionalLogisticOscillator::enterSteady() const {
  // The committed values are unused until the first step sets them.
  return Steady{probEmas_.values(), probEmas_.values(), strengthEma_.seeded().lane(), sEma_.seeded().lane(),
                sSmaCycle_.seeded().lane(), false};
}

inline void RollingDirectionalLogisticOscillator::leaveSteady(const Steady& s) {
  if (!s.stepped) return;
  probEmas_.endSteps(s.probCommitted, s.probCurrent);
  strengthEma_.seeded().endLane(s.strength);
  sEma_.seeded().endLane(s.average);
  sSmaCycle_.seeded().endLane(s.cycle);
  // As the last bar's `settle` left them: every stage took it.
  meansOpened_ = true;
  probsOpened_ = true;
  strengthGate_.endRun(true);
  averageGate_.endRun(true);
  cycleGate_.endRun(true);
  smaBandGate_.endRun(true);
  emaBandGate_.endRun(true);
  barOpen_ = true;
}

inline std::size_t RollingDirectionalLogisticOscillator::stepSteadyRun(Steady& s, const HistoryAdx* a,
                                                                     std::size_t count, SteadyRun& run) {
  if (count == 0) return 0;
  const double slope = config_.slope;
  for (std::size_t i = 0; i < count; ++i) {
    run.curve[0][i] = -(a[i].plus - run.means[0][i]) * slope;
    run.curve[1][i] = -(a[i].minus - run.means[1][i]) * slope;
    run.curve[2][i] = -(a[i].adx - run.means[2][i]) * slope;
  }
  // The bars' `exp`s do not wait on each other here, as they would bar by bar behind the averages.
  for (auto& lane : run.curve) {
    for (std::size_t i = 0; i < count; ++i) lane[i] = std::exp(lane[i]);
  }
  const double alpha = probEmas_.alpha();
  const double rest = probEmas_.oneMinusAlpha();
  const double scale = config_.oscScale;
  double pPlus = s.probCurrent[0];
  double pMinus = s.probCurrent[1];
  double pAdx = s.probCurrent[2];
  std::size_t finite = 0;
  for (; finite < count; ++finite) {
    const std::size_t i = finite;
    const double nPlus = alpha * (1.0 / (1.0 + run.curve[0][i])) + rest * pPlus;
    const double nMinus = alpha * (1.0 / (1.0 + run.curve[1][i])) + rest * pMinus;
    const double nAdx = alpha * (1.0 / (1.0 + run.curve[2][i])) + rest * pAdx;
    if (!(std::isfinite(nPlus) && std::isfinite(nMinus) && std::isfinite(nAdx))) [[unlikely]] break;
    pPlus = nPlus;
    pMinus = nMinus;
    pAdx = nAdx;
    run.probs[0][i] = pPlus;
    run.probs[1][i] = pMinus;
    run.probs[2][i] = pAdx;
    run.strength()[i] = (pPlus - pMinus) * pAdx * scale * 2.0;
  }
  for (std::size_t i = 0; i < finite; ++i) run.strength()[i] = std::exp(run.strength()[i]);
  std::size_t n = 0;
  for (; n < finite; ++n) {
    const double e = run.strength()[n];
    const double strength = s.strength.step((e - 1.0) / (e + 1.0));
    if (!std::isfinite(strength)) [[unlikely]] break;
    s.strength.take(strength);
    run.strength()[n] = strength;
    const double average = s.average.step(strength);
    s.average.take(average);
    run.average()[n] = average;
  }
  if (n == 0) return 0;
  sSma_.addNewBarsOf(run.strength(), n, [&](std::size_t i, RollingReading<double> mean) {
    run.mean()[i] = mean.value;
    const double cycle = s.cycle.step(mean.value);
    s.cycle.take(cycle);
    run.cycle()[i] = cycle;
  });
  s.stepped = true;
  s.probCommitted = n >= 2 ? rolling_detail::SeededAverages<3>::Values{run.probs[0][n - 2], run.probs[1][n - 2],
                                                                        run.probs[2][n - 2]}
                           : s.probCurrent;
  s.probCurrent = {run.probs[0][n - 1], run.probs[1][n - 1], run.probs[2][n - 1]};
  return n;
}

inline void RollingDirectionalLogisticOscillator::finishSteady(const SteadyRun& run, std::size_t i) {
  // The open of the bar: the bar before becomes the previous one.
  cycleRing_.push(*cycleNow_);
  keepAsPrevious();
  const double mean = run.mean()[i];
  const double average = run.average()[i];
  RollingPercentileBands::addPair(thresholdsSma_, ValueInput{true, mean}, thresholdsEma_, ValueInput{true, average});
  tStrength_ = run.strength()[i];
  tSSma_ = mean;
  tSEma_ = average;
  cycleNow_ = run.cycle()[i];
  lowerSma_ = thresholdsSma_.lower();
  upperSma_ = thresholdsSma_.upper();
  lowerEma_ = thresholdsEma_.lower();
  upperEma_ = thresholdsEma_.upper();
}

inline RollingDirectionalLogisticOscillator::SteadyBars RollingDirectionalLogisticOscillator::finishSteadyRun(
    SteadyRun& run, std::size_t count) {
  constexpr std::size_t before = SteadyRun::kBefore;
  // Every output has a value on the bar before a run and the cycle line one on a bar before that,
  // as `steadyReady` or the run before left them.
  run.meanSlots[before - 1] = *tSSma_;
  run.averageSlots[before - 1] = *tSEma_;
  run.cycleSlots[before - 1] = *cycleNow_;
  run.cycleSlots[before - 2] = cycleRing_.fromNewest(0);
  run.lowerSmaSlots[before - 1] = lowerSma_.value_or(kNaN);
  run.upperSmaSlots[before - 1] = upperSma_.value_or(kNaN);
  run.lowerEmaSlots[before - 1] = lowerEma_.value_or(kNaN);
  run.upperEmaSlots[before - 1] = upperEma_.value_or(kNaN);
  const double* mean = run.mean();
  const double* average = run.average();
  thresholdsSma_.addNewBars(mean, count, run.lowerSmaSlots.data() + before, run.upperSmaSlots.data() + before);
  thresholdsEma_.addNewBars(average, count, run.lowerEmaSlots.data() + before, run.upperEmaSlots.data() + before);
  // The opens of the bars pushed the cycle of the bar before each; the ring keeps the newest two.
  const double* cycle = run.cycle();
  const auto last = static_cast<std::ptrdiff_t>(count) - 1;
  for (std::ptrdiff_t j = std::max<std::ptrdiff_t>(-1, last - 2); j < last; ++j) cycleRing_.push(cycle[j]);
  // The bands present are values of the window, never NaN.
  auto band = [](double v) { return std::isnan(v) ? rolling_detail::Maybe() : rolling_detail::Maybe(v); };
  prevTSSma_ = mean[last - 1];
  prevTSEma_ = average[last - 1];
  if (count >= 2) {
    prevLowerSma_ = band(run.lowerSmaSlots[before + count - 2]);
    prevUpperSma_ = band(run.upperSmaSlots[before + count - 2]);
    prevLowerEma_ = band(run.lowerEmaSlots[before + count - 2]);
    prevUpperEma_ = band(run.upperEmaSlots[before + count - 2]);
  } else {
    prevLowerSma_ = lowerSma_;
    prevUpperSma_ = upperSma_;
    prevLowerEma_ = lowerEma_;
    prevUpperEma_ = upperEma_;
  }
  tStrength_ = run.strength()[last];
  tSSma_ = mean[last];
  tSEma_ = average[last];
  cycleNow_ = cycle[last];
  lowerSma_ = thresholdsSma_.lower();
  upperSma_ = thresholdsSma_.upper();
  lowerEma_ = thresholdsEma_.lower();
  upperEma_ = thresholdsEma_.upper();
  return SteadyBars(run, count);
}

// Inline: the history pass asks them on every candle.

inline std::optional<double> RollingDirectionalLogisticOscillator::cycle(std::size_t i) const {
  if (cycleNow_) {
    if (i == 0) return *cycleNow_;
    --i;
  }
  if (i < cycleRing_.size()) return cycleRing_.fromNewest(i);
  return std::nullopt;
}

// `&` rather than `&&`: the comparisons follow the averages and turn often, so branches on them
// mispredict; an absent value reads as a plain number its presence masks out.
inline bool RollingDirectionalLogisticOscillator::crossedBack(const rolling_detail::Maybe& now,
                                                              const rolling_detail::Maybe& band,
                                                              const rolling_detail::Maybe& before,
                                                              const rolling_detail::Maybe& bandBefore, bool fromBelow) {
  const bool n = now.has_value();
  const bool l = band.has_value();
  const bool p = before.has_value();
  const bool q = bandBefore.has_value();
  const double x = *now, y = *band, u = *before, v = *bandBefore;
  const bool below = (u < v) & (x >= y);
  const bool above = (u > v) & (x <= y);
  return n & l & p & q & (fromBelow ? below : above);
}

inline bool RollingDirectionalLogisticOscillator::mrBuy() const {
  const bool sma = crossedBack(tSSma_, lowerSma_, prevTSSma_, prevLowerSma_, true);
  const bool ema = crossedBack(tSEma_, lowerEma_, prevTSEma_, prevLowerEma_, true);
  return sma | ema;
}

inline bool RollingDirectionalLogisticOscillator::mrSell() const {
  const bool sma = crossedBack(tSSma_, upperSma_, prevTSSma_, prevUpperSma_, false);
  const bool ema = crossedBack(tSEma_, upperEma_, prevTSEma_, prevUpperEma_, false);
  return sma | ema;
}

inline bool RollingDirectionalLogisticOscillator::revUp() const {
  if (cycleCount() < 3) return false;
  const double c0 = *cycle(0);
  const double c1 = *cycle(1);
  const double c2 = *cycle(2);
  return (c0 > c1) & !(c1 > c2);
}

inline bool RollingDirectionalLogisticOscillator::revDn() const {
  if (cycleCount() < 3) return false;
  const double c0 = *cycle(0);
  const double c1 = *cycle(1);
  const double c2 = *cycle(2);
  return (c0 < c1) & !(c1 < c2);
}

}  // namespace zedevid
