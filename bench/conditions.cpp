// Condition evaluations per second for the fixture strategy's conditions over 1,000,000 candles:
// one atomic condition (the EMA cross), one composite, and every reason of the strategy, each asked
// once per candle with the evaluator's memo emptied before the pass, as a replay does.

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#include "domain/candles/candles_feed.h"
#include "domain/conditions/composite_condition.h"
#include "domain/conditions/condition_engine.h"
#include "domain/conditions/condition_memo.h"
#include "domain/conditions/strategy_condition_parser.h"
#include "domain/core/json.h"
#include "domain/indicators/indicator.h"
#include "domain/indicators/indicator_factory.h"
#include "domain/models/strategy/strategy_by_market.h"

namespace zedevid {
namespace {

// The four benchmarks put questions to one shared BenchEngine, which engine() builds on first use
// from generated candles and the fixture strategy. Conditions reach the feed, the indicators and
// the memo through the engine's overrides, and the parser holds the reasons being asked. The memo
// is the state to watch: the first three benchmarks go through passOverFeed, which empties it
// before each pass, while the last fills it once ahead of its timing and then only reads it back.
constexpr std::size_t kCandles = 1'000'000;

// The fixed seed repeats the same random draws on each run, so timings compare like with like.
// Candles are hourly with no weekend gaps; a million of them span about 114 years.
std::vector<Candle> series(std::size_t count) {
  std::vector<Candle> out;
  out.reserve(count);
  std::uint32_t s = 7;
  auto next = [&s]() {
    // Unsigned arithmetic wraps at 2^32, which serves as the generator's modulus.
    s = s * 1664525u + 1013904223u;
    // Dropping the low 8 bits, the least random ones in this kind of generator, leaves 24, so the
    // result lies in [0, 1) and never reaches 1.
    return static_cast<double>(s >> 8) / static_cast<double>(1u << 24);
  };
  double price = 1.1;
  const DateTime start = DateTime::utc(2000, 1, 1);
  for (std::size_t i = 0; i < count; ++i) {
    const double open = price + (next() - 0.5) * 0.0016;
    // The sine repeats about every 57 candles (2π × 9) and leans the closes up for half of that,
    // then down. Noise of up to 0.0015 either way is laid over it.
    const double close = open + 0.0004 * std::sin(static_cast<double>(i) / 9.0) + (next() - 0.5) * 0.003;
    const DateTime t = start.add(hours(static_cast<std::int64_t>(i)));
    // Draws are never negative, so the high cannot fall below the body nor the low rise above it.
    out.emplace_back(t, t.add(hours(1)), open, std::max(open, close) + next() * 0.0012,
                     std::min(open, close) - next() * 0.0012, close, 100.0);
    price = close;
  }
  return out;
}

// Just enough engine for market conditions: the feed, the indicators and the memo.
class BenchEngine : public ConditionEngine {
 public:
  // The parser receives the engine while it is still being constructed. Members are built in
  // declaration order, so feed_ and memo_ exist by then, but settings_ and indicators_ do not.
  BenchEngine() : feed_(kCandles), parser_(*this) {}

  // Call once, before reading any reason. The feed must be full before the histories are
  // calculated from it, and the indicators stand ready before the parser rebuilds. A second call
  // would append to indicators_, and the lookups would go on finding the earlier entries.
  void load(const StrategyByMarket& strategy) {
    const auto candles = series(kCandles);
    feed_.addAll(candles);
    settings_ = strategy.indicatorSettings();
    for (const auto& s : settings_) indicators_.push_back(calculateHistory(*createIndicator(s), feed_));
    parser_.setReasonStrings(strategy.strategyReasonStringAndCompositeList());
    parser_.rebuild();
  }
  StrategyConditionParser& parser() { return parser_; }

