#pragma once

// The commodity channel index and the money flow index: two calculators that read the candle at a
// feed position themselves (the price of a chosen source and, for the money flow and the
// volume-weighted CCI average, the volume). The CCI and MFI kinds own one each; trend overlays build
// their own through the same constructors.
//
// Both follow the rolling protocol: a new bar commits the previous one, a replacement recomputes the
// newest bar from the committed state, and a candle whose price (or volume) is not finite is a gap:
// no value, and nothing of it enters the state. Neither gives a value before its window is full.
// Single-threaded, like every calculator; copies are deep.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/indicators/oscillators/lane_windows.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/rolling/rolling_calculation.h"
#include "domain/indicators/rolling/rolling_window.h"
#include "domain/indicators/rolling/window_sums.h"

namespace zedevid {

struct CciOutput {
  std::optional<double> bbLower;
  std::optional<double> bbUpper;
  std::optional<double> cci;
  std::optional<double> smoothingMa;
};

// (price - mean) / (0.015 x mean absolute deviation) over `length` prices, with a moving average of
// the CCI of a chosen kind and, for "SMA + Bollinger Bands", a band of `bbMult` population
// deviations of the CCI around that average.
class RollingCci {
 public:
  static constexpr const char* kBollingerType = "SMA + Bollinger Bands";

  RollingCci(CandleSource source, int length);

  CciOutput add(const FeedIndexInput& input) {
    step(input);
    return currentValue();
  }
  // `count` new candles in one call, the i-th candleAt(i); sink(i, cci, ma, upper, lower) after
  // each, as `add` gives them and with the state it leaves. Candles are read a block at a time, and
  // the block's bars step with the window in registers.
  template <typename CandleAt, typename Sink>
  void addNewBars(std::size_t count, CandleAt&& candleAt, Sink&& sink);
  CciOutput currentValue() const { return CciOutput{bbLower_, bbUpper_, cci_, smoothingMa_}; }
  std::optional<double> cci() const { return cci_; }
  // The window holds `length` prices.
  bool isInitialized() const { return count() == static_cast<std::size_t>(length_); }
  // A changed length resizes the window and clears; the same length does nothing.
  void reconfigure(const LengthConfig& config);
  // Nothing when all three are unchanged (a NaN multiplier never counts as unchanged); otherwise
  // rebuilds the average and the deviation window and clears.
  void updateSmoothing(int maLength, const std::string& maType, double bbMult);
  void setSource(CandleSource source) { source_ = source; }
  void clear();

  static SmoothType mapMaType(const std::string& text);

  int length() const { return length_; }
  CandleSource source() const { return source_; }
  const std::string& maType() const { return maType_; }
  int maLength() const { return maLength_; }
  double bbMult() const { return bbMult_; }

 private:
  // Out of line, and `add` builds the outputs inline (see `RollingChoppiness::step`).
  void step(const FeedIndexInput& input);
  void stepWith(bool isNewCandle, double price, double volume);
  // A run's candles and readings, a block at a time.
  static constexpr std::size_t kBlock = 256;
  struct Block {
    static constexpr std::uint8_t kCci = 1;
    static constexpr std::uint8_t kMa = 2;
    static constexpr std::uint8_t kUpper = 4;
    static constexpr std::uint8_t kLower = 8;

    // The prices come after room for a window, so that a stretch of full windows lies in one array
    // with the window that leads into it.
    explicit Block(std::size_t length) : lead(length), prices(length + kBlock) {}
    double* price() { return prices.data() + lead; }
    template <typename Sink>
    void sinkTo(std::size_t start, std::size_t n, Sink& sink) const;

    std::size_t lead;
    std::vector<double> prices;
    std::array<double, kBlock> volume;  // read for the volume-weighted average only
    std::array<double, kBlock> cci;
    std::array<double, kBlock> ma;
    std::array<double, kBlock> upper;
    std::array<double, kBlock> lower;
    // Which readings each bar has; not written when every bar has a CCI and an average and no bands.
    std::array<std::uint8_t, kBlock> present;
    bool dense = false;
  };
  // `n` new bars of `block`, as `stepWith` on each.
  void runBlock(Block& block, std::size_t n);
  // values[k] = values[k] / 3 for k < n.
  static void thirds(double* values, std::size_t n);
  void resetOutputs();
  // Committed prices plus the held one, at most `length`.
  std::size_t count() const {
    return pending_ && w_.committed < static_cast<std::size_t>(length_) ? w_.committed + 1 : w_.committed;
  }

  int length_;
  double perLength_;  // 1 / length
  double cciScale_;   // length / 0.015
  CandleSource source_;
  std::string maType_ = "SMA";
  int maLength_ = 14;
  double bbMult_ = 2.0;
  bool noAverage_ = false;  // maType "None"
  bool bands_ = false;      // maType "SMA + Bollinger Bands"
  bool simpleAverage_ = true;  // "SMA" or "SMA + Bollinger Bands": the average is `smaSum_`
  bool volumeWeighted_ = false;  // "VWMA": the only average that reads the volume
  // The window's positions and sums, kept together so that a run holds them in locals.
  struct Window {
    std::size_t committed = 0;  // committed prices, counted up to `length`
    std::size_t next = 0;       // where the next committed price goes
    // Sum of the newest length - 1 committed prices, re-added exactly every `length` commits and
    // sooner when prices far larger than the window's went through it.
    double sum = 0.0;
    double spread = 0.0;  // magnitudes added to or taken from `sum` since the last re-add
    // Committed prices in a row equal to the newest committed one.
    std::size_t run = 0;
    std::size_t sinceResync = 0;
  };
  // Takes the held price into the sum, the run and the line.
  static void commit(Window& w, double* line, std::size_t n, double v);
  static void resync(Window& w, const double* line, std::size_t n);
  // The CCI's average, called directly: the kind clears on every change of the average, so nothing
  // needs the replayable history a smoothing switcher keeps.
  RollingReading<double> smooth(bool isNewCandle, double cci, double volume);
  using Average = std::variant<RollingSMA, RollingEMA, RunningMovingAverage, RollingWMA, RollingVWMA, RollingIdentity>;
  static Average makeAverage(SmoothType type, int length);

