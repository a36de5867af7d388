// Side by side with Tulip Indicators, built from its source (bench/peers/run_tulip.sh): for each
// indicator both have, one pass over the same 1,000,000 one-minute candles by Tulip's batch call, by
// the project's calculator (through the history run its kind's pass uses, where it has one) and by
// the catalogue kind with its default inputs (its whole history pass into the plot history). Three
// interleaved rounds, the thread's CPU time, the best round of each; printed as ns a candle and as
// ratios (kind ÷ Tulip, calculator ÷ Tulip, kind ÷ calculator). `--candles=N` runs a shorter feed
// as many times as make a million; `--plain` keeps to the forms machines without the wide vector
// unit run.
//
// Goals: kind ≤ 10× Tulip and ≤ 3× its calculator; calculator ≤ 2× Tulip.

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "domain/indicators/oscillators/change_oscillators.h"
#include "domain/indicators/oscillators/directional_movement.h"
#include "domain/indicators/oscillators/momentum_calculators.h"
#include "domain/indicators/oscillators/money_flow_calculators.h"
#include "domain/indicators/oscillators/range_oscillators.h"
#include "domain/indicators/rolling/mean_deviation.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/rolling/smoothing_switcher.h"
#include "domain/indicators/trend/rolling_parabolic_sar.h"
#include "domain/indicators/volatility/rolling_channels.h"
#include "domain/indicators/volume/rolling_volume_flows.h"
#include "indicator_kinds_bench.h"

extern "C" {
#include "indicators.h"
}