  const CandlesFeed& candlesFeed() const override { return feed_; }
  std::string_view epic() const override { return "EURUSD"; }
  std::optional<Resolution> resolution() const override { return Resolution::HOUR; }
  const CandlesFeed* resolutionFeed(Resolution) const override { return nullptr; }
  const CandlesFeed* getAssetFeed(std::string_view, std::optional<Resolution>) const override { return nullptr; }
  // Null means that no indicator carries the id. The engine keeps ownership of what it returns.
  const Indicator* getIndicatorById(std::int64_t id) const override {
    for (const auto& i : indicators_) {
      if (i->id() == id) return i.get();
    }
    return nullptr;
  }
  // Returns the first match in settings order, so two indicators of the same kind can be told
  // apart only by id.
  const Indicator* getIndicatorByName(IndicatorName name) const override {
    for (const auto& i : indicators_) {
      if (i->name() == name) return i.get();
    }
    return nullptr;
  }
  std::span<const IndicatorSettings> indicatorSettings() const override { return settings_; }
  ConditionMemo& conditionMemo() override { return memo_; }
  const Reason* firstMetReason(ReasonCategory, std::int64_t, EvaluatingIds*) override { return nullptr; }
  const CompositeCondition* getCompositeCondition(ReasonCategory, std::string_view, std::string_view,
                                                  std::optional<std::string_view>) override {
    return nullptr;
  }
  bool isConditionMetByName(std::string_view name, std::int64_t index, const Trade* trade) override {
    return parser_.isConditionMetByName(name, index, trade);
  }
  bool allReasonsIsInverted() const override { return false; }
  bool allReasonsIsNotInverted() const override { return true; }
  std::size_t positionCount() const override { return 0; }
  // positionCount() is 0, so no index is valid, and there is no Trade that a reference could point
  // to.
  const Trade& positionAt(std::size_t) const override { std::abort(); }
  DealDirection getDealDirectionAtIndex(std::int64_t) override { return DealDirection::NO_DEAL; }
  bool isOppositeDealFor(const Trade&, std::int64_t) override { return false; }
  bool stopLossReached() const override { return false; }
  bool takeProfitReached() const override { return false; }
  const Trade* lastClosedTrade() const override { return nullptr; }
  std::optional<std::string> lastDealReason() const override { return std::nullopt; }
  std::int64_t consecutiveLoss() const override { return 0; }
  std::int64_t consecutiveWin() const override { return 0; }
  std::int64_t consecutiveLostInBuy() const override { return 0; }
  std::int64_t consecutiveLostInSell() const override { return 0; }
  double balanceOnXLastTrades(std::int64_t) const override { return 0.0; }
  std::int64_t attemptsDailyTradeRemaining() const override { return 2; }
  std::optional<double> currentRiskRewardRatio(double) const override { return std::nullopt; }
  std::optional<double> lastTradeMinRiskReward() const override { return std::nullopt; }
  std::optional<double> lastTradeMaxRiskReward() const override { return std::nullopt; }
  std::optional<double> hypotheticalRiskRewardRatioFromLastDisableCondition() override { return std::nullopt; }
  std::optional<double> currentPips(double) const override { return std::nullopt; }
  std::optional<double> valueInPips(double) const override { return std::nullopt; }

