#pragma once

// Squeeze momentum in its own pane: the momentum as a four-coloured histogram ("Squeeze Momentum":
// rising or falling, above or below zero) and a row of crosses on the zero line ("Squeeze State")
// coloured by the squeeze state: on, fired (off) or none.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/oscillators/squeeze_momentum.h"

namespace zedevid {

struct SqueezeMomentumSettings {
  int bbLength = 20;
  double bbMult = 2.0;
  int kcLength = 20;
  double kcMult = 1.5;
  bool useTrueRange = true;
  SharedColor histGrowingPositiveColor{0xFF00FF00};
  SharedColor histFallingPositiveColor{0xFF008000};
  SharedColor histGrowingNegativeColor{0xFFFF0000};
  SharedColor histFallingNegativeColor{0xFF800000};
  SharedColor noSqueezeColor{0xFF2196F3};
  SharedColor squeezeOnColor{0xFF000000};
  SharedColor squeezeOffColor{0xFF787B86};
};

class SqueezeMomentumIndicator final
    : public IndicatorKind<SqueezeMomentumIndicator, RollingSqueezeMomentum, SqueezeMomentumSettings> {
 public:
  using Settings = SqueezeMomentumSettings;

  // Takes its 12 titles from `inputs` (a later one of a title wins); a value of the wrong kind fails
  // with a `TypeError`.
  static std::unique_ptr<SqueezeMomentumIndicator> make(std::int64_t id,
                                                        const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"Squeeze Momentum", "Squeeze State"}; }
  PlotStyle getDefaultCurveStyle(std::string_view curveName) const override;
  // Both curves are coloured per candle (the momentum's direction, the squeeze state); a per-curve
  // colour input laid over them would hide what they show.
  bool isColorOverridden(std::string_view curveName) const override {
    return curveName != "Squeeze Momentum" && curveName != "Squeeze State";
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
  static constexpr std::size_t kRowPlots = 2;
  using RowBits = std::array<std::uint64_t, kRowPlots>;
  // The row of the newest candle the calculator took (its momentum's direction and squeeze state),
  // its values in `values`; keeps the momentum that the next candle compares with.
  std::uint32_t rowOfNewest(bool isNewCandle, RowBits& values);
  SqueezeMomentumIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingSqueezeMomentum> calculator);
  SqueezeMomentumIndicator(const SqueezeMomentumIndicator&) = default;
  static const Bindings& inputBindings();

  // The momentum written for the newest candle and for the one before it: a candle's colour
  // compares with the candle before, which the history holds too, but reading it there costs a
  // search by title on every candle.
  std::optional<double> newestMomentum_;
  std::optional<double> previousMomentum_;
};

}  // namespace zedevid
