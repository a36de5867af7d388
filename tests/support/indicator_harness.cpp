/*
 * Tests an indicator by computing the same candles in different ways and comparing the resulting
 * plots. The reference is one history pass by an indicator from the factory over a bulk-loaded
 * feed; against it stand passes over cut feeds, runs driven tick by tick, a recomputed indicator
 * and a deep clone. Histories are copied into plain snapshots, oldest candle first, so they can be
 * compared after the indicator has moved on or is gone. An indicator is initialised on a feed
 * before live ticks reach it; a clone takes over that state and gets its own feed with the same
 * candles.
 */
#include "support/indicator_harness.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "domain/candles/candles_feed.h"
#include "domain/core/number_text.h"

namespace zedevid::testing {

namespace {

// splitmix64: a small, seeded, platform-independent stream.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    // The state moves on by a fixed step and wraps modulo 2^64, so every seed works, zero
    // included, and the stream depends on nothing but the seed.
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

 private:
  std::uint64_t state_;
};

bool indicatorHarnessSameValue(const std::optional<double>& a, const std::optional<double>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  return *a == *b || (std::isnan(*a) && std::isnan(*b));
}

std::string describe(const std::optional<double>& v) { return v ? formatDouble(*v) : std::string("absent"); }

std::string describe(const PlotSnapshot& p) {
  std::ostringstream out;
  out << p.kind << " value " << describe(p.value) << (p.isVisible ? " visible" : " hidden");
  // The hex and uppercase flags stay set on the stream, so the colour has to be the last thing
  // written.
  if (p.color) out << " colour 0x" << std::hex << std::uppercase << *p.color;
  return out.str();
}

// Title and kind go into strings the snapshot owns, so one taken before further ticks still shows
// the earlier state when it is compared afterwards.
CandleSnapshot snapshotOf(const PlotList& plots) {
  CandleSnapshot out;
  out.reserve(plots.size());
  for (const Plot& p : plots) {
    PlotSnapshot s;
    s.title = std::string(p.title().view());
    s.kind = std::string(p.kindName());
    s.value = p.value();
    s.isVisible = p.isVisible();
    if (auto c = p.color()) s.color = c->value;
    out.push_back(std::move(s));
  }
  return out;
}

// The plots of one candle that a comparison reads: all of them, or those whose title is not ignored.
// It points into the snapshot: histories of thousands of candles are compared many times per kind.
class ComparedPlots {
 public:
  // The candle is held by reference and must outlive this object; `ignored` is read only here.
  // With nothing to ignore no pointers are collected, and the accessors go straight to the candle.
  ComparedPlots(const CandleSnapshot& candle, const std::set<std::string>& ignored) : candle_(candle) {
    if (ignored.empty()) return;
    // A separate flag is needed because `kept_` is also empty when every title is ignored; the
    // size must then be 0, not that of the whole candle.
    filtered_ = true;
    for (const PlotSnapshot& p : candle) {
      if (!ignored.contains(p.title)) kept_.push_back(&p);
    }
  }
  std::size_t size() const { return filtered_ ? kept_.size() : candle_.size(); }
  const PlotSnapshot& operator[](std::size_t k) const { return filtered_ ? *kept_[k] : candle_[k]; }

 private:
  const CandleSnapshot& candle_;
  bool filtered_ = false;
  std::vector<const PlotSnapshot*> kept_;
};

// Returns a view, so the history behind it must stay alive. A count above the size gives the whole
// history, and the size check in sameHistories then reports the difference.
std::span<const CandleSnapshot> newest(std::span<const CandleSnapshot> h, std::size_t count) {
  return h.last(std::min(count, h.size()));
}

}  // namespace

HistorySnapshot snapshotHistory(const Indicator& indicator) {
  HistorySnapshot out;
  const auto& history = indicator.curvesDataByIndex();
  if (!history) return out;
  out.reserve(history->length());
  // Index 0 is the newest candle, so counting down yields oldest first. The index is signed so
  // that the loop can step below 0 and end; an empty history starts at -1 and adds nothing.
  for (auto i = static_cast<std::int64_t>(history->length()) - 1; i >= 0; --i) out.push_back(snapshotOf((*history)[i]));
  return out;
}

