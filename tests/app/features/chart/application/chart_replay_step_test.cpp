// A forward replay step appends one candle through the live path; the chart it leaves must be the
// one a rebuild from the first k + 1 candles gives, indicator rows included.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "app/features/chart/chart_fakes.h"
#include "domain/core/json.h"
#include "domain/models/strategy/strategy_by_market.h"

namespace zedevid {
namespace {

using chart_testing::Fixture;
using chart_testing::kTen;

// Two sine waves of different periods make closes that rise and fall, so the indicators have turns
// to follow; each low, open, close and high stay in that order. One chart is stepped through this
// history, while a fresh one starts its replay directly at the same bar. Candles, data rows and
// the last price marker of the two are then compared, with the start of the replay always coming
// after the history is loaded.
std::vector<Candle> swings(int count) {
  std::vector<Candle> out;
  for (int i = 0; i < count; ++i) {
    const DateTime open = kTen.add(minutes(i));
    const double c = 100 + 4 * std::sin(i / 7.0) + std::sin(i / 2.3);
    out.emplace_back(open, open.add(minutes(1)), c - 0.4, c + 0.9, c - 0.7, c, 5 + i % 4);
  }
  return out;
}

// The example strategy's indicators: two averages and ATR bands.
std::vector<IndicatorSettings> exampleIndicators() {
  std::ifstream in(std::string(ZEDEVID_SOURCE_DIR) + "/examples/strategies/ema_cross.json");
  std::stringstream text;
  text << in.rdbuf();
  return StrategyByMarket::fromMap(decodeJson(text.str())).indicatorSettings();
}

void expectSameRows(const chart::ChartDataSource& a, const chart::ChartDataSource& b) {
  // The shapes are checked first because the loops index both sources by the size of the first.
  ASSERT_EQ(a.seriesCount(), b.seriesCount());
  ASSERT_EQ(a.rowCount(), b.rowCount());
  for (std::size_t r = 0; r < a.rowCount(); ++r) {
    ASSERT_EQ(a.pointValue(r), b.pointValue(r)) << "row " << r;
    for (std::size_t s = 0; s < a.seriesCount(); ++s) {
      const double x = a.value(r, s);
      const double y = b.value(r, s);
      // NaN equals nothing, itself included, so a gap is compared by its presence: both sides must
      // have it in the same cell.
      if (std::isnan(x) || std::isnan(y)) {
        EXPECT_EQ(std::isnan(x), std::isnan(y)) << "row " << r << " " << a.series()[s].key;
      } else {
        // The tolerance is relative above 1 and absolute below: a value of 100 may differ by 1e-7,
        // one of 0.5 by 1e-9.
        EXPECT_NEAR(x, y, 1e-9 * std::max(1.0, std::abs(y))) << "row " << r << " " << a.series()[s].key;
      }
    }
  }
}

TEST(ChartReplayStep, ForwardStepsLeaveTheChartARebuildFromTheSliceGives) {
  const auto history = swings(400);
  Fixture stepped(Resolution::MINUTE, SupportedBroker::binance, true);
  stepped.controller->updateIndicators(exampleIndicators());
  stepped.load(history);
  stepped.controller->startReplayAtBarIndex(200);
  stepped.loop.runPending();
  // Counted after the start, which assembles the chart itself, so that only the steps are
  // measured.
  const int assemblies = stepped.controller->assemblyCount();
  for (int i = 0; i < 3; ++i) {
    stepped.replay->stepForward();
    stepped.loop.runPending();
  }
  EXPECT_EQ(stepped.controller->assemblyCount(), assemblies) << "a step forward appends, it does not reassemble";
  ASSERT_EQ(stepped.controller->feed().length(), 204u);

  // k is a bar index, so the chart shows k + 1 candles: 200 at the start gives 201, and three
  // steps make 204, which is k = 203. The second pass takes one more step to reach 204.
  for (const std::int64_t k : {203, 204}) {
    SCOPED_TRACE(k);
    if (k == 204) {
      stepped.replay->stepForward();
      stepped.loop.runPending();
    }
    Fixture rebuilt(Resolution::MINUTE, SupportedBroker::binance, true);
    rebuilt.controller->updateIndicators(exampleIndicators());
    rebuilt.load(history);
    rebuilt.controller->startReplayAtBarIndex(k);
    rebuilt.loop.runPending();
    EXPECT_EQ(stepped.controller->feed().candles(), rebuilt.controller->feed().candles());
    expectSameRows(stepped.controller->chart()->data(), rebuilt.controller->chart()->data());
    EXPECT_EQ(stepped.controller->lastPriceAxisMarker()->value, rebuilt.controller->lastPriceAxisMarker()->value);
  }
  // The exit gives every candle back.
  stepped.replay->exitReplay();
  stepped.loop.runPending();
  EXPECT_EQ(stepped.controller->feed().candles(), history);
}

}  // namespace
}  // namespace zedevid
