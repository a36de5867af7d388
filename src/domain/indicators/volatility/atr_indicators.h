#pragma once

// The average true range in its own pane ("ATR") and the ATR bands over the price chart ("ATR
// Upper Band" and "ATR Lower Band", a candle price plus and minus a multiple of the ATR), which the
// trading engine reads by title for its stops, targets and sizing; a band without a value tells it
// that no level exists at that candle.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "domain/indicators/indicator.h"
#include "domain/indicators/rolling/range_statistics.h"

namespace zedevid {

class ATRIndicator final : public Indicator {
 public:
  struct Settings {
    int length = 14;
    SmoothType smoothType = SmoothType::rma;
    double strokeWidth = 1.5;
    SharedColor color{0xFFB71C1C};
    bool curveIsVisible = true;
  };

  // Takes "length", "smoothType", "atrStrokeWidth", "atrColor" and "atrIsVisible" from the saved
  // inputs by exact title (a later entry wins); a value of another kind fails with a `TypeError`.
  static std::unique_ptr<ATRIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<InputIndicator> createDefaultInputs() override;
  // The copy gets a clone of the calculator, not the same one.
  std::unique_ptr<Indicator> copyWith() const override;
  std::unique_ptr<Indicator> deepClone() const override;
  std::vector<std::string> availableCurveNames() const override { return {"ATR"}; }
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
  void resetState() override;

  const Settings& settings() const { return settings_; }
  const AverageTrueRange& calculator() const { return *calculator_; }

 protected:
  PlotList calculate(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history) override;

 private:
  friend class Indicator;
  ATRIndicator(std::int64_t id, Settings settings, std::shared_ptr<AverageTrueRange> calculator);
  ATRIndicator(const ATRIndicator&) = default;

  Settings settings_;
  // The settings as this instance was built, which the calculation draws with.
  Settings drawn_;
  std::shared_ptr<AverageTrueRange> calculator_;
};

class ATRBandsIndicator final : public Indicator {
 public:
  struct Settings {
    int period = 14;
    double multiplier = 3.2;
    SmoothType smoothType = SmoothType::rma;
    CandleSource candleSource = CandleSource::close;
  };

  // Takes "period", "multiplier", "smoothType" and "candleSource" from the saved inputs by exact
  // title (a later entry wins); a value of another kind fails with a `TypeError`.
  static std::unique_ptr<ATRBandsIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<InputIndicator> createDefaultInputs() override;
  std::unique_ptr<Indicator> copyWith() const override;
  std::unique_ptr<Indicator> deepClone() const override;
  std::vector<std::string> availableCurveNames() const override { return {"ATR Upper Band", "ATR Lower Band"}; }
  void resetState() override;

  const Settings& settings() const { return settings_; }
  const AverageTrueRange& calculator() const { return *calculator_; }

 protected:
  PlotList calculate(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history) override;

 private:
  friend class Indicator;
  ATRBandsIndicator(std::int64_t id, Settings settings, std::shared_ptr<AverageTrueRange> calculator);
  ATRBandsIndicator(const ATRBandsIndicator&) = default;

  Settings settings_;
  // The period (for the skip of the oldest candles), multiplier and source as this instance was
  // built, which the calculation works with.
  Settings drawn_;
  std::shared_ptr<AverageTrueRange> calculator_;
};

}  // namespace zedevid
