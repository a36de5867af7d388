#pragma once

// The band and channel calculators: Bollinger bands (a simple average with population deviations
// of the same window), Keltner channels (an average of a candle price with a range measure around
// it), Donchian channels (window extremes and their midpoint) and the turtle breakout channels
// (entry and exit channels with the open or flat state of each side).
//
// All follow the rolling protocol: a new candle commits the previous one, a live update replaces
// the newest candle and recomputes it from the committed state, so live ticks end where one pass
// over the final candles ends. Lengths below 1 are taken as 1. Each calculator belongs to one
// indicator (shared with its copies) and one thread.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "domain/candles/candle.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/mean_deviation.h"
#include "domain/indicators/rolling/paired_block_extremes.h"
#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/rolling/rolling_calculation.h"
#include "domain/indicators/rolling/smoothing_switcher.h"

namespace zedevid {

struct BandsResult {
  std::optional<double> basis;
  std::optional<double> lower;
  std::optional<double> upper;
};

// The same bands as plain pairs, for a history run's sink: it reads them right after the bar, where
// optionals written field by field and read whole would stall on every bar.
struct BandsReading {
  rolling_detail::Maybe basis;
  rolling_detail::Maybe lower;
  rolling_detail::Maybe upper;
};

struct BollingerConfig {
  int length;
  double stdDev;
};

class RollingBollingerBands {
 public:
  RollingBollingerBands(int length, double stdDev);

  void add(const ValueInput& input);
  // `count` new bars in one call, the i-th worth value(i); sink(i, reading) after each, the
  // `BandsReading` of what `result()` would hold, bit for bit as through `add` (see
  // `RollingMeanStDev::addNewBars`).
  template <typename Value, typename Sink>
  void addNewBars(std::size_t count, Value&& value, Sink&& sink);
  // As `addNewBars`, with the blocks whose every bar has all three bands handed over whole:
  // blockSink(start, n, upper, basis, lower) with each bar's bands as the bits of their doubles
  // (`std::bit_cast`), for owners that copy them on as they are; sink(i, reading) for the bars of
  // the other blocks. Calls come in the bars' order.
  template <typename Value, typename BlockSink, typename Sink>
  void addNewBandBlocks(std::size_t count, Value&& value, BlockSink&& blockSink, Sink&& sink);
  bool isInitialized() const { return window_.isInitialized(); }
  // A new multiplier applies from the next add; a new length empties the bands, so no band of the
  // old length is drawn while the new window fills.
  void reconfigure(const BollingerConfig& config);
  void clear();

  const BandsResult& result() const { return result_; }
  int length() const { return length_; }
  double stdDev() const { return stdDev_; }

 private:
  BandsReading bands(rolling_detail::Maybe basis, rolling_detail::Maybe sigma) const;

  int length_;
  double stdDev_;
  RollingMeanStDev window_;  // the simple average and the population deviation, O(1) per bar
  BandsResult result_;
};

struct KeltnerConfig {
  int atrLength;
  std::string bandsStyle;
  int length;
  double multiplier;
  bool useEma;
};

class RollingKeltnerChannels {
 public:
  RollingKeltnerChannels(int atrLength, std::string bandsStyle, CandleSource source, int length, bool useEma,
                         double multiplier);

  void add(const FeedIndexInput& input);
  // A new multiplier only applies to the next candles; any other change empties the calculator.
  void reconfigure(const KeltnerConfig& config);
  void setSource(CandleSource source) { source_ = source; }
  void clear();

  const BandsResult& result() const { return result_; }

 private:
  // The band width the style names, read once per reconfiguration rather than compared per bar.
  enum class Width { trueRange, averageTrueRange, range, none };
  static Width widthOf(const std::string& bandsStyle);

  int length_;
  double multiplier_;
  CandleSource source_;
  bool useEma_;
  std::string bandsStyle_;
  Width width_;
  int atrLength_;
  // Any change of kind or length clears the channels, so the averages are held directly, without a
  // switcher's replay history: only the one the settings name is fed.
  RollingEMA basisEma_;
  RollingSMA basisSma_;
  RunningMovingAverage range_;
  RunningMovingAverage rangeAverage_;
  BandsResult result_;
};

class RollingDonchianChannels {
 public:
  explicit RollingDonchianChannels(int length);

  void add(const HighLowInput& input);
  void reconfigure(const LengthConfig& config);
  void clear();

  const BandsResult& result() const { return result_; }

