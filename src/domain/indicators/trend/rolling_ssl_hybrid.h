#pragma once

// The SSL Hybrid engine: in one pass per candle a baseline average with a channel of the averaged
// range around it, three SSL step lines (SSL1, SSL2 and the exit line), each a pair of averages of
// the highs and the lows of which a trend state picks one, an ATR band around the close,
// continuation and candle-size signals, exit-line crossings, and colours whose transparency follows
// a risk score from the percentile rank of the ATR. Each average is a `SslHybridSubMA` of the kind
// its name selects, so the kinds of the baseline, SSL2 and the exit line are chosen independently.
//
// A configuration is fixed for the calculator's life; a changed setting builds a new calculator.
// Each new candle commits the previous candle's trend states and exit value; live updates
// recompute from them. Where an average, the ATR or the rank has no value yet, the raw input
// stands in (close, source value, high, low, range, high minus low, 0).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "domain/candles/candle.h"
#include "domain/indicators/rolling/adaptive_moving_averages.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/rolling/rolling_calculation.h"
#include "domain/models/indicators/shared_color.h"

namespace zedevid {

struct SslHybridConfig {
  double atrCrit = 0.9;
  int atrlen = 14;
  double beta = 0.8;
  bool colorBars = true;
  std::string displayMode = "Full Display";
  bool enableRiskGradient = true;
  bool feedback = false;
  int jurikPhase = 3;
  int jurikPower = 1;
  int kidiv = 1;
  int len = 60;
  int len2 = 5;
  int len3 = 15;
  std::string maType = "HMA";
  SharedColor masterBearishColor{0xFFFF0062};
  SharedColor masterBullishColor{0xFF00C3FF};
  double mult = 1.0;
  double multy = 0.2;
  int riskLookback = 100;
  double riskSensitivity = 2.0;
  bool showAtrBands = false;
  bool showBaselineChannel = true;
  bool showRiskTable = true;
  bool showSignals = true;
  std::string smoothing = "WMA";
  CandleSource source = CandleSource::close;
  int ssfLength = 20;
  int ssfPoles = 2;
  std::string ssl2Type = "JMA";
  std::string ssl3Type = "HMA";
  bool useTrueRange = true;
  int volatilityLookback = 10;
  double feedbackWeighting = 0.5;
};

struct SslHybridOutput {
  double atr;
  double atrPercentile;
  bool baseCrossLong;
  bool baseCrossShort;
  SharedColor baselineColor;
  double bbmc;
  SharedColor bearColor;
  SharedColor bullColor;
  bool buyAtr;
  bool candlesizeViolation;
  int hlv;
  int hlv2;
  int hlv3;
  double lowerBand;
  double lowerk;
  double rangema;
  bool sellAtr;
  SharedColor ssl2Color;
  SharedColor sslColor;
  double sslDown;
  double sslDown2;
  double sslExit;
  double upperBand;
  double upperk;
};

// One average of the kind its name selects ("SMA", "EMA", "WMA", "HMA", "TEMA", "LSMA", "DEMA",
// "TMA", "JMA", "Kijun v2", "McGinley", "EDSMA", "MF", "VAMA"); another name never has a value.
class SslHybridSubMA {
 public:
  SslHybridSubMA(const std::string& kind, int length, const SslHybridConfig& config);

  // Kijun v2 reads the high and the low, every other kind the value. Gives `currentValue` after the
  // add, as a pair.
  RollingReading<double> add(bool isNewCandle, double high, double low, double value);
  // `add` of the high to this average and of the low to `lows`, one of the same kind and length:
  // out[0] and out[1] are their readings. The kind is looked up once for the pair.
  void addPair(SslHybridSubMA& lows, bool isNewCandle, double high, double low, RollingReading<double>* out);
  // `count` new bars, bar i of high[i], low[i] and value[i], as `add` of each one after the other;
  // out[i] is the reading after bar i. The kind is looked up once for the run, and the averages
  // with a form for runs of new bars take it.
  void addNewBars(std::size_t count, const double* high, const double* low, const double* value,
                  RollingReading<double>* out);
  // `addNewBars` of the highs to this average and of the lows to `lows`, one of the same kind and
  // length; recursive kinds and Hull's averages step the two side by side.
  void addNewBarsPair(SslHybridSubMA& lows, std::size_t count, const double* high, const double* low,
                      RollingReading<double>* outHigh, RollingReading<double>* outLow);
  // `addNewBars` of each of `averages` over values[m] into out[m], stepped side by side where all
  // of them are Hull's averages; false, having changed nothing, where one is not.
  template <std::size_t N>
  static bool addNewBarsSideBySide(const std::array<SslHybridSubMA*, N>& averages,
                                   const std::array<const double*, N>& values,
                                   const std::array<RollingReading<double>*, N>& out, std::size_t count);
  std::optional<double> currentValue() const;
  void clear();

 private:
  std::variant<std::monostate, RollingSMA, RollingEMA, RollingWMA, RollingHMA, RollingTEMA, RollingLsma, RollingDema,
               RollingTma, RollingJma, RollingKijunV2, RollingMcGinley, RollingEdsma, RollingModularFilter, RollingVama>
      calc_;
};

// The ATR smoothing by its name: "SMA", "EMA", "WMA"; any other name is Wilder's.
SmoothType sslHybridSmoothType(const std::string& name);

class RollingSslHybrid {
 public:
  explicit RollingSslHybrid(SslHybridConfig config);

