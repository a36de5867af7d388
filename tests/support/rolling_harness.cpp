/*
 * Tests a rolling calculator by feeding the same bars in several ways and comparing its values bit
 * for bit. One add per bar gives `history`; a run with forming ticks gives `live`, which must
 * match it at every bar. These two are then the references for cleared subjects, fresh subjects on
 * cut series and clones. Throughout, add with true opens a bar and add with false replaces the
 * data of the forming one. A difference does not stop the run but is noted in the report.
 */
#include "support/rolling_harness.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <set>

#include <fmt/format.h>

namespace zedevid::testing {

namespace {

constexpr std::size_t kMaxMessages = 5;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaNValue = std::numeric_limits<double>::quiet_NaN();

void note(std::vector<std::string>& list, std::string message) {
  // Later messages are dropped, so when one error spreads over thousands of bars the list keeps
  // the earliest, nearest to its cause.
  if (list.size() < kMaxMessages) list.push_back(std::move(message));
}

std::string mismatch(const std::string& what, std::size_t bar, const Values& expected, const Values& actual) {
  return fmt::format("{} at bar {}: expected {}, got {}", what, bar, describeValues(expected), describeValues(actual));
}

// Different data of the same bars, to feed one of two copies.
Candle perturbed(const Candle& c) {
  // A price of 100 becomes 128 and 0 becomes 3. The map is increasing, so open, high, low and
  // close keep their order; NaN and infinities stay as they are.
  auto f = [](double p) { return p * 1.25 + 3.0; };
  return Candle(c.openTime(), c.closeTime(), f(c.open()), f(c.high()), f(c.low()), f(c.close()), c.volume() * 2 + 1);
}

void feedBar(RollingSubject& s, const LiveBar& bar) {
  bool first = true;
  for (const Candle& t : bar.ticks) {
    s.add(t, first);
    first = false;
  }
  // With no ticks `first` is still true, so the final data opens the bar itself.
  s.add(bar.final, first);
}

}  // namespace

bool sameValue(const std::optional<double>& a, const std::optional<double>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  if (std::isnan(*a) && std::isnan(*b)) return true;
  // Comparing bits is stricter than ==: 0.0 and -0.0 differ. NaN values were matched above,
  // whatever their payload.
  return std::bit_cast<std::uint64_t>(*a) == std::bit_cast<std::uint64_t>(*b);
}

bool sameValues(const Values& a, const Values& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!sameValue(a[i], b[i])) return false;
  }
  return true;
}

std::string describeValues(const Values& values) {
  std::string out("[");
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ", ";
    // Seventeen significant digits tell any two doubles apart, so values that differ in the last
    // bit also print differently.
    out += values[i] ? fmt::format("{:.17g}", *values[i]) : std::string("absent");
  }
  out += "]";
  return out;
}

// An empty text means that no check left a message.
std::string HarnessReport::describe() const {
  std::string out;
  auto section = [&out](const char* name, const std::vector<std::string>& list) {
    for (const auto& m : list) {
      out += name;
      out += ": ";
      out += m;
      out += "\n";
    }
  };
  section("causality", causality);
  section("live replacement", liveReplacement);
  section("recompute", recompute);
  section("cloning", cloning);
  return out;
}

