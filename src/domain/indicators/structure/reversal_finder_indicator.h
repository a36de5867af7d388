#pragma once

// Reversal finder: a long reversal is an unusually wide candle that pierces the lowest low of the
// candles before it and closes near its own high; a short reversal is the mirror. Labels go on the
// candle; two more mark the long ones on a rising candle and the short ones on a falling candle.
// The calculator keeps a sorted record of the labelled candles, so that "which side was the last
// label" is a binary search rather than a walk back through the history.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/core/enum_traits.h"
#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/range_statistics.h"

namespace zedevid {

enum class ReversalFinderSignal { longSignal, shortSignal, longSignalWithUpCandle, shortSignalWithDownCandle };

template <>
struct EnumTraits<ReversalFinderSignal> {
  static constexpr std::string_view typeName = "ReversalFinderSignal";
  static constexpr std::array<std::string_view, 4> names{"longSignal", "shortSignal", "longSignalWithUpCandle",
                                                         "shortSignalWithDownCandle"};
};

struct ReversalFinderConfig {
  int lookBackPeriod = 20;
  double rangeMultiplier = 1.5;
  double rangeThreshold = 50.0;
  int smaPeriod = 20;
  bool operator==(const ReversalFinderConfig&) const = default;
};

struct ReversalFinderValue {
  std::optional<double> averageRange;
  std::optional<double> highestHigh;
  std::optional<double> lowestLow;
  bool longSignal = false;
  bool shortSignal = false;
};

class RollingReversalFinder {
 public:
  explicit RollingReversalFinder(ReversalFinderConfig config = {});
  void add(const Candle& candle, bool isNewCandle);
  ReversalFinderValue currentValue() const;
  bool isInitialized() const;
  // Any change stores all four values, resizes the windows and clears.
  void reconfigure(const ReversalFinderConfig& config);
  void clear();
  const ReversalFinderConfig& config() const { return config_; }

 private:
  ReversalFinderConfig config_;
  RollingLowestLow lowest_;
  RollingHighestHigh highest_;
  RollingSMA ranges_;
  // The prices of the newest candle and of the one before, as far as the signals read them.
  struct Prices {
    double high;
    double low;
    double close;
  };
  std::optional<Prices> current_;
  std::optional<Prices> previous_;
};

// The calculator of the kind: the reversal finder and the labelled candles by serial (0 for the
// first candle of the history pass).
struct ReversalFinderState {
  RollingReversalFinder finder;
  struct Label {
    std::int64_t serial;
    bool longSignal;
    bool shortSignal;
  };
  std::vector<Label> labels;
  std::int64_t newestSerial = -1;
  void clear() {
    finder.clear();
    labels.clear();
    newestSerial = -1;
  }
};

struct ReversalFinderSettings {
  int lookBackPeriod = 20;
  int smaPeriod = 20;
  double rangeMultiplier = 1.5;
  int rangeThreshold = 50;
};

class ReversalFinderIndicator final
    : public IndicatorKind<ReversalFinderIndicator, ReversalFinderState, ReversalFinderSettings> {
 public:
  using Settings = ReversalFinderSettings;
  static std::unique_ptr<ReversalFinderIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();
  std::vector<std::string> availableCurveNames() const override;
  void resetState() override;

  // Walking from candle `index` of the history towards older candles, the first labelled candle
  // carries a "Long signal" (looked at first on a candle with both) / a "Short signal".
  bool lastReversalFinderIsLongSignal(std::int64_t index) const { return lastLabelIs(index, true); }
  bool lastReversalFinderIsShortSignal(std::int64_t index) const { return lastLabelIs(index, false); }

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  PlotList rowPlots(std::uint32_t row) const override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  static const Bindings& inputBindings();
  ReversalFinderIndicator(std::int64_t id, std::shared_ptr<ReversalFinderState> calculator);
  ReversalFinderIndicator(const ReversalFinderIndicator&) = default;
  void reconfigureCalculator();
  bool lastLabelIs(std::int64_t index, bool longSide) const;
};

}  // namespace zedevid
