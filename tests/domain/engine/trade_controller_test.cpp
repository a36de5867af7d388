#include "domain/engine/trade_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controller_test_support.h"
#include "domain/core/json.h"
#include "support/candle_fixtures.h"
#include "support/fixtures.h"

namespace zedevid {
namespace {

using testing::feedOf;
using testing::flatBars;
using testing::makeTrade;

StrategyByMarket loadFixtureStrategy() {
  return StrategyByMarket::fromMap(
      decodeJson(testing::readTextFile(testing::fixturePath("strategies/ema_cross_rsi_filter_atr.json"))));
}

// ---- Reference figures by plain loops, oldest candle first ----

using Series = std::vector<std::optional<double>>;

// Seeded with the simple average of the first `n` closes.
Series ema(const std::vector<Candle>& c, int n) {
  Series out(c.size());
  const double alpha = 2.0 / (n + 1);
  double sum = 0, value = 0;
  for (std::size_t k = 0; k < c.size(); ++k) {
    if (static_cast<int>(k) < n) {
      sum += c[k].close();
      if (static_cast<int>(k) == n - 1) out[k] = value = sum / n;
      continue;
    }
    value = alpha * c[k].close() + (1 - alpha) * value;
    out[k] = value;
  }
  return out;
}

// Wilder's averages of the gains and losses, seeded with their simple averages.
Series rsi(const std::vector<Candle>& c, int n) {
  Series out(c.size());
  double gain = 0, loss = 0;
  for (std::size_t k = 1; k < c.size(); ++k) {
    const double change = c[k].close() - c[k - 1].close();
    const double g = change > 0 ? change : 0, l = change < 0 ? -change : 0;
    const auto seen = static_cast<int>(k);
    if (seen <= n) {
      gain += g;
      loss += l;
      if (seen < n) continue;
      gain /= n;
      loss /= n;
    } else {
      gain = (g + (n - 1) * gain) / n;
      loss = (l + (n - 1) * loss) / n;
    }
    out[k] = loss == 0 ? 100.0 : gain == 0 ? 0.0 : 100.0 - 100.0 / (1.0 + gain / loss);
  }
  return out;
}

// Wilder's average of the true range over the candles from `n - 1` on (the bands leave the oldest
// n - 1 candles empty).
Series atr(const std::vector<Candle>& c, int n) {
  Series out(c.size());
  double value = 0, sum = 0;
  int count = 0;
  for (std::size_t k = static_cast<std::size_t>(n - 1); k < c.size(); ++k) {
    const double tr = std::max({c[k].high() - c[k].low(), std::abs(c[k].high() - c[k - 1].close()),
                                std::abs(c[k].low() - c[k - 1].close())});
    ++count;
    if (count <= n) {
      sum += tr;
      if (count < n) continue;
      value = sum / n;
    } else {
      value = (tr + (n - 1) * value) / n;
    }
    out[k] = value;
  }
  return out;
}

struct Expected {
  bool buy = false, sell = false, close = false;
  std::optional<double> longStop;
};

// The fixture strategy worked out by hand: buy on EMA 9 crossing above EMA 21 with RSI 14 below 70,
// sell on the opposite cross with RSI above 30, close when on at least two of the last three
// candles the RSI was above 75 or, one candle back, one of that candle and the three before it read
// at least 74 with a range overlapping that candle's; stops 2.5 ATR from the close.
std::vector<Expected> workedOut(const std::vector<Candle>& c) {
  const Series fast = ema(c, 9), slow = ema(c, 21), r = rsi(c, 14), range = atr(c, 14);
  std::vector<Expected> out(c.size());
  for (std::size_t k = 0; k < c.size(); ++k) {
    Expected& e = out[k];
    if (k >= 1 && fast[k] && slow[k] && fast[k - 1] && slow[k - 1] && r[k]) {
      e.buy = *fast[k] > *slow[k] && *fast[k - 1] <= *slow[k - 1] && *r[k] < 70;
      e.sell = *fast[k] < *slow[k] && *fast[k - 1] >= *slow[k - 1] && *r[k] > 30;
    }
    if (k >= 2) {
      int stretched = 0;
      auto reached = [&](std::size_t p) {
        for (std::size_t m = p >= 3 ? p - 3 : 0; m <= p; ++m) {
          if (r[m] && *r[m] >= 74 && c[p].high() > c[m].low() && c[p].low() < c[m].high()) return true;
        }
        return false;
      };
      for (std::size_t j = k - 2; j <= k; ++j) stretched += (r[j] && *r[j] > 75) || (j >= 1 && reached(j - 1)) ? 1 : 0;
      e.close = stretched >= 2;
    }
    if (range[k]) e.longStop = c[k].close() - 2.5 * *range[k];
  }
  return out;
}

struct Rig {
  std::unique_ptr<CandlesFeed> feed;
  std::unique_ptr<IndicatorsHandler> handler;
  std::unique_ptr<TradeController> controller;
};

Rig rigFor(const StrategyByMarket& strategy, const std::vector<Candle>& candles) {
  Rig r;
  r.feed = feedOf(candles);
  r.handler = std::make_unique<IndicatorsHandler>();
  r.controller = std::make_unique<TradeController>(&strategy);
  r.controller->init(*r.feed, *r.handler);
  return r;
}

struct Answers {
  bool buy, sell, close;
  std::optional<double> stop, target;
  bool operator==(const Answers&) const = default;
};

Answers answersAt(TradeController& c, std::int64_t i) {
  const Reason* buy = c.firstBuyCondition(i);
  return Answers{buy != nullptr, c.firstSellCondition(i) != nullptr, c.firstCloseCondition(i) != nullptr,
                 c.getStopLoss(DealDirection::BUY, i, buy), c.getTakeProfit(DealDirection::BUY, i, buy)};
}

TEST(TradeController, FixtureStrategyLoadsWithItsMarketAndRows) {
  const StrategyByMarket strategy = loadFixtureStrategy();
  const std::vector<Candle> candles = testing::loadDailyComposite();
  Rig rig = rigFor(strategy, candles);
  TradeController& c = *rig.controller;
  EXPECT_EQ(c.epic(), "EURUSD");
  EXPECT_EQ(c.mainResolution(), Resolution::HOUR);
  EXPECT_EQ(c.byMarketId(), strategy.id());
  ASSERT_NE(c.properties(), nullptr);
  EXPECT_EQ(c.properties()->defaultDealTicketId(), "atr-ticket");
  EXPECT_DOUBLE_EQ(c.pipSize(), 0.0001);
  ASSERT_EQ(c.buyReasons().size(), 1u);
  ASSERT_EQ(c.sellReasons().size(), 1u);
  ASSERT_EQ(c.closeReasons().size(), 1u);
  EXPECT_EQ(c.buyReasons()[0]->reason(), "EMA cross up");
  EXPECT_EQ(c.buyReasons()[0]->compositeConditions().size(), 2u);
  EXPECT_EQ(c.getReasonByName("Take half when RSI is stretched"), c.closeReasons()[0]);
  EXPECT_EQ(c.conditionParser().triggerFunctions().size(), 1u);
  EXPECT_EQ(c.indicatorsHandler().indicatorCount(), 4u);
  EXPECT_EQ(c.getDealTicketForReason(c.buyReasons()[0]).id(), "atr-ticket");
  EXPECT_GE(c.simulationRunCount(), 1);
  // Every condition of the strategy is built, so it loads without a warning.
  EXPECT_TRUE(c.conditionParser().loadWarnings().empty());
}

TEST(TradeController, FixtureStrategyAnswersMatchFiguresWorkedOutIndependently) {
  const StrategyByMarket strategy = loadFixtureStrategy();
  const std::vector<Candle> candles = testing::loadDailyComposite();
  ASSERT_GT(candles.size(), 1000u);
  Rig rig = rigFor(strategy, candles);
  TradeController& c = *rig.controller;
  const std::vector<Expected> expected = workedOut(candles);
  const auto n = static_cast<std::int64_t>(candles.size());

  int buys = 0, sells = 0, closes = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    const Expected& e = expected[static_cast<std::size_t>(n - 1 - i)];
    const Answers a = answersAt(c, i);
    ASSERT_EQ(a.buy, e.buy) << "buy at index " << i;
    ASSERT_EQ(a.sell, e.sell) << "sell at index " << i;
    ASSERT_EQ(a.close, e.close) << "close at index " << i;
    buys += a.buy;
    sells += a.sell;
    closes += a.close;
    // ATR ticket: the lower band, else 50 pips during the warm-up; the 2R target from it.
    const double close = candles[static_cast<std::size_t>(n - 1 - i)].close();
    const double stop = e.longStop.value_or(close - 50 * 0.0001);
    ASSERT_TRUE(a.stop.has_value());
    ASSERT_NEAR(*a.stop, stop, 1e-9 * std::abs(close)) << "stop at index " << i;
    ASSERT_NEAR(*a.target, close + 2 * std::abs(close - stop), 1e-9 * std::abs(close)) << "target at index " << i;
  }
  // The series exercises every answer.
  EXPECT_GT(buys, 20);
  EXPECT_GT(sells, 20);
  EXPECT_GT(closes, 5);
}

// An answer at candle i reads only candle i and older ones: the answers at the newest candle of a
// feed cut at i equal the answers at i on the full feed.
TEST(TradeController, FixtureStrategyAnswersDoNotLookAhead) {
  const StrategyByMarket strategy = loadFixtureStrategy();
  const std::vector<Candle> candles = testing::loadDailyComposite();
  Rig full = rigFor(strategy, candles);
  const auto n = static_cast<std::int64_t>(candles.size());
  for (std::size_t cut : {30ul, 31ul, 200ul, 1234ul, 2999ul, 4000ul, 5000ul}) {
    const std::vector<Candle> part(candles.begin(), candles.begin() + static_cast<std::ptrdiff_t>(cut));
    Rig partial = rigFor(strategy, part);
    const std::int64_t fullIndex = n - static_cast<std::int64_t>(cut);
    for (std::int64_t back = 0; back < 3; ++back) {
      EXPECT_EQ(answersAt(*partial.controller, back), answersAt(*full.controller, fullIndex + back))
          << "cut " << cut << ", " << back << " back";
    }
  }
}

// The forming candle changes under live ticks: the answers follow it, and equal a fresh build on
// the final bars.
TEST(TradeController, LiveTicksRenewTheAnswersAtTheFormingCandle) {
  const StrategyByMarket strategy = loadFixtureStrategy();
  const std::vector<Candle> all = testing::loadDailyComposite();
  std::vector<Candle> history(all.begin(), all.begin() + 800);
  Rig live = rigFor(strategy, history);
  int changes = 0;
  live.controller->onChange().subscribe([&](const ControllerChanged&) { ++changes; });

  for (std::size_t k = 800; k < 860; ++k) {
    const Candle& bar = all[k];
    // Two ticks: a first print at the open, then the whole bar.
    live.feed->onNewCandle(Candle(bar.openTime(), bar.closeTime(), bar.open(), bar.open(), bar.open(), bar.open(), 1),
                           Resolution::MINUTE);
    (void)answersAt(*live.controller, 0);
    live.feed->onNewCandle(bar, Resolution::MINUTE);
    history.push_back(bar);
    const Answers now = answersAt(*live.controller, 0);
    if (k % 10 == 0 || now.buy || now.sell || now.close) {
      Rig fresh = rigFor(strategy, history);
      ASSERT_EQ(now, answersAt(*fresh.controller, 0)) << "bar " << k;
      ASSERT_EQ(answersAt(*live.controller, 1), answersAt(*fresh.controller, 1)) << "bar " << k;
    }
  }
  EXPECT_EQ(changes, 120);
}

// Two controllers on one strategy (two charts, parallel optimiser runs) keep their own memos: asked
// in turns, each gives what it gives alone.
TEST(TradeController, TwoControllersOnOneStrategyDoNotShareAnswers) {
  const StrategyByMarket strategy = loadFixtureStrategy();
  const std::vector<Candle> all = testing::loadDailyComposite();
  const std::vector<Candle> first(all.begin(), all.begin() + 2500);
  const std::vector<Candle> second(all.begin() + 1700, all.begin() + 4200);

  // The second runs with fixed-pip tickets and a pip size of its own.
  StrategyProperties::Fields f = strategy.properties().fields();
  DealTicketSettings::Fields t = f.dealTickets.front().fields();
  t.stopLossType = StopLossType::fixedPips;
  t.fixedStopLossPips = 30;
  t.riskRewardRatio = 3;
  f.dealTickets = {DealTicketSettings(t)};
  const StrategyProperties otherProperties(f);

  const auto build = [&](const std::vector<Candle>& candles, bool other) {
    Rig r = rigFor(strategy, candles);
    if (other) {
      r.controller->setPipSizeOverride(0.01);
      r.controller->updateStrategyProperties(otherProperties);
    }
    return r;
  };
  const auto n = static_cast<std::int64_t>(first.size());
  std::vector<Answers> aloneA, aloneB;
  {
    Rig a = build(first, false);
    Rig b = build(second, true);
    for (std::int64_t i = 0; i < n; ++i) aloneA.push_back(answersAt(*a.controller, i));
    for (std::int64_t i = 0; i < n; ++i) aloneB.push_back(answersAt(*b.controller, i));
  }
  Rig a = build(first, false);
  Rig b = build(second, true);
  int differing = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    // B first at each candle: a shared memo would hand A the answers of B.
    const Answers fromB = answersAt(*b.controller, i);
    const Answers fromA = answersAt(*a.controller, i);
    ASSERT_EQ(fromA, aloneA[static_cast<std::size_t>(i)]) << "A at " << i;
    ASSERT_EQ(fromB, aloneB[static_cast<std::size_t>(i)]) << "B at " << i;
    differing += fromA.buy != fromB.buy || fromA.sell != fromB.sell || fromA.close != fromB.close;
  }
  EXPECT_GT(differing, 10);
}