std::vector<LiveBar> withLiveTicks(const std::vector<Candle>& candles, const TickOptions& options) {
  std::mt19937_64 rng(options.seed);
  auto unit = [&rng] { return static_cast<double>(rng() >> 11) * 0x1.0p-53; };
  // A negative setting counts as no ticks, leaving just the final data of each bar.
  const int k = std::max(options.ticksPerBar, 0);
  std::vector<LiveBar> bars;
  bars.reserve(candles.size());
  for (std::size_t i = 0; i < candles.size(); ++i) {
    const Candle& f = candles[i];
    LiveBar bar{{}, f};
    bar.ticks.reserve(static_cast<std::size_t>(k));
    for (int t = 0; t < k; ++t) {
      // With k = 4 this runs 0.2, 0.4, 0.6, 0.8 and never reaches 1, which is left to the final
      // candle.
      const double frac = static_cast<double>(t + 1) / (k + 1);
      const double target = f.low() + (f.high() - f.low()) * unit();
      // Early ticks sit near a random price in the bar's range and later ones draw towards its
      // close: at frac 0.8 the random target weighs only 0.2.
      double close = (1 - frac) * target + frac * f.close();
      // The range grows from the open: with open 100, high 110 and frac 0.2 the high is 102, or
      // the close if that is higher. Including the close keeps it within the range.
      double high = std::max(f.open() + (f.high() - f.open()) * frac, close);
      double low = std::min(f.open() - (f.open() - f.low()) * frac, close);
      // Applied after the range is worked out, so a NaN close can come with a finite high and low.
      // The final candle stays as given, so the subject must lose every trace of these ticks once
      // it is added.
      if (options.nonFiniteTicks) {
        if (i % 11 == 1 && t == 0) close = kNaNValue;
        if (i % 5 == 0 && t == 2) close = kNaNValue;
        // Bars 3, 10, 17 and so on, and only with at least five ticks per bar.
        if (i % 7 == 3 && t == 4) {
          high = kInf;
          low = -kInf;
          close = kInf;
        }
        // The last tick of bars 6, 19, 32 and so on, so the final data has to replace a NaN
        // directly.
        if (i % 13 == 6 && t == k - 1) {
          high = kNaNValue;
          close = kNaNValue;
        }
      }
      bar.ticks.emplace_back(f.openTime(), f.closeTime(), f.open(), high, low, close, f.volume() * frac);
    }
    bars.push_back(std::move(bar));
  }
  return bars;
}