 private:
  // One price's window as a highest-high or lowest-low calculator of the length holds it, without
  // the ring of values beside the block extremes; both prices share the forming bar.
  template <typename Better>
  struct Side {
    explicit Side(std::size_t length) : length(length), window(length - 1) {}
    void commit();
    void hold(double x);
    void clear();
    rolling_detail::Maybe current() const { return pending ? value : rolling_detail::Maybe(); }

    std::size_t length;
    rolling_detail::BlockExtreme<Better> window;  // the newest length - 1 committed values
    std::size_t committed = 0;                     // committed values, counted up to the length
    bool pending = false;                          // the forming bar's value is a number
    double pendingValue = 0.0;
    // Until the window holds its length, the value stays what it was.
    rolling_detail::Maybe value, committedValue;
  };

  int length_;
  bool barOpen_ = false;
  Side<rolling_detail::Greater> highs_;
  Side<rolling_detail::Less> lows_;
  BandsResult result_;
};

struct TurtleConfig {
  int entryLength;
  int exitLength;
};

struct TurtleInput {
  const Candle& candle;
  bool isNewCandle;
};

class RollingTurtleTradeChannels {
 public:
  RollingTurtleTradeChannels();

  void add(const TurtleInput& input);
  void reconfigure(const TurtleConfig& config);
  void clear();

  std::optional<double> upper() const { return valueOf(highs_.entry); }
  std::optional<double> lower() const { return valueOf(lows_.entry); }
  std::optional<double> exitUpper() const { return valueOf(highs_.exit); }
  std::optional<double> exitLower() const { return valueOf(lows_.exit); }
  std::optional<double> k1() const { return valueOf(k1_); }
  std::optional<double> k2() const { return valueOf(k2_); }
  bool longEntry() const { return longEntry_; }
  bool shortEntry() const { return shortEntry_; }
  bool longExit() const { return longExit_; }
  bool shortExit() const { return shortExit_; }
  // Candles since the latest signal of each kind; none before the first.
  std::optional<std::int64_t> barsSinceLongEntry() const { return since(last_.longEntry); }
  std::optional<std::int64_t> barsSinceShortEntry() const { return since(last_.shortEntry); }
  std::optional<std::int64_t> barsSinceLongExit() const { return since(last_.longExit); }
  std::optional<std::int64_t> barsSinceShortExit() const { return since(last_.shortExit); }

  int entryLength() const { return entryLength_; }
  int exitLength() const { return exitLength_; }

 private:
  struct SignalBars {
    std::int64_t longEntry = -1;
    std::int64_t shortEntry = -1;
    std::int64_t longExit = -1;
    std::int64_t shortExit = -1;
  };

  // Channel values are NaN where there is none: a window holds numbers only, so an extreme is
  // never NaN, and one double per value spares the flag beside it on every candle.
  static std::optional<double> valueOf(double v) { return std::isnan(v) ? std::nullopt : std::optional<double>(v); }
  std::optional<std::int64_t> since(std::int64_t bar) const {
    return bar < 0 ? std::nullopt : std::optional<std::int64_t>(barIndex_ - bar);
  }

  // One price (the highs or the lows) as a highest-high or lowest-low calculator of each length
  // would hold it, beside the windows both prices share. Any length change clears the channels, so
  // no window is kept for it.
  struct Side {
    Side(int entryLength, int exitLength)
        : entryLength(static_cast<std::size_t>(entryLength)), exitLength(static_cast<std::size_t>(exitLength)) {}
    void clear();
    bool entryInitialized() const { return committed + (pending ? 1 : 0) >= entryLength; }
    bool exitInitialized() const { return committed + (pending ? 1 : 0) >= exitLength; }

    std::size_t entryLength;
    std::size_t exitLength;
    std::size_t committed = 0;
    bool pending = false;  // the forming bar's value is a number
    double pendingValue = 0.0;
    // NaN while the held value is no number or a window is short of its length: the channels start
    // empty, as any length change clears them.
    double entry = kNaN;
    double exit = kNaN;
  };

  // Commits both prices' forming values, once per candle for all four windows.
  void commit();

