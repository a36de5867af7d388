// The SuperTrend and Chandelier Exit calculators through the shared rolling harness (with
// non-finite ticks), and their reconfiguration.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../kind_test_support.h"
#include "domain/indicators/trend/rolling_chandelier_exit.h"
#include "domain/indicators/trend/rolling_super_trend.h"
#include "support/rolling_harness.h"

namespace zedevid::testing {
namespace {

// A calculator that reads its own feed by index, with several outputs.
template <typename Calc>
class FeedSubject final : public RollingSubject {
 public:
  using Read = Values (*)(const Calc&);
  // The calculator is taken by value and moved in, so a subject owns all its state; the feed sits
  // behind a pointer of its own and starts empty.
  FeedSubject(Calc calc, Read read) : feed_(std::make_unique<CandlesFeed>(64)), calc_(std::move(calc)), read_(read) {}

  // The feed takes the candle first because the calculator reads it back at index 0, the newest.
  // In the other order it would work on the bar before.
  void add(const Candle& candle, bool isNewCandle) override {
    feed_->onNewCandle(candle, Resolution::MINUTE);
    calc_.add(FeedIndexInput{*feed_, 0, isNewCandle});
  }
  Values values() const override { return read_(calc_); }
  // Both parts are emptied together: candles left in the feed would act as history for the next
  // run.
  void clear() override {
    calc_.clear();
    feed_->clear();
  }
  // The copied calculator has already absorbed these candles, so they go only into the new feed
  // and not through add(). With separate feeds, original and clone can then advance independently.
  std::unique_ptr<RollingSubject> clone() const override {
    auto copy = std::make_unique<FeedSubject>(calc_, read_);
    const auto candles = feed_->candles();
    copy->feed_->addAll(candles);
    return copy;
  }