  // The newest bar's price, held beside the committed ones until the next bar commits it.
  bool barOpen_ = false;
  bool pending_ = false;
  double held_ = 0.0;
  // The committed prices written twice, at i and i + length, so that the newest length - 1 of them
  // always lie side by side: the deviation loop then runs over plain memory in several lanes.
  std::vector<double> line_;
  Window w_;
  Average average_;
  // The simple average's sum on a lane committed when a bar opens: the sum `RollingSMA` keeps,
  // divided by the length as it divides.
  oscillator_detail::SumLane smaSum_;
  double smaDivisor_;
  // Fed only with the bands on: nothing else reads it, and a change of the average type clears.
  RollingStDev deviation_;
  bool fedThisBar_ = false;  // the average and the deviation took a CCI on the newest bar
  rolling_detail::Maybe cci_;
  rolling_detail::Maybe smoothingMa_;
  rolling_detail::Maybe bbUpper_;
  rolling_detail::Maybe bbLower_;
};

template <typename CandleAt, typename Sink>
inline void RollingCci::addNewBars(std::size_t count, CandleAt&& candleAt, Sink&& sink) {
  Block block(static_cast<std::size_t>(length_));
  double* const price = block.price();
  // The candles lie one after another: the next blocks' are asked for while this one is worked out
  // (both lines a candle starts in, so that a run of them asks for every line).
  const auto readAhead = [](const Candle& candle) {
    CandlesFeed::readAheadOf(candle);
    CandlesFeed::readAheadOf(candle, 0, 64);
  };
  for (std::size_t start = 0; start < count; start += kBlock) {
    const std::size_t n = std::min(kBlock, count - start);
    if (source_ == CandleSource::hlc3) {
      // The default source without a call per candle, as `Candle::getSourceValue` works it out.
      // The divisions come after, several at a time.
      for (std::size_t k = 0; k < n; ++k) {
        const Candle& candle = candleAt(start + k);
        readAhead(candle);
        price[k] = candle.close() + (candle.high() + candle.low());
        if (volumeWeighted_) block.volume[k] = candle.volume();
      }
      thirds(price, n);
    } else {
      for (std::size_t k = 0; k < n; ++k) {
        const Candle& candle = candleAt(start + k);
        readAhead(candle);
        price[k] = candle.getSourceValue(source_);
        if (volumeWeighted_) block.volume[k] = candle.volume();
      }
    }
    runBlock(block, n);
    block.sinkTo(start, n, sink);
  }
}

template <typename Sink>
inline void RollingCci::Block::sinkTo(std::size_t start, std::size_t n, Sink& sink) const {
  using rolling_detail::Maybe;
  if (dense) {
    for (std::size_t k = 0; k < n; ++k) sink(start + k, Maybe(cci[k]), Maybe(ma[k]), Maybe(), Maybe());
    return;
  }
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint8_t has = present[k];
    sink(start + k, (has & kCci) != 0 ? Maybe(cci[k]) : Maybe(), (has & kMa) != 0 ? Maybe(ma[k]) : Maybe(),
         (has & kUpper) != 0 ? Maybe(upper[k]) : Maybe(), (has & kLower) != 0 ? Maybe(lower[k]) : Maybe());
  }
}

// 100 x rising money flow / all money flow over `length` candles, the flow of a candle being its
// source price times its volume, rising when the price is above the previous candle's and falling
// when below; 50 for a window without any flow. The first candle has no previous price: its flow is
// 0 but it counts in the window, so the first value comes on the `length`-th candle.
class RollingMoneyFlowIndex {
 public:
  RollingMoneyFlowIndex(CandleSource source, int length);

  std::optional<double> add(const FeedIndexInput& input) {
    step(input.candlesFeed[input.index], input.isNewCandle);
    return value_;
  }
  // As `add` of that candle, for a pass that holds it already.
  std::optional<double> add(const Candle& candle, bool isNewCandle) {
    step(candle, isNewCandle);
    return value_;
  }
  std::optional<double> currentValue() const { return value_; }
  bool isInitialized() const { return flows_.count() == static_cast<std::size_t>(length_); }
  // A changed length resizes both sums (which empties them); the previous price stays.
  void reconfigure(const LengthConfig& config);
  void setSource(CandleSource source) { source_ = source; }
  void clear();

  int length() const { return length_; }
  CandleSource source() const { return source_; }

 private:
  // Out of line, and `add` returns the value inline (see `RollingChoppiness::step`).
  void step(const Candle& candle, bool isNewCandle);

  int length_;
  CandleSource source_;
  // Per candle: the rising flow, all flow, and 1 for a candle with rising and with falling flow.
  // The counts are whole numbers and add exactly, so a window without flow on one side is told
  // apart from running sums that lost their low bits.
  rolling_detail::WindowSums<4> flows_;
  bool barOpen_ = false;
  // The price of the last finite candle before the newest one, and the newest one's price.
  rolling_detail::Maybe reference_;
  double barPrice_ = kNaN;
  rolling_detail::Maybe value_;
};

}  // namespace zedevid
