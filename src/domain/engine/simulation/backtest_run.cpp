/*
 * Turns a run's input into a finished replay: the primary series is picked, sorted and if need be
 * resampled to the run's resolution, the missing coarser timeframes of a file are derived from it,
 * every series is cut to the range, and the feeds, handler and controller are built over the
 * results. The order carries the logic: coarser bars are made before the warm-up cut, and the
 * range checks throw before a run object exists. `RunSeries` lets owned and borrowed candles take
 * the same path, erasing from the first and narrowing the second.
 */
#include "domain/engine/simulation/backtest_run.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <span>

#include "domain/engine/simulation/controller_replay.h"
#include "domain/models/broker/currency_inference.h"

namespace zedevid {
namespace {

// Counts in the budget and in the capped test alike, so 49,700 bars is the longest range that is
// not capped: 49,700 + 300 just reaches 50,000.
constexpr std::int64_t kBudgetMargin = 300;

// At least 1, so that a bar shorter than a minute cannot make `rangeBarsOf` divide by zero.
std::int64_t barMinutes(Resolution resolution) {
  return std::max<std::int64_t>(
      1, std::chrono::duration_cast<std::chrono::minutes>(resolutionDuration(resolution)).count());
}

// Rounds up to whole bars: 90 minutes on 60-minute bars give (90 + 59) / 60 = 2. An end before the
// start counts as 0 bars.
std::int64_t rangeBarsOf(DateTime start, DateTime end, Resolution primary) {
  const std::int64_t minutes =
      std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::minutes>(end.difference(start)).count());
  const std::int64_t per = barMinutes(primary);
  return (minutes + per - 1) / per;
}

// Candles with equal open times keep their given order, and a series already in order is left
// untouched after one pass.
void sortByOpenTime(std::vector<Candle>& candles) {
  if (std::is_sorted(candles.begin(), candles.end(),
                     [](const Candle& a, const Candle& b) { return a.openTime().isBefore(b.openTime()); })) {
    return;
  }
  std::stable_sort(candles.begin(), candles.end(),
                   [](const Candle& a, const Candle& b) { return a.openTime().isBefore(b.openTime()); });
}

// The first candle of a series in open-time order that opens after `end`.
template <typename Iterator>
Iterator firstAfter(Iterator begin, Iterator end, DateTime time) {
  // A candle opening exactly at `time` is not after it, so the end of a range is inclusive.
  return std::upper_bound(begin, end, time, [](const DateTime& t, const Candle& c) { return c.openTime().isAfter(t); });
}
std::span<const Candle>::iterator firstAfter(std::span<const Candle> candles, DateTime end) {
  return firstAfter(candles.begin(), candles.end(), end);
}

// The first candle of a series in open-time order that does not open before `start`.
template <typename Iterator>
Iterator firstFrom(Iterator begin, Iterator end, DateTime start) {
  return std::lower_bound(begin, end, start, [](const Candle& c, const DateTime& t) { return c.openTime().isBefore(t); });
}

// `cutToBacktestRange` of candles already in open-time order: searched, not scanned, as a long
// file's series would be several times over.
void cutOrdered(std::vector<Candle>& candles, DateTime start, DateTime end) {
  candles.erase(firstAfter(candles.begin(), candles.end(), end), candles.end());
  const std::int64_t before = firstFrom(candles.begin(), candles.end(), start) - candles.begin();
  // With 400 candles before the start the first 150 go and 250 stay. A series lying wholly before
  // the start keeps its last 250 candles.
  if (before > kBacktestWarmUpBars) candles.erase(candles.begin(), candles.begin() + (before - kBacktestWarmUpBars));
}

// A series of the run: candles of its own, or a borrowed stretch in open-time order (read where it
// lies, so cut by narrowing it).
struct RunSeries {
  std::vector<Candle> owned;
  std::optional<std::span<const Candle>> borrowed;
  // Whether `owned` is known to be in open-time order.
  bool ordered = false;

  // A borrowed stretch wins over `owned`. The span points into the storage, so one taken from
  // `owned` must not be used after that vector is cut or replaced.
  std::span<const Candle> view() const { return borrowed ? *borrowed : std::span<const Candle>(owned); }
  bool empty() const { return view().empty(); }

