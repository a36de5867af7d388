#pragma once

// The Hull Suite over the price: a Hull-type average of a candle price ("MHULL") and the same line
// two candles earlier ("SHULL"), coloured by their order, with the band between them filled. The
// length is scaled by a multiplier; the thma variation takes half of it.
//
// "Show Hull MA from X timeframe? (good for scalping)", "Higher timeframe" and "Color candles based
// on Hull's Trend?" are stored and offered only: they change no plot.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/rolling/smoothing_switcher.h"

namespace zedevid {

struct HullSuiteSettings {
  CandleSource source = CandleSource::close;
  SmoothType hullVariation = SmoothType::hma;
  int length = 55;
  double lengthMultiplier = 1.0;
  bool useHtf = false;
  std::string htf = "240";
  bool switchColor = true;
  bool candleCol = false;
  bool visualSwitch = true;
  int thickness = 1;        // 1 to 10
  int transparency = 40;    // 0 to 100
  SharedColor colorUp{0xFF00FF00};
  SharedColor colorDown{0xFFFF0000};
  SharedColor colorNeutral{0xFFFF9800};
};

class HullSuiteIndicator final : public IndicatorKind<HullSuiteIndicator, SmoothingSwitcher, HullSuiteSettings> {
 public:
  using Settings = HullSuiteSettings;

  // Reads no input itself: the saved inputs reach the settings through the input callbacks.
  static std::unique_ptr<HullSuiteIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();
  // The switcher's length: trunc(length x multiplier), halved for thma, at least 1.
  static int effectiveLength(const Settings& s);

  std::vector<std::string> availableCurveNames() const override { return {"MHULL", "SHULL"}; }
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
  // The two lines are coloured by the trend at each candle.
  bool isColorOverridden(std::string_view) const override { return false; }
  std::vector<Fill> fills() const override;
  void resetState() override;
  void initInputsIndicators(const std::vector<InputIndicator>& savedInputs) override;
  std::string translateInputTitle(const std::string& title) const override;
  InputValue migrateInputValue(const std::string& title, const InputValue& value) const override;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  PlotList rowPlots(std::uint32_t row) const override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  static const Bindings& inputBindings();
  void reconfigureSwitcher();
  HullSuiteIndicator(std::int64_t id, Settings settings, std::shared_ptr<SmoothingSwitcher> calculator);
  HullSuiteIndicator(const HullSuiteIndicator&) = default;
};

}  // namespace zedevid
