#pragma once

// The market-structure-break overlay: the boxes (order blocks, breaker and mitigation blocks) and
// segments (zigzag legs, "MSB" break lines) of `RollingMsbOb`, coloured by kind. It has no curves.
// Its three inputs take effect when the indicator is built again from them (the factory or a copy).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/structure/rolling_msb_ob.h"

namespace zedevid {

struct MsbObSettings {
  int zigzagLen = 9;
  bool showZigzag = true;
  double fibFactor = 0.33;
};

class MsbObIndicator final : public IndicatorKind<MsbObIndicator, RollingMsbOb, MsbObSettings> {
 public:
  using Settings = MsbObSettings;
  static std::unique_ptr<MsbObIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();
  std::vector<std::string> availableCurveNames() const override { return {}; }
  std::vector<PlotBox> customBoxes() const override;
  std::span<const PlotSegment> customSegments() const override;
  void shiftDrawings(std::int64_t count) override;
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
  MsbObIndicator(std::int64_t id, Settings settings);
  MsbObIndicator(const MsbObIndicator&) = default;
  // A copy starts from an empty calculator built from the current settings.
  void adoptAsCopy(const MsbObIndicator& source);
  void refreshDrawings() const;

  mutable std::vector<PlotBox> boxes_;
  mutable std::vector<PlotSegment> segments_;
  mutable std::uint64_t drawnVersion_ = ~std::uint64_t{0};
  mutable const RollingMsbOb* drawnFrom_ = nullptr;
};

MsbObConfig msbObConfigOf(const MsbObSettings& s);

}  // namespace zedevid