  void dropAfter(DateTime end) {
    if (borrowed) {
      *borrowed = borrowed->first(static_cast<std::size_t>(firstAfter(*borrowed, end) - borrowed->begin()));
      return;
    }
    // The binary search below needs open-time order; a borrowed series must already have it, since
    // it cannot be sorted in place.
    if (!ordered) {
      sortByOpenTime(owned);
      ordered = true;
    }
    owned.erase(firstAfter(owned.begin(), owned.end(), end), owned.end());
  }

  // `cutToBacktestRange`.
  void cut(DateTime start, DateTime end) {
    if (!borrowed) {
      if (!ordered) sortByOpenTime(owned);
      ordered = true;
      cutOrdered(owned, start, end);
      return;
    }
    // Narrowed at the end first, so the search for the start sees only candles that stay in range.
    dropAfter(end);
    const auto first = std::lower_bound(borrowed->begin(), borrowed->end(), start,
                                        [](const Candle& c, const DateTime& t) { return c.openTime().isBefore(t); });
    const std::int64_t before = first - borrowed->begin();
    if (before > kBacktestWarmUpBars) *borrowed = borrowed->subspan(static_cast<std::size_t>(before - kBacktestWarmUpBars));
  }
};

// The series of each key: its own where it has one, else the borrowed one.
template <typename Key>
std::map<Key, RunSeries> seriesByKey(std::map<Key, std::vector<Candle>>& owned,
                                     const std::map<Key, std::span<const Candle>>& borrowed) {
  std::map<Key, RunSeries> all;
  // Moves the candles out: the caller's map keeps its keys but must not be read for candles
  // afterwards.
  for (auto& [key, candles] : owned) all[key].owned = std::move(candles);
  for (const auto& [key, candles] : borrowed) {
    // Tests the key, not the candles: an own series hides the borrowed one even when it is empty.
    if (!all.contains(key)) all[key].borrowed = candles;
  }
  return all;
}

std::unique_ptr<CandlesFeed> feedOf(RunSeries series) {
  // Read before the move below empties `owned`; 300 candles give a capacity of 400.
  const std::size_t capacity = series.view().size() + kBacktestSpareFeedCapacity;
  if (series.borrowed) return std::make_unique<CandlesFeed>(*series.borrowed, capacity);
  return std::make_unique<CandlesFeed>(std::move(series.owned), capacity);
}

}  // namespace

BacktestRefusedException::BacktestRefusedException(BacktestRefusal refusal, std::string subject, std::string message)
    : AppException("BacktestRefusedException", std::move(message)), refusal_(refusal), subject_(std::move(subject)) {}

// A range of 720 bars needs 1,020 and is raised to 5,000; one of 35,040 asks for 35,340; one of
// 60,000 is held at 50,000.
std::int64_t backtestCandleBudget(DateTime start, DateTime end, Resolution primary) {
  const std::int64_t budget = rangeBarsOf(start, end, primary) + kBudgetMargin;
  return std::clamp(budget, kBacktestCandleFloor, kBacktestCandleCap);
}

std::int64_t backtestRangeBars(DateTime start, DateTime end, Resolution primary) {
  return rangeBarsOf(start, end, primary);
}

// Compares the sum before clamping, as the clamped budget never exceeds the cap.
bool backtestRangeCapped(DateTime start, DateTime end, Resolution primary) {
  return rangeBarsOf(start, end, primary) + kBudgetMargin > kBacktestCandleCap;
}

// Counts elapsed time, not candles: 250 hourly bars reach back 10 days and 10 hours, and a series
// with gaps holds fewer than 250 candles there.
DateTime backtestWarmUpStart(DateTime start, Resolution resolution) {
  return start.subtract(resolutionDuration(resolution) * kBacktestWarmUpBars);
}

std::vector<Candle> cutToBacktestRange(std::vector<Candle> candles, DateTime start, DateTime end) {
  sortByOpenTime(candles);
  cutOrdered(candles, start, end);
  return candles;
}

RunCosts BacktestRun::costs() const {
  return runCostsOf(controller_->broker(), controller_->epic(), controller_->properties());
}