  void add(const FeedIndexInput& input);
  // The candles of `feed` from the k-th oldest on, at most `most` of them, each a new candle, as
  // `add` of each one after the other would give them: sink(i, output) for the i-th, as it is
  // composed rather than kept (rolling_ssl_hybrid_run.h), so a pass that writes rows from it reads
  // no stored output back. The averages go over the whole run one after the other. Gives how many
  // candles it took.
  template <typename Sink>
  std::size_t addNewCandlesTo(const CandlesFeed& feed, std::size_t k, std::size_t most, Sink&& sink);
  // The most candles `addNewCandlesTo` takes in one call: a whole block of the averages' runs, so
  // each average sets up its steady loop half as often as over 128.
  static constexpr std::size_t kRun = 256;
  const std::optional<SslHybridOutput>& currentValue() const { return output_; }
  void clear();

  const SslHybridConfig& config() const { return config_; }

 private:
  struct StepLine {
    int committed = 1;
    int current = 1;
  };

  // One candle's prices and the readings of its averages, as the calculators left them.
  struct Bar {
    double open;
    double high;
    double low;
    double close;
    double previousClose;  // the close when there is no older candle
    bool hasOlder;
    RollingReading<double> bbmc;
    double source;                  // the channel's input, unused over the close
    RollingReading<double> keltma;  // unused over the close: the channel's average is the baseline
    RollingReading<double> atr;
    rolling_detail::Maybe atrPercentile;
    RollingReading<double> rangema;
    std::array<RollingReading<double>, 6> steps;  // SSL1, SSL2 and the exit line: high, low
  };
  // A run's candles and the readings of its averages, candle by candle. A few spare slots each:
  // arrays a whole number of pages long put a candle's reads of all of them at one offset in a
  // page, where a load can be held up as if it clashed with a store to another array at that
  // offset (1-2 ns a candle in interleaved rounds).
  static constexpr std::size_t kSlots = kRun + 5;
  struct RunBars {
    std::array<double, kSlots> open, high, low, close, source, previous, atr, range, trueRange;
    std::array<RollingReading<double>, kSlots> bbmc, keltma, rangema;
    std::array<rolling_detail::Maybe, kSlots> rank;
    std::array<std::array<RollingReading<double>, kSlots>, 6> steps;
  };
  // The averages of `addNewCandlesTo` over its candles, into `bars`: how many candles it took.
  std::size_t runAverages(const CandlesFeed& feed, std::size_t k, std::size_t most, RunBars& bars);
  // The true range of a bar, or its high minus low, as the channel takes it.
  double channelRange(double high, double low, bool hasOlder, double previousClose) const;
  // The candle's output from its bar; a new candle first commits the states of the one before.
  // A live add takes it with branches, as a tick repeats the conditions of the one before; the
  // run's loop in `addNewCandlesTo` is the same steps with masks, as over a run the conditions
  // follow the prices at random.
  [[gnu::always_inline]] inline void compose(bool isNew, const Bar& bar, SslHybridOutput& out);

  // The prices the last add read, by their bits, and what it read from the calculators: a live
  // update that leaves the high, the low and the close before as they were (most ticks move only
  // the close) gets the same ranges and averages of the high and the low, so it takes them again.
  struct Seen {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    std::uint64_t close = 0;
    std::uint64_t source = 0;
    std::uint64_t previousClose = 0;
    bool hasOlder = false;
    bool valid = false;  // false after a clear and a run: the next add reads everything
  };
  Seen seen_;
  Bar last_{};

  SslHybridConfig config_;
  SslHybridSubMA bbmc_;
  SslHybridSubMA keltma_;
  SslHybridSubMA emaHigh_;
  SslHybridSubMA emaLow_;
  SslHybridSubMA maHigh_;
  SslHybridSubMA maLow_;
  SslHybridSubMA exitHigh_;
  SslHybridSubMA exitLow_;
  RollingEMA rangema_;
  AverageTrueRange atr_;
  RollingPercentileRank atrPercentile_;
  StepLine ssl1_;
  StepLine ssl2_;
  StepLine exit_;
  std::optional<double> committedExit_;
  std::optional<double> currentExit_;
  std::optional<SslHybridOutput> output_;
  // The risk alpha of a rank, as its bits; the configuration is fixed, so entries stay valid.
  struct AlphaEntry {
    std::uint64_t bits = 0;
    int alpha = 0;
    bool known = false;
  };
  [[gnu::always_inline]] inline int alphaOf(double atrPercentile);
  // `alphaOf` of a rank not yet in its entry.
  [[gnu::noinline]] int alphaMiss(double atrPercentile);
  // The entry a rank's bits go to: ranks are few round fractions whose low bits are mostly zero, so
  // a multiply spreads them.
  AlphaEntry& alphaEntryOf(std::uint64_t bits) {
    return alphas_[(bits * 0x9E3779B97F4A7C15ULL) >> (64 - kAlphaBits)];
  }
  // Room for the hundred-odd ranks of a full window with few of them sharing an entry: two that
  // share one and alternate would work out the power on nearly every candle.
  static constexpr int kAlphaBits = 10;
  std::array<AlphaEntry, std::size_t{1} << kAlphaBits> alphas_{};
};

}  // namespace zedevid
