#pragma once

// Wyckoff volume classes: each candle's volume in one of six classes against a simple average of
// the volume, drawn as a histogram coloured by class in its own pane, with the open times of the
// ultra-high-volume candles. Conditions ask the class queries at a candle index; they read the
// class from the plot's data, so a restyled colour never changes an answer.
//
// Each candle's data holds what was known at that candle: a view of the calculator's append-only
// log of open times (open_time_log.h), whose forming candle's time stays in the view until the
// next candle commits it, so an older candle never sees a newer candle's time and a live tick that
// unmakes an ultra-high candle withdraws its time without touching the log. Candles that change
// nothing share one view, so memory grows with the number of times. Every copy builds a fresh
// calculator from the current inputs; a deep clone's calculator has a log of its own; everything
// runs on the engine's thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/refill_queue.h"
#include "domain/indicators/reused_data_map.h"
#include "domain/indicators/row_column.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/volatility/spread_enums.h"
#include "domain/indicators/volume/open_time_log.h"

namespace zedevid {

struct WyckoffVolumeRatios {
  double ultra = 2.2;
  double veryHigh = 1.8;
  double high = 1.2;
  double normal = 0.8;
  double low = 0.4;
};

struct WyckoffVolumeInput {
  const Candle& candle;
  bool isNewCandle;
};

class RollingWyckoffVolume {
 public:
  RollingWyckoffVolume(int lengthVolumeMA, WyckoffVolumeRatios ratios);

  void add(const WyckoffVolumeInput& input);
  // The candles of a history pass, oldest first, each as `add` of a new candle takes it, with
  // each(candle) after it: the average's sums stay in registers for the run.
  template <typename Each>
  void addHistory(const CandlesFeed& feed, Each&& each);
  void clear();
  // After a history pass of `length` candles into a history of `capacity`: views made ahead for the
  // live candles, as many as the pass's candles made in their share of the history and a margin,
  // since the candles a full history holds at a time may hold more views than the pass's did.
  void reserveForLive(std::size_t length, std::size_t capacity);

  std::optional<WyckoffVolumeType> wyckoffVolumeType() const { return type_; }
  std::optional<double> volume() const { return volume_; }
  bool aboveAverageHighVolume() const { return above_; }
  // The times known at the newest candle, its own included while it is ultra high.
  const std::shared_ptr<const OpenTimeSet>& openTimesOfUltraHighVolumes() const { return view_; }

  static WyckoffVolumeType classify(double volume, double average, const WyckoffVolumeRatios& ratios);