// The controller goes while the handler and feeds still exist, and the handler before the feeds it
// refers to. Popping from the back frees the primary feed last; `lender_`, declared before
// `feeds_`, is released after this body. The null test covers a run whose building threw before it
// had a controller.
BacktestRun::~BacktestRun() {
  if (controller_) controller_->dispose();
  controller_.reset();
  handler_.reset();
  while (!feeds_.empty()) feeds_.pop_back();
}

std::shared_ptr<const BacktestRun> buildBacktestRun(BacktestRunInput input) {
  if (input.startDate.isAfter(input.endDate)) {
    throw BacktestRefusedException(BacktestRefusal::startAfterEnd, {},
                                   "The start " + input.startDate.toIso8601String() + " is after the end " +
                                       input.endDate.toIso8601String());
  }
  const Resolution primary = input.resolution;
  RunSeries primarySeries;
  if (auto it = input.series.find(primary); it != input.series.end()) {
    primarySeries.owned = std::move(it->second);
    input.series.erase(it);
  } else if (auto at = input.borrowedSeries.find(primary); at != input.borrowedSeries.end()) {
    primarySeries.borrowed = at->second;
  }
  // Done even when the run has its own primary series, or the borrowed one would come back below
  // among the other timeframes.
  input.borrowedSeries.erase(primary);
  if (!primarySeries.borrowed) {
    sortByOpenTime(primarySeries.owned);
    primarySeries.ordered = true;
  }
  if (input.fileResolution && *input.fileResolution != primary) {
    const auto file = resolutionDuration(*input.fileResolution);
    const auto run = resolutionDuration(primary);
    // 15-minute candles make hourly bars, as 60 % 15 is 0; hourly candles on a 15-minute run fail
    // the first test.
    if (file >= run || run.count() % file.count() != 0) {
      const std::string pair = std::string(enumName(*input.fileResolution)) + " on " + std::string(enumName(primary));
      throw BacktestRefusedException(BacktestRefusal::fileResolutionMismatch, pair,
                                     "The " + std::string(enumName(*input.fileResolution)) + " candles of " +
                                         input.sourceLabel + " cannot make " + std::string(enumName(primary)) +
                                         " bars");
    }
    // The new bars are complete before the assignment releases the candles they were read from.
    primarySeries = RunSeries{resampledTimeframe(primarySeries.view(), primary, false), std::nullopt, false};
  }
  // Only the end is cut here. Cutting the warm-up too would leave 250 hourly candles before the
  // start, about 10 daily bars, where a daily series may keep 250.
  primarySeries.dropAfter(input.endDate);
  std::map<Resolution, RunSeries> otherSeries = seriesByKey(input.series, input.borrowedSeries);

  // A file's coarser timeframes come from its own candles, warm-up included; a finer one it cannot give.
  std::vector<IncompleteTimeframe> incomplete;
  if (input.fromFile) {
    for (const Resolution timeframe : otherTimeframesRead(input.strategy, primary)) {
      const auto it = otherSeries.find(timeframe);
      // A timeframe present but empty counts as missing and is resampled too.
      if (it != otherSeries.end() && !it->second.empty()) continue;
      if (resolutionDuration(timeframe) < resolutionDuration(primary)) {
        const std::string name(enumName(timeframe));
        throw BacktestRefusedException(BacktestRefusal::finerTimeframeMissing, name,
                                       "The strategy reads " + name + " candles, finer than the " +
                                           std::string(enumName(primary)) + " candles of " + input.sourceLabel);
      }
      std::vector<Candle> resampled = resampledTimeframe(primarySeries.view(), timeframe, false);
      if (!resampled.empty()) {
        otherSeries[timeframe] = RunSeries{std::move(resampled), std::nullopt, false};
      } else {
        // Not one full bar came out, which is recorded instead of refusing the run: 20 hourly
        // candles for a daily bar give 24 per bar and 20 held.
        incomplete.push_back({timeframe, resolutionDuration(timeframe) / resolutionDuration(primary),
                              primarySeries.view().size()});
      }
    }
  }

  primarySeries.cut(input.startDate, input.endDate);
  // Points into `primarySeries`, so its last use must come before that series is moved into its
  // feed.
  const std::span<const Candle> primaryCandles = primarySeries.view();
  const auto firstTested = std::find_if(primaryCandles.begin(), primaryCandles.end(),
                                        [&](const Candle& c) { return !c.openTime().isBefore(input.startDate); });
  const std::size_t warmUp = static_cast<std::size_t>(firstTested - primaryCandles.begin());
  const std::size_t tested = primaryCandles.size() - warmUp;
  // Candles are left but all of them are warm-up. An empty primary series falls through to the
  // check below.
  if (tested == 0 && input.fromFile && !primaryCandles.empty()) {
    throw BacktestRefusedException(BacktestRefusal::noCandleInRange, input.sourceLabel,
                                   "No candle of " + input.sourceLabel + " opens between " +
                                       input.startDate.toIso8601String() + " and " + input.endDate.toIso8601String());
  }
  if (tested < 2) throw NotFoundException();

  // The constructor is private, which rules out `make_shared`. From here on an exception frees the
  // half-built run through this pointer.
  auto run = std::shared_ptr<BacktestRun>(new BacktestRun());
  run->generation_ = input.generation;
  run->lender_ = std::move(input.lender);
  run->warmUpCandles_ = warmUp;
  run->testedCandles_ = tested;
  // The check above leaves at least two candles in this span, so the range is never asked of an
  // empty one.
  run->testedRange_ = *BacktestRange::ofCandles(primaryCandles.subspan(warmUp));
  run->incomplete_ = std::move(incomplete);
  run->capped_ = !input.fromFile && backtestRangeCapped(input.startDate, input.endDate, primary);

  // Must be the first feed: `primaryFeed()` returns the front. The reference taken next stays
  // valid as the vector grows, because each feed sits behind its own pointer.
  run->feeds_.push_back(feedOf(std::move(primarySeries)));
  CandlesFeed& feed = *run->feeds_.front();
  IndicatorsHandler::ResolutionFeeds resolutionFeeds;
  for (auto& [resolution, series] : otherSeries) {
    if (resolution == primary || series.empty()) continue;
    series.cut(input.startDate, input.endDate);
    // The cut can empty a series, when all of its candles open after the end; such a timeframe
    // gets no feed.
    if (series.empty()) continue;
    run->feeds_.push_back(feedOf(std::move(series)));
    resolutionFeeds[resolution] = run->feeds_.back().get();
  }

  run->handler_ = std::make_unique<IndicatorsHandler>();
  run->controller_ = std::make_unique<TradeController>(&input.strategy, input.intraBarCollisionPolicy);
  TradeController& controller = *run->controller_;
  // Set before the market, because both inferences below read the controller's broker.
  if (input.broker) controller.setBroker(input.broker);
  // The strategy's own market keeps what its market details say (its pip size, its currency).
  if (input.epic && *input.epic != controller.epic()) {
    controller.setQuoteCurrency(CurrencyInference::inferQuoteCurrency(*input.epic, controller.broker()));
    controller.setPipSizeOverride(CurrencyInference::inferPipSize(*input.epic, controller.broker()));
    controller.setEpic(*input.epic);
  }
  controller.setResolution(primary);
  controller.setExpiry(input.expiry);
  controller.setTradingStart(input.startDate);
  for (auto& [symbol, series] : seriesByKey(input.crossAssetSeries, input.borrowedCrossAssetSeries)) {
    if (series.empty()) continue;
    series.cut(input.startDate, input.endDate);
    if (series.empty()) continue;
    run->feeds_.push_back(feedOf(std::move(series)));
    CandlesFeed& asset = *run->feeds_.back();
    controller.addAssetFeed(symbol, asset);
    // One feed under two names, the bare symbol and the symbol with the resolution, such as `X`
    // and `X_HOUR` on an hourly run.
    controller.addAssetFeed(symbol + "_" + std::string(enumName(primary)), asset);
  }
  auto replay = std::make_unique<SimulatorReplay>();
  replay->setStop(input.stop);
  // Runs the whole replay before returning, so the stop flag, the market settings and the asset
  // feeds must be in place by now.
  replayStrategy(controller, *run->handler_, feed, resolutionFeeds, std::move(replay));
  return run;
}

}  // namespace zedevid