 private:
  // Keep feed_ and memo_ above parser_: the declaration order sets the construction order, and in
  // reverse the destruction order, so the parser goes before them.
  CandlesFeed feed_;
  ConditionMemo memo_;
  StrategyConditionParser parser_;
  std::vector<IndicatorSettings> settings_;
  std::vector<std::unique_ptr<Indicator>> indicators_;
};

// The library may call a benchmark function several times while it settles the iteration count;
// the static keeps the costly load to a single run. It happens ahead of the caller's timed loop.
// The engine is never deleted, so references into it stay good until the process ends.
BenchEngine& engine() {
  static BenchEngine* e = [] {
    std::ifstream in(ZEDEVID_DATA_DIR "/../tests/fixtures/strategies/ema_cross_rsi_filter_atr.json");
    std::stringstream text;
    text << in.rdbuf();
    auto* made = new BenchEngine();
    made->load(StrategyByMarket::fromMap(decodeJson(text.str())));
    return made;
  }();
  return *e;
}

// Index 0 is the newest candle, so counting down from n - 1 walks from the oldest to the newest.
template <typename F>
void passOverFeed(benchmark::State& state, F ask) {
  BenchEngine& e = engine();
  const auto n = static_cast<std::int64_t>(e.candlesFeed().length());
  std::int64_t met = 0;
  for (auto _ : state) {
    // Clearing is part of the timed work. Without it, passes after the first would find answers
    // already stored and measure lookups instead of evaluations.
    e.conditionMemo().clear();
    for (std::int64_t i = n - 1; i >= 0; --i) met += ask(e, i) ? 1 : 0;
  }
  // Makes the count observable, so the compiler cannot discard the calls that produced it.
  benchmark::DoNotOptimize(met);
  // One item is one candle: 3 iterations over 1,000,000 candles report 3,000,000 items.
  state.SetItemsProcessed(state.iterations() * n);
}

// The fast-over-slow EMA cross: one compare-values condition.
void BM_AtomicEmaCross(benchmark::State& state) {
  // Follows first buy reason, first composite, first child; second is the condition itself. The
  // indexes are unchecked, so the fixture must keep the EMA cross in that place.
  const AtomicCondition& cross = *engine().parser().buyReasons()[0].compositeConditions()[0]->children()[0].second;
  passOverFeed(state, [&](BenchEngine&, std::int64_t i) { return cross.checkAt(i); });
}
BENCHMARK(BM_AtomicEmaCross)->Unit(benchmark::kMillisecond);

// The close composite: "0 OR 1" over a three-candle window needing two.
void BM_CompositeRsiStretched(benchmark::State& state) {
  // The reference points into the parser's own reasons, so the parser must not be rebuilt while
  // this is in use.
  const CompositeCondition& composite = *engine().parser().closeReasons()[0].compositeConditions()[0];
  passOverFeed(state, [&](BenchEngine&, std::int64_t i) { return composite.checkAt(i); });
}
BENCHMARK(BM_CompositeRsiStretched)->Unit(benchmark::kMillisecond);

// Every reason of the strategy (buy, sell, close) at every candle: one item is one candle.
void BM_AllReasons(benchmark::State& state) {
  passOverFeed(state, [](BenchEngine& e, std::int64_t i) {
    bool any = false;
    for (const auto* list : {&e.parser().buyReasons(), &e.parser().sellReasons(), &e.parser().closeReasons()}) {
      // The call stands left of || on purpose of evaluation: with the operands swapped, one met
      // buy reason would skip the sell and close reasons for that candle.
      for (const auto& r : *list) any = r.isMetAt(i) || any;
    }
    return any;
  });
}
BENCHMARK(BM_AllReasons)->Unit(benchmark::kMillisecond);

// A second pass without clearing: every answer comes from the memo.
void BM_AllReasonsFromMemo(benchmark::State& state) {
  BenchEngine& e = engine();
  const auto n = static_cast<std::int64_t>(e.candlesFeed().length());
  // Starts from an empty memo, whatever an earlier benchmark left there; the untimed pass below
  // then fills it.
  e.conditionMemo().clear();
  for (std::int64_t i = n - 1; i >= 0; --i) {
    for (const auto* list : {&e.parser().buyReasons(), &e.parser().sellReasons(), &e.parser().closeReasons()}) {
      // The answer is dropped; the call is made for what it leaves in the memo.
      for (const auto& r : *list) r.isMetAt(i);
    }
  }
  std::int64_t met = 0;
  for (auto _ : state) {
    for (std::int64_t i = n - 1; i >= 0; --i) {
      for (const auto* list : {&e.parser().buyReasons(), &e.parser().sellReasons(), &e.parser().closeReasons()}) {
        // Counts met reasons, not candles: a candle meeting one buy and one close reason adds 2,
        // where BM_AllReasons would add 1.
        for (const auto& r : *list) met += r.isMetAt(i) ? 1 : 0;
      }
    }
  }
  benchmark::DoNotOptimize(met);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AllReasonsFromMemo)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zedevid
