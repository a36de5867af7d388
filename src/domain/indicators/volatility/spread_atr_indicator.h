#pragma once

// Spread ATR in its own pane: each candle's body spread as a histogram coloured by its class
// against the average true range, with both spreads, both classes, two above-average flags and the
// ATR in the data map of the "Spread" plot, which the condition queries read.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/reused_data_map.h"
#include "domain/indicators/row_column.h"
#include "domain/indicators/volatility/rolling_spread_atr.h"
#include "domain/indicators/volatility/spread_enums.h"

namespace zedevid {

class SpreadAtrIndicator final : public IndicatorKind<SpreadAtrIndicator, RollingSpreadAtr, SpreadAtrConfig> {
 public:
  using Settings = SpreadAtrConfig;
  static constexpr Settings kDefaults{20, 1.2, 0.4, 0.8, 4.0, 1.8, 0.1};

  // Takes the seven parameters from the saved inputs by exact title; a value of another kind fails
  // with a `TypeError`.
  static std::unique_ptr<SpreadAtrIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();
  static SharedColor classColor(SpreadBody body);

  std::vector<std::string> availableCurveNames() const override { return {"Spread"}; }
  // The histogram's colour follows the body class.
  bool isColorOverridden(std::string_view curveName) const override { return curveName != "Spread"; }
  void resetState() override;

  // Conditions at a candle index of the plot history (newest first). While the ATR warms up a
  // candle has no class and no above-average flag, so every class query is false there.
  bool spreadTotalIsVeryLow(std::int64_t index) const;
  bool spreadTotalIsLow(std::int64_t index) const;
  bool spreadTotalIsNormal(std::int64_t index) const;
  bool spreadTotalIsHigh(std::int64_t index) const;
  // veryHigh only: an ultraHigh candle answers false (conditions select each class by its own query).
  bool spreadTotalIsVeryHighOrAbove(std::int64_t index) const;
  bool spreadTotalIsUltraHigh(std::int64_t index) const;
  // high or veryHigh; an ultraHigh candle answers false.
  bool spreadTotalIsHighOrAbove(std::int64_t index) const;
  bool spreadTotalIsNormalOrBelow(std::int64_t index) const;
  bool spreadTotalIsLowOrBelow(std::int64_t index) const;
  bool spreadBodyIsVeryLow(std::int64_t index) const;
  bool spreadBodyIsLow(std::int64_t index) const;
  bool spreadBodyIsNormal(std::int64_t index) const;
  bool spreadBodyIsHigh(std::int64_t index) const;
  bool spreadBodyIsVeryHighOrAbove(std::int64_t index) const;
  bool spreadBodyIsUltraHigh(std::int64_t index) const;
  bool spreadBodyIsHighOrAbove(std::int64_t index) const;
  bool spreadBodyIsNormalOrAbove(std::int64_t index) const;
  bool spreadBodyIsNormalOrBelow(std::int64_t index) const;
  bool spreadBodyIsLowOrBelow(std::int64_t index) const;
  bool spreadTotalIsAboveAverage(std::int64_t index) const;
  bool spreadBodyIsAboveAverage(std::int64_t index) const;
  // The body spread at `index` against the one `offset` candles older; a negative offset (a newer
  // candle) answers false.
  bool spreadBodyIsGreaterThanXIndexPrevious(std::int64_t index, std::int64_t offset) const;
  bool spreadBodyIsLessThanXIndexPrevious(std::int64_t index, std::int64_t offset) const;
  // The body class at `index` ranks strictly below (above) the one at `previousIndex`, which must
  // not be newer than `index`.
  bool spreadBodyIsLowerCategoryThanPreviousIndex(std::int64_t index, std::int64_t previousIndex) const;
  bool spreadBodyIsGreaterCategoryThanPreviousIndex(std::int64_t index, std::int64_t previousIndex) const;

  // The classes recorded at a candle; none while the ATR warms up.
  std::optional<SpreadTotal> spreadTotalType(std::int64_t index) const;
  std::optional<SpreadBody> spreadBodyType(std::int64_t index) const;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  PlotList rowPlots(std::uint32_t row) const override;
  std::uint32_t rowDataPerCandle(std::uint32_t row) const override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  static const Bindings& inputBindings();
  SpreadAtrIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingSpreadAtr> calculator);
  SpreadAtrIndicator(const SpreadAtrIndicator&) = default;
  // What each candle's map stands for; its entries are listed from it when read.
  struct CandleRecord {
    static constexpr std::size_t kEntries = 7;
    // New spreads on every candle: the history keeps the record, not a map a candle.
    static constexpr bool kKeptAsWords = true;
    double spreadTotal = 0.0;
    double spreadBody = 0.0;
    double atr = 0.0;  // 0 while absent
    bool hasAtr = false;
    std::int8_t totalType = -1;  // -1 for none, else the class
    std::int8_t bodyType = -1;
    void list(PlotDataMap::Entries& out) const;
    bool sameAs(const CandleRecord& o) const;
    // What the classes column checks a candle by (no map of the record lasts to check by its
    // address): every field mixed, never 0, which stands for no record.
    std::uint64_t key() const;
  };
  // The map each candle's line carries, refilled in place on live ticks.
  ReusedDataMap candleData_;
  // The classes and flags of each candle's map, for the queries: -1 for none, else the class.
  struct Classes {
    std::int8_t total = -1;
    std::int8_t body = -1;
    bool totalAboveAverage = false;
    bool bodyAboveAverage = false;
  };
  RowColumn<Classes, std::uint64_t> classes_;

  // The newest candle's row, record and classes from the calculator.
  [[gnu::always_inline]] inline std::uint32_t rowOfCurrent(double& spread, CandleRecord& record,
                                                            Classes& classes) const;
  const PlotDataMap* dataAt(std::int64_t index) const;
  // The key of the record the history keeps at `index`, 0 for none.
  std::uint64_t keyAt(std::int64_t index) const;
  const Classes* classesAt(std::int64_t index) const;
  bool flagAt(std::int64_t index, std::string_view key) const;
};

}  // namespace zedevid
