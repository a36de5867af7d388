#pragma once

// The market facilitation index in its own pane: (high - low) / volume of each candle, drawn as a
// histogram coloured by how the index and the volume moved against the candle before (green: both
// rose, fade: both fell, fake: index up and volume down, squat: index down and volume up).
// Conditions ask the class queries at a candle index; they read the class from the plot's data, and
// the curve takes no colour input, so styling never changes an answer. The calculator is shared with the kind's copies;
// everything runs on the engine's thread.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/core/enum_traits.h"
#include "domain/indicators/indicator_kind.h"

namespace zedevid {

enum class BarColorMFI { greenBar, fadeBar, fakeBar, squatBar, none };

template <>
struct EnumTraits<BarColorMFI> {
  static constexpr std::string_view typeName = "BarColorMFI";
  static constexpr std::array<std::string_view, 5> names{"greenBar", "fadeBar", "fakeBar", "squatBar", "none"};
};

struct MfiInput {
  double high;
  bool isNewCandle;
  double low;
  double volume;
};

class RollingMfi {
 public:
  void add(const MfiInput& input);
  void clear();

  BarColorMFI barColor() const { return barColor_; }
  std::optional<double> mfi() const { return mfi_; }

 private:
  struct Bar {
    std::optional<double> high, low, volume, mfi;
  };
  Bar previous_;
  Bar current_;
  std::optional<double> mfi_;
  BarColorMFI barColor_ = BarColorMFI::none;
};

struct MarketFacilitationIndexSettings {};

class MarketFacilitationIndex final
    : public IndicatorKind<MarketFacilitationIndex, RollingMfi, MarketFacilitationIndexSettings> {
 public:
  using Settings = MarketFacilitationIndexSettings;

  static std::unique_ptr<MarketFacilitationIndex> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs() { return {}; }

  std::vector<std::string> availableCurveNames() const override { return {"Market Facilitation Index"}; }
  // The bar colours are the classes; no colour input paints over them.
  bool isColorOverridden(std::string_view curveName) const override {
    return curveName != "Market Facilitation Index";
  }
  void resetState() override;

  // ---- Queries at a newest-first candle index; a missing plot or value answers false ----
  bool mfiIsGreenBar(std::int64_t index) const { return is(index, BarColorMFI::greenBar); }
  bool mfiIsFadeBar(std::int64_t index) const { return is(index, BarColorMFI::fadeBar); }
  bool mfiIsFakeBar(std::int64_t index) const { return is(index, BarColorMFI::fakeBar); }
  bool mfiIsSquatBar(std::int64_t index) const { return is(index, BarColorMFI::squatBar); }
  bool mfiIsNone(std::int64_t index) const { return is(index, BarColorMFI::none); }
  // Each of the `count` values from `index` back is above (below) the one before it, every candle
  // of the run classed; true for count <= 0.
  bool mfiIsIncreasing(std::int64_t count, std::int64_t index) const;
  bool mfiIsDecreasing(std::int64_t count, std::int64_t index) const;
  bool mfiIsEvolving(std::int64_t count, std::int64_t index) const {
    return mfiIsDecreasing(count, index) || mfiIsIncreasing(count, index);
  }
  // The class of a candle with a value.
  std::optional<BarColorMFI> barColorAt(std::int64_t index) const;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;
  PlotList rowPlots(std::uint32_t row) const override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  static const Bindings& inputBindings();
  bool is(std::int64_t index, BarColorMFI c) const { return barColorAt(index) == c; }
  template <typename Better>
  bool trend(std::int64_t count, std::int64_t index, Better better) const;
  MarketFacilitationIndex(std::int64_t id, std::shared_ptr<RollingMfi> calculator);
  MarketFacilitationIndex(const MarketFacilitationIndex&) = default;
};

}  // namespace zedevid
