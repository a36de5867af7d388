#pragma once

// The Waddah Attar explosion in its own pane: the change of the MACD line times a sensitivity,
// split into an up block and a down block ("UpTrend Block", "DownTrend Block", coloured by whether
// they grow), the width of Bollinger bands on the close ("ExplosionLine") and 3.7 long average true
// ranges ("DeadZoneLine"). The block colours carry the state conditions read, so no style input
// recolours them. Every copy builds a fresh calculator from the current inputs; everything runs on
// the engine's thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/volatility/rolling_channels.h"

namespace zedevid {

class RollingWaddahAttar {
 public:
  RollingWaddahAttar(int channelLength, int fastLength, int sensitivity, int slowLength, double mult);

  void add(const FeedIndexInput& input);
  void clear();

  bool ready() const { return latest().ready; }
  double trendUp() const { return latest().trendUp; }
  double trendDown() const { return latest().trendDown; }
  // The blocks of the previous candle, once it had them (a candle that had them passes them on).
  std::optional<double> prevTrendUp() const {
    return committed().ready ? std::optional<double>(committed().trendUp) : std::nullopt;
  }
  std::optional<double> prevTrendDown() const {
    return committed().ready ? std::optional<double>(committed().trendDown) : std::nullopt;
  }
  double explosionLine() const { return latest().explosionLine; }
  double deadZoneLine() const { return latest().deadZoneLine; }

 private:
  int sensitivity_;
  // The MACD line of a signal length of 1, whose signal is the line itself: the two averages alone.
  RollingEMA fast_;
  RollingEMA slow_;
  // What that signal would have seen: whether the line was fed on the newest bar, whether its
  // latest feed there was a finite number, and whether a bar before ended on one.
  bool lineFed_ = false;
  bool lineFinite_ = false;
  bool lineSeen_ = false;
  // The Bollinger bands' window, read as the bands read it: the basis and deviation once the window
  // is full, and no bands where either edge is not finite.
  RollingMeanStDev bands_;
  double mult_;
  // Wilder's average of the true range over 100 candles; the kind never switches it.
  RunningMovingAverage range_;
  // Plain pairs: written and read back on every candle (see `Maybe`).
  rolling_detail::Maybe prevMacd_;
  rolling_detail::Maybe macd_;
  struct Outputs {
    bool ready = false;
    double trendUp = 0.0;
    double trendDown = 0.0;
    double explosionLine = 0.0;
    double deadZoneLine = 0.0;
  };
  // The newest candle's outputs and those the previous candle left: a live tick that has no value
  // any more gives the latter back, as one pass over the final candles keeps them. A new candle
  // swaps the two slots instead of copying the outputs, which would read back in one wide load
  // what the previous add has just stored field by field.
  const Outputs& latest() const { return outputs_[latest_]; }
  const Outputs& committed() const { return outputs_[latest_ ^ 1U]; }
  Outputs outputs_[2];
  unsigned latest_ = 0;
};

struct WaddahAttarSettings {
  int sensitivity = 150;
  int fastLength = 20;
  int slowLength = 40;
  int channelLength = 20;
  double mult = 2.0;
  bool showExplosionLine = true;
  bool showDeadZoneLine = true;
};

class WaddahAttarExplosionIndicator final
    : public IndicatorKind<WaddahAttarExplosionIndicator, RollingWaddahAttar, WaddahAttarSettings> {
 public:
  using Settings = WaddahAttarSettings;

  // The saved inputs reach the settings through the input callbacks; the copy the engine makes
  // builds the calculator from them.
  static std::unique_ptr<WaddahAttarExplosionIndicator> make(std::int64_t id,
                                                             const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override {
    return {"UpTrend Block", "DownTrend Block", "ExplosionLine", "DeadZoneLine"};
  }
  bool isColorOverridden(std::string_view curveName) const override {
    return curveName != "UpTrend Block" && curveName != "DownTrend Block";
  }
  void resetState() override;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  PlotList rowPlots(std::uint32_t row) const override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  static const Bindings& inputBindings();
  static std::shared_ptr<RollingWaddahAttar> calculatorFor(const Settings& s);
  // A copy computes with a new calculator of the current parameters.
  void adoptAsCopy(const WaddahAttarExplosionIndicator&) { calculator_ = calculatorFor(settings_); }
  WaddahAttarExplosionIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingWaddahAttar> calculator);
  WaddahAttarExplosionIndicator(const WaddahAttarExplosionIndicator&) = default;
};

}  // namespace zedevid