::testing::AssertionResult sameHistories(std::span<const CandleSnapshot> expected, std::span<const CandleSnapshot> actual,
                                         std::size_t firstCandle, const std::set<std::string>& ignoredTitles) {
  if (expected.size() != actual.size()) {
    return ::testing::AssertionFailure() << "history holds " << actual.size() << " candles, expected "
                                         << expected.size();
  }
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const ComparedPlots e(expected[i], ignoredTitles);
    const ComparedPlots a(actual[i], ignoredTitles);
    // Turns the position in the span into one in the series: with 1000 candles of which the newest
    // 300 are compared, firstCandle is 700 and i = 5 is reported as candle 705.
    const std::size_t candle = firstCandle + i;
    // The shared plots are compared before the counts, so a plot missing in the middle shows up as
    // a title mismatch at its place.
    const std::size_t common = std::min(e.size(), a.size());
    for (std::size_t k = 0; k < common; ++k) {
      const PlotSnapshot& x = e[k];
      const PlotSnapshot& y = a[k];
      if (x.title != y.title) {
        return ::testing::AssertionFailure() << "candle " << candle << ", plot " << k << ": title \"" << y.title
                                             << "\", expected \"" << x.title << "\"";
      }
      if (x.kind != y.kind || !indicatorHarnessSameValue(x.value, y.value) || x.isVisible != y.isVisible || x.color != y.color) {
        return ::testing::AssertionFailure() << "candle " << candle << ", title \"" << x.title << "\": got "
                                             << describe(y) << ", expected " << describe(x);
      }
    }
    if (e.size() != a.size()) {
      // The longer side has a plot at index `common`: with 3 expected and 2 present, common is 2
      // and e[2] is named.
      const PlotSnapshot& extra = e.size() > a.size() ? e[common] : a[common];
      return ::testing::AssertionFailure() << "candle " << candle << ": " << a.size() << " plots, expected "
                                           << e.size() << " (first unmatched title \"" << extra.title << "\")";
    }
  }
  return ::testing::AssertionSuccess();
}

std::vector<Candle> synthesiseTicks(const Candle& bar, std::size_t count, std::uint64_t seed) {
  // A count of 0 acts as 1: the loop is skipped and the bar itself is the only tick.
  count = std::max<std::size_t>(count, 1);
  Random random(seed);
  std::vector<Candle> ticks;
  ticks.reserve(count);
  const double open = bar.open();
  double upShare = 0.0;
  double downShare = 0.0;
  for (std::size_t k = 1; k < count; ++k) {
    const double progress = static_cast<double>(k) / static_cast<double>(count);
    // High and low only move outwards, never beyond the bar's own: the feed keeps the extremes.
    upShare = std::max(upShare, progress * random.unit());
    // Each statement makes one draw, so the order of draws is fixed and a seed gives the same
    // ticks with every compiler.
    downShare = std::max(downShare, progress * random.unit());
    // With open 100, high 110 and an up share of 0.4 the tick's high is 104. The clamps keep
    // rounding from pushing it past the bar's high or below the open.
    const double high = std::max(open, std::min(bar.high(), open + (bar.high() - open) * upShare));
    const double low = std::min(open, std::max(bar.low(), open + (bar.low() - open) * downShare));
    const double close = low + (high - low) * random.unit();
    // Whole cumulative volumes add up exactly to the bar's volume.
    const double volume = std::floor(bar.volume() * progress);
    // For a volume of 1001 and a count of 4 the ticks carry 250, 500 and 750, and the bar itself
    // then brings 1001.
    ticks.emplace_back(bar.openTime(), bar.closeTime(), open, high, low, close, volume);
  }
  // The unchanged bar goes last; driveLive relies on it to leave the feed on exactly this candle.
  ticks.push_back(bar);
  return ticks;
}

