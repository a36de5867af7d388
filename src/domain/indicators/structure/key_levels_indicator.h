#pragma once

// Key levels: follows the runs of a Parabolic SAR and, each time it turns, takes the extreme candle
// of the run that ended as a zone: the high and low of the highest candle of a bullish run (a
// resistance) or of the lowest candle of a bearish run (a support). The zone stays until the next
// turn. A live update replays the newest candle from the state of the candle before.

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
#include "domain/indicators/trend/rolling_parabolic_sar.h"

namespace zedevid {

enum class KeyLevelType { upperResistance, lowerSupport };

template <>
struct EnumTraits<KeyLevelType> {
  static constexpr std::string_view typeName = "KeyLevelType";
  static constexpr std::array<std::string_view, 2> names{"upperResistance", "lowerSupport"};
};

struct KeyLevelsValue {
  std::optional<KeyLevelType> keyLevelType;
  std::optional<double> lowerLevel;
  std::optional<double> upperLevel;
};

class RollingKeyLevels {
 public:
  RollingKeyLevels();
  void add(const Candle& candle, bool isNewCandle);
  KeyLevelsValue currentValue() const { return {state_.type, state_.lowerLevel, state_.upperLevel}; }
  void clear();

 private:
  struct State {
    std::optional<bool> lastDirection;
    std::optional<Candle> highestCandle;
    std::optional<Candle> lowestCandle;
    std::optional<double> upperLevel;
    std::optional<double> lowerLevel;
    std::optional<KeyLevelType> type;
  };
  RollingParabolicSar sar_;
  State state_;
  State committed_;
};

struct KeyLevelsSettings {};

class KeyLevelsIndicator final : public IndicatorKind<KeyLevelsIndicator, RollingKeyLevels, KeyLevelsSettings> {
 public:
  using Settings = KeyLevelsSettings;
  static std::unique_ptr<KeyLevelsIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs() { return {}; }
  std::vector<std::string> availableCurveNames() const override;
  void resetState() override;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;
  PlotList rowPlots(std::uint32_t row) const override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  static const Bindings& inputBindings();
  KeyLevelsIndicator(std::int64_t id, std::shared_ptr<RollingKeyLevels> calculator);
  KeyLevelsIndicator(const KeyLevelsIndicator&) = default;
};

}  // namespace zedevid
