#pragma once

// Order blocks: a candle of one colour followed by `periods` candles of the other colour, with a
// minimum move from the block candle's close. The confirming candle plots the block's levels, a
// triangle at its middle and, in two hidden plots, the block as a map for the rebound conditions.
//
// Blocks are recorded by the open time of their confirming candle, so they keep their candle when a
// full feed drops its oldest one, and a full feed still records new ones. Every recorded block is
// kept (memory grows with the number of blocks, not of candles) and a lookup at a candle looks at the
// 50 newest blocks recorded at or before it: what the conditions saw live at that candle, also in a
// replay of the whole history.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/reused_data_map.h"

namespace zedevid {

struct OrderBlockConfig {
  int periods = 5;
  double threshold = 0.0;
  bool useWicks = true;
};

class RollingOrderBlockFinder {
 public:
  // How many of the newest recorded blocks a lookup considers.
  static constexpr std::size_t kLookupDepth = 50;

  RollingOrderBlockFinder() { reconfigure(OrderBlockConfig{}); }

  // `key` orders the candles (the open time in milliseconds); a block is recorded once, at the first
  // evaluation of its confirming candle.
  void add(const Candle& candle, std::int64_t key, bool isNewCandle);
  // Threshold and wicks are always taken over; a new `periods` also clears.
  void reconfigure(const OrderBlockConfig& config);
  void clear();

  const std::shared_ptr<const PlotDataMap>& bullishOB() const { return bullishOB_; }
  const std::shared_ptr<const PlotDataMap>& bearishOB() const { return bearishOB_; }
  bool justConfirmedBullish() const { return justConfirmedBullish_; }
  bool justConfirmedBearish() const { return justConfirmedBearish_; }
  const OrderBlockConfig& config() const { return config_; }

  // The newest bullish block recorded at or before `key` whose "OB_bull_high" is below `price`.
  const PlotDataMap* getLastBullishOrderBlockBelowCurrentIndex(std::int64_t key, double price) const;
  // The newest bearish block recorded at or before `key` whose "OB_bear_low" is above `price`.
  const PlotDataMap* getLastBearishOrderBlockAboveCurrentIndex(std::int64_t key, double price) const;
  // Those blocks' "OB_bull_high" and "OB_bear_low" (the levels they are recorded with); none without
  // such a block.
  std::optional<double> lastBullishTopBelow(std::int64_t key, double price) const;
  std::optional<double> lastBearishBottomAbove(std::int64_t key, double price) const;
  // Room for the blocks live candles record, in the share the recorded ones took of the history.
  void reserveAhead() {
    bullish_.reserve(bullish_.size() + bullish_.size() / 2 + 16);
    bearish_.reserve(bearish_.size() + bearish_.size() / 2 + 16);
  }
  std::size_t recordedBullish() const { return bullish_.size(); }
  std::size_t recordedBearish() const { return bearish_.size(); }

 private:
  struct Bar {
    double open, high, low, close;
  };
  struct Recorded {
    std::int64_t key;
    double level;  // the bullish block's top or the bearish block's bottom
    std::shared_ptr<const PlotDataMap> map;
  };
  // The block the lookups answer with, or null. `hint` is where the blocks at or before the key ended
  // at the last lookup: a replay asks candle after candle, so the search mostly starts there.
  static const Recorded* find(const std::vector<Recorded>& blocks, std::size_t& hint, std::int64_t key, bool below,
                              double price);

  OrderBlockConfig config_;
  std::vector<Bar> window_;
  std::size_t head_ = 0;
  std::size_t count_ = 0;
  std::shared_ptr<const PlotDataMap> bullishOB_;
  std::shared_ptr<const PlotDataMap> bearishOB_;
  bool justConfirmedBullish_ = false;
  bool justConfirmedBearish_ = false;
  std::vector<Recorded> bullish_;
  std::vector<Recorded> bearish_;
  // The blocks' maps: a live tick that confirms the same block again gives its map again.
  ReusedDataMap bullishMaps_;
  ReusedDataMap bearishMaps_;
  mutable std::size_t bullishHint_ = 0;
  mutable std::size_t bearishHint_ = 0;
  std::optional<std::int64_t> lastStoredKey_;
};

struct OrderBlockFinderSettings {
  int periods = 5;
  double threshold = 0.0;
  bool useWicks = true;
  SharedColor bullColor{0xFF4CAF50};
  SharedColor bearColor{0xFFFF0000};
};

class OrderBlockFinder final
    : public IndicatorKind<OrderBlockFinder, RollingOrderBlockFinder, OrderBlockFinderSettings> {
 public:
  using Settings = OrderBlockFinderSettings;
  static std::unique_ptr<OrderBlockFinder> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();
  std::vector<std::string> availableCurveNames() const override;
  std::vector<Fill> fills() const override;
  void resetState() override;

  const PlotDataMap* getLastBullishOrderBlockBelowCurrentIndex(const CandlesFeed& feed, std::int64_t index) const;
  const PlotDataMap* getLastBearishOrderBlockAboveCurrentIndex(const CandlesFeed& feed, std::int64_t index) const;
  // Price leaves the newest bullish block below the close upwards: the low is above the block's top
  // and the previous low was below it (both strict).
  bool priceReboundsFromLastBullishOrderBlock(const CandlesFeed& feed, std::int64_t index) const;
  // The mirror at the newest bearish block above the close, on the highs.
  bool priceReboundsFromLastBearishOrderBlock(const CandlesFeed& feed, std::int64_t index) const;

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
  OrderBlockFinder(std::int64_t id, std::shared_ptr<RollingOrderBlockFinder> calculator);
  OrderBlockFinder(const OrderBlockFinder&) = default;
  void adoptAsCopy(const OrderBlockFinder& source) { drawnVisible_ = source.isVisible(); }
  void reconfigureCalculator();

  // Plots keep the visibility the instance was built with.
  bool drawnVisible_ = true;
  // The numbers of one order block's map, read once while the block stays the same: its map is
  // immutable, and held here its address cannot come back for another block meanwhile.
  struct BlockReads {
    std::shared_ptr<const PlotDataMap> map;
    std::optional<double> high, low, avg;
  };
  // One candle's row as `calculateRow` makes it, the calculator having just taken the candle.
  void rowOf(std::array<std::optional<double>, 6>& values, std::array<PlotData, 2>& data);
  static const BlockReads& readsOf(BlockReads& reads, const std::shared_ptr<const PlotDataMap>& map,
                                   std::string_view highKey, std::string_view lowKey, std::string_view avgKey);
  BlockReads bullReads_;
  BlockReads bearReads_;
};

}  // namespace zedevid
