#include "domain/engine/deal_ticket_pricing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "controller_test_support.h"
#include "domain/engine/indicators_handler.h"
#include "domain/models/broker/currency_inference.h"
#include "support/candle_fixtures.h"

namespace zedevid {
namespace {

using testing::feedOf;
using testing::flatBars;

constexpr double kPip = 0.0001;

DealTicketSettings ticket(std::string id, StopLossType stop, TakeProfitType target, double ratio = 1.5,
                          double stopPips = 50, double targetPips = 75) {
  DealTicketSettings::Fields f;
  f.id = std::move(id);
  f.name = f.id;
  f.stopLossType = stop;
  f.takeProfitType = target;
  f.riskRewardRatio = ratio;
  f.fixedStopLossPips = stopPips;
  f.fixedTakeProfitPips = targetPips;
  return DealTicketSettings(f);
}

StrategyProperties propertiesWith(std::vector<DealTicketSettings> tickets, std::string defaultId) {
  StrategyProperties::Fields f;
  f.dealTickets = std::move(tickets);
  f.defaultDealTicketId = std::move(defaultId);
  return StrategyProperties(f);
}

TEST(DealTicketPricing, TicketOfAReasonFallsBackToTheDefaultThenTheFirst) {
  const auto a = ticket("a", StopLossType::fixedPips, TakeProfitType::fixedPips);
  const auto b = ticket("b", StopLossType::none, TakeProfitType::none);
  const StrategyProperties withDefault = propertiesWith({a, b}, "b");
  const StrategyProperties missingDefault = propertiesWith({a, b}, "zzz");
  const StrategyProperties noTickets = propertiesWith({}, "a");
  struct Case {
    const char* name;
    const StrategyProperties* properties;
    std::optional<std::string> reasonTicket;
    std::string expectedId;
  } cases[] = {
      {"named ticket", &withDefault, "a", "a"},
      {"unknown name takes the default", &withDefault, "nope", "b"},
      {"no name takes the default", &withDefault, std::nullopt, "b"},
      {"unknown name and default take the first", &missingDefault, "nope", "a"},
      {"no tickets take the built-in one", &noTickets, "a", "default"},
  };
  for (const auto& c : cases) {
    DealTicketContext ctx;
    ctx.properties = c.properties;
    EXPECT_EQ(getDealTicketForReason(ctx, c.reasonTicket).id(), c.expectedId) << c.name;
  }
  DealTicketContext bare;
  bare.contractSize = 3.0;
  const DealTicketSettings builtIn = getDealTicketForReason(bare, "a");
  EXPECT_EQ(builtIn.id(), "default");
  EXPECT_EQ(builtIn.name(), "Default Ticket");
  EXPECT_EQ(builtIn.contractSize(), 3.0);
  EXPECT_EQ(builtIn.riskRewardRatio(), 1.5);
  EXPECT_EQ(builtIn.stopLossType(), StopLossType::atrBands);
}

TEST(DealTicketPricing, LevelsFromPipsRatiosAndFallbacks) {
  using S = StopLossType;
  using T = TakeProfitType;
  using D = DealDirection;
  const std::optional<double> none;
  struct Case {
    const char* name;
    DealTicketSettings ticket;
    D direction;
    double pipSize;
    bool emptyFeed;
    std::optional<double> stop, target;
  } cases[] = {
      {"fixed 20-pip stop, 2R target", ticket("t", S::fixedPips, T::riskReward, 2, 20), D::BUY, kPip, false, 1.1980,
       1.2040},
      {"the same short", ticket("t", S::fixedPips, T::riskReward, 2, 20), D::SELL, kPip, false, 1.2020, 1.1960},
      {"no direction takes the short side", ticket("t", S::fixedPips, T::fixedPips, 2, 20, 30), D::NO_DEAL, kPip,
       false, 1.2020, 1.1970},
      {"fixed pips both ways", ticket("t", S::fixedPips, T::fixedPips, 2, 10, 30), D::BUY, kPip, false, 1.1990,
       1.2030},
      {"ATR bands without the indicator: 50 pips, target ratio x stop", ticket("t", S::atrBands, T::atrBands),
       D::BUY, kPip, false, 1.1950, 1.2075},
      {"the same short", ticket("t", S::atrBands, T::atrBands), D::SELL, kPip, false, 1.2050, 1.1925},
      {"Chandelier and SuperTrend without indicators", ticket("t", S::chandelierExit, T::superTrend), D::BUY, kPip,
       false, 1.1950, 1.2075},
      {"risk/reward over no stop: ratio x 50 pips", ticket("t", S::none, T::riskReward, 2), D::BUY, kPip, false, none,
       1.2100},
      {"no levels at all", ticket("t", S::none, T::none), D::BUY, kPip, false, none, none},
      {"no pip size: 1 % of the close", ticket("t", S::atrBands, T::atrBands), D::BUY, 0.0, false, 1.1880, 1.2180},
      {"no pip size, no stop: ratio x 1 %", ticket("t", S::none, T::riskReward, 2), D::SELL, 0.0, false, none, 1.1760},
      {"empty feed prices from a close of 0", ticket("t", S::fixedPips, T::fixedPips, 2, 20, 30), D::BUY, kPip, true,
       -0.0020, 0.0030},
      {"empty feed, risk/reward falls back to pips", ticket("t", S::fixedPips, T::riskReward, 2, 20), D::BUY, kPip,
       true, -0.0020, 0.0100},
  };
  const auto feed = feedOf(flatBars(3, DateTime::utc(2024, 3, 4), 1.2000));
  const auto empty = feedOf({});
  for (const auto& c : cases) {
    DealTicketContext ctx;
    ctx.pipSize = c.pipSize;
    ctx.feed = c.emptyFeed ? empty.get() : feed.get();
    const auto stop = getStopLoss(ctx, c.direction, 0, c.ticket);
    const auto target = getTakeProfit(ctx, c.direction, 0, c.ticket);
    ASSERT_EQ(stop.has_value(), c.stop.has_value()) << c.name;
    if (stop) {
      EXPECT_NEAR(*stop, *c.stop, 1e-9) << c.name;
    }
    ASSERT_EQ(target.has_value(), c.target.has_value()) << c.name;
    if (target) {
      EXPECT_NEAR(*target, *c.target, 1e-9) << c.name;
    }
  }
}

TEST(DealTicketPricing, IndicatorLevelsReadTheNamedPlotsAtTheCandle) {
  const std::vector<Candle> candles = testing::loadDailyComposite();
  ASSERT_GT(candles.size(), 100u);
  CandlesFeed feed;
  feed.addAll(candles);
  std::vector<IndicatorSettings> settings;
  for (const auto& [id, name] : {std::pair{1, IndicatorName::atrBands}, std::pair{2, IndicatorName::chandelierExit},
                                 std::pair{3, IndicatorName::superTrend}}) {
    settings.push_back(
        IndicatorSettings::createDefault(id, name, IndicatorSettings::getIndicatorSettingsByIndicatorName(name)));
  }
  IndicatorsHandler handler;
  handler.init(feed, settings);
  DealTicketContext ctx;
  ctx.pipSize = 0.01;
  ctx.feed = &feed;
  ctx.indicators = &handler;

  const Indicator* atr = handler.getIndicatorById(1);
  const Indicator* chandelier = handler.getIndicatorById(2);
  const Indicator* superTrend = handler.getIndicatorById(3);
  ASSERT_TRUE(atr && chandelier && superTrend);

  struct Case {
    const char* name;
    DealTicketSettings ticket;
    DealDirection direction;
    const Indicator* indicator;
    const char* stopPlot;
    const char* targetPlot;  // null: the target is not read from a plot
  } cases[] = {
      {"ATR long", ticket("t", StopLossType::atrBands, TakeProfitType::atrBands), DealDirection::BUY, atr,
       "ATR Lower Band", "ATR Upper Band"},
      {"ATR short", ticket("t", StopLossType::atrBands, TakeProfitType::atrBands), DealDirection::SELL, atr,
       "ATR Upper Band", "ATR Lower Band"},
      {"Chandelier long", ticket("t", StopLossType::chandelierExit, TakeProfitType::chandelierExit),
       DealDirection::BUY, chandelier, "Long Stop", "Short Stop"},
      {"Chandelier short", ticket("t", StopLossType::chandelierExit, TakeProfitType::chandelierExit),
       DealDirection::SELL, chandelier, "Short Stop", "Long Stop"},
      {"SuperTrend long", ticket("t", StopLossType::superTrend, TakeProfitType::superTrend), DealDirection::BUY,
       superTrend, "SuperTrend Lower", "SuperTrend Upper"},
      {"ATR stop, 2R target", ticket("t", StopLossType::atrBands, TakeProfitType::riskReward, 2), DealDirection::BUY,
       atr, "ATR Lower Band", nullptr},
  };
  // A plot with no value at the candle (warm-up, or the other side of a Chandelier or SuperTrend
  // trend) falls back to 50 pips; a plot value is taken as it stands.
  const double pip = ctx.pipSize;
  std::vector<std::int64_t> indexes;
  const auto length = static_cast<std::int64_t>(feed.length());
  for (std::int64_t index = 0; index < length; index += 37) indexes.push_back(index);
  indexes.push_back(length - 1);  // warm-up of every kind
  for (const auto& c : cases) {
    int fromPlot = 0, fellBack = 0;
    for (const std::int64_t index : indexes) {
      const double close = feed[index].close();
      const bool isLong = c.direction == DealDirection::BUY;
      const auto plotStop = c.indicator->getValue(index, c.stopPlot);
      const bool hasStop = plotStop && std::isfinite(*plotStop);
      const double stop = hasStop ? *plotStop : (isLong ? close - 50 * pip : close + 50 * pip);
      (hasStop ? fromPlot : fellBack) += 1;
      ASSERT_NEAR(*getStopLoss(ctx, c.direction, index, c.ticket), stop, 1e-12) << c.name << " @" << index;
      double target = close + (isLong ? 1 : -1) * 2 * std::abs(close - stop);
      if (c.targetPlot != nullptr) {
        const auto plotTarget = c.indicator->getValue(index, c.targetPlot);
        target = plotTarget && std::isfinite(*plotTarget)
                     ? *plotTarget
                     : close + (isLong ? 1 : -1) * c.ticket.riskRewardRatio() * std::abs(close - stop);
      }
      ASSERT_NEAR(*getTakeProfit(ctx, c.direction, index, c.ticket), target, 1e-9) << c.name << " @" << index;
    }
    EXPECT_GT(fromPlot, 10) << c.name;
    EXPECT_GT(fellBack, 0) << c.name;
  }

  // During the ATR warm-up there is no band: the stop falls back to 50 pips.
  const std::int64_t oldest = static_cast<std::int64_t>(feed.length()) - 1;
  const auto warmUp = atr->getValue(oldest, "ATR Lower Band");
  ASSERT_TRUE(!warmUp || !std::isfinite(*warmUp));
  EXPECT_NEAR(*getStopLoss(ctx, DealDirection::BUY, oldest, ticket("t", StopLossType::atrBands, TakeProfitType::none)),
              feed[oldest].close() - 50 * 0.01, 1e-9);
}

// Pricing both at once gives what pricing each alone gives, for every kind of stop and target, both
// sides, plot values and warm-up gaps, with and without the indicators and a pip size.
TEST(DealTicketPricing, BothAtOncePriceAsEachAlone) {
  const std::vector<Candle> candles = testing::loadDailyComposite();
  CandlesFeed feed;
  feed.addAll(candles);
  std::vector<IndicatorSettings> settings;
  for (const auto& [id, name] : {std::pair{1, IndicatorName::atrBands}, std::pair{2, IndicatorName::chandelierExit},
                                 std::pair{3, IndicatorName::superTrend}, std::pair{4, IndicatorName::parabolicSar}}) {
    settings.push_back(
        IndicatorSettings::createDefault(id, name, IndicatorSettings::getIndicatorSettingsByIndicatorName(name)));
  }
  IndicatorsHandler withIndicators;
  withIndicators.init(feed, settings);
  IndicatorsHandler without;
  without.init(feed, std::vector<IndicatorSettings>());
  const auto length = static_cast<std::int64_t>(feed.length());
  std::vector<std::int64_t> indexes{-1, length, length - 1, length - 5};
  for (std::int64_t index = 0; index < length; index += 53) indexes.push_back(index);
  const auto same = [](const ProtectivePricing& a, const ProtectivePricing& b) {
    return a.level == b.level && a.distance == b.distance;
  };
  int levels = 0;
  for (IndicatorsHandler* handler : {&withIndicators, &without}) {
    for (const double pip : {0.01, 0.0}) {
      DealTicketContext ctx;
      ctx.pipSize = pip;
      ctx.feed = &feed;
      ctx.indicators = handler;
      for (const StopLossType stop : {StopLossType::none, StopLossType::fixedPips, StopLossType::atrBands,
                                      StopLossType::chandelierExit, StopLossType::superTrend,
                                      StopLossType::parabolicSar}) {
        for (const TakeProfitType target : {TakeProfitType::none, TakeProfitType::fixedPips,
                                            TakeProfitType::riskReward, TakeProfitType::atrBands,
                                            TakeProfitType::chandelierExit, TakeProfitType::superTrend}) {
          const DealTicketSettings t = ticket("t", stop, target, 2.5, 40, 90);
          for (const DealDirection direction : {DealDirection::BUY, DealDirection::SELL, DealDirection::NO_DEAL}) {
            for (const std::int64_t index : indexes) {
              const ProtectivePair both = priceProtection(ctx, direction, index, t);
              const ProtectivePricing aloneStop = priceStopLoss(ctx, direction, index, t);
              const ProtectivePricing aloneTarget = priceTakeProfit(ctx, direction, index, t);
              ASSERT_TRUE(same(both.stop, aloneStop)) << static_cast<int>(stop) << " @" << index;
              ASSERT_TRUE(same(both.target, aloneTarget))
                  << static_cast<int>(stop) << "/" << static_cast<int>(target) << " @" << index;
              levels += both.stop.level ? 1 : 0;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(levels, 100);
}

TEST(DealTicketPricing, PipSizeOverrideOnlyWhenPositive) {
  const double inferred = CurrencyInference::inferPipSize("EURUSD");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    std::optional<double> override;
    double expected;
  } cases[] = {{0.5, 0.5}, {0.0, inferred}, {std::nullopt, inferred}, {-1.0, inferred}, {nan, inferred}};
  for (const auto& c : cases) {
    EXPECT_EQ(resolvePipSize(c.override, "EURUSD", std::nullopt), c.expected) << c.override.value_or(-99);
  }
}

}  // namespace
}  // namespace zedevid