std::unique_ptr<CandlesFeed> makeFeed(const std::vector<Candle>& candles) {
  // The capacity is raised to the length of the series when that exceeds the default, so a long
  // series fits as a whole.
  auto feed = std::make_unique<CandlesFeed>(std::max(CandlesFeed::kDefaultCapacity, candles.size()));
  if (!candles.empty()) feed->addAll(candles);
  return feed;
}

IndicatorHarness::IndicatorHarness(IndicatorFactory factory, std::vector<Candle> candles,
                                   IndicatorHarnessOptions options)
    : factory_(std::move(factory)), candles_(std::move(candles)), options_(std::move(options)) {}

// Feed and indicator are created anew for each pass, so a reference carries nothing over from an
// earlier run.
HistorySnapshot IndicatorHarness::freshPass(const std::vector<Candle>& candles) const {
  auto feed = makeFeed(candles);
  auto indicator = factory_();
  indicator->initCurvesData(*feed);
  return snapshotHistory(*indicator);
}

void IndicatorHarness::driveLive(Indicator& indicator, CandlesFeed& feed, std::size_t from, std::size_t to) const {
  // The callback holds references to the indicator and the feed, so it must be cancelled before
  // either goes away. The loop below has no early return that would skip the cancel.
  const SubscriptionId subscription =
      feed.onInfoChanged().subscribe([&](const FeedChangeType& change) { indicator.replaceOrUpdateLastCandle(feed, change); });
  for (std::size_t bar = from; bar < to; ++bar) {
    // The seed depends on the bar's index and not on `from`, so a bar gets the same ticks in every
    // run. That lets checkRecompute drive a clone and its original through identical input.
    for (const Candle& tick : synthesiseTicks(candles_[bar], options_.ticksPerBar, options_.seed ^ (bar * 0x9e37u))) {
      feed.onNewCandle(tick, options_.resolution);
    }
    // Index 0 is the newest candle. This checks the feed itself, so that a wrongly merged tick is
    // not mistaken for an error of the indicator.
    if (!(feed[0] == candles_[bar])) {
      ADD_FAILURE() << "the live feed did not end on bar " << bar << ": " << feed[0].toString() << " instead of "
                    << candles_[bar].toString();
    }
  }
  feed.onInfoChanged().cancel(subscription);
}

