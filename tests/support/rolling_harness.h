#pragma once

// The shared property harness of calculators and indicators. It drives a subject bar by bar over a
// realistic series, with a dozen forming versions of every bar before its final data, and checks:
//   1. causality: the values after bar i equal those of a fresh subject fed the series cut at i;
//   2. live replacement: the ticks followed by the final data give, after every bar and bit for
//      bit, the values of one add of the final data (and every tick the values of one add of that
//      tick's data);
//   3. recompute and copies: `clear` followed by a full pass equals a fresh build, and a clone
//      continues exactly as its original while the two are fed different data.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/candles/candles_feed.h"
#include "domain/candles/resolution.h"

namespace zedevid::testing {

using Values = std::vector<std::optional<double>>;

// One bar of a live series: its forming versions (the first opens the bar) and its final candle.
struct LiveBar {
  std::vector<Candle> ticks;
  Candle final;
};

struct TickOptions {
  int ticksPerBar = 12;
  // Some ticks carry NaN or infinite prices (also on the tick that opens a bar and on the one just
  // before the final data).
  bool nonFiniteTicks = false;
  std::uint64_t seed = 1;
};

// Forming versions move from the open towards the final candle inside its range; the last version
// of each bar is the candle itself.
std::vector<LiveBar> withLiveTicks(const std::vector<Candle>& candles, const TickOptions& options = {});

// What the harness drives: something fed candles bar by bar, appending or replacing the newest.
class RollingSubject {
 public:
  virtual ~RollingSubject() = default;
  virtual void add(const Candle& candle, bool isNewCandle) = 0;
  virtual Values values() const = 0;
  virtual void clear() = 0;
  virtual std::unique_ptr<RollingSubject> clone() const = 0;
};

using SubjectFactory = std::function<std::unique_ptr<RollingSubject>()>;

struct HarnessOptions {
  TickOptions ticks;
  // Number of cut points of the causality check.
  std::size_t causalityCuts = 24;
  // Every n-th bar also compares each tick with one add of that tick's data.
  std::size_t tickCheckStride = 9;
};

struct HarnessReport {
  std::vector<std::string> causality;
  std::vector<std::string> liveReplacement;
  std::vector<std::string> recompute;
  std::vector<std::string> cloning;

  bool ok() const { return causality.empty() && liveReplacement.empty() && recompute.empty() && cloning.empty(); }
  std::string describe() const;
};

HarnessReport checkRollingProperties(const SubjectFactory& factory, const std::vector<Candle>& candles,
                                     const HarnessOptions& options = {});

// Bitwise equality (a NaN equals a NaN, 0.0 differs from -0.0).
bool sameValue(const std::optional<double>& a, const std::optional<double>& b);
bool sameValues(const Values& a, const Values& b);
std::string describeValues(const Values& values);

// A calculator fed one input record per candle. `Calc` is the type `make` and `clone()` return (an
// interface or a concrete calculator); `feed(calc, candle, isNewCandle)` adds one input.
template <typename Calc, typename Feed>
class CalculatorSubject final : public RollingSubject {
 public:
  CalculatorSubject(std::unique_ptr<Calc> calc, Feed feed) : calc_(std::move(calc)), feed_(std::move(feed)) {}

  void add(const Candle& candle, bool isNewCandle) override { feed_(*calc_, candle, isNewCandle); }
  Values values() const override { return {calc_->currentValue()}; }
  void clear() override { calc_->clear(); }
  std::unique_ptr<RollingSubject> clone() const override {
    return std::make_unique<CalculatorSubject>(calc_->clone(), feed_);
  }

 private:
  std::unique_ptr<Calc> calc_;
  Feed feed_;
};

template <typename Calc, typename Make, typename Feed>
SubjectFactory calculatorSubject(Make make, Feed feed) {
  return [make, feed]() -> std::unique_ptr<RollingSubject> {
    return std::make_unique<CalculatorSubject<Calc, Feed>>(make(), feed);
  };
}

// A calculator that reads a candle feed by index: the subject keeps its own feed (of `capacity`
// candles, enough for the calculator's look-back), appends new bars to it and replaces its newest
// candle on live ticks, then lets `feed` add to the calculator.
template <typename Calc, typename Feed>
class FeedCalculatorSubject final : public RollingSubject {
 public:
  FeedCalculatorSubject(std::unique_ptr<Calc> calc, Feed feed, std::size_t capacity)
      : feedStore_(std::make_unique<CandlesFeed>(capacity)), calc_(std::move(calc)), feed_(std::move(feed)) {}

  void add(const Candle& candle, bool isNewCandle) override {
    // One-minute candles replace the newest as they come; a later open time appends.
    feedStore_->onNewCandle(candle, Resolution::MINUTE);
    feed_(*calc_, *feedStore_, isNewCandle);
  }
  Values values() const override { return {calc_->currentValue()}; }
  void clear() override {
    calc_->clear();
    feedStore_->clear();
  }
  std::unique_ptr<RollingSubject> clone() const override {
    auto copy = std::make_unique<FeedCalculatorSubject>(calc_->clone(), feed_, feedStore_->capacity());
    const auto candles = feedStore_->candles();
    copy->feedStore_->addAll(candles);
    return copy;
  }

 private:
  std::unique_ptr<CandlesFeed> feedStore_;
  std::unique_ptr<Calc> calc_;
  Feed feed_;
};

template <typename Calc, typename Make, typename Feed>
SubjectFactory feedCalculatorSubject(Make make, Feed feed, std::size_t capacity = CandlesFeed::kDefaultCapacity) {
  return [make, feed, capacity]() -> std::unique_ptr<RollingSubject> {
    return std::make_unique<FeedCalculatorSubject<Calc, Feed>>(make(), feed, capacity);
  };
}

}  // namespace zedevid::testing
