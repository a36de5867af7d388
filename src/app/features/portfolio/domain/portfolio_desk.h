#pragma once

// The portfolio desk's figures: one state per currency group of the user's accounts (amounts of two
// currencies never meet), each with its broker desks, its blotter of deals (with the broker of the
// deal's strategy session), its key figures and its equity curve, plus the live exposure alerts.
// Figures without a source stay absent and read "—": margin use until a row carries it, VaR and
// CVaR always. Pure values and functions.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/features/portfolio/domain/portfolio_risk.h"
#include "app/features/runner/domain/account_snapshot.h"
#include "domain/core/date_time.h"
#include "domain/models/deal_enums.h"

namespace zedevid {

// One blotter row: a deal of the user as the desk lists it.
struct DeskTrade {
  std::string dealId;
  std::string symbol;
  std::optional<SupportedBroker> broker;
  std::optional<bool> isDemo;
  // "IG Group Demo", or "—" without a runner session.
  std::string brokerText;
  // The account's currency, empty without one.
  std::string currency;
  DealDirection direction = DealDirection::BUY;
  // Deals carry no size: one unit.
  double size = 1;
  double entryPrice = 0;
  double closePrice = 0;
  double realizedPnL = 0;
  double realizedPnLPercent = 0;
  DateTime executedAt;
  std::optional<DateTime> closedAt;
  std::optional<std::string> closeReason;

  static DeskTrade fromDeal(const AccountDeal& deal);
  // Without the broker text, for callers that make it once per account.
  static DeskTrade fromDeal(const AccountDeal& deal, bool withBrokerText);
  // The close time, else the execution time: what the blotter sorts and shows.
  DateTime time() const { return closedAt.value_or(executedAt); }
  bool operator==(const DeskTrade&) const = default;
};

// "ALL", or the broker's name in capitals with its mode: "IGGROUP_DEMO".
std::string deskAccountKey(SupportedBroker broker, bool isDemo);

struct DeskKeyFigures {
  // The group's equity (else balance) as the runner wrote it; none when no account has figures.
  std::optional<double> netLiquidationValue;
  double navChangePercent = 0;
  // Open exposure and floating result of the group's currency, from the live exposure book.
  double grossExposure = 0;
  double grossLeverage = 0;
  double floatingPnL = 0;
  double floatingPnLPercent = 0;
  // The lowest floating result seen while the program runs (money, 0 or less).
  double lowestFloatingPnL = 0;
  double realizedPnL = 0;
  double winRatePercent = 0;
  double profitFactor = 0;
  double sharpeRatio = 0;
  double sortinoRatio = 0;
  double healthScore = 100;
  // Peak-to-trough fall of the equity path, in percent (0 or less).
  double drawdownPercent = 0;
  // No source writes them: "—".
  std::optional<double> marginUtilizationPercent;
  std::optional<double> oneDayValueAtRisk;
  std::optional<double> conditionalVaR;
};

// The realised part of the figures from the blotter rows (win rate, profit factor, Sharpe, Sortino).
DeskKeyFigures realisedFigures(const std::vector<DeskTrade>& rows);
// Largest fall from a running peak, in percent of that peak (0 or less); 0 for fewer than two points.
double peakToTroughPercent(const std::vector<double>& path);

struct DeskCurrencyGroup {
  // "EUR", or "—" for deals without a runner session.
  std::string currency;
  std::vector<AccountFigures> accounts;
  // The deals of the window after the account filter, newest first.
  std::vector<DeskTrade> blotter;
  DeskKeyFigures figures;
  EquityCurve curve;
  std::optional<DateTime> syncedAt;
};

struct DeskSelections {
  std::string currency;
  std::string accountFilter = "ALL";
  std::string timeframe = "1M";
  std::string tableTab = "positions";
  bool operator==(const DeskSelections&) const = default;
};

struct PortfolioDeskState {
  DeskSelections selections;
  std::vector<DeskCurrencyGroup> groups;
  std::vector<RiskAlert> alerts;
  std::optional<std::string> lastRefusal;
  bool accountsRead = false;
  bool dealsRead = false;
  // How many accounts are linked, and those the runner has not written yet (in no group).
  int linkedAccounts = 0;
  std::vector<AccountFigures> unsynchronised;
  // Open positions of the positions source; none in a system without a broker route.
  int openPositions = 0;