TEST(TradeController, ReplayScopeAnswersFromTheReplaysOwnTrades) {
  const StrategyByMarket strategy = loadFixtureStrategy();
  const DateTime start = DateTime::utc(2024, 3, 4);
  Rig rig = rigFor(strategy, flatBars(20, start, 1.1, 60));
  TradeController& c = *rig.controller;

  // The account: one open BUY and two losing closed trades.
  TradeList account;
  account.push_back(makeTrade(DealDirection::BUY, start));
  c.replaceActiveTrades(std::move(account));
  for (double p : {-1.0, -2.0}) c.closedTrades().push_back(makeTrade(DealDirection::BUY, start, 1.1, p, start));

  struct Seen {
    std::size_t positions;
    std::int64_t losses, wins;
    DealDirection present;
  };
  const auto seen = [&] {
    return Seen{c.positionCount(), c.consecutiveLoss(), c.consecutiveWin(), c.getDealDirectionAtIndex(c.presentIndex())};
  };
  const Seen live = seen();
  EXPECT_EQ(live.positions, 1u);
  EXPECT_EQ(live.losses, 2);
  EXPECT_EQ(live.present, DealDirection::BUY);
  {
    TradeController::ReplayScope replay(c);
    replay.setPosition(10);
    EXPECT_EQ(c.presentIndex(), 10);
    // Nothing simulated yet: flat, no streak, whatever the account holds.
    Seen s = seen();
    EXPECT_EQ(s.positions, 0u);
    EXPECT_EQ(s.losses, 0);
    EXPECT_EQ(s.present, DealDirection::NO_DEAL);

    c.historicalClosedTrades().push_back(makeTrade(DealDirection::SELL, start, 1.1, 4.0, start.add(hours(2))));
    c.projectionTrades().push_back(makeTrade(DealDirection::SELL, start.add(hours(3))));
    replay.setPosition(9);
    s = seen();
    EXPECT_EQ(s.positions, 1u);
    EXPECT_EQ(s.wins, 1);
    EXPECT_EQ(s.losses, 0);
    EXPECT_EQ(s.present, DealDirection::SELL);
    // A newer candle than the step is not known to the replay.
    EXPECT_EQ(c.getDealDirectionAtIndex(3), DealDirection::NO_DEAL);

    // A replay that keeps its trades by value answers from those, read afresh as they change.
    std::vector<Trade> open, closed;
    replay.setTrades(open, closed);
    EXPECT_EQ(seen().positions, 0u);
    closed.push_back(*makeTrade(DealDirection::BUY, start, 1.1, -3.0, start.add(hours(1))));
    closed.push_back(*makeTrade(DealDirection::BUY, start, 1.1, -1.0, start.add(hours(2))));
    open.push_back(*makeTrade(DealDirection::BUY, start.add(hours(4))));
    s = seen();
    EXPECT_EQ(s.positions, 1u);
    EXPECT_EQ(s.losses, 2);
    EXPECT_EQ(s.present, DealDirection::BUY);
  }
  EXPECT_FALSE(c.isReplaying());
  const Seen after = seen();
  EXPECT_EQ(after.positions, 2u);  // the account's BUY, then the simulated SELL
  EXPECT_EQ(after.losses, 2);
  EXPECT_EQ(after.present, DealDirection::BUY);
}