HarnessReport checkRollingProperties(const SubjectFactory& factory, const std::vector<Candle>& candles,
                                     const HarnessOptions& options) {
  HarnessReport report;
  const std::vector<LiveBar> bars = withLiveTicks(candles, options.ticks);
  const std::size_t n = bars.size();
  if (n == 0) {
    // An empty series counts as a failure, since nothing would be checked; the index arithmetic
    // below also relies on n being at least 1.
    note(report.causality, "empty series");
    return report;
  }

  // One add of the final data per bar: the history pass.
  std::vector<Values> history(n);
  {
    auto s = factory();
    for (std::size_t i = 0; i < n; ++i) {
      s->add(bars[i].final, true);
      history[i] = s->values();
    }
  }

  // Live: the ticks, then the final data, compared after every bar; on some bars every tick is
  // compared with one add of its data on a copy of the state before the bar.
  std::vector<Values> live(n);
  {
    auto s = factory();
    const std::size_t stride = std::max<std::size_t>(options.tickCheckStride, 1);
    for (std::size_t i = 0; i < n; ++i) {
      const LiveBar& bar = bars[i];
      // Copied before the bar's first add, so the bar is still new to the copy. A stride of 4
      // picks bars 3, 7, 11; a stride of 1 picks every bar.
      std::unique_ptr<RollingSubject> before = i % stride == stride - 1 ? s->clone() : nullptr;
      bool first = true;
      for (const Candle& t : bar.ticks) {
        s->add(t, first);
        first = false;
        if (before) {
          // Each tick needs its own probe, because an add would alter `before`, which the bar's
          // later ticks start from again.
          auto probe = before->clone();
          probe->add(t, true);
          if (!sameValues(probe->values(), s->values())) {
            note(report.liveReplacement, mismatch("tick against one add of its data", i, probe->values(), s->values()));
          }
        }
      }
      s->add(bar.final, first);
      live[i] = s->values();
      if (!sameValues(history[i], live[i])) {
        note(report.liveReplacement, mismatch("final data after ticks", i, history[i], live[i]));
      }
    }

    // Recompute on the subject that went through the whole live series.
    s->clear();
    for (std::size_t i = 0; i < n; ++i) {
      s->add(bars[i].final, true);
      // Compared after every bar, since a leftover in the window may have faded by the end of the
      // series.
      if (!sameValues(history[i], s->values())) {
        note(report.recompute, mismatch("clear then full pass", i, history[i], s->values()));
      }
    }
  }

  // Causality: fresh subjects on cut series.
  {
    std::set<std::size_t> cuts;
    // The first six bars cover the warm-up, where values may still be absent.
    for (std::size_t i = 0; i < std::min<std::size_t>(n, 6); ++i) cuts.insert(i);
    const std::size_t count = std::max<std::size_t>(options.causalityCuts, 1);
    for (std::size_t j = 1; j <= count; ++j) cuts.insert(std::min(n - 1, j * (n - 1) / count));
    for (const std::size_t cut : cuts) {
      auto s = factory();
      for (std::size_t i = 0; i <= cut; ++i) s->add(bars[i].final, true);
      if (!sameValues(live[cut], s->values())) {
        note(report.causality, mismatch("series cut at the bar", cut, live[cut], s->values()));
      }
    }
  }

  // A clear in the middle of a forming bar, then a full pass.
  {
    // Below n for any series that is not empty, so bars[m] exists; a single bar gives 0.
    const std::size_t m = n / 2;
    auto s = factory();
    for (std::size_t i = 0; i < m; ++i) feedBar(*s, bars[i]);
    bool first = true;
    // Stops halfway and leaves the bar unfinished. With fewer than two ticks none is fed, and the
    // clear falls between bars.
    for (std::size_t t = 0; t < bars[m].ticks.size() / 2; ++t) {
      s->add(bars[m].ticks[t], first);
      first = false;
    }
    s->clear();
    for (std::size_t i = 0; i < n; ++i) {
      s->add(bars[i].final, true);
      if (!sameValues(history[i], s->values())) {
        note(report.recompute, mismatch("clear inside a forming bar then full pass", i, history[i], s->values()));
      }
    }
  }

  // Clones taken inside a forming bar; one copy goes on with the series, the other with different
  // data, add by add. First the clone carries on, then the original.
  for (const bool cloneCarriesOn : {true, false}) {
    // Both points lie below n: 90 bars give 30 for the first round and 60 for the second.
    const std::size_t m = cloneCarriesOn ? n / 3 : (2 * n) / 3;
    auto original = factory();
    for (std::size_t i = 0; i < m; ++i) feedBar(*original, bars[i]);
    const LiveBar& bar = bars[m];
    const std::size_t half = bar.ticks.size() / 2;
    bool first = true;
    for (std::size_t t = 0; t < half; ++t) {
      original->add(bar.ticks[t], first);
      first = false;
    }
    auto copy = original->clone();
    if (!sameValues(original->values(), copy->values())) {
      note(report.cloning, mismatch("clone's values right after cloning", m, original->values(), copy->values()));
    }
    RollingSubject& onSeries = cloneCarriesOn ? *copy : *original;
    RollingSubject& onOther = cloneCarriesOn ? *original : *copy;
    const char* what = cloneCarriesOn ? "clone fed the series while its original is fed other data"
                                      : "original fed the series while its clone is fed other data";
    for (std::size_t i = m; i < n; ++i) {
      const LiveBar& b = bars[i];
      const std::size_t from = i == m ? half : 0;
      // At bar m both copies already hold the first half of the ticks, so they go on replacing. If
      // half is 0 the bar has not been opened yet, and the next add must open it.
      bool isNew = i != m || half == 0;
      for (std::size_t t = from; t < b.ticks.size(); ++t) {
        onSeries.add(b.ticks[t], isNew);
        onOther.add(perturbed(b.ticks[t]), isNew);
        isNew = false;
      }
      onSeries.add(b.final, isNew);
      // The other copy is fed last, right before the values are read, so a write into storage the
      // two still share can show up in the comparison.
      onOther.add(perturbed(b.final), isNew);
      if (!sameValues(live[i], onSeries.values())) {
        note(report.cloning, mismatch(what, i, live[i], onSeries.values()));
      }
    }
  }

  return report;
}

}  // namespace zedevid::testing