  int entryLength_ = 20;
  int exitLength_ = 10;
  Side highs_;
  Side lows_;
  // The newest entryLength - 1 and exitLength - 1 committed highs and lows.
  rolling_detail::PairedBlockRange windows_;
  // The channels as they stood after the previous candle's final version: taken when a candle is
  // appended and kept through its live updates, so a live candle compares with what a recompute
  // compares with.
  double prevUpper_ = kNaN, prevLower_ = kNaN, prevExitUpper_ = kNaN, prevExitLower_ = kNaN;
  double k1_ = kNaN, k2_ = kNaN;
  std::int64_t barIndex_ = -1;
  // The latest signal bars, and those the previous candle left (a live update starts from them).
  SignalBars last_;
  SignalBars saved_;
  bool longEntry_ = false;
  bool shortEntry_ = false;
  bool longExit_ = false;
  bool shortExit_ = false;
};

// ---- Hot path, inline for the owners' per-bar loops ----

inline BandsReading RollingBollingerBands::bands(rolling_detail::Maybe basis, rolling_detail::Maybe sigma) const {
  // A candle without a basis (warm-up, or a price that is no number) has no bands.
  if (!basis || !sigma) [[unlikely]] return {};
  const double width = *sigma * stdDev_;
  const double upper = *basis + width;
  const double lower = *basis - width;
  BandsReading r;
  r.basis = *basis;
  if (std::isfinite(upper)) r.upper = upper;
  if (std::isfinite(lower)) r.lower = lower;
  return r;
}

inline void RollingBollingerBands::add(const ValueInput& input) {
  window_.add(input);
  const BandsReading r = bands(window_.meanReading(), window_.deviationReading());
  result_ = BandsResult{r.basis, r.lower, r.upper};
}

template <typename Value, typename BlockSink, typename Sink>
inline void RollingBollingerBands::addNewBandBlocks(std::size_t count, Value&& value, BlockSink&& blockSink,
                                                    Sink&& sink) {
  if (count == 0) return;
  // A block's averages and deviations first, then the bands: the window's run then ends each bar
  // before its root, and the bands come out beside the owner's writes, which wait on the memory.
  using Block = RollingMeanStDev::Block;
  window_.addNewBlocks(count, value, [this, &blockSink, &sink](std::size_t start, const Block& b) {
    if (b.dense) {
      // Every bar has both: the bands as arrays in a loop the compiler widens, with one test of
      // the block for a band that is no number (x * 0 is a zero for a finite x).
      std::array<std::uint64_t, Block::kSize> upper;
      std::array<std::uint64_t, Block::kSize> basis;
      std::array<std::uint64_t, Block::kSize> lower;
      const double stdDev = stdDev_;
      std::uint64_t nonFinite = 0;
      for (std::size_t k = 0; k < b.size; ++k) {
        const double width = b.deviation[k] * stdDev;
        const double u = b.mean[k] + width;
        const double l = b.mean[k] - width;
        upper[k] = std::bit_cast<std::uint64_t>(u);
        basis[k] = std::bit_cast<std::uint64_t>(b.mean[k]);
        lower[k] = std::bit_cast<std::uint64_t>(l);
        nonFinite |= std::bit_cast<std::uint64_t>(u * 0.0) | std::bit_cast<std::uint64_t>(l * 0.0);
      }
      if ((nonFinite & 0x7ff0'0000'0000'0000) == 0) [[likely]] {
        blockSink(start, b.size, static_cast<const std::uint64_t*>(upper.data()),
                  static_cast<const std::uint64_t*>(basis.data()), static_cast<const std::uint64_t*>(lower.data()));
        return;
      }
    }
    for (std::size_t k = 0; k < b.size; ++k) {
      const rolling_detail::Maybe basis = b.hasMean(k) ? rolling_detail::Maybe(b.mean[k]) : rolling_detail::Maybe();
      const rolling_detail::Maybe sigma =
          b.hasDeviation(k) ? rolling_detail::Maybe(b.deviation[k]) : rolling_detail::Maybe();
      sink(start + k, bands(basis, sigma));
    }
  });
  const BandsReading last = bands(window_.meanReading(), window_.deviationReading());
  result_ = BandsResult{last.basis, last.lower, last.upper};
}

template <typename Value, typename Sink>
inline void RollingBollingerBands::addNewBars(std::size_t count, Value&& value, Sink&& sink) {
  addNewBandBlocks(
      count, value,
      [&sink](std::size_t start, std::size_t n, const std::uint64_t* upper, const std::uint64_t* basis,
              const std::uint64_t* lower) {
        for (std::size_t k = 0; k < n; ++k) {
          BandsReading r;
          r.basis = std::bit_cast<double>(basis[k]);
          r.upper = std::bit_cast<double>(upper[k]);
          r.lower = std::bit_cast<double>(lower[k]);
          sink(start + k, static_cast<const BandsReading&>(r));
        }
      },
      sink);
}

}  // namespace zedevid