TEST(TradeController, CompositeReferencesAndReasonLookups) {
  const StrategyByMarket strategy = loadFixtureStrategy();
  Rig rig = rigFor(strategy, flatBars(40, DateTime::utc(2024, 3, 4), 1.1, 60));
  TradeController& c = *rig.controller;
  struct Case {
    ReasonCategory category;
    const char* composite;
    const char* reasonName;
    std::optional<std::string_view> reasonId;
    const char* expectedId;  // null: none
  } cases[] = {
      {ReasonCategory::buy, "RSI filter: not overbought", "EMA cross up", std::nullopt,
       "5b1f7c0e-8a4d-4c51-9a37-0d2f6e1b9c02"},
      {ReasonCategory::buy, "rsi FILTER: not OVERBOUGHT", "EMA cross up", std::nullopt,
       "5b1f7c0e-8a4d-4c51-9a37-0d2f6e1b9c02"},
      {ReasonCategory::sell, "Fast EMA crosses below slow EMA", "", "c7a1d9e2-3f4b-4a6c-8d5e-1f2a3b4c5d02",
       "5b1f7c0e-8a4d-4c51-9a37-0d2f6e1b9c03"},
      {ReasonCategory::sell, "RSI filter: not overbought", "EMA cross down", std::nullopt, nullptr},
      {ReasonCategory::close, "RSI stretched", "Take half when RSI is stretched", std::nullopt,
       "5b1f7c0e-8a4d-4c51-9a37-0d2f6e1b9c05"},
      {ReasonCategory::trigger_function, "Losing streak", "9d8e7f60-1a2b-4c3d-8e4f-5a6b7c8d9e01", std::nullopt,
       "5b1f7c0e-8a4d-4c51-9a37-0d2f6e1b9c06"},
      {ReasonCategory::buy, "RSI stretched", "EMA cross up", std::nullopt, nullptr},
  };
  for (const auto& k : cases) {
    const CompositeCondition* found = c.getCompositeCondition(k.category, k.composite, k.reasonName, k.reasonId);
    if (k.expectedId == nullptr) {
      EXPECT_EQ(found, nullptr) << k.composite;
    } else {
      ASSERT_NE(found, nullptr) << k.composite;
      EXPECT_EQ(found->id(), k.expectedId) << k.composite;
    }
  }
  EXPECT_TRUE(c.allReasonsIsNotInverted());
  EXPECT_FALSE(c.allReasonsIsInverted());
}

