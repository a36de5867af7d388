#include "domain/analysis/macro_crisis_stress_tester.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis_fixtures.h"
#include "domain/core/json.h"
#include "domain/models/broker/currency_inference.h"

namespace zedevid {
namespace {

using testing::makeTrade;
using testing::TradeSpec;

constexpr double kCapital = 10'000;
constexpr double kPip = 0.0001;

// No gap, no extra costs and the base margin: only the trades themselves move the equity.
MacroCrisisScenario calm(double marginMultiplier = 1.0) {
  return {"calm", "Calm", "", "", 0.0, 1.0, 1.0, marginMultiplier};
}

TradeSpec tradeOn(int day, double profit, DealDirection direction = DealDirection::BUY, double quantity = 1.0) {
  TradeSpec s;
  s.direction = direction;
  s.openTime = DateTime::utc(2024, 1, day);
  s.closeTime = s.openTime.add(hours(12));
  s.profit = profit;
  s.quantity = quantity;
  return s;
}

std::vector<Trade> tradesOf(const std::vector<TradeSpec>& specs) {
  std::vector<Trade> out;
  for (std::size_t i = 0; i < specs.size(); ++i) out.push_back(makeTrade(specs[i], static_cast<int>(i + 1)));
  return out;
}

MacroCrisisReport stress(const MacroCrisisScenario& s, const std::vector<Trade>& trades,
                         const CrisisRunContext& context = {kPip, std::nullopt}) {
  return MacroCrisisStressTester::evaluateCrisis(s, trades, kCapital, 4.5, 1.25, context);
}

TEST(MacroCrisisStressTester, PresetsInTheirOfferedOrder) {
  struct Case {
    const char* id;
    const char* name;
    const char* date;
    double shock, spread, slippage, margin;
  } cases[] = {
      {"flash_crash_2010", "2010 Flash Crash", "May 6, 2010", -9, 8, 6, 2.5},
      {"chf_depeg_2015", "2015 CHF De-peg (Black Swan)", "January 15, 2015", -18, 25, 12, 4},
      {"covid_crash_2020", "2020 COVID-19 Liquidity Shock", "March 16, 2020", -12, 5, 4, 2},
      {"rate_decision_shock", "Central Bank Emergency Rate Shock", "Hypothetical Regime", -6, 6, 5, 2},
  };
  const auto& presets = MacroCrisisScenario::presets();
  ASSERT_EQ(presets.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(presets[i].id, cases[i].id);
    EXPECT_EQ(presets[i].name, cases[i].name);
    EXPECT_EQ(presets[i].historicalDate, cases[i].date);
    EXPECT_EQ(presets[i].priceShockPercent, cases[i].shock);
    EXPECT_EQ(presets[i].spreadMultiplier, cases[i].spread);
    EXPECT_EQ(presets[i].slippageMultiplier, cases[i].slippage);
    EXPECT_EQ(presets[i].marginRequirementMultiplier, cases[i].margin);
    EXPECT_FALSE(presets[i].description.empty());
  }
  EXPECT_EQ(&MacroCrisisScenario::flashCrash2010(), &presets[0]);
  EXPECT_EQ(MacroCrisisScenario::rateDecisionShock().id, "rate_decision_shock");
}

TEST(MacroCrisisStressTester, NoTradesOrNoCapitalArePristine) {
  const std::vector<Trade> some = tradesOf({tradeOn(1, -500)});
  for (const auto& [trades, capital] :
       std::vector<std::pair<std::vector<Trade>, double>>{{{}, kCapital}, {some, 0.0}, {some, -1.0}}) {
    const MacroCrisisReport r =
        MacroCrisisStressTester::evaluateCrisis(MacroCrisisScenario::chfDepeg2015(), trades, capital, 4.5, 1.25);
    EXPECT_EQ(r.riskRating, "AAA (Pristine)");
    EXPECT_EQ(r.capitalPreservationScore, 100.0);
    EXPECT_TRUE(r.didSurviveShock);
    EXPECT_EQ(r.stressedNetPnl, 0.0);
    EXPECT_EQ(r.originalNetPnl, 0.0);
    EXPECT_EQ(r.marginCallProbabilityPercent, 0.0);
    EXPECT_EQ(r.originalMaxDrawdownPercent, 4.5);
    EXPECT_EQ(r.originalSharpeRatio, 1.25);
  }
}

TEST(MacroCrisisStressTester, ATradeWithoutStakeOrSpreadFiguresSlipsAtTenPerPip) {
  // Only slippage is stressed (x 6, so 5 extra): 3 pips at 10 per pip.
  const MacroCrisisScenario slipping{"slip", "Slip", "", "", 0.0, 1.0, 6.0, 1.0};
  for (double quantity : {0.0, -1.0}) {
    TradeSpec t = tradeOn(1, 100, DealDirection::BUY, quantity);
    t.slippagePips = 3;
    const MacroCrisisReport r = stress(slipping, tradesOf({t}));
    EXPECT_DOUBLE_EQ(r.stressedNetPnl, 100 - 3 * 10 * 5) << quantity;
  }
}

TEST(MacroCrisisStressTester, WorkedFlashCrashOverThreeTrades) {
  TradeSpec a = tradeOn(1, 200, DealDirection::BUY, 2);
  a.commission = 5;
  a.spreadCash = 4;
  a.spreadPips = 2;
  a.slippagePips = 1;
  TradeSpec b = tradeOn(2, -100);
  b.entryPrice = 1.2;
  b.spreadCash = 2;
  b.spreadPips = 1;
  TradeSpec c = tradeOn(3, 300, DealDirection::SELL, 1.5);
  c.slippagePips = 2;
  const std::vector<Trade> trades = tradesOf({a, b, c});
  const MacroCrisisReport r = stress(MacroCrisisScenario::flashCrash2010(), trades);

  // a: 195 net − 4 × 7 spread − 1 pip × 2 per pip × 5 slippage = 157.
  // b, the middle trade: −100 − 2 × 7 = −114, and the long loses 9 % of 1 / 0.0001 × 1.2 = 1080.
  // c: 300 − 2 pips × 1.5 per pip (its stake, without spread figures) × 5 = 285.
  const double e1 = 10'157, e2 = e1 - 1'194, e3 = e2 + 285;
  EXPECT_DOUBLE_EQ(r.stressedNetPnl, e3 - kCapital);
  EXPECT_DOUBLE_EQ(r.originalNetPnl, 395);
  const double drawdown = (e1 - e2) / e1 * 100;
  EXPECT_DOUBLE_EQ(r.stressedMaxDrawdownPercent, drawdown);
  EXPECT_EQ(r.recoveryDurationTrades, 2);
  EXPECT_EQ(r.liquidityShortfallCash, 0.0);
  EXPECT_TRUE(r.didSurviveShock);
  EXPECT_DOUBLE_EQ(r.marginCallProbabilityPercent, 0.35 * drawdown);
  EXPECT_DOUBLE_EQ(r.capitalPreservationScore, 100 - drawdown - 0.5 * 0.35 * drawdown);
  EXPECT_EQ(r.riskRating, "Tier-1 Institutional (Robust)");
  EXPECT_EQ(r.originalMaxDrawdownPercent, 4.5);
  EXPECT_EQ(r.originalSharpeRatio, 1.25);

  const std::vector<double> returns{157 / kCapital, -1'194 / e1, 285 / e2};
  const double mean = (returns[0] + returns[1] + returns[2]) / 3;
  double ss = 0;
  for (double x : returns) ss += (x - mean) * (x - mean);
  const double ratio = mean / std::sqrt(ss / 2);
  // Two and a half days of trades are too short to annualise by: √252, as in the report.
  EXPECT_NEAR(r.stressedSharpeRatio, ratio * std::sqrt(252.0), 1e-12);
  // Over a thirty-day tested range: the square root of the trades per year.
  const BacktestRange month{DateTime::utc(2024, 1, 1), DateTime::utc(2024, 1, 31), std::nullopt, std::nullopt};
  EXPECT_NEAR(stress(MacroCrisisScenario::flashCrash2010(), trades, {kPip, month}).stressedSharpeRatio,
              ratio * std::sqrt(3 / (30.0 * 1440 / 525'960)), 1e-12);
}

TEST(MacroCrisisStressTester, TheGapHurtsOnlyAPositionItMovesAgainst) {
  const MacroCrisisScenario rise{"rise", "Rise", "", "", 10, 1, 1, 1};
  struct Case {
    MacroCrisisScenario scenario;
    DealDirection direction;
    double loss;
  } cases[] = {
      {MacroCrisisScenario::chfDepeg2015(), DealDirection::BUY, 0.18 * 11'000},
      {MacroCrisisScenario::chfDepeg2015(), DealDirection::SELL, 0.0},
      {rise, DealDirection::BUY, 0.0},
      {rise, DealDirection::SELL, 0.10 * 11'000},
  };
  for (const auto& c : cases) {
    // One trade is the middle trade; it has no Sharpe ratio.
    const MacroCrisisReport r = stress(c.scenario, tradesOf({tradeOn(1, 0, c.direction)}));
    EXPECT_NEAR(r.stressedNetPnl, -c.loss, 1e-9) << c.scenario.id << " " << static_cast<int>(c.direction);
    EXPECT_EQ(r.stressedSharpeRatio, 0.0);
  }
}

TEST(MacroCrisisStressTester, NotionalTakesThePipSizeOfTheSymbolWhenNoneIsGiven) {
  ASSERT_EQ(CurrencyInference::inferPipSize("USDJPY"), 0.01);
  TradeSpec s = tradeOn(1, 0);
  s.epic = "USDJPY";
  s.entryPrice = 150;
  const MacroCrisisReport r = MacroCrisisStressTester::evaluateCrisis(MacroCrisisScenario::flashCrash2010(),
                                                                      tradesOf({s}), kCapital, 0, 0);
  // 1 per pip of 0.01 at 150 is 15000 of notional; 9 % of it.
  EXPECT_NEAR(r.stressedNetPnl, -1'350, 1e-9);
}

TEST(MacroCrisisStressTester, EquityAtOrBelowZeroRecordsNoFurtherReturns) {
  // 10000 → 0 → 500 → −500: the trade from zero equity records no return, so the two that do give
  // a finite, clamped ratio.
  const MacroCrisisReport r = stress(calm(), tradesOf({tradeOn(1, -10'000), tradeOn(2, 500), tradeOn(3, -1'000)}));
  EXPECT_EQ(r.stressedSharpeRatio, -10.0);
  EXPECT_EQ(r.liquidityShortfallCash, 500.0);
  EXPECT_DOUBLE_EQ(r.stressedMaxDrawdownPercent, 105.0);
  EXPECT_FALSE(r.didSurviveShock);
  EXPECT_EQ(r.marginCallProbabilityPercent, 100.0);
  EXPECT_EQ(r.capitalPreservationScore, 0.0);
  EXPECT_EQ(r.riskRating, "Critical (Account Liquidation Hazard)");
}

TEST(MacroCrisisStressTester, SurvivalMarginCallAndRecoveryRun) {
  struct Case {
    const char* name;
    MacroCrisisScenario scenario;
    std::vector<TradeSpec> trades;
    bool survived;
    double marginCall;
    std::int64_t longestRun;
  } cases[] = {
      // A 90 % drawdown is not survived even though the account ends above zero.
      {"deep drawdown", calm(), {tradeOn(1, -9'000, DealDirection::BUY, 0.01), tradeOn(2, 500, DealDirection::BUY, 0.01)},
       false, 0.35 * 90, 2},
      // Margin of 11000 × 100 × 0.0333 exceeds the equity: probability at its floor of 10.
      {"margin floor", calm(100), {tradeOn(1, -400)}, true, 10.0, 1},
      {"no margin call", calm(), {tradeOn(1, -1'000)}, true, 3.5, 1},
      // Equity that only matches the peak does not end the run without a new high.
      {"equal peak", calm(), {tradeOn(1, 100), tradeOn(2, -50), tradeOn(3, 50), tradeOn(4, -10)}, true, 0.35 * 50 / 10'100 * 100,
       3},
  };
  for (const auto& c : cases) {
    const MacroCrisisReport r = stress(c.scenario, tradesOf(c.trades));
    EXPECT_EQ(r.didSurviveShock, c.survived) << c.name;
    EXPECT_NEAR(r.marginCallProbabilityPercent, c.marginCall, 1e-9) << c.name;
    EXPECT_EQ(r.recoveryDurationTrades, c.longestRun) << c.name;
  }
}

TEST(MacroCrisisStressTester, RatingFollowsTheScore) {
  struct Case {
    double loss;
    const char* rating;
  } cases[] = {{-1'000, "Tier-1 Institutional (Robust)"},
               {-3'000, "Tier-2 Resilient (Moderate Vulnerability)"},
               {-4'500, "High Risk (Severe Drawdown Vulnerability)"},
               {-6'000, "Critical (Account Liquidation Hazard)"}};
  for (const auto& c : cases) {
    const MacroCrisisReport r = stress(calm(), tradesOf({tradeOn(1, c.loss, DealDirection::BUY, 0.01)}));
    EXPECT_EQ(r.riskRating, c.rating) << c.loss << " scored " << r.capitalPreservationScore;
  }
}

TEST(MacroCrisisStressTester, ReportRunAndJson) {
  const BacktestReport report(kCapital, testing::dailyTrades({120, -40, 75}));
  const MacroCrisisReport r = MacroCrisisStressTester::evaluateCrisis(MacroCrisisScenario::covidCrash2020(), report, kPip);
  EXPECT_EQ(r.originalMaxDrawdownPercent, report.maxEquityDrawdownPercent());
  EXPECT_EQ(r.originalSharpeRatio, report.sharpeRatio());
  EXPECT_EQ(r.originalNetPnl, report.netPnl());
  const Json j = r.toJson();
  std::vector<std::string> keys;
  for (const auto& [key, value] : j.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "scenario", "initialCapital", "originalNetPnl", "stressedNetPnl", "originalMaxDrawdownPercent",
                      "stressedMaxDrawdownPercent", "originalSharpeRatio", "stressedSharpeRatio",
                      "marginCallProbabilityPercent", "liquidityShortfallCash", "capitalPreservationScore",
                      "recoveryDurationTrades", "didSurviveShock", "riskRating"}));
  EXPECT_EQ(j["scenario"], "2020 COVID-19 Liquidity Shock");
}

}  // namespace
}  // namespace zedevid