::testing::AssertionResult IndicatorHarness::checkCausality() const {
  const std::size_t n = candles_.size();
  // Without this exit, n - 1 below would wrap around for an empty series.
  if (n == 0) return ::testing::AssertionFailure() << "no candles";
  const HistorySnapshot full = freshPass(candles_);
  if (full.size() != n) return ::testing::AssertionFailure() << "full pass holds " << full.size() << " of " << n;

  // The first candles (warm-up edges) and evenly spread cuts up to the newest candle.
  std::set<std::size_t> cuts{0, 1, 2, 3, n - 1};
  // At least 1, because it divides in the next line.
  const std::size_t spread = std::max<std::size_t>(options_.causalityCuts, 1);
  // With n = 101 and a spread of 4 the cuts are 25, 50, 75 and 100; the last step always lands on
  // the newest candle, and the set drops duplicates.
  for (std::size_t k = 1; k <= spread; ++k) cuts.insert(std::min(n - 1, (n - 1) * k / spread));
  for (std::size_t cut : cuts) {
    // A series shorter than four candles does not reach all the fixed cuts.
    if (cut >= n) continue;
    // The cut candle belongs to the prefix, hence the + 1: cut 0 still feeds one candle.
    const std::vector<Candle> prefix(candles_.begin(), candles_.begin() + static_cast<std::ptrdiff_t>(cut) + 1);
    const HistorySnapshot partial = freshPass(prefix);
    auto result = sameHistories(std::span(full).first(cut + 1), partial, 0, options_.retroactiveTitles);
    if (!result) return ::testing::AssertionFailure() << "causality, feed cut at candle " << cut << ": " << result.message();
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult IndicatorHarness::checkLiveReplacement() const {
  const std::size_t n = candles_.size();
  auto feed = makeFeed({});
  auto indicator = factory_();
  indicator->initCurvesData(*feed);
  // The history of a pass over an empty feed holds the headroom only; check the warm-up bars while
  // they are all still held, then the newest bars at the end.
  const std::size_t early = std::min(n, Indicator::kHistoryHeadroom);
  // Starts at bar 0 on an empty feed, so even the first candle arrives as live ticks.
  driveLive(*indicator, *feed, 0, early);
  {
    const std::vector<Candle> bars(candles_.begin(), candles_.begin() + static_cast<std::ptrdiff_t>(early));
    auto result = sameHistories(freshPass(bars), snapshotHistory(*indicator), 0);
    if (!result) return ::testing::AssertionFailure() << "live replacement, first " << early << " bars: " << result.message();
  }
  // Goes on with the same indicator and feed, so the state built over the early bars carries
  // through to the end.
  driveLive(*indicator, *feed, early, n);
  const HistorySnapshot live = snapshotHistory(*indicator);
  const HistorySnapshot reference = freshPass(candles_);
  // The live history may be shorter than the reference, so the two are lined up at their newest
  // ends.
  auto result = sameHistories(newest(reference, live.size()), live, n - live.size());
  if (!result) return ::testing::AssertionFailure() << "live replacement, after all " << n << " bars: " << result.message();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult IndicatorHarness::checkRecompute() const {
  const std::size_t n = candles_.size();
  // At most half the series goes live, so the head keeps the rest: 60 candles with cloneLiveBars
  // at 40 give 30 live bars, 1000 candles give 40.
  const std::size_t live = std::min(options_.cloneLiveBars, n / 2);
  const std::vector<Candle> head(candles_.begin(), candles_.end() - static_cast<std::ptrdiff_t>(live));

  // A reset and recompute on a used indicator equals a fresh build.
  {
    auto feed = makeFeed(head);
    auto indicator = factory_();
    indicator->initCurvesData(*feed);
    driveLive(*indicator, *feed, head.size(), n);
    // The feed now holds the live bars as well, so this second pass must equal a full one in
    // length too; nothing is trimmed before comparing.
    indicator->initCurvesData(*feed);
    auto result = sameHistories(freshPass(candles_), snapshotHistory(*indicator), 0);
    if (!result) return ::testing::AssertionFailure() << "recompute after live bars: " << result.message();
  }

  // A deep clone driven further leaves its original as it was, and both then compute alike.
  auto feed = makeFeed(head);
  auto original = factory_();
  original->initCurvesData(*feed);
  const HistorySnapshot before = snapshotHistory(*original);
  auto clone = original->deepClone();
  // Tested before any ticks, so that a shared history is named as the cause instead of appearing
  // later as a changed candle.
  if (clone->curvesDataByIndex() == original->curvesDataByIndex()) {
    return ::testing::AssertionFailure() << "the deep clone shares the plot history of its original";
  }
  // The clone gets its own feed because the original's must still end at the head when the
  // original is driven over the same bars below.
  auto cloneFeed = makeFeed(head);
  driveLive(*clone, *cloneFeed, head.size(), n);
  // Nothing has been fed to the original since `before` was taken, so any difference comes from
  // the clone's run.
  if (auto result = sameHistories(before, snapshotHistory(*original), 0); !result) {
    return ::testing::AssertionFailure() << "driving the deep clone changed its original: " << result.message();
  }
  const HistorySnapshot reference = freshPass(candles_);
  const HistorySnapshot cloned = snapshotHistory(*clone);
  if (auto result = sameHistories(newest(reference, cloned.size()), cloned, n - cloned.size()); !result) {
    return ::testing::AssertionFailure() << "the deep clone driven live: " << result.message();
  }
  // The original has to go live after the clone as well: this shows that its working state, and
  // not just its stored plots, was left alone.
  driveLive(*original, *feed, head.size(), n);
  const HistorySnapshot after = snapshotHistory(*original);
  if (auto result = sameHistories(newest(reference, after.size()), after, n - after.size()); !result) {
    return ::testing::AssertionFailure() << "the original driven live after its clone: " << result.message();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace zedevid::testing