 private:
  // The part of `add` after the average took the candle: `mean` is its value, 0 without one.
  void classifyNewest(const Candle& candle, double mean);
  int lengthVolumeMA_;
  WyckoffVolumeRatios ratios_;
  RollingSMA average_;
  OpenTimeLog log_;                       // the times of the committed candles
  std::optional<std::int64_t> forming_;  // the newest candle's time while it is ultra high
  std::shared_ptr<const OpenTimeSet> view_;
  // The views handed out, refilled once the candles holding them have left the history.
  RefillQueue<OpenTimeSet> views_;
  // The view handed out before `view_`.
  std::shared_ptr<const OpenTimeSet> previousView_;
  std::optional<WyckoffVolumeType> type_;
  std::optional<double> volume_;
  bool above_ = false;
  std::int64_t count_ = 0;
};

struct WyckoffVolumeSettings {
  int lengthVolumeMA = 20;
  double ratioUltraVolume = 2.2;
  double ratioVeryHighVolume = 1.8;
  double ratioHighVolume = 1.2;
  double ratioNormalVolume = 0.8;
  double ratioLowVolume = 0.4;
  double ratioVeryLowVolume = 0.4;
};

class WyckoffVolumeIndicator final
    : public IndicatorKind<WyckoffVolumeIndicator, RollingWyckoffVolume, WyckoffVolumeSettings> {
 public:
  using Settings = WyckoffVolumeSettings;

  // The saved inputs reach the settings through the input callbacks; the copy the engine makes
  // builds the calculator from them.
  static std::unique_ptr<WyckoffVolumeIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"wyckoffVolumeType"}; }
  bool isColorOverridden(std::string_view curveName) const override { return curveName != "wyckoffVolumeType"; }
  void resetState() override;

  // ---- Queries at a newest-first candle index; a candle without a class answers false ----
  bool isVeryLowVolume(std::int64_t index) const { return is(index, WyckoffVolumeType::veryLow); }
  bool isLowVolume(std::int64_t index) const { return is(index, WyckoffVolumeType::low); }
  bool isNormalVolume(std::int64_t index) const { return is(index, WyckoffVolumeType::normal); }
  bool isHighVolume(std::int64_t index) const { return is(index, WyckoffVolumeType::high); }
  bool isVeryHighVolume(std::int64_t index) const { return is(index, WyckoffVolumeType::veryHigh); }
  bool isUltraHighVolume(std::int64_t index) const { return is(index, WyckoffVolumeType::ultraHigh); }
  bool isVeryHighVolumeOrAbove(std::int64_t index) const;
  bool isHighVolumeOrAbove(std::int64_t index) const;
  bool isLowVolumeOrBelow(std::int64_t index) const;
  bool isAboveAverageHighVolume(std::int64_t index) const;
  // The ultra-high open times known at that candle; empty outside the plot history.
  std::shared_ptr<const OpenTimeSet> getOpenTimesOfUltraHighVolumes(std::int64_t index) const;
  // The same set without a copy, for readers that scan it at every candle; null where there is none.
  // Valid while the plot history holds that candle.
  const OpenTimeSet* openTimesOfUltraHighVolumesAt(std::int64_t index) const;
  // Each of the `count` volumes from `index` back is above (below) the one before it; true for
  // count <= 0, false as soon as a volume is missing.
  bool consecutiveVolumesAreIncreasing(std::int64_t count, std::int64_t index) const;
  bool consecutiveVolumesAreDecreasing(std::int64_t count, std::int64_t index) const;
  std::optional<WyckoffVolumeType> wyckoffVolumeTypeAt(std::int64_t index) const;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;
  PlotList rowPlots(std::uint32_t row) const override;
  std::uint32_t rowDataPerCandle(std::uint32_t row) const override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  static const Bindings& inputBindings();
  static std::shared_ptr<RollingWyckoffVolume> calculatorFor(const Settings& s);
  void adoptAsCopy(const WyckoffVolumeIndicator&) { calculator_ = calculatorFor(settings_); }
  bool is(std::int64_t index, WyckoffVolumeType type) const { return wyckoffVolumeTypeAt(index) == type; }
  const PlotDataMap* dataAt(std::int64_t index) const;
  WyckoffVolumeIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingWyckoffVolume> calculator);
  WyckoffVolumeIndicator(const WyckoffVolumeIndicator&) = default;
  // What each candle's map stands for; its entries are listed from it when read.
  struct CandleRecord {
    static constexpr std::size_t kEntries = 3;
    std::int8_t type = -1;  // -1 while warming up: no class and no flag then
    bool aboveAverageHighVolume = false;
    std::shared_ptr<const OpenTimeSet> ultraHighOpenTimes;
    // Few classes and flags: the candles of one class and flag share a map until the times change.
    static constexpr std::size_t kShapes = 2 * (enumCount<WyckoffVolumeType>() + 1);
    std::size_t shape() const { return static_cast<std::size_t>(type + 1) * 2 + (aboveAverageHighVolume ? 1 : 0); }
    void list(PlotDataMap::Entries& out) const;
    bool sameAs(const CandleRecord& o) const {
      return type == o.type && aboveAverageHighVolume == o.aboveAverageHighVolume &&
             ultraHighOpenTimes == o.ultraHighOpenTimes;
    }
  };
  // The map each candle's line carries, refilled in place on live ticks.
  ReusedDataMap candleData_;
  // What each candle's map holds, for the queries: the class (-1 for none), the flag and the
  // ultra-high open times (the map's own object).
  struct Reading {
    std::int8_t type = -1;
    bool aboveAverageHighVolume = false;
    const OpenTimeSet* ultraHighOpenTimes = nullptr;
  };
  RowColumn<Reading> readings_;
  const Reading* readingAt(std::int64_t index) const;
};

}  // namespace zedevid