  // The selected group, or the first; null without groups.
  const DeskCurrencyGroup* selected() const;
};

// The deal window of a timeframe: "1D" 24 hours, "1W" 7 days, "1M" 30 days, "YTD" from 1 January
// (UTC), "ALL" everything.
std::optional<DateTime> deskWindowStart(const std::string& timeframe, DateTime now);

// The desk over a snapshot and the exposure book; the selected currency falls back to the first
// group when it has none.
PortfolioDeskState computeDeskState(const AccountSnapshot& snapshot, const PortfolioRiskState& risk, DeskSelections selections,
                                    DateTime now);

// ---- The blotter filter ----

struct TradesFilter {
  std::string direction = "ALL";  // "BUY", "SELL"
  std::string outcome = "ALL";    // "PROFIT", "LOSS"
  std::string search;
  std::string sortColumn = "time";  // "pnl", "size"
  bool sortAscending = false;
  bool operator==(const TradesFilter&) const = default;
};

struct TradesMetrics {
  double netRealizedPnl = 0;
  double closedVolume = 0;
  double winRatePercent = 0;
  double profitFactor = 0;
  double averageTradePnl = 0;
};

struct FilteredTrades {
  // Indices into the rows given, in display order.
  std::vector<std::size_t> order;
  TradesMetrics metrics;
};

FilteredTrades filterTrades(const std::vector<DeskTrade>& rows, const TradesFilter& filter);

// ---- Rebalance planner ----

enum class RebalanceAction { buy, sell };

struct RebalanceSlice {
  std::string assetClass;
  double currentWeight = 0;
  double targetWeight = 0;
  double drift = 0;
  double currentValue = 0;
};

struct RebalanceOrder {
  std::string assetClass;
  RebalanceAction action = RebalanceAction::buy;
  double notional = 0;
  double estimatedFee = 0;
  double driftMagnitude = 0;
};

struct RebalancePlan {
  std::vector<RebalanceSlice> slices;
  std::vector<RebalanceOrder> orders;
  double turnover = 0;
  double estimatedFees = 0;
  double totalTargetWeight = 0;
  // The targets sum to 100 within 0.5.
  bool valid = false;
};

using WeightList = std::vector<std::pair<std::string, double>>;
// Orders for each class whose target differs from its weight by more than 1 % of NAV, at 5 basis
// points of fees. Staged only: nothing is sent.
RebalancePlan planRebalance(const WeightList& current, const WeightList& targets, double nav);

// ---- Stress test ----

// One open position as the stress test shocks it: its class ("Crypto", "Equities", "Index
// Futures", anything else counts as "FX & Other") and signed notional.
struct StressPosition {
  std::string assetClass;
  double notional = 0;
};

struct StressShocks {
  double equity = -15;
  double crypto = -30;
  double volatility = 80;
};

struct StressResult {
  double initialNav = 0;
  double stressedNav = 0;
  double pnlImpact = 0;
  double navChangePercent = 0;
  double leverageBefore = 0;
  double leverageAfter = 0;
  int circuitBreakerLevel = 0;
  // "Crypto", "Equities", "FX & Other", in this order.
  std::vector<std::pair<std::string, double>> classImpacts;
};

// The exchange halt level of a NAV change: 3 at -20 % or worse, 2 at -13, 1 at -7, else 0.
int circuitBreakerLevel(double changePercent);
// Linear shocks per class: crypto by the crypto shock, equities and index futures by the equity
// shock; FX and other positions are not moved, nor is any linear position by the volatility shock.
StressResult simulateStress(const std::vector<StressPosition>& positions, double nav, const StressShocks& shocks);

}  // namespace zedevid
