#pragma once

// Chandelier Exit over the price chart: the trailing "Long Stop" while the direction is long, the
// "Short Stop" while it is short, a circle and a "Buy" or "Sell" label where the direction turns,
// and a hidden "Chandelier Exit Signal" line whose data map keeps the direction ("dir") and the ATR
// ("atr") of every candle for the queries.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/core/date_time.h"
#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/reused_data_map.h"
#include "domain/indicators/trend/rolling_chandelier_exit.h"
#include "domain/models/indicators/smooth_type.h"

namespace zedevid {

struct ChandelierExitSettings {
  int length = 22;
  double multiplier = 3.0;
  // Offered and stored; the ATR keeps Wilder's smoothing and the windows take the close.
  SmoothType smoothType = SmoothType::rma;
  CandleSource candleSource = CandleSource::close;
};

class ChandelierExitIndicator final : public IndicatorKind<ChandelierExitIndicator, RollingChandelierExit, ChandelierExitSettings> {
 public:
  using Settings = ChandelierExitSettings;

  static std::unique_ptr<ChandelierExitIndicator> make(std::int64_t id,
                                                       const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override;
  std::vector<Fill> fills() const override;
  double getDefaultCurveStrokeWidth(std::string_view curveName) const override;
  void resetState() override;

  // Conditions, at a newest-first candle index of the feed and of the plot history; they read that
  // candle and older ones only.
  // The stop value at `index`, 0 when there is none.
  double ceLongStopValue(std::int64_t index) const;
  double ceShortStopValue(std::int64_t index) const;
  // The stop of the previous trend on its last candle before the most recent switch at or before
  // `index`; absent when the stored history holds no switch there.
  std::optional<double> priceLevelOfLastSwitch(std::int64_t index) const;
  bool ceCloseIsAbovePriceLevelOfLastSwitch(const CandlesFeed& candlesFeed, std::int64_t index) const;
  bool ceCloseIsBelowPriceLevelOfLastSwitch(const CandlesFeed& candlesFeed, std::int64_t index) const;
  // From the open of the last candle of the previous direction (or of the oldest candle) to the open
  // of the candle at `index`.
  Duration getCurrentTrendDuration(const CandlesFeed& candlesFeed, std::int64_t index) const;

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
  ChandelierExitIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingChandelierExit> calculator);
  ChandelierExitIndicator(const ChandelierExitIndicator&) = default;
  // What each candle's map stands for; its entries are listed from it when read.
  struct CandleRecord {
    static constexpr std::size_t kEntries = 2;
    // A new ATR on every candle: the history keeps the record, not a map a candle.
    static constexpr bool kKeptAsWords = true;
    double atr = 0.0;  // NaN while the ATR warms up: no entry value then
    std::int64_t direction = 0;
    void list(PlotDataMap::Entries& out) const;
    bool sameAs(const CandleRecord& o) const;
  };
  // The map each candle's line carries, refilled in place on live ticks.
  ReusedDataMap candleData_;

  // The "dir" entry of the signal line's data map at `index`.
  std::optional<std::int64_t> directionAt(std::int64_t index) const;
};

}  // namespace zedevid
