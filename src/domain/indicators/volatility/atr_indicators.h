#pragma once

// The average true range in its own pane ("ATR") and the ATR bands over the price chart ("ATR
// Upper Band" and "ATR Lower Band", a candle price plus and minus a multiple of the ATR), which the
// trading engine reads by title for its stops, targets and sizing; a band without a value tells it
// that no level exists at that candle.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/rolling/range_statistics.h"

namespace zedevid {

struct ATRSettings {
  int length = 14;
  SmoothType smoothType = SmoothType::rma;
  double strokeWidth = 1.5;
  SharedColor color{0xFFB71C1C};
  bool curveIsVisible = true;
};

class ATRIndicator final : public IndicatorKind<ATRIndicator, AverageTrueRange, ATRSettings> {
 public:
  using Settings = ATRSettings;

  // Takes "length", "smoothType", "atrStrokeWidth", "atrColor" and "atrIsVisible" from the saved
  // inputs by exact title (a later entry wins); a value of another kind fails with a `TypeError`.
  static std::unique_ptr<ATRIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"ATR"}; }
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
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
  // A copy gets a clone of the calculator, not the same one.
  void adoptAsCopy(const ATRIndicator&) { ownCalculator(); }
  ATRIndicator(std::int64_t id, Settings settings, std::shared_ptr<AverageTrueRange> calculator);
  ATRIndicator(const ATRIndicator&) = default;
};

struct ATRBandsSettings {
  int period = 14;
  double multiplier = 3.2;
  SmoothType smoothType = SmoothType::rma;
  CandleSource candleSource = CandleSource::close;
};

class ATRBandsIndicator final : public IndicatorKind<ATRBandsIndicator, AverageTrueRange, ATRBandsSettings> {
 public:
  using Settings = ATRBandsSettings;

  // Takes "period", "multiplier", "smoothType" and "candleSource" from the saved inputs by exact
  // title (a later entry wins); a value of another kind fails with a `TypeError`.
  static std::unique_ptr<ATRBandsIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"ATR Upper Band", "ATR Lower Band"}; }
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
  ATRBandsIndicator(std::int64_t id, Settings settings, std::shared_ptr<AverageTrueRange> calculator);
  ATRBandsIndicator(const ATRBandsIndicator&) = default;
};

}  // namespace zedevid