namespace zedevid::bench {
namespace {

constexpr std::size_t kMillion = 1'000'000;
// The candles of a pass: a million unless `--candles=N` asks for fewer, which are then run as many
// times as make a million (a feed that stays in the cache against one that streams from memory).
std::size_t candleCount = kMillion;

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Columns {
  std::vector<double> open, high, low, close, volume;
};

const std::vector<Candle>& candles() {
  static const std::vector<Candle> c = randomWalk(candleCount);
  return c;
}

const Columns& columns() {
  static const Columns cols = [] {
    Columns c;
    for (const Candle& k : candles()) {
      c.open.push_back(k.open());
      c.high.push_back(k.high());
      c.low.push_back(k.low());
      c.close.push_back(k.close());
      c.volume.push_back(k.volume());
    }
    return c;
  }();
  return cols;
}

const CandlesFeed& feed() {
  static const std::unique_ptr<CandlesFeed> f = [] {
    auto made = std::make_unique<CandlesFeed>(candleCount);
    made->addAll(candles());
    return made;
  }();
  return *f;
}

std::int64_t newestFirst(std::size_t i) { return static_cast<std::int64_t>(candleCount - 1 - i); }

// Output arrays for Tulip's calls, written every pass.
std::vector<std::vector<double>>& outputs() {
  static std::vector<std::vector<double>> o(4, std::vector<double>(candleCount));
  return o;
}

// One Tulip indicator over the columns it reads (by letter: o h l c v).
struct TulipCall {
  const char* name;
  const char* inputs;
  std::vector<double> options;
};

void runTulip(const TulipCall& call) {
  const ti_indicator_info* info = ti_find_indicator(call.name);
  if (info == nullptr) {
    std::fprintf(stderr, "Tulip has no %s\n", call.name);
    std::abort();
  }
  const Columns& c = columns();
  std::vector<const double*> in;
  for (const char* p = call.inputs; *p != 0; ++p) {
    switch (*p) {
      case 'o': in.push_back(c.open.data()); break;
      case 'h': in.push_back(c.high.data()); break;
      case 'l': in.push_back(c.low.data()); break;
      case 'c': in.push_back(c.close.data()); break;
      default: in.push_back(c.volume.data()); break;
    }
  }
  std::vector<double*> out;
  for (int k = 0; k < info->outputs; ++k) out.push_back(outputs()[static_cast<std::size_t>(k)].data());
  if (info->indicator(static_cast<int>(candleCount), in.data(), call.options.data(), out.data()) != TI_OKAY) {
    std::fprintf(stderr, "Tulip's %s failed\n", call.name);
    std::abort();
  }
}

struct Row {
  const char* label;
  IndicatorName kind;
  std::vector<TulipCall> tulip;  // Donchian and DMI take two calls
  std::function<void()> calculator;
};

template <typename Calc, typename Step>
std::function<void()> pass(Calc make, Step step) {
  return [make, step] {
    auto calc = make;
    double sink = 0;
    for (std::size_t i = 0; i < candleCount; ++i) sink += step(calc, i);
    volatile double kept = sink;
    (void)kept;
  };
}

// A reading as a number whatever form the calculator returns it in.
template <typename T>
double value(const T& v) {
  if constexpr (std::is_arithmetic_v<T>) {
    return static_cast<double>(v);
  } else if constexpr (requires { v.present; }) {
    return v.present ? v.value : 0.0;
  } else {
    return v.value_or(0.0);
  }
}

const Columns& col() { return columns(); }

// A one-line average through its history run over the closes, as the kinds' history passes run it.
template <typename Calc>
void oneLine(Calc calc) {
  double* o = outputs()[0].data();
  const double* close = col().close.data();
  calc.addNewBars(
      candleCount, [close](std::size_t i) { return close[i]; },
      [o](std::size_t i, RollingReading<double> v) { o[i] = v.present ? v.value : 0.0; });
}

// ADX and the directional indicators through the history run the ADX and DMI kinds use.
void directional() {
  RollingAdx adx(14, 14);
  double* o = outputs()[0].data();
  double* plus = outputs()[1].data();
  double* minus = outputs()[2].data();
  const Columns& c = col();
  adx.addNewBars(
      candleCount, [&c](std::size_t i) { return HighLowClose{c.high[i], c.low[i], c.close[i]}; },
      [o, plus, minus](std::size_t i, rolling_detail::Maybe a, rolling_detail::Maybe p, rolling_detail::Maybe m) {
        o[i] = a.value_or(0.0);
        plus[i] = p.value_or(0.0);
        minus[i] = m.value_or(0.0);
      });
}

std::vector<Row> rows() {
  std::vector<Row> r;
  r.push_back({"SMA", IndicatorName::simpleMovingAverage, {{"sma", "c", {9}}}, [] {
                 RollingSMA sma(9);
                 double* o = outputs()[0].data();
                 const double* close = col().close.data();
                 sma.addNewBars(
                     candleCount, [close](std::size_t i) { return close[i]; },
                     [o](std::size_t i, RollingReading<double> v) { o[i] = v.present ? v.value : 0.0; });
               }});
  r.push_back({"EMA", IndicatorName::exponentialMovingAverage, {{"ema", "c", {9}}}, [] {
                 RollingEMA ema(9);
                 double* o = outputs()[0].data();
                 const double* close = col().close.data();
                 ema.addNewBars(
                     candleCount, [close](std::size_t i) { return close[i]; },
                     [o](std::size_t i, RollingReading<double> v) { o[i] = v.present ? v.value : 0.0; });
               }});
  r.push_back({"RSI", IndicatorName::relativeStrengthIndex, {{"rsi", "c", {14}}}, [] { oneLine(RollingRsi(14)); }});
  // The same calculator reading the closes out of the candles, 112 bytes each, as the kind reads
  // them: beside the row above, what the kind adds to its calculator and what reading candles does.
  r.push_back({"RSI over candles", IndicatorName::relativeStrengthIndex, {{"rsi", "c", {14}}}, [] {
                 RollingRsi rsi(14);
                 double* o = outputs()[0].data();
                 const Candle* k = candles().data();
                 rsi.addNewBars(
                     candleCount, [k](std::size_t i) { return k[i].close(); },
                     [o](std::size_t i, RollingReading<double> v) { o[i] = v.present ? v.value : 0.0; });
               }});
  r.push_back({"ATR", IndicatorName::atr, {{"atr", "hlc", {14}}}, [] {
                 AverageTrueRange atr(14);
                 double* o = outputs()[0].data();
                 const auto last = static_cast<std::int64_t>(candleCount) - 1;
                 atr.addNewCandles(feed(), last, 0, [o, last](std::int64_t index, const Candle&, RollingReading<double> v) {
                   o[last - index] = v.present ? v.value : 0.0;
                 });
               }});
  r.push_back({"MACD", IndicatorName::macd, {{"macd", "c", {12, 26, 9}}},
               [] {
                 RollingMacd macd(12, 9, 26);
                 double* o = outputs()[0].data();
                 const double* close = col().close.data();
                 macd.addNewBars(
                     candleCount, [close](std::size_t i) { return close[i]; },
                     [o](std::size_t i, rolling_detail::Maybe, rolling_detail::Maybe, rolling_detail::Maybe h) {
                       o[i] = h.value_or(0.0);
                     });
               }});
  r.push_back({"Bollinger", IndicatorName::bollingerBands, {{"bbands", "c", {20, 2}}}, [] {
                 RollingBollingerBands bands(20, 2.0);
                 double* o = outputs()[0].data();
                 const double* close = col().close.data();
                 bands.addNewBars(
                     candleCount, [close](std::size_t i) { return close[i]; },
                     [o](std::size_t i, const BandsReading& v) { o[i] = v.lower.value_or(0.0); });
               }});
  r.push_back({"Stochastic", IndicatorName::stochastic, {{"stoch", "hlc", {14, 1, 3}}},
               pass(RollingStochastic(14, 1, 3), [](RollingStochastic& c, std::size_t i) {
                 c.add(HighLowCloseInput{col().close[i], col().high[i], true, col().low[i]});
                 return value(c.d());
               })});
  r.push_back({"CCI", IndicatorName::cci, {{"cci", "hlc", {20}}}, [] {
                 RollingCci cci(CandleSource::hlc3, 20);
                 double* o = outputs()[0].data();
                 const Candle* k = candles().data();
                 cci.addNewBars(
                     candleCount, [k](std::size_t i) -> const Candle& { return k[i]; },
                     [o](std::size_t i, rolling_detail::Maybe v, rolling_detail::Maybe, rolling_detail::Maybe,
                         rolling_detail::Maybe) { o[i] = v.value_or(0.0); });
               }});
  r.push_back({"ADX", IndicatorName::ADX, {{"adx", "hlc", {14}}}, [] { directional(); }});
  r.push_back({"DMI (ADX + DI)", IndicatorName::DMI, {{"adx", "hlc", {14}}, {"di", "hlc", {14}}},
               [] { directional(); }});
  r.push_back({"Aroon", IndicatorName::aroon, {{"aroon", "hl", {14}}},
               pass(RollingAroon(14), [](RollingAroon& c, std::size_t i) {
                 c.add(HighLowInput{col().high[i], true, col().low[i]});
                 return value(c.aroonUp());
               })});
  r.push_back({"MFI", IndicatorName::mfi, {{"mfi", "hlcv", {14}}},
               pass(RollingMoneyFlowIndex(CandleSource::hlc3, 14), [](RollingMoneyFlowIndex& c, std::size_t i) {
                 return value(c.add(FeedIndexInput{feed(), newestFirst(i), true}));
               })});
  r.push_back({"OBV", IndicatorName::onBalanceVolume, {{"obv", "cv", {}}},
               [] {
                 RollingOBV obv(20, "None", 2.0);
                 double* o = outputs()[0].data();
                 const Candle* k = candles().data();
                 obv.addNewBars(
                     candleCount, [k](std::size_t i) -> const Candle& { return k[i]; },
                     [o](std::size_t i, double v, rolling_detail::Maybe, rolling_detail::Maybe,
                         rolling_detail::Maybe) { o[i] = v; });
               }});
  r.push_back({"Williams %R", IndicatorName::williamsR, {{"willr", "hlc", {14}}},
               pass(RollingWilliamsR(14), [](RollingWilliamsR& c, std::size_t i) {
                 return value(c.add(HighLowCloseInput{col().close[i], col().high[i], true, col().low[i]}));
               })});
  r.push_back({"CMO", IndicatorName::chandeMo, {{"cmo", "c", {9}}}, [] { oneLine(RollingChandeMO(9)); }});
  r.push_back({"PSAR", IndicatorName::parabolicSar, {{"psar", "hl", {0.02, 0.2}}}, [] {
                 RollingParabolicSar sar;
                 double* o = outputs()[0].data();
                 const Columns& c = col();
                 sar.addNewBars(
                     candleCount, [&c](std::size_t i) { return HighLowClose{c.high[i], c.low[i], c.close[i]}; },
                     [o](std::size_t i, bool hasSar, double v, bool) { o[i] = hasSar ? v : 0.0; });
               }});
  r.push_back({"WMA", IndicatorName::wma, {{"wma", "c", {9}}},
               [] { oneLine(RollingWMA(9)); }});
  r.push_back({"HMA (Hull Suite)", IndicatorName::hullSuite, {{"hma", "c", {55}}},
               [] {
                 SmoothingSwitcher hull(55, SmoothType::hma);
                 double* o = outputs()[0].data();
                 const double* close = col().close.data();
                 hull.addNewBarsAs<RollingHMA>(
                     candleCount, [close](std::size_t i) { return close[i]; },
                     [o](std::size_t i, RollingReading<double> v) { o[i] = v.present ? v.value : 0.0; });
               }});
  r.push_back({"TEMA", IndicatorName::tema, {{"tema", "c", {9}}},
               [] { oneLine(RollingTEMA(9)); }});
  r.push_back({"Donchian", IndicatorName::donchianChannels, {{"max", "h", {20}}, {"min", "l", {20}}},
               pass(RollingDonchianChannels(20), [](RollingDonchianChannels& c, std::size_t i) {
                 c.add(HighLowInput{col().high[i], true, col().low[i]});
                 return value(c.result().lower);
               })});
  return r;
}

double timed(const std::function<void()>& f) {
  const std::size_t passes = std::max<std::size_t>(1, kMillion / candleCount);
  const double start = threadSeconds();
  for (std::size_t k = 0; k < passes; ++k) f();
  return (threadSeconds() - start) * 1e9 / static_cast<double>(passes * candleCount);
}

// The kind's numeric inputs as the catalogue gives them, to check that the peers run the same.
std::string numericDefaults(IndicatorName name) {
  std::string s;
  for (const InputIndicator& in : defaultInputsFor(name)) {
    if (in.type() != InputType::integer && in.type() != InputType::double_) continue;
    if (!s.empty()) s += ", ";
    char v[32];
    std::snprintf(v, sizeof v, "%g", in.numberValue());
    s += in.title() + "=" + v;
  }
  return s;
}

// Arguments, for a closer look at a few: `--rounds=N` (3 by default), `--candles=N`, `--plain` and
// the labels of the rows to run (all when none is given).
int run(int argc, char** argv) {
  int rounds = 3;
  std::vector<std::string> only;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    if (arg.rfind("--rounds=", 0) == 0) {
      rounds = std::max(1, std::atoi(arg.c_str() + 9));
    } else if (arg == "--plain") {
      // The calculators' plain vector form on a machine with the wide one, as machines without it run.
      rolling_detail::keepToPlainVectors(true);
    } else if (arg.rfind("--candles=", 0) == 0) {
      candleCount = std::clamp<std::size_t>(std::strtoull(arg.c_str() + 10, nullptr, 10), 100, kMillion);
    } else {
      only.push_back(arg);
    }
  }
  std::vector<Row> table = rows();
  if (!only.empty()) {
    std::erase_if(table, [&only](const Row& row) { return std::find(only.begin(), only.end(), row.label) == only.end(); });
  }
  feed();
  columns();
  std::vector<std::unique_ptr<Indicator>> kinds;
  for (const Row& row : table) kinds.push_back(build(row.kind));
  constexpr double kInf = std::numeric_limits<double>::infinity();
  std::vector<double> tulip(table.size(), kInf), calc(table.size(), kInf), kind(table.size(), kInf);
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < table.size(); ++k) {
      tulip[k] = std::min(tulip[k], timed([&] {
                            for (const TulipCall& call : table[k].tulip) runTulip(call);
                          }));
      calc[k] = std::min(calc[k], timed(table[k].calculator));
      kind[k] = std::min(kind[k], timed([&] { kinds[k]->initCurvesData(feed()); }));
    }
  }
  std::printf("Tulip Indicators %s; %zu candles; best of %d interleaved rounds, thread CPU time\n", TI_VERSION,
              candleCount, rounds);
  std::printf("%-18s %9s %9s %9s %9s %9s %9s\n", "indicator", "tulip_ns", "calc_ns", "kind_ns", "calc/tul",
              "kind/tul", "kind/calc");
  for (std::size_t k = 0; k < table.size(); ++k) {
    std::printf("%-18s %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f\n", table[k].label, tulip[k], calc[k], kind[k],
                calc[k] / tulip[k], kind[k] / tulip[k], kind[k] / calc[k]);
  }
  std::printf("\nkind defaults:\n");
  for (const Row& row : table) std::printf("  %-18s %s\n", row.label, numericDefaults(row.kind).c_str());
  return 0;
}

}  // namespace
}  // namespace zedevid::bench

int main(int argc, char** argv) { return zedevid::bench::run(argc, argv); }