// Close reasons that read no trade answer once per candle for every trade; one that reads the
// trade keeps each trade's own answer. Either way the answers are those of asking each reason for
// that trade.
TEST(TradeController, CloseAnswersAreSharedAcrossTradesOnlyWhenNoReasonReadsTheTrade) {
  Json map = decodeJson(testing::readTextFile(testing::fixturePath("strategies/ema_cross_rsi_filter_atr.json")));
  const StrategyByMarket tradeFree = StrategyByMarket::fromMap(map);
  // A close reason in front that holds while the trade's entry lies above the close.
  Json reasons = Json::array();
  Json close = map["strategy_reasons"][2];
  close["key"]["id"] = "entry-above-close";
  close["key"]["reason"] = "Entry above the close";
  Json composite = close["value"][0];
  composite["id"] = "entry-above-close-composite";
  composite["expression_string"] = "0";
  composite["y_time"] = nullptr;
  composite["period"] = nullptr;
  Json child = composite["children"]["0"];
  child["name"] = "CompareValuesCondition";
  child["params"] = Json{{"source1", R"({"type":"trade","property":"entryPrice"})"},
                         {"operator", "greaterThan"},
                         {"source2", R"({"type":"candle","property":"close","offset":0})"}};
  child["previous_index"] = nullptr;
  composite["children"] = Json{{"0", child}};
  close["value"] = Json::array({composite});
  reasons.push_back(close);
  for (const Json& r : map["strategy_reasons"]) reasons.push_back(r);
  map["strategy_reasons"] = reasons;
  const StrategyByMarket tradeReading = StrategyByMarket::fromMap(map);

  const std::vector<Candle> candles = testing::loadDailyComposite();
  const auto n = static_cast<std::int64_t>(candles.size());
  std::vector<std::unique_ptr<Trade>> trades;
  for (const double entry : {1.0, 20.0, 1e6}) {
    trades.push_back(makeTrade(DealDirection::BUY, candles.front().openTime(), entry, std::nullopt, std::nullopt,
                               "t" + std::to_string(trades.size())));
  }
  for (const StrategyByMarket* strategy : {&tradeFree, &tradeReading}) {
    Rig rig = rigFor(*strategy, candles);
    TradeController& c = *rig.controller;
    std::size_t met = 0;
    std::size_t differing = 0;  // candles where the trades get different answers
    for (std::int64_t i = 0; i < n; i += 7) {
      std::vector<const Reason*> answers;
      for (const auto& t : trades) {
        const Reason* shared = c.firstCloseConditionFor(i, *t);
        ASSERT_EQ(shared, c.metReasonsAt(i, c.closeReasons(), t.get())) << strategy->name() << " at " << i;
        answers.push_back(shared);
        met += shared != nullptr;
      }
      differing += answers[0] != answers[1] || answers[1] != answers[2];
    }
    EXPECT_GT(met, 0u) << strategy->name();
    if (strategy == &tradeFree) {
      EXPECT_EQ(differing, 0u);
    } else {
      EXPECT_GT(differing, 0u);
    }
  }
}

}  // namespace
}  // namespace zedevid
