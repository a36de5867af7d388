#pragma once

// QQE Mod in its own pane: "QQE Line" (the secondary trailing level), the secondary smoothed RSI as
// one of the columns "QQE Up", "QQE Down" or "Histo", and a "Zero Line". The two QQE groups share
// their input titles; an input's group tells them apart, and saved settings of the older form (own
// titles, no group) reach the group they belong to. Conditions ask for first blue and red bars.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/oscillators/qqe_mod.h"

namespace zedevid {

struct QQEModSettings {
  int rsiLength = 6;
  int rsiSmoothing = 5;
  double fastQQEFactor = 3.0;
  int threshold = 3;
  CandleSource rsiSource = CandleSource::close;
  int bollingerBandLength = 50;
  double bollingerBandMultiplier = 0.35;
  int rsiPeriod2 = 6;
  int rsiSmoothing2 = 5;
  double fastQQEFactor2 = 1.61;
  int threshold2 = 3;
  CandleSource rsiSource2 = CandleSource::close;
  SharedColor qqeLineColor{0xFFFFFFFF};
  SharedColor qqeUpColor{0xFF00C3FF};
  SharedColor qqeDownColor{0xFFFF0062};
  SharedColor histoColor{0xCC707070};
  double zeroLineLevel = 0.0;
  bool qqeLineIsVisible = true;
  bool histoIsVisible = true;
  bool qqeUpIsVisible = true;
  bool qqeDownIsVisible = true;
  bool zeroLineIsVisible = true;
  double qqeLineStrokeWidth = 2.0;
  double histoStrokeWidth = 1.0;
  double qqeUpStrokeWidth = 1.0;
  double qqeDownStrokeWidth = 1.0;
  double zeroLineStrokeWidth = 1.0;
  PlotStyle qqeLineStyle = PlotStyle::line;
  PlotStyle histoStyle = PlotStyle::histogram;
  PlotStyle qqeUpStyle = PlotStyle::histogram;
  PlotStyle qqeDownStyle = PlotStyle::histogram;
  PlotStyle zeroLineStyle = PlotStyle::line;
  SharedColor zeroLineColor{0xFFFFFFFF};
};

// The two calculators the copies share. The kind reads the primary's Bollinger figures only.
struct QQEModCalculators {
  RollingQQEMod primary{3.0};
  RollingQQEMod secondary{1.61, false};
};

class QQEModIndicator final : public IndicatorKind<QQEModIndicator, QQEModCalculators, QQEModSettings> {
 public:
  using Settings = QQEModSettings;

  // Reads no input itself: the saved inputs reach the settings through the input callbacks.
  static std::unique_ptr<QQEModIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<InputIndicator> createDefaultInputs() override;
  void initInputsIndicators(const std::vector<InputIndicator>& savedInputs) override;
  std::string translateInputTitle(const std::string& title) const override;
  std::optional<std::string> translateInputGroup(const std::optional<std::string>& group) const override;

  std::vector<std::string> availableCurveNames() const override { return {"QQE Line", "Histo", "QQE Up", "QQE Down"}; }
  std::vector<HLine> hlines() const override;
  void resetState() override;

  // A bar is blue when "QQE Up" has a value at `index` (0 = newest), red when "QQE Down" has.
  bool qqeBarIsBlue(std::int64_t index) const;
  bool qqeBarIsRed(std::int64_t index) const;
  // Blue (red) at `index` and not at the candle before it.
  bool isQQeFirstBlueBar(std::int64_t index) const { return qqeBarIsBlue(index) && !qqeBarIsBlue(index + 1); }
  bool isQQeFirstRedBar(std::int64_t index) const { return qqeBarIsRed(index) && !qqeBarIsRed(index + 1); }

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;
  PlotList rowPlots(std::uint32_t row) const override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  QQEModIndicator(std::int64_t id, Settings settings, std::shared_ptr<QQEModCalculators> calculators);
  QQEModIndicator(const QQEModIndicator&) = default;
  static const Bindings& inputBindings();
  bool hasValue(std::int64_t index, std::string_view title) const;
};

}  // namespace zedevid
