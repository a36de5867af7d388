// A run of new bars in one call (`addNewBars`) against the same bars added one by one: every bar's
// reading and the state the run leaves (what later adds and replacements give) must be identical
// bit for bit, through warm-up, gaps, spikes, flat stretches and the sums' periodic re-adds.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/candles/candles_feed.h"
#include "domain/core/date_time.h"
#include "domain/indicators/oscillators/change_oscillators.h"
#include "domain/indicators/oscillators/directional_movement.h"
#include "domain/indicators/oscillators/momentum_calculators.h"
#include "domain/indicators/oscillators/money_flow_calculators.h"
#include "domain/indicators/rolling/mean_deviation.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/rolling/smoothing_switcher.h"
#include "domain/indicators/trend/rolling_parabolic_sar.h"
#include "domain/indicators/volatility/rolling_channels.h"
#include "domain/indicators/volume/rolling_volume_flows.h"

namespace zedevid {
namespace {

// What a bar shows: each output as its bits, or absent.
using Shown = std::vector<std::optional<std::uint64_t>>;

std::optional<std::uint64_t> bitsOf(bool present, double v) {
  return present ? std::optional<std::uint64_t>(std::bit_cast<std::uint64_t>(v)) : std::nullopt;
}
std::optional<std::uint64_t> bitsOf(const std::optional<double>& v) { return v ? bitsOf(true, *v) : std::nullopt; }

// Prices near 10,000 (where cancellation bites), with gaps, a spike that enters and leaves the
// windows, a stretch flat to the last digit and enough bars to pass the sums' re-add clocks.
std::vector<double> prices() {
  std::mt19937_64 rng(7);
  std::normal_distribution<double> step(0.0, 3.0);
  std::vector<double> x;
  double p = 10'000.0;
  for (int i = 0; i < 3'000; ++i) {
    p += step(rng);
    double v = p;
    if (i % 97 == 13) v = std::nan("");
    if (i == 400) v = std::numeric_limits<double>::infinity();
    if (i == 700) v = 1e9;
    if (i >= 1'500 && i < 1'540) v = 10'000.125;
    x.push_back(v);
  }
  return x;
}

// A script: runs of new bars, each followed by replacing ticks of the bar the run ended on (a
// finite tick then a gap leaves the newest bar's discarded value beside the committed state).
struct Segment {
  std::size_t bars;
  std::vector<double> ticks;
};

const std::vector<std::vector<Segment>>& scripts() {
  static const std::vector<std::vector<Segment>> all{
      {{3'000, {}}},
      {{0, {}}, {1, {}}, {5, {10'001.0}}, {30, {9'990.0, std::nan(""), 10'002.5}}, {1'200, {10'000.0, std::nan("")}}, {1'764, {}}},
      {{19, {9'999.0}}, {1, {}}, {20, {}}, {2'960, {10'003.0, 10'003.0}}},
  };
  return all;
}

// `Subject` adapts one calculator: add(calc, isNew, x) and run(calc, xs, count, shown per bar).
// The same with stretches at the edge of the doubles: finite averages whose difference (or the
// next average of it) overflows, which ends the averages' side-by-side steps in mid-block.
std::vector<double> edgePrices() {
  std::vector<double> x = prices();
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (i % 300 >= 290) x[i] = (i % 2 == 0 ? 1.0 : -1.0) * 1.6e308;
  }
  return x;
}

template <typename Subject>
void expectRunsMatchAdds(const std::string& name, const std::vector<double>& x = prices()) {
  for (std::size_t s = 0; s < scripts().size(); ++s) {
    auto byAdds = Subject::make();
    auto byRuns = Subject::make();
    std::size_t next = 0;
    std::size_t bar = 0;
    for (const Segment& segment : scripts()[s]) {
      std::vector<Shown> run;
      Subject::run(byRuns, x.data() + next, segment.bars, run);
      ASSERT_EQ(run.size(), segment.bars) << name;
      for (std::size_t i = 0; i < segment.bars; ++i, ++bar) {
        ASSERT_EQ(run[i], Subject::add(byAdds, true, x[next + i])) << name << " script " << s << " bar " << bar;
      }
      next += segment.bars;
      for (double t : segment.ticks) {
        ASSERT_EQ(Subject::add(byRuns, false, t), Subject::add(byAdds, false, t)) << name << " tick after bar " << bar;
      }
    }
    if constexpr (requires { Subject::probe(byRuns); }) {
      ASSERT_EQ(Subject::probe(byRuns), Subject::probe(byAdds)) << name << " script " << s;
    }
    // The state a run leaves goes on as the adds' state does.
    for (int i = 0; i < 60; ++i) {
      const double v = 10'000.0 + std::sin(i * 0.3);
      ASSERT_EQ(Subject::add(byRuns, true, v), Subject::add(byAdds, true, v)) << name << " after the script";
      ASSERT_EQ(Subject::add(byRuns, false, v + 0.5), Subject::add(byAdds, false, v + 0.5)) << name;
    }
  }
}

template <typename Calc, int kLength>
struct ReadingSubject {
  static Calc make() { return Calc(kLength); }
  static Shown add(Calc& c, bool isNew, double x) {
    c.add(ValueInput{isNew, x});
    return {bitsOf(c.currentValue())};
  }
  static void run(Calc& c, const double* x, std::size_t n, std::vector<Shown>& out) {
    c.addNewBars(n, [x](std::size_t i) { return x[i]; },
                 [&out](std::size_t i, RollingReading<double> r) {
                   EXPECT_EQ(i, out.size());
                   out.push_back({bitsOf(r.present, r.value)});
                 });
  }
};

struct SumSubject {
  static RollingSum make() { return RollingSum(20); }
  static Shown add(RollingSum& c, bool isNew, double x) {
    c.add(ValueInput{isNew, x});
    return {bitsOf(c.currentValue()), bitsOf(true, c.holdsFullWindow() ? 1.0 : 0.0)};
  }
  static void run(RollingSum& c, const double* x, std::size_t n, std::vector<Shown>& out) {
    c.addNewBars(n, [x](std::size_t i) { return x[i]; },
                 [&out](std::size_t, RollingReading<double> r, bool full) {
                   out.push_back({bitsOf(r.present, r.value), bitsOf(true, full ? 1.0 : 0.0)});
                 });
  }
};

template <SmoothType kKind>
struct SwitcherSubject {
  static SmoothingSwitcher make() { return SmoothingSwitcher(14, kKind); }
  static Shown add(SmoothingSwitcher& c, bool isNew, double x) { return {bitsOf(c.addValue(isNew, x))}; }
  static void run(SmoothingSwitcher& c, const double* x, std::size_t n, std::vector<Shown>& out) {
    c.addNewBars(n, [x](std::size_t i) { return x[i]; },
                 [&out](std::size_t, RollingReading<double> r) { out.push_back({bitsOf(r.present, r.value)}); });
  }
  // The replay history a change of kind rebuilds from.
  static Shown probe(const SmoothingSwitcher& c) {
    SmoothingSwitcher copy = c;
    copy.reconfigure(9, SmoothType::sma);
    return {bitsOf(copy.currentValue())};
  }
};

// Runs of bars at hand, which keep only the inputs that stay for a rebuild; a change of kind at
// the same length replays every kept one.
template <SmoothType kKind, int kLength = 14>
struct SwitcherArraySubject {
  static SmoothingSwitcher make() { return SmoothingSwitcher(kLength, kKind); }
  static Shown add(SmoothingSwitcher& c, bool isNew, double x) { return {bitsOf(c.addValue(isNew, x))}; }
  static void run(SmoothingSwitcher& c, const double* x, std::size_t n, std::vector<Shown>& out) {
    c.addNewBarsOf(x, n, [&out](std::size_t, RollingReading<double> r) { out.push_back({bitsOf(r.present, r.value)}); });
  }
  static Shown probe(const SmoothingSwitcher& c) {
    SmoothingSwitcher copy = c;
    copy.reconfigure(14, SmoothType::wma);
    return {bitsOf(copy.currentValue())};
  }
};

// The simple average stepped inside a run of its owner's (`RollingSum::Beside`, as the RSI pass
// steps it): a run's first `period` bars through the switcher, then beside while the values are
// finite, the rest through the switcher again.
struct SmaBesideSubject {
  static SmoothingSwitcher make() { return SmoothingSwitcher(14, SmoothType::sma); }
  static Shown add(SmoothingSwitcher& c, bool isNew, double x) { return {bitsOf(c.addValue(isNew, x))}; }
  static void run(SmoothingSwitcher& c, const double* x, std::size_t n, std::vector<Shown>& out) {
    const auto sink = [&out](std::size_t, RollingReading<double> r) { out.push_back({bitsOf(r.present, r.value)}); };
    RollingSMA& sma = *c.simpleAverage();
    const auto window = static_cast<std::size_t>(sma.period());
    const std::size_t head = std::min(n, window);
    c.addNewBarsOf(x, head, sink);
    bool finite = head == window;
    for (std::size_t i = 0; i < head; ++i) finite = finite && std::isfinite(x[i]);
    std::size_t j = head;
    if (finite) {
      RollingSum::Beside beside(sma.sum());
      for (; j < n && std::isfinite(x[j]); ++j) {
        const double sum = beside.step(x[j], [x, j](std::size_t k) { return x[j - k]; });
        out.push_back({bitsOf(true, sum / sma.divisor())});
      }
      if (j > head) {
        beside.end(j - head, [x, j](std::size_t k) { return x[j - 1 - k]; });
        c.keptRun(x + head, j - head);
      }
    }
    c.addNewBarsOf(x + j, n - j, sink);
  }
  static Shown probe(const SmoothingSwitcher& c) { return SwitcherArraySubject<SmoothType::sma>::probe(c); }
};

struct MacdSubject {
  static RollingMacd make() { return RollingMacd(12, 9, 26); }
  static Shown add(RollingMacd& c, bool isNew, double x) {
    c.add(ValueInput{isNew, x});
    return {bitsOf(c.macdLine()), bitsOf(c.signalLine()), bitsOf(c.histogram())};
  }
  static void run(RollingMacd& c, const double* x, std::size_t n, std::vector<Shown>& out) {
    c.addNewBars(n, [x](std::size_t i) { return x[i]; },
                 [&out](std::size_t i, rolling_detail::Maybe line, rolling_detail::Maybe signal,
                        rolling_detail::Maybe histogram) {
                   EXPECT_EQ(i, out.size());
                   out.push_back({bitsOf(line.get()), bitsOf(signal.get()), bitsOf(histogram.get())});
                 });
  }
};

template <int kLength = 20>
struct MeanStDevSubject {
  static RollingMeanStDev make() { return RollingMeanStDev(kLength); }
  static Shown add(RollingMeanStDev& c, bool isNew, double x) {
    c.add(ValueInput{isNew, x});
    return {bitsOf(c.mean()), bitsOf(c.deviation())};
  }
  static void run(RollingMeanStDev& c, const double* x, std::size_t n, std::vector<Shown>& out) {
    c.addNewBars(n, [x](std::size_t i) { return x[i]; },
                 [&out](std::size_t, rolling_detail::Maybe mean, rolling_detail::Maybe deviation) {
                   out.push_back({bitsOf(mean.get()), bitsOf(deviation.get())});
                 });
  }
};

template <int kLength = 20>
struct BollingerSubject {
  static RollingBollingerBands make() { return RollingBollingerBands(kLength, 2.0); }
  static Shown shown(const BandsResult& r) { return {bitsOf(r.basis), bitsOf(r.lower), bitsOf(r.upper)}; }
  static Shown shown(const BandsReading& r) { return {bitsOf(r.basis.get()), bitsOf(r.lower.get()), bitsOf(r.upper.get())}; }
  static Shown add(RollingBollingerBands& c, bool isNew, double x) {
    c.add(ValueInput{isNew, x});
    return shown(c.result());
  }
  static void run(RollingBollingerBands& c, const double* x, std::size_t n, std::vector<Shown>& out) {
    c.addNewBars(n, [x](std::size_t i) { return x[i]; },
                 [&out](std::size_t, const BandsReading& r) { out.push_back(shown(r)); });
    if (n > 0) {
      EXPECT_EQ(shown(c.result()), out.back());
    }
  }
};

// A bar's prices from one value: a range around it that varies, so that the trend turns often.
HighLowClose barOf(double x) { return {x + 1.0 + 0.25 * std::fmod(std::abs(x), 3.0), x - 1.5, x}; }

struct ParabolicSarSubject {
  static RollingParabolicSar make() { return RollingParabolicSar(); }
  static Shown shown(bool hasSar, double sar, bool bullish) {
    return {bitsOf(hasSar, sar), bitsOf(hasSar, bullish ? 1.0 : 0.0)};
  }
  static Shown add(RollingParabolicSar& c, bool isNew, double x) {
    const HighLowClose p = barOf(x);
    c.add(HighLowCloseInput{p.close, p.high, isNew, p.low});
    return shown(c.sar().has_value(), c.sar().value_or(0.0), c.isBullish().value_or(false));
  }
  static void run(RollingParabolicSar& c, const double* x, std::size_t n, std::vector<Shown>& out) {
    c.addNewBars(n, [x](std::size_t i) { return barOf(x[i]); },
                 [&out](std::size_t i, bool hasSar, double sar, bool bullish) {
                   EXPECT_EQ(i, out.size());
                   out.push_back(shown(hasSar, sar, bullish));
                 });
  }
  static Shown probe(const RollingParabolicSar& c) {
    return {bitsOf(c.accelerationFactor()), bitsOf(c.extremePoint()),
            bitsOf(true, static_cast<double>(c.finalizedCount()))};
  }
};

template <int kLength>
struct AdxSubject {
  static RollingAdx make() { return RollingAdx(kLength, kLength); }
  static Shown add(RollingAdx& c, bool isNew, double x) {
    const HighLowClose p = barOf(x);
    c.add(HighLowCloseInput{p.close, p.high, isNew, p.low});
    return {bitsOf(c.adx()), bitsOf(c.plusDi()), bitsOf(c.minusDi())};
  }
  static void run(RollingAdx& c, const double* x, std::size_t n, std::vector<Shown>& out) {
    c.addNewBars(n, [x](std::size_t i) { return barOf(x[i]); },
                 [&out](std::size_t i, rolling_detail::Maybe adx, rolling_detail::Maybe plusDi,
                        rolling_detail::Maybe minusDi) {
                   EXPECT_EQ(i, out.size());
                   out.push_back({bitsOf(adx.get()), bitsOf(plusDi.get()), bitsOf(minusDi.get())});
                 });
  }
  static Shown probe(const RollingAdx& c) { return {bitsOf(true, c.isInitialized() ? 1.0 : 0.0)}; }
};

TEST(HistoryRuns, GiveTheFiguresAndTheStateOfOneAddPerBar) {
  expectRunsMatchAdds<SumSubject>("RollingSum_20");
  expectRunsMatchAdds<ReadingSubject<RollingSMA, 20>>("RollingSMA_20");
  expectRunsMatchAdds<ReadingSubject<RollingSMA, 1>>("RollingSMA_1");
  expectRunsMatchAdds<ReadingSubject<RollingSMA, 1'100>>("RollingSMA_1100");
  expectRunsMatchAdds<ReadingSubject<RollingEMA, 20>>("RollingEMA_20");
  expectRunsMatchAdds<ReadingSubject<RollingEMA, 1>>("RollingEMA_1");
  expectRunsMatchAdds<ReadingSubject<RunningMovingAverage, 14>>("RunningMovingAverage_14");
  expectRunsMatchAdds<ReadingSubject<RollingRsi, 14>>("RollingRsi_14");
  expectRunsMatchAdds<ReadingSubject<RollingRsi, 1>>("RollingRsi_1");
  expectRunsMatchAdds<SwitcherSubject<SmoothType::rma>>("SmoothingSwitcher_rma");
  expectRunsMatchAdds<SwitcherSubject<SmoothType::ema>>("SmoothingSwitcher_ema");
  expectRunsMatchAdds<SwitcherSubject<SmoothType::sma>>("SmoothingSwitcher_sma");
  // Gaps in every window too, which the kept inputs skip.
  std::vector<double> gappy = prices();
  for (std::size_t i = 2; i < gappy.size(); i += 5) gappy[i] = std::nan("");
  for (const auto& [suffix, x] : {std::pair<std::string, const std::vector<double>*>{"", nullptr}, {"_gaps", &gappy}}) {
    const std::vector<double>& xs = x != nullptr ? *x : prices();
    expectRunsMatchAdds<SwitcherArraySubject<SmoothType::sma>>("SmoothingSwitcher_sma_of" + suffix, xs);
    expectRunsMatchAdds<SwitcherArraySubject<SmoothType::sma, 1>>("SmoothingSwitcher_sma_1_of" + suffix, xs);
    expectRunsMatchAdds<SwitcherArraySubject<SmoothType::sma, 1'100>>("SmoothingSwitcher_sma_1100_of" + suffix, xs);
    expectRunsMatchAdds<SmaBesideSubject>("RollingSum_Beside" + suffix, xs);
    expectRunsMatchAdds<SwitcherArraySubject<SmoothType::rma>>("SmoothingSwitcher_rma_of" + suffix, xs);
    expectRunsMatchAdds<SwitcherArraySubject<SmoothType::wma>>("SmoothingSwitcher_wma_of" + suffix, xs);
    expectRunsMatchAdds<ReadingSubject<RollingRsi, 14>>("RollingRsi_14" + suffix, xs);
  }
  expectRunsMatchAdds<SwitcherSubject<SmoothType::vwma>>("SmoothingSwitcher_vwma");
  expectRunsMatchAdds<ReadingSubject<RollingWMA, 20>>("RollingWMA_20");
  expectRunsMatchAdds<ReadingSubject<RollingWMA, 1>>("RollingWMA_1");
  expectRunsMatchAdds<ReadingSubject<RollingWMA, 1'100>>("RollingWMA_1100");
  expectRunsMatchAdds<ReadingSubject<RollingTEMA, 9>>("RollingTEMA_9");
  expectRunsMatchAdds<ReadingSubject<RollingTEMA, 1>>("RollingTEMA_1");
  expectRunsMatchAdds<ReadingSubject<RollingHMA, 20>>("RollingHMA_20");
  expectRunsMatchAdds<ReadingSubject<RollingHMA, 2>>("RollingHMA_2");
  // Windows a fair part of a run's block, and one longer than a block.
  expectRunsMatchAdds<ReadingSubject<RollingHMA, 60>>("RollingHMA_60");
  expectRunsMatchAdds<ReadingSubject<RollingHMA, 100>>("RollingHMA_100");
  expectRunsMatchAdds<ReadingSubject<RollingHMA, 300>>("RollingHMA_300");
  expectRunsMatchAdds<ReadingSubject<RollingEHMA, 55>>("RollingEHMA_55");
  expectRunsMatchAdds<MacdSubject>("RollingMacd_12_26_9");
  expectRunsMatchAdds<SwitcherSubject<SmoothType::wma>>("SmoothingSwitcher_wma");
  expectRunsMatchAdds<SwitcherSubject<SmoothType::hma>>("SmoothingSwitcher_hma");
  expectRunsMatchAdds<SwitcherSubject<SmoothType::ehma>>("SmoothingSwitcher_ehma");
  expectRunsMatchAdds<SwitcherSubject<SmoothType::tema>>("SmoothingSwitcher_tema");
  expectRunsMatchAdds<SwitcherSubject<SmoothType::thma>>("SmoothingSwitcher_thma");
  expectRunsMatchAdds<SwitcherSubject<SmoothType::sum>>("SmoothingSwitcher_sum");
  expectRunsMatchAdds<MeanStDevSubject<>>("RollingMeanStDev_20");
  expectRunsMatchAdds<MeanStDevSubject<1>>("RollingMeanStDev_1");
  expectRunsMatchAdds<MeanStDevSubject<1'100>>("RollingMeanStDev_1100");
  expectRunsMatchAdds<BollingerSubject<>>("RollingBollingerBands_20_2");
  expectRunsMatchAdds<ParabolicSarSubject>("RollingParabolicSar");
  expectRunsMatchAdds<AdxSubject<14>>("RollingAdx_14");
  expectRunsMatchAdds<AdxSubject<1>>("RollingAdx_1");
  expectRunsMatchAdds<ReadingSubject<RollingChandeMO, 9>>("RollingChandeMO_9");
  expectRunsMatchAdds<ReadingSubject<RollingChandeMO, 1>>("RollingChandeMO_1");
  expectRunsMatchAdds<ReadingSubject<RollingChandeMO, 1'100>>("RollingChandeMO_1100");
  expectRunsMatchAdds<ReadingSubject<RollingChandeMO, 9>>("RollingChandeMO_9_gaps", gappy);
}

TEST(HistoryRuns, MatchOneAddPerBarWhereAveragesOverflow) {
  const std::vector<double> x = edgePrices();
  expectRunsMatchAdds<MacdSubject>("RollingMacd_12_26_9", x);
  expectRunsMatchAdds<ReadingSubject<RollingTEMA, 9>>("RollingTEMA_9", x);
  expectRunsMatchAdds<ReadingSubject<RollingHMA, 20>>("RollingHMA_20", x);
  expectRunsMatchAdds<ReadingSubject<RollingHMA, 60>>("RollingHMA_60", x);
  expectRunsMatchAdds<ReadingSubject<RollingHMA, 100>>("RollingHMA_100", x);
  expectRunsMatchAdds<ReadingSubject<RollingWMA, 9>>("RollingWMA_9", x);
  expectRunsMatchAdds<AdxSubject<14>>("RollingAdx_14", x);
  expectRunsMatchAdds<ReadingSubject<RollingRsi, 14>>("RollingRsi_14", x);
  expectRunsMatchAdds<ReadingSubject<RollingChandeMO, 9>>("RollingChandeMO_9", x);
  expectRunsMatchAdds<MeanStDevSubject<>>("RollingMeanStDev_20", x);
  expectRunsMatchAdds<BollingerSubject<>>("RollingBollingerBands_20_2", x);
}

// Runs whose blocks hold no gap take a loop of their own past the warm-up: prices with a gap
// only every 700 bars, so that most blocks of a run are whole, through the spike, the flat
// stretch and the re-adds, at lengths up to and past one block of the run, where the window's
// arrays come from the heap.
TEST(HistoryRuns, WindowsOfWholeBlocksMatchOneAddPerBar) {
  std::vector<double> x = prices();
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (std::isnan(x[i])) x[i] = 10'000.0 + static_cast<double>(i % 7);
    if (i % 700 == 350) x[i] = std::nan("");
  }
  std::vector<double> edges = edgePrices();
  for (std::size_t i = 0; i < edges.size(); ++i) {
    if (std::isnan(edges[i])) edges[i] = 10'000.0;
  }
  // Both forms of the full-window run, where the machine has the wide one.
  for (const bool plain : {false, true}) {
    rolling_detail::keepToPlainVectors(plain);
    for (const std::vector<double>* xs : {&x, &edges}) {
      expectRunsMatchAdds<MeanStDevSubject<2>>("RollingMeanStDev_2", *xs);
      expectRunsMatchAdds<MeanStDevSubject<>>("RollingMeanStDev_20", *xs);
      expectRunsMatchAdds<MeanStDevSubject<256>>("RollingMeanStDev_256", *xs);
      expectRunsMatchAdds<MeanStDevSubject<257>>("RollingMeanStDev_257", *xs);
      constexpr int kBlock = static_cast<int>(RollingMeanStDev::Block::kSize);
      expectRunsMatchAdds<MeanStDevSubject<kBlock>>("RollingMeanStDev_block", *xs);
      expectRunsMatchAdds<MeanStDevSubject<kBlock + 1>>("RollingMeanStDev_block_plus_one", *xs);
      expectRunsMatchAdds<MeanStDevSubject<600>>("RollingMeanStDev_600", *xs);
      expectRunsMatchAdds<BollingerSubject<1>>("RollingBollingerBands_1_2", *xs);
      expectRunsMatchAdds<BollingerSubject<>>("RollingBollingerBands_20_2", *xs);
      expectRunsMatchAdds<BollingerSubject<255>>("RollingBollingerBands_255_2", *xs);
      expectRunsMatchAdds<BollingerSubject<600>>("RollingBollingerBands_600_2", *xs);
    }
  }
  rolling_detail::keepToPlainVectors(false);
  // Hull's averages step their whole blocks over copies of the rings up to a length: windows on
  // both sides of it.
  for (const std::vector<double>* xs : {&x, &edges}) {
    expectRunsMatchAdds<ReadingSubject<RollingHMA, 15>>("RollingHMA_15", *xs);
    expectRunsMatchAdds<ReadingSubject<RollingHMA, 60>>("RollingHMA_60", *xs);
    constexpr int kCopied = static_cast<int>(RollingWMA::Lane::kStraightCapacity);
    expectRunsMatchAdds<ReadingSubject<RollingHMA, kCopied>>("RollingHMA_copied", *xs);
    expectRunsMatchAdds<ReadingSubject<RollingHMA, kCopied + 1>>("RollingHMA_copied_plus_one", *xs);
    // The weighted average's own runs take the same straight steps, so do the ATR's over it.
    expectRunsMatchAdds<ReadingSubject<RollingWMA, 14>>("RollingWMA_14", *xs);
    expectRunsMatchAdds<ReadingSubject<RollingWMA, kCopied>>("RollingWMA_copied", *xs);
    expectRunsMatchAdds<ReadingSubject<RollingWMA, kCopied + 1>>("RollingWMA_copied_plus_one", *xs);
    expectRunsMatchAdds<SwitcherArraySubject<SmoothType::wma>>("SmoothingSwitcher_wma_of", *xs);
  }
}

// The true range reads its candles from a feed: a run over the candles from the oldest against an
// add per candle, split where live replacements of the newest candle come in between. The run
// works in blocks of 256 candles over a ring that has wrapped; after the runs, a change of the
// average rebuilds it from the inputs the runs kept.
TEST(HistoryRuns, AverageTrueRangeOverAFeedMatchesAnAddPerCandle) {
  const std::vector<double> x = prices();
  std::vector<Candle> candles;
  const DateTime start = DateTime::utc(2020, 1, 1);
  for (std::size_t i = 0; i < x.size(); ++i) {
    const DateTime open = start.add(minutes(static_cast<std::int64_t>(i)));
    const double c = x[i];
    // Some candles lack a high, others the close the next true range reads.
    const double high = i % 211 == 5 ? std::nan("") : c + 2.0 + static_cast<double>(i % 7);
    candles.emplace_back(open, open.add(minutes(1)), c, high, c - 1.5 - static_cast<double>(i % 5), c, 100.0);
  }
  CandlesFeed feed(candles.size() - 333);
  feed.addAll(candles);
  const auto last = static_cast<std::int64_t>(feed.length()) - 1;
  for (SmoothType kind : {SmoothType::rma, SmoothType::ema, SmoothType::sma, SmoothType::tema}) {
    AverageTrueRange byAdds(14, kind);
    AverageTrueRange byRuns(14, kind);
    // Runs of 3, 197, 256, 257 and 512 candles, and longer ones.
    const std::vector<std::int64_t> splits{last,   last - 3,   last - 200, last - 456, last - 713,
                                           last - 1'225, 1'000, 0, -1};
    for (std::size_t k = 0; k + 1 < splits.size(); ++k) {
      const std::int64_t from = splits[k];
      const std::int64_t to = splits[k + 1] + 1;
      std::int64_t expectedIndex = from;
      byRuns.addNewCandles(feed, from, to, [&](std::int64_t index, const Candle& candle, RollingReading<double> r) {
        ASSERT_EQ(index, expectedIndex);
        ASSERT_EQ(&candle, &feed[index]);
        const double v = byAdds.add(FeedIndexInput{feed, index, true});
        ASSERT_EQ(bitsOf(r.present, r.value), bitsOf(byAdds.currentValue())) << enumName(kind) << " index " << index;
        ASSERT_EQ(r.present, !std::isnan(v));
        --expectedIndex;
      });
      ASSERT_EQ(expectedIndex, to - 1);
      ASSERT_EQ(bitsOf(byRuns.currentValue()), bitsOf(byAdds.currentValue()));
      // A replacement of the candle the run ended on.
      byRuns.add(FeedIndexInput{feed, to, false});
      byAdds.add(FeedIndexInput{feed, to, false});
      ASSERT_EQ(bitsOf(byRuns.currentValue()), bitsOf(byAdds.currentValue()));
    }
    for (const AtrConfig config : {AtrConfig{14, SmoothType::wma}, AtrConfig{9, SmoothType::rma}}) {
      byRuns.reconfigure(config);
      byAdds.reconfigure(config);
      byRuns.add(FeedIndexInput{feed, 0, false});
      byAdds.add(FeedIndexInput{feed, 0, false});
      ASSERT_EQ(bitsOf(byRuns.currentValue()), bitsOf(byAdds.currentValue())) << enumName(kind);
    }
  }
}

// The CCI reads its candles itself: a run over the candles from the oldest against an add per
// candle, for each kind of average (the simple one steps in registers, the others bar by bar) and
// a source read inline (hlc3) or through the candle. Under the simple average, bars whose windows
// are full between gaps are worked out over neighbouring bars at once: the prices again with their
// gaps filled but for a few close together (stretches of 1, 2, 7, 8 and 9 bars), so that stretches
// cross block edges; windows of 2 and 3 (no group of four), and one longer than a block; both
// forms of the lanes, where the machine has the wide one.
TEST(HistoryRuns, CciOverCandlesMatchesAnAddPerCandle) {
  const std::vector<double> x = prices();
  std::vector<double> stretches = x;
  for (std::size_t i = 0; i < stretches.size(); ++i) {
    if (!std::isfinite(stretches[i])) stretches[i] = 10'000.0 + static_cast<double>(i % 5);
  }
  for (const std::size_t gap : {1'000, 1'002, 1'005, 1'013, 1'022, 1'032, 2'600}) stretches[gap] = std::nan("");
  const std::vector<std::string> averages{"SMA", "EMA", "VWMA", RollingCci::kBollingerType, "None"};
  struct Form {
    CandleSource source;
    int length;
  };
  const std::vector<Form> forms{{CandleSource::hlc3, 20}, {CandleSource::hlc3, 1}, {CandleSource::ohlc4, 20},
                                {CandleSource::hlc3, 2},  {CandleSource::hlc3, 3}, {CandleSource::close, 300}};
  for (const bool plain : {false, true}) {
    rolling_detail::keepToPlainVectors(plain);
    for (const std::vector<double>* series : {&x, static_cast<const std::vector<double>*>(&stretches)}) {
      std::vector<Candle> candles;
      const DateTime start = DateTime::utc(2020, 1, 1);
      for (std::size_t i = 0; i < series->size(); ++i) {
        const DateTime open = start.add(minutes(static_cast<std::int64_t>(i)));
        const double c = (*series)[i];
        candles.emplace_back(open, open.add(minutes(1)), c, c + 2.0 + static_cast<double>(i % 7),
                             c - 1.5 - static_cast<double>(i % 5), c, 100.0 + static_cast<double>(i % 11));
      }
      CandlesFeed feed(candles.size());
      feed.addAll(candles);
      const auto last = static_cast<std::int64_t>(feed.length()) - 1;
      for (const Form form : forms) {
        const int length = form.length;
        for (const std::string& average : averages) {
          // Only the simple average takes the lanes: the others once.
          if ((series != &x || plain) && average != "SMA") continue;
          RollingCci byAdds(form.source, length);
          RollingCci byRuns(form.source, length);
          byAdds.updateSmoothing(14, average, 2.0);
          byRuns.updateSmoothing(14, average, 2.0);
          auto shown = [](const CciOutput& r) {
            return Shown{bitsOf(r.cci), bitsOf(r.smoothingMa), bitsOf(r.bbUpper), bitsOf(r.bbLower)};
          };
          // Runs of 0, 1 and 300 candles (over a block's end) between replacements of the newest;
          // over the stretches, runs of odd lengths short and long.
          const std::vector<std::int64_t> splits =
              series == &x ? std::vector<std::int64_t>{last, last, last - 1, last - 301, last - 1'000, 700, 0, -1}
                           : std::vector<std::int64_t>{last,       last - 1,   last - 4,   last - 9, last - 16,
                                                       last - 25,  last - 282, last - 795, 1'001,    0,
                                                       -1};
          for (std::size_t k = 0; k + 1 < splits.size(); ++k) {
            const std::int64_t from = splits[k];
            const std::int64_t to = splits[k + 1] + 1;
            const auto count = static_cast<std::size_t>(from - to + 1);
            byRuns.addNewBars(
                count, [&](std::size_t i) -> const Candle& { return feed[from - static_cast<std::int64_t>(i)]; },
                [&](std::size_t i, rolling_detail::Maybe cci, rolling_detail::Maybe ma, rolling_detail::Maybe upper,
                    rolling_detail::Maybe lower) {
                  const CciOutput expected =
                      byAdds.add(FeedIndexInput{feed, from - static_cast<std::int64_t>(i), true});
                  ASSERT_EQ((Shown{bitsOf(cci.get()), bitsOf(ma.get()), bitsOf(upper.get()), bitsOf(lower.get())}),
                            shown(expected))
                      << average << " length " << length << " index " << from - static_cast<std::int64_t>(i)
                      << (plain ? " plain" : "") << (series == &x ? "" : " stretches");
                });
            ASSERT_EQ(shown(byRuns.currentValue()), shown(byAdds.currentValue())) << average;
            // A replacement of the candle the run ended on.
            if (to <= last) {
              ASSERT_EQ(shown(byRuns.add(FeedIndexInput{feed, to, false})),
                        shown(byAdds.add(FeedIndexInput{feed, to, false})))
                  << average;
            }
          }
        }
      }
    }
  }
  rolling_detail::keepToPlainVectors(false);
}

// On-balance volume reads its candles itself: a run over the candles from the oldest against an add
// per candle, for each smoothing option (without one the line runs in locals, with one bar by bar).
// Closes that repeat or are gaps, volumes that are 0, infinite or not numbers; runs of 0, 1 and 300 candles
// (the first from an empty state) and longer, each followed by ticks of the newest bar: the next
// candle's figures, then its own.
TEST(HistoryRuns, ObvOverCandlesMatchesAnAddPerCandle) {
  const std::vector<double> x = prices();
  std::vector<Candle> candles;
  const DateTime start = DateTime::utc(2020, 1, 1);
  for (std::size_t i = 0; i < x.size(); ++i) {
    const DateTime open = start.add(minutes(static_cast<std::int64_t>(i)));
    const double c = i % 13 == 4 ? x[i - 1] : x[i];
    double volume = 100.0 + static_cast<double>(i % 11);
    if (i % 17 == 3) volume = 0.0;
    // A volume that is not a number, or infinite, stays in the line for good: only near the end.
    if (i == 2'980) volume = std::numeric_limits<double>::infinity();
    if (i == 2'990) volume = std::nan("");
    candles.emplace_back(open, open.add(minutes(1)), c, c + 2.0, c - 1.5, c, volume);
  }
  CandlesFeed feed(candles.size());
  feed.addAll(candles);
  const auto last = static_cast<std::int64_t>(feed.length()) - 1;
  const auto shown = [](const ObvResult& r) {
    return Shown{bitsOf(true, r.obv), bitsOf(r.smoothingMa), bitsOf(r.bbUpper), bitsOf(r.bbLower)};
  };
  const std::vector<std::vector<std::int64_t>> scripts{{last, last, last - 1, last - 301, last - 1'000, 700, 0, -1},
                                                       {last, last - 300, 1'000, -1}};
  for (const char* average : {"None", "SMA", "SMA + Bollinger Bands", "EMA", "SMMA (RMA)", "WMA", "VWMA"}) {
    for (const std::vector<std::int64_t>& splits : scripts) {
      RollingOBV byAdds(14, average, 2.0);
      RollingOBV byRuns(14, average, 2.0);
      for (std::size_t k = 0; k + 1 < splits.size(); ++k) {
        const std::int64_t from = splits[k];
        const std::int64_t to = splits[k + 1] + 1;
        const auto count = static_cast<std::size_t>(from - to + 1);
        std::size_t expected = 0;
        byRuns.addNewBars(
            count, [&](std::size_t i) -> const Candle& { return feed[from - static_cast<std::int64_t>(i)]; },
            [&](std::size_t i, double obv, rolling_detail::Maybe ma, rolling_detail::Maybe upper,
                rolling_detail::Maybe lower) {
              ASSERT_EQ(i, expected++);
              const ObvResult& r = byAdds.add(FeedIndexInput{feed, from - static_cast<std::int64_t>(i), true});
              ASSERT_EQ((Shown{bitsOf(true, obv), bitsOf(ma.get()), bitsOf(upper.get()), bitsOf(lower.get())}),
                        shown(r))
                  << average << " index " << from - static_cast<std::int64_t>(i);
            });
        ASSERT_EQ(expected, count);
        ASSERT_EQ(shown(byRuns.lastResult()), shown(byAdds.lastResult())) << average;
        if (count == 0) continue;
        for (const std::int64_t tick : {to - 1, to}) {
          if (tick < 0) continue;
          ASSERT_EQ(shown(byRuns.add(FeedIndexInput{feed, tick, false})),
                    shown(byAdds.add(FeedIndexInput{feed, tick, false})))
              << average << " tick after index " << to;
        }
      }
    }
  }
}

}  // namespace
}  // namespace zedevid
