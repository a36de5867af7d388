#pragma once

// Averages whose smoothing adapts to the data or follows a published filter design: the Jurik-style
// average, the deviation-scaled average with a super smoother, the Kijun v2 baseline, the
// trend-regularity adaptive average, the volatility-adjusted average and the modular filter.
// Each keeps its state as of the end of the previous bar and recomputes the newest bar from it; a
// bar with a non-finite input or result is a gap that leaves that state untouched.

#include <memory>
#include <optional>

#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/rolling/rolling_calculation.h"
#include "domain/indicators/rolling/rolling_window.h"

namespace zedevid {

struct JmaConfig {
  int length;
  int phase;
  int power;
};

struct EdsmaConfig {
  int length;     // the deviation window and the alpha scale
  int ssfLength;  // the super smoother's length
  int ssfPoles;   // 2, or any other value for three poles
};

struct KijunV2Config {
  int kidiv;  // divisor of the conversion window
  int length;
};

struct VamaConfig {
  int length;              // the central EMA's length
  int volatilityLookback;  // the deviation window
};

struct ModularFilterConfig {
  double beta;
  bool feedback;
  int length;
  double z;  // feedback weight
};

class RollingJma final : public rolling_detail::CalculationBase<RollingJma, ValueCalculation> {
 public:
  explicit RollingJma(const JmaConfig& config);

  void add(const ValueInput& input) override;
  std::optional<double> currentValue() const override { return gap_ ? std::nullopt : current_.output; }
  void clear() override;

  double phaseRatio() const { return phaseRatio_; }

  // `count` new bars of two averages side by side, as `add` of each bar after the other on each:
  // bar i of `a` is worth xa[i] and its reading (`currentValue` then) goes to ra[i], likewise for
  // `b`. Each recursion waits on the bar before; stepped together, one computes while the other
  // waits.
  static void addNewBarsSideBySide(RollingJma& a, const double* xa, RollingReading<double>* ra, RollingJma& b,
                                   const double* xb, RollingReading<double>* rb, std::size_t count);

 private:
  struct State {
    rolling_detail::Maybe e0;
    rolling_detail::Maybe e1;
    rolling_detail::Maybe e2;
    rolling_detail::Maybe output;
  };
  // The state of a run of new bars as plain values.
  struct Lane;
  // The recursion's step from `p` with `x` into `next`, left as it was where a value is not finite;
  // gives whether it was taken.
  [[gnu::always_inline]] static bool step(const State& p, double x, double alpha, double beta, double phaseRatio,
                                          double oneMinusAlphaSq, double alphaSq, State& next);

  JmaConfig config_;
  double phaseRatio_;
  double beta_;
  double alpha_;
  double oneMinusAlphaSq_;
  double alphaSq_;
  State committed_;
  State current_;
  bool barOpen_ = false;
  bool gap_ = true;
};

class RollingEdsma final : public rolling_detail::CalculationBase<RollingEdsma, ValueCalculation> {
 public:
  explicit RollingEdsma(const EdsmaConfig& config);

  void add(const ValueInput& input) override;
  std::optional<double> currentValue() const override { return gap_ ? std::nullopt : output_; }
  void clear() override;

 private:
  void commit();

  EdsmaConfig config_;
  rolling_detail::ValueRing inputs_{3};  // the committed inputs 1 to 3 bars back
  rolling_detail::ValueRing smoothed_;   // the committed smoother values
  double smoothed1_ = 0.0;               // committed smoother values 1, 2 and 3 bars back
  double smoothed2_ = 0.0;
  double smoothed3_ = 0.0;
  rolling_detail::Maybe previousOutput_;
  double c1_ = 0.0;
  double c2_ = 0.0;
  double c3_ = 0.0;
  double c4_ = 0.0;
  bool barOpen_ = false;
  bool gap_ = true;
  double input_ = 0.0;
  double smoothedNow_ = 0.0;
  rolling_detail::Maybe output_;
};

class RollingKijunV2 final : public rolling_detail::CalculationBase<RollingKijunV2, HighLowCalculation> {
 public:
  explicit RollingKijunV2(const KijunV2Config& config);

  void add(const HighLowInput& input) override;
  std::optional<double> currentValue() const override { return value_; }
  void clear() override;

  int conversionLength() const { return conversionLength_; }

 private:
  void commit();

  int length_;
  int conversionLength_;
  rolling_detail::SlidingExtreme<rolling_detail::Greater> highsK_;
  rolling_detail::SlidingExtreme<rolling_detail::Less> lowsK_;
  rolling_detail::SlidingExtreme<rolling_detail::Greater> highsC_;
  rolling_detail::SlidingExtreme<rolling_detail::Less> lowsC_;
  std::int64_t committedBars_ = 0;
  bool barOpen_ = false;
  bool pending_ = false;
  double pendingHigh_ = 0.0;
  double pendingLow_ = 0.0;
  rolling_detail::Maybe value_;
};

// Adapts by the share of bars that made a new high or low of the window: present from bar length
// (that bar's close), adapting from bar 2 x length.
class RollingTrama final : public rolling_detail::CalculationBase<RollingTrama, HighLowCloseCalculation> {
 public:
  explicit RollingTrama(int length);

  void add(const HighLowCloseInput& input) override;
  std::optional<double> currentValue() const override { return gap_ ? std::nullopt : current_.output; }
  void reconfigure(int length);
  void clear() override;

 private:
  struct State {
    rolling_detail::Maybe highest;
    rolling_detail::Maybe lowest;
    rolling_detail::Maybe output;
  };

  int length_;
  RollingHighestHigh highest_;
  RollingLowestLow lowest_;
  RollingSMA hits_;
  rolling_detail::GatedFeed hitsGate_;
  State committed_;
  State current_;
  bool barOpen_ = false;
  bool gap_ = true;
};

class RollingVama final : public rolling_detail::CalculationBase<RollingVama, ValueCalculation> {
 public:
  explicit RollingVama(const VamaConfig& config);

  void add(const ValueInput& input) override;
  std::optional<double> currentValue() const override { return gap_ ? std::nullopt : output_; }
  void clear() override;

 private:
  void commit();

  VamaConfig config_;
  double alpha_;
  // Input minus middle of the committed bars within the lookback; a scan from the newest keeps the
  // newest of equal values.
  rolling_detail::SlidingExtreme<rolling_detail::Greater, true> ups_;
  rolling_detail::SlidingExtreme<rolling_detail::Less, true> downs_;
  rolling_detail::Maybe previousMiddle_;
  bool barOpen_ = false;
  bool gap_ = true;
  double middle_ = 0.0;
  double deviation_ = 0.0;
  rolling_detail::Maybe output_;
};

class RollingModularFilter final : public rolling_detail::CalculationBase<RollingModularFilter, ValueCalculation> {
 public:
  explicit RollingModularFilter(const ModularFilterConfig& config);

  void add(const ValueInput& input) override;
  std::optional<double> currentValue() const override { return gap_ ? std::nullopt : current_.output; }
  void clear() override;

  // 1 while the filtered input rides the upper band, 0 on the lower band.
  double trendState() const { return current_.trend; }

 private:
  struct State {
    rolling_detail::Maybe output;
    rolling_detail::Maybe upper;
    rolling_detail::Maybe lower;
    double trend = 0.0;
  };

  ModularFilterConfig config_;
  double alpha_;
  State committed_;
  State current_;
  bool barOpen_ = false;
  bool gap_ = true;
};

}  // namespace zedevid
