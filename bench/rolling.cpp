// Cost of the rolling calculators: nanoseconds per bar of a history pass over 1,000,000 bars, and
// of one live tick (a replacement of the forming bar) on a warmed-up calculator.
//
// The main calculators (SMA, EMA, RSI, ATR, MACD, Bollinger) carry a floor beside them: a plain
// batch loop over the same arrays with the same formula, writing every bar's value to an output
// array, as a batch indicator library's kernel does. A calculator's goal is at most twice its floor.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "domain/candles/candles_feed.h"
#include "domain/indicators/oscillators/momentum_calculators.h"
#include "domain/indicators/rolling/adaptive_moving_averages.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/rolling/smoothing_switcher.h"
#include "domain/indicators/volatility/rolling_channels.h"

namespace zedevid {
namespace {

constexpr std::size_t kBars = 1'000'000;
constexpr std::size_t kWarmUp = 10'000;

struct Bars {
  std::vector<double> close;
  std::vector<double> high;
  std::vector<double> low;
  std::vector<double> volume;
};

// A deterministic random walk (the generator's output is fixed by the standard).
Bars makeBars(std::size_t count) {
  std::mt19937_64 rng(42);
  auto unit = [&rng] { return static_cast<double>(rng() >> 11) * 0x1.0p-53; };
  Bars b;
  b.close.reserve(count);
  b.high.reserve(count);
  b.low.reserve(count);
  b.volume.reserve(count);
  double price = 100;
  for (std::size_t i = 0; i < count; ++i) {
    const double close = price * (1 + (unit() - 0.5) * 0.004);
    b.close.push_back(close);
    b.high.push_back(std::max(price, close) * (1 + unit() * 0.001));
    b.low.push_back(std::min(price, close) * (1 - unit() * 0.001));
    b.volume.push_back(1 + unit() * 1000);
    price = close;
  }
  return b;
}

const Bars& bars() {
  static const Bars b = makeBars(kBars);
  return b;
}

void perBar(benchmark::State& state, std::size_t count) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
  state.counters["ns_per_bar"] = benchmark::Counter(static_cast<double>(count) * 1e-9,
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

// Feeds bar i of the series to a calculator.
struct AddValue {
  template <typename C>
  void operator()(C& c, std::size_t i, bool isNew) const {
    c.add(ValueInput{isNew, bars().close[i]});
  }
};
struct AddVolume {
  template <typename C>
  void operator()(C& c, std::size_t i, bool isNew) const {
    c.add(VolumeValueInput{isNew, bars().close[i], bars().volume[i]});
  }
};
struct AddHighLow {
  template <typename C>
  void operator()(C& c, std::size_t i, bool isNew) const {
    c.add(HighLowInput{bars().high[i], isNew, bars().low[i]});
  }
};
struct AddHighLowClose {
  template <typename C>
  void operator()(C& c, std::size_t i, bool isNew) const {
    c.add(HighLowCloseInput{bars().close[i], bars().high[i], isNew, bars().low[i]});
  }
};

template <typename Make, typename Add>
void BM_History(benchmark::State& state, Make make, Add add) {
  bars();  // the series is made once, outside the timed loops
  auto calc = make();
  for (auto _ : state) {
    calc.clear();
    for (std::size_t i = 0; i < kBars; ++i) {
      add(calc, i, true);
      benchmark::DoNotOptimize(calc.currentValue());
    }
  }
  perBar(state, kBars);
}

// Ticks of the forming bar move between nearby prices.
template <typename Make, typename Add>
void BM_LiveTick(benchmark::State& state, Make make, Add add) {
  auto calc = make();
  for (std::size_t i = 0; i < kWarmUp; ++i) add(calc, i, true);
  std::size_t i = kWarmUp;
  for (auto _ : state) {
    add(calc, i, false);
    benchmark::DoNotOptimize(calc.currentValue());
    if (++i == kWarmUp + 64) i = kWarmUp;
  }
  perBar(state, 1);
}

#define ZEDEVID_ROLLING_BENCH(name, add, ...)                                           \
  BENCHMARK_CAPTURE(BM_History, name, [] { return __VA_ARGS__; }, add)->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(BM_LiveTick, name, [] { return __VA_ARGS__; }, add)

ZEDEVID_ROLLING_BENCH(RollingSum_20, AddValue{}, RollingSum(20));
ZEDEVID_ROLLING_BENCH(RollingSMA_20, AddValue{}, RollingSMA(20));
ZEDEVID_ROLLING_BENCH(RollingSMA_200, AddValue{}, RollingSMA(200));
ZEDEVID_ROLLING_BENCH(RollingWMA_20, AddValue{}, RollingWMA(20));
ZEDEVID_ROLLING_BENCH(RollingVWMA_20, AddVolume{}, RollingVWMA(20));
ZEDEVID_ROLLING_BENCH(RollingALMA_9, AddValue{}, RollingALMA(9));
ZEDEVID_ROLLING_BENCH(RollingLsma_20, AddValue{}, RollingLsma(20));
ZEDEVID_ROLLING_BENCH(RollingTenkan_9, AddValue{}, RollingTenkan(9));
ZEDEVID_ROLLING_BENCH(RollingEMA_20, AddValue{}, RollingEMA(20));
ZEDEVID_ROLLING_BENCH(RunningMovingAverage_14, AddValue{}, RunningMovingAverage(14));
ZEDEVID_ROLLING_BENCH(RollingMcGinley_14, AddValue{}, RollingMcGinley(LengthConfig{14}));
ZEDEVID_ROLLING_BENCH(RollingDema_20, AddValue{}, RollingDema(LengthConfig{20}));
ZEDEVID_ROLLING_BENCH(RollingTEMA_20, AddValue{}, RollingTEMA(20));
ZEDEVID_ROLLING_BENCH(RollingTma_20, AddValue{}, RollingTma(LengthConfig{20}));
ZEDEVID_ROLLING_BENCH(RollingZema_20, AddValue{}, [] {
  RollingZema z;
  z.reconfigure(LengthConfig{20});
  return z;
}());
ZEDEVID_ROLLING_BENCH(RollingZlsma_20, AddValue{}, [] {
  RollingZlsma z;
  z.reconfigure(ZlsmaConfig{20, 0});
  return z;
}());
ZEDEVID_ROLLING_BENCH(RollingHMA_20, AddValue{}, RollingHMA(20));
ZEDEVID_ROLLING_BENCH(RollingEHMA_20, AddValue{}, RollingEHMA(20));
ZEDEVID_ROLLING_BENCH(RollingTHMA_20, AddValue{}, RollingTHMA(20));
ZEDEVID_ROLLING_BENCH(RollingIdentity, AddValue{}, RollingIdentity());
ZEDEVID_ROLLING_BENCH(RollingSwma, AddValue{}, RollingSwma());
ZEDEVID_ROLLING_BENCH(RollingRsi_14, AddValue{}, RollingRsi(14));
ZEDEVID_ROLLING_BENCH(RollingStDev_20, AddValue{}, RollingStDev(20));
ZEDEVID_ROLLING_BENCH(RollingROC_10, AddValue{}, RollingROC(10));
ZEDEVID_ROLLING_BENCH(RollingHighestHigh_20, AddValue{}, RollingHighestHigh(20));
ZEDEVID_ROLLING_BENCH(RollingHighestHigh_200, AddValue{}, RollingHighestHigh(200));
ZEDEVID_ROLLING_BENCH(RollingLowestLow_20, AddValue{}, RollingLowestLow(20));
ZEDEVID_ROLLING_BENCH(RollingPercentileRank_20, AddValue{}, RollingPercentileRank(20));
ZEDEVID_ROLLING_BENCH(RollingPercentileNearestRank_20, AddValue{}, RollingPercentileNearestRank(20, 50));
ZEDEVID_ROLLING_BENCH(SmoothingSwitcher_14_sma, AddVolume{}, SmoothingSwitcher(14, SmoothType::sma));
ZEDEVID_ROLLING_BENCH(SmoothingSwitcher_14_ema, AddVolume{}, SmoothingSwitcher(14, SmoothType::ema));
ZEDEVID_ROLLING_BENCH(SmoothingSwitcher_14_rma, AddVolume{}, SmoothingSwitcher(14, SmoothType::rma));
ZEDEVID_ROLLING_BENCH(RollingJma_7, AddValue{}, RollingJma(JmaConfig{7, 50, 2}));
ZEDEVID_ROLLING_BENCH(RollingEdsma_20, AddValue{}, RollingEdsma(EdsmaConfig{20, 15, 2}));
ZEDEVID_ROLLING_BENCH(RollingVama_14_20, AddValue{}, RollingVama(VamaConfig{14, 20}));
ZEDEVID_ROLLING_BENCH(RollingModularFilter_20, AddValue{}, RollingModularFilter(ModularFilterConfig{0.8, true, 20, 0.5}));
ZEDEVID_ROLLING_BENCH(RollingKijunV2_26, AddHighLow{}, RollingKijunV2(KijunV2Config{3, 26}));
ZEDEVID_ROLLING_BENCH(RollingTrama_20, AddHighLowClose{}, RollingTrama(20));

// The average true range reads its candles from a feed, replayed from the oldest by newest-first
// index as a history pass does: a chart-sized feed (the default capacity of 50,000 candles)
// replayed 20 times, and one feed of 1,000,000 candles, which no longer fits the caches.
std::unique_ptr<CandlesFeed> makeFeed(std::size_t count) {
  auto f = std::make_unique<CandlesFeed>(count);
  std::vector<Candle> candles;
  candles.reserve(count);
  const DateTime start = DateTime::utc(2000, 1, 3);
  for (std::size_t i = 0; i < count; ++i) {
    const DateTime open = start.add(minutes(static_cast<std::int64_t>(i)));
    const double c = bars().close[i];
    candles.emplace_back(open, open.add(minutes(1)), c, bars().high[i], bars().low[i], c, bars().volume[i]);
  }
  f->addAll(candles);
  return f;
}

const CandlesFeed& chartFeed() {
  static const std::unique_ptr<CandlesFeed> feed = makeFeed(CandlesFeed::kDefaultCapacity);
  return *feed;
}

const CandlesFeed& largeFeed() {
  static const std::unique_ptr<CandlesFeed> feed = makeFeed(kBars);
  return *feed;
}

void BM_History_AverageTrueRange(benchmark::State& state, SmoothType kind, bool large) {
  const CandlesFeed& feed = large ? largeFeed() : chartFeed();
  const std::size_t passes = kBars / feed.length();
  AverageTrueRange atr(14, kind);
  const auto last = static_cast<std::int64_t>(feed.length()) - 1;
  for (auto _ : state) {
    for (std::size_t pass = 0; pass < passes; ++pass) {
      atr.clear();
      for (std::int64_t index = last; index >= 0; --index) {
        benchmark::DoNotOptimize(atr.add(FeedIndexInput{feed, index, true}));
      }
    }
  }
  perBar(state, passes * feed.length());
}
BENCHMARK_CAPTURE(BM_History_AverageTrueRange, AverageTrueRange_14_rma, SmoothType::rma, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_History_AverageTrueRange, AverageTrueRange_14_sma, SmoothType::sma, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_History_AverageTrueRange, AverageTrueRange_14_rma_1M_feed, SmoothType::rma, true)
    ->Unit(benchmark::kMillisecond);

void BM_LiveTick_AverageTrueRange(benchmark::State& state) {
  const CandlesFeed& feed = chartFeed();
  AverageTrueRange atr(14);
  for (std::int64_t index = 20'000; index >= 0; --index) atr.add(FeedIndexInput{feed, index, true});
  for (auto _ : state) benchmark::DoNotOptimize(atr.add(FeedIndexInput{feed, 0, false}));
  perBar(state, 1);
}
BENCHMARK(BM_LiveTick_AverageTrueRange);

// ---- The main calculators beside their floors ----

// MACD 12/26/9 and Bollinger 20 x 2 (the simple average and the population deviation of the same
// window) through the calculators, read as an owner reads them on every bar.
struct MacdCalc {
  RollingMacd macd{12, 9, 26};
  void clear() { macd.clear(); }
  void add(const ValueInput& in) { macd.add(in); }
  std::optional<double> currentValue() const { return macd.histogram(); }
};
struct BollingerCalc {
  RollingSMA mid{20};
  RollingStDev dev{20};
  double upper = 0.0;
  double lower = 0.0;
  void clear() {
    mid.clear();
    dev.clear();
  }
  void add(const ValueInput& in) {
    mid.add(in);
    dev.add(in);
    const auto m = mid.currentValue();
    const auto d = dev.currentValue();
    if (m && d) {
      upper = *m + 2 * *d;
      lower = *m - 2 * *d;
    }
  }
  std::optional<double> currentValue() const { return lower; }
};
// The bands as the Bollinger indicator holds them: one calculator of the average and the deviation
// over a single window.
struct BollingerBandsCalc {
  RollingBollingerBands bands{20, 2.0};
  void clear() { bands.clear(); }
  void add(const ValueInput& in) { bands.add(in); }
  std::optional<double> currentValue() const { return bands.result().lower; }
};
ZEDEVID_ROLLING_BENCH(Main_Macd_12_26_9, AddValue{}, MacdCalc());
ZEDEVID_ROLLING_BENCH(Main_Bollinger_20_2, AddValue{}, BollingerCalc());
ZEDEVID_ROLLING_BENCH(Main_BollingerBands_20_2, AddValue{}, BollingerBandsCalc());

std::vector<double>& floorOut() {
  static std::vector<double> out(kBars);
  return out;
}

void smaFloor(const std::vector<double>& x, std::vector<double>& out, std::size_t n) {
  double sum = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sum += x[i];
    if (i >= n) sum -= x[i - n];
    out[i] = i + 1 >= n ? sum / static_cast<double>(n) : kNaN;
  }
}

// Seeded with the simple average of the first n values.
void emaFloor(const std::vector<double>& x, std::vector<double>& out, std::size_t n) {
  const double alpha = 2.0 / (static_cast<double>(n) + 1.0);
  double seed = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    seed += x[i];
    out[i] = kNaN;
  }
  double e = seed / static_cast<double>(n);
  out[n - 1] = e;
  for (std::size_t i = n; i < x.size(); ++i) out[i] = e = alpha * x[i] + (1.0 - alpha) * e;
}

// Wilder's averages (alpha 1 / n) of the gains and losses, seeded with the simple average of the
// first n changes.
void rsiFloor(const std::vector<double>& x, std::vector<double>& out, std::size_t n) {
  const double k = static_cast<double>(n);
  const double alpha = 1.0 / k;
  double gain = 0.0;
  double loss = 0.0;
  out[0] = kNaN;
  for (std::size_t i = 1; i <= n; ++i) {
    const double d = x[i] - x[i - 1];
    gain += std::max(0.0, d);
    loss += std::max(0.0, -d);
    out[i] = kNaN;
  }
  gain /= k;
  loss /= k;
  out[n] = loss == 0.0 ? 100.0 : 100.0 - 100.0 / (1.0 + gain / loss);
  for (std::size_t i = n + 1; i < x.size(); ++i) {
    const double d = x[i] - x[i - 1];
    gain = alpha * std::max(0.0, d) + (1.0 - alpha) * gain;
    loss = alpha * std::max(0.0, -d) + (1.0 - alpha) * loss;
    out[i] = loss == 0.0 ? 100.0 : 100.0 - 100.0 / (1.0 + gain / loss);
  }
}

// The true range from high, low and the previous close, smoothed by Wilder's average (alpha 1 / n).
void atrFloor(const Bars& b, std::vector<double>& out, std::size_t n) {
  const double k = static_cast<double>(n);
  const double alpha = 1.0 / k;
  auto trueRange = [&b](std::size_t i) {
    if (i == 0) return b.high[0] - b.low[0];
    const double pc = b.close[i - 1];
    return std::max(b.high[i] - b.low[i], std::max(std::abs(b.high[i] - pc), std::abs(b.low[i] - pc)));
  };
  double a = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    a += trueRange(i);
    out[i] = kNaN;
  }
  a /= k;
  out[n - 1] = a;
  for (std::size_t i = n; i < b.close.size(); ++i) out[i] = a = alpha * trueRange(i) + (1.0 - alpha) * a;
}

void macdFloor(const std::vector<double>& x, std::vector<double>& out) {
  static std::vector<double> fast(kBars);
  static std::vector<double> slow(kBars);
  emaFloor(x, fast, 12);
  emaFloor(x, slow, 26);
  // The signal averages the MACD line from its first value (bar 26).
  const std::size_t first = 25;
  const double alpha = 2.0 / 10.0;
  double seed = 0.0;
  for (std::size_t i = 0; i < first + 9; ++i) {
    if (i >= first) seed += fast[i] - slow[i];
    out[i] = kNaN;
  }
  double signal = seed / 9.0;
  for (std::size_t i = first + 9; i < x.size(); ++i) {
    const double m = fast[i] - slow[i];
    signal = alpha * m + (1.0 - alpha) * signal;
    out[i] = m - signal;
  }
}

// Running sums of the values and of their squares, as batch kernels compute the bands.
void bollingerFloor(const std::vector<double>& x, std::vector<double>& out, std::size_t n) {
  const double k = static_cast<double>(n);
  double sum = 0.0;
  double squares = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sum += x[i];
    squares += x[i] * x[i];
    if (i >= n) {
      sum -= x[i - n];
      squares -= x[i - n] * x[i - n];
    }
    const double mean = sum / k;
    const double deviation = std::sqrt(std::max(0.0, squares / k - mean * mean));
    out[i] = i + 1 >= n ? mean - 2.0 * deviation : kNaN;
  }
}