 private:
  std::unique_ptr<CandlesFeed> feed_;
  Calc calc_;
  Read read_;
};

// Flags and the trend become doubles so that one list of values can be compared, signals included.
Values superTrendValues(const RollingSuperTrend& s) {
  return {s.up(), s.dn(), static_cast<double>(s.trend()), s.atr(), s.isBuySignal() ? 1.0 : 0.0,
          s.isSellSignal() ? 1.0 : 0.0};
}

// The previous direction is listed too, so a live tick that disturbs the state carried over from
// the last bar shows up.
Values chandelierValues(const RollingChandelierExit& c) {
  return {c.longStop(), c.shortStop(), static_cast<double>(c.direction()), c.atr(),
          static_cast<double>(c.previousDirection())};
}

// The constructor sets just the multiplier; the other settings arrive through reconfigure() before
// the first candle.
SubjectFactory superTrendSubject(SuperTrendConfig config) {
  return [config]() -> std::unique_ptr<RollingSubject> {
    RollingSuperTrend s(2.5);
    s.reconfigure(config);
    return std::make_unique<FeedSubject<RollingSuperTrend>>(s, &superTrendValues);
  };
}

SubjectFactory chandelierSubject(int length, double multiplier) {
  // Captured by value, since the factory is called after this function has returned.
  return [=]() -> std::unique_ptr<RollingSubject> {
    return std::make_unique<FeedSubject<RollingChandelierExit>>(RollingChandelierExit(length, multiplier),
                                                                &chandelierValues);
  };
}

struct TrendCalculatorsCase {
  std::string name;
  SubjectFactory factory;
};

// GoogleTest finds this by argument lookup and prints the name instead of the raw bytes of the
// case.
void PrintTo(const TrendCalculatorsCase& c, std::ostream* os) { *os << c.name; }

class TrendCalculatorProperties : public ::testing::TestWithParam<TrendCalculatorsCase> {};

TEST_P(TrendCalculatorProperties, HoldOnTheDailyCompositeWithLiveTicks) {
  HarnessOptions options;
  options.ticks.nonFiniteTicks = true;
  const HarnessReport report = checkRollingProperties(GetParam().factory, dailyComposite(), options);
  EXPECT_TRUE(report.ok()) << report.describe();
}

// Each calculator runs with a longer and a short length (10 and 3, 22 and 4). The names become
// test suffixes, so they must stay unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Calculators, TrendCalculatorProperties,
    ::testing::Values(TrendCalculatorsCase{"SuperTrend", superTrendSubject({CandleSource::hl2, true, 10, 2.5})},
                      TrendCalculatorsCase{"SuperTrendClose3", superTrendSubject({CandleSource::close, true, 3, 1.0})},
                      TrendCalculatorsCase{"ChandelierExit", chandelierSubject(22, 3.0)},
                      TrendCalculatorsCase{"ChandelierExit4", chandelierSubject(4, 1.0)}),
    [](const auto& info) { return info.param.name; });

TEST(RollingSuperTrend, ReconfigureClearsOnAnyChangeOnly) {
  auto feed = feedOf(std::vector<Candle>(dailyComposite().begin(), dailyComposite().begin() + 50));
  auto fill = [&](RollingSuperTrend& s) {
    // Index 0 is the newest candle, so counting down feeds oldest first. The signed index lets the
    // loop end at -1.
    for (auto i = static_cast<std::int64_t>(feed->length()) - 1; i >= 0; --i) s.add(FeedIndexInput{*feed, i, true});
  };
  // Must equal what RollingSuperTrend(2.5) starts with, or the "same values" row would clear.
  const SuperTrendConfig base{CandleSource::hl2, true, 10, 2.5};
  struct Row {
    const char* what;
    SuperTrendConfig config;
    bool clears;
  };
  // NaN differs from every number, so it counts as a change.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Row rows[] = {
      {"same values", base, false},
      {"multiplier", {CandleSource::hl2, true, 10, 3.0}, true},
      {"NaN multiplier", {CandleSource::hl2, true, 10, nan}, true},
      {"changeATR", {CandleSource::hl2, false, 10, 2.5}, true},
      {"source", {CandleSource::close, true, 10, 2.5}, true},
      {"length", {CandleSource::hl2, true, 12, 2.5}, true},
  };
  for (const Row& r : rows) {
    RollingSuperTrend s(2.5);
    fill(s);
    // Without a value here, the check for a cleared one would pass for nothing.
    ASSERT_TRUE(s.up());
    s.reconfigure(r.config);
    EXPECT_EQ(!s.up().has_value(), r.clears) << r.what;
    if (r.clears) {
      // A cleared calculator is back at trend 1 and ATR 0, not at the last values it held.
      EXPECT_EQ(s.trend(), 1) << r.what;
      EXPECT_EQ(s.atr(), 0.0) << r.what;
    }
  }
}

TEST(RollingChandelierExit, ReconfigureClearsOnAnyChangeOnly) {
  auto feed = feedOf(std::vector<Candle>(dailyComposite().begin(), dailyComposite().begin() + 50));
  // The first row repeats the default configuration and must keep the state; the others change one
  // field each. The 50 candles are enough to fill the longest length, 22.
  for (const auto& [config, clears] : {std::pair{ChandelierExitConfig{22, 3.0}, false},
                                       std::pair{ChandelierExitConfig{22, 2.0}, true},
                                       std::pair{ChandelierExitConfig{10, 3.0}, true}}) {
    RollingChandelierExit c;
    for (auto i = static_cast<std::int64_t>(feed->length()) - 1; i >= 0; --i) c.add(FeedIndexInput{*feed, i, true});
    ASSERT_TRUE(c.longStop());
    c.reconfigure(config);
    EXPECT_EQ(!c.longStop().has_value(), clears) << config.length << " " << config.multiplier;
    // Checked on every row, so a new length must be taken over as well as cause the clear.
    EXPECT_EQ(c.length(), config.length);
  }
}

}  // namespace
}  // namespace zedevid::testing
