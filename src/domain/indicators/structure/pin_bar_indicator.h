#pragma once

// Pin bars on the price chart: each candle classed, against the candle before it, as one of four
// pin-bar types or none; the type rides on the candle's "pinBarType" plot for the conditions to
// read. A live update of the newest candle reclassifies it against the same previous candle.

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

namespace zedevid {

enum class PinBarType { bullish, bearish, inverseBullish, inverseBearish };

template <>
struct EnumTraits<PinBarType> {
  static constexpr std::string_view typeName = "PinBarType";
  static constexpr std::array<std::string_view, 4> names{"bullish", "bearish", "inverseBullish", "inverseBearish"};
};

// The rules, first match wins, all comparisons strict; none without a previous candle.
std::optional<PinBarType> classifyPinBar(const Candle& previous, const Candle& current);

class RollingPinBar {
 public:
  void add(const Candle& candle, bool isNewCandle);
  void clear();
  std::optional<PinBarType> pinBarType() const { return type_; }

 private:
  std::optional<Candle> current_;
  std::optional<Candle> previous_;
  std::optional<PinBarType> type_;
};

struct PinBarSettings {};

class PinBarIndicator final : public IndicatorKind<PinBarIndicator, RollingPinBar, PinBarSettings> {
 public:
  using Settings = PinBarSettings;
  static std::unique_ptr<PinBarIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs() { return {}; }
  std::vector<std::string> availableCurveNames() const override { return {"pinBarType"}; }
  void resetState() override;

  // The type recorded at a candle of the history (newest first); none outside it.
  std::optional<PinBarType> pinBarTypeAt(std::int64_t index) const;
  bool pinBarIsBullish(std::int64_t index) const { return pinBarTypeAt(index) == PinBarType::bullish; }
  bool pinBarIsBearish(std::int64_t index) const { return pinBarTypeAt(index) == PinBarType::bearish; }
  bool pinBarIsInverseBullish(std::int64_t index) const { return pinBarTypeAt(index) == PinBarType::inverseBullish; }
  bool pinBarIsInverseBearish(std::int64_t index) const { return pinBarTypeAt(index) == PinBarType::inverseBearish; }

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  PlotList rowPlots(std::uint32_t row) const override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  static const Bindings& inputBindings();
  PinBarIndicator(std::int64_t id, std::shared_ptr<RollingPinBar> calculator);
  PinBarIndicator(const PinBarIndicator&) = default;
};

}  // namespace zedevid