template <typename Kernel>
void BM_Floor(benchmark::State& state, Kernel kernel) {
  bars();
  std::vector<double>& out = floorOut();
  for (auto _ : state) {
    kernel(out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  perBar(state, kBars);
}
BENCHMARK_CAPTURE(BM_Floor, Floor_SMA_20, [](std::vector<double>& o) { smaFloor(bars().close, o, 20); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Floor, Floor_EMA_20, [](std::vector<double>& o) { emaFloor(bars().close, o, 20); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Floor, Floor_RSI_14, [](std::vector<double>& o) { rsiFloor(bars().close, o, 14); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Floor, Floor_ATR_14, [](std::vector<double>& o) { atrFloor(bars(), o, 14); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Floor, Floor_MACD_12_26_9, [](std::vector<double>& o) { macdFloor(bars().close, o); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Floor, Floor_Bollinger_20_2, [](std::vector<double>& o) { bollingerFloor(bars().close, o, 20); })
    ->Unit(benchmark::kMillisecond);

// The floors' arithmetic one bar a call, as BM_History feeds a calculator: the running state lives in
// the object between calls (its clear is out of line, as a calculator's is, so the object is not
// kept in registers), and each bar's reading goes through the same barrier. The store and reload
// of the state then sit on the recursion's chain, which the batch floors keep in a register: the
// part of a calculator's distance to its floor that comes from being fed a bar a call, not from
// what its add does beyond the arithmetic.
class SmaByBarFloor {
 public:
  [[gnu::noinline]] void clear() {
    sum_ = 0.0;
    i_ = 0;
  }
  void add(const ValueInput& in) {
    // The leaving value read from the series, as the floor reads it: no ring of its own.
    sum_ += in.value;
    if (i_ >= kLength) sum_ -= bars().close[i_ - kLength];
    ++i_;
  }
  std::optional<double> currentValue() const {
    return i_ >= kLength ? std::optional<double>(sum_ / static_cast<double>(kLength)) : std::nullopt;
  }

 private:
  static constexpr std::size_t kLength = 20;
  double sum_ = 0.0;
  std::size_t i_ = 0;
};

class EmaByBarFloor {
 public:
  [[gnu::noinline]] void clear() {
    value_ = 0.0;
    count_ = 0;
  }
  void add(const ValueInput& in) {
    if (count_ < kLength) [[unlikely]] {
      // Seeded with the simple average of the first values, as the floor is.
      value_ += in.value;
      if (++count_ == kLength) value_ /= static_cast<double>(kLength);
      return;
    }
    value_ = kAlpha * in.value + (1.0 - kAlpha) * value_;
  }
  std::optional<double> currentValue() const {
    return count_ >= kLength ? std::optional<double>(value_) : std::nullopt;
  }

 private:
  static constexpr std::size_t kLength = 20;
  static constexpr double kAlpha = 2.0 / 21.0;
  double value_ = 0.0;
  std::size_t count_ = 0;
};
BENCHMARK_CAPTURE(BM_History, ByBarFloor_SMA_20, [] { return SmaByBarFloor(); }, AddValue{})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_History, ByBarFloor_EMA_20, [] { return EmaByBarFloor(); }, AddValue{})
    ->Unit(benchmark::kMillisecond);

// The same calculators over a history in one call (`addNewBars`), each bar's value written to the
// output array as the floors write theirs: the figures are those of the adds above, bit for bit.
template <typename Make, typename Run>
void BM_Run(benchmark::State& state, Make make, Run run) {
  bars();
  std::vector<double>& out = floorOut();
  auto calc = make();
  for (auto _ : state) {
    calc.clear();
    run(calc, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  perBar(state, kBars);
}

template <typename Calc>
void runReadings(Calc& calc, std::vector<double>& out) {
  const double* close = bars().close.data();
  calc.addNewBars(
      kBars, [close](std::size_t i) { return close[i]; },
      [&out](std::size_t i, RollingReading<double> r) { out[i] = r.present ? r.value : kNaN; });
}

BENCHMARK_CAPTURE(BM_Run, Run_SMA_20, [] { return RollingSMA(20); }, runReadings<RollingSMA>)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Run, Run_EMA_20, [] { return RollingEMA(20); }, runReadings<RollingEMA>)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Run, Run_WMA_20, [] { return RollingWMA(20); }, runReadings<RollingWMA>)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Run, Run_TEMA_20, [] { return RollingTEMA(20); }, runReadings<RollingTEMA>)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Run, Run_HMA_20, [] { return RollingHMA(20); }, runReadings<RollingHMA>)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(
    BM_Run, Run_MACD_12_26_9, [] { return RollingMacd(12, 9, 26); },
    [](RollingMacd& macd, std::vector<double>& out) {
      const double* close = bars().close.data();
      macd.addNewBars(
          kBars, [close](std::size_t i) { return close[i]; },
          [&out](std::size_t i, rolling_detail::Maybe, rolling_detail::Maybe, rolling_detail::Maybe histogram) {
            out[i] = histogram.value_or(kNaN);
          });
    })
    ->Unit(benchmark::kMillisecond);
// As the average true range's history benchmarks: the chart-sized feed 20 times over, and the
// feed of 1,000,000 candles.
void runAtr(AverageTrueRange& atr, std::vector<double>& out, const CandlesFeed& feed) {
  const auto last = static_cast<std::int64_t>(feed.length()) - 1;
  for (std::size_t pass = 0; pass < kBars / feed.length(); ++pass) {
    atr.clear();
    double* o = out.data() + pass * feed.length();
    atr.addNewCandles(feed, last, 0, [o, last](std::int64_t index, const Candle&, RollingReading<double> r) {
      o[last - index] = r.present ? r.value : kNaN;
    });
  }
}
BENCHMARK_CAPTURE(
    BM_Run, Run_ATR_14, [] { return AverageTrueRange(14); },
    [](AverageTrueRange& atr, std::vector<double>& out) { runAtr(atr, out, chartFeed()); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(
    BM_Run, Run_ATR_14_1M_feed, [] { return AverageTrueRange(14); },
    [](AverageTrueRange& atr, std::vector<double>& out) { runAtr(atr, out, largeFeed()); })
    ->Unit(benchmark::kMillisecond);
void runBollinger(RollingBollingerBands& bands, std::vector<double>& out) {
  const double* close = bars().close.data();
  bands.addNewBars(
      kBars, [close](std::size_t i) { return close[i]; },
      [&out](std::size_t i, const BandsReading& r) { out[i] = r.lower.value_or(kNaN); });
}
BENCHMARK_CAPTURE(
    BM_Run, Run_Bollinger_20_2, [] { return RollingBollingerBands(20, 2.0); }, runBollinger)
    ->Unit(benchmark::kMillisecond);
// A window longer than the run's blocks of bars.
BENCHMARK_CAPTURE(
    BM_Run, Run_Bollinger_500_2, [] { return RollingBollingerBands(500, 2.0); }, runBollinger)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zedevid
