/*
 * Builds the desk state from an account snapshot and the live exposure book, and does the
 * arithmetic behind the blotter filter, the rebalance plan and the stress test. computeDeskState
 * settles the list of currencies first, then sorts the deals of the window into one blotter per
 * currency, then derives each group's figures from its blotter, curve, totals and exposure rows.
 * The filter, the planner and the stress test work on plain values handed to them and do not read
 * the desk state. Nothing is kept between calls, so the clock and the selections come in as
 * arguments.
 */
#include "app/features/portfolio/domain/portfolio_desk.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <numeric>

#include "domain/core/enum_traits.h"

namespace zedevid {

namespace {

// The UTF-8 bytes of the dash shown for a missing value. It is also the currency of the group for
// deals without one, so computeDeskState compares against it to keep accounts, curve and exposure
// out of that group.
constexpr const char* kNoCurrency = "\xE2\x80\x94";

// Works byte by byte; the cast to unsigned char is needed because toupper is undefined for
// negative char values, which UTF-8 text can contain.
std::string deskUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Keeps a ratio over a tiny deviation from swamping the display: 0.5 / 0.01 = 50 reads as 10.
double deskClampTen(double v) { return std::clamp(v, -10.0, 10.0); }

}  // namespace

DeskTrade DeskTrade::fromDeal(const AccountDeal& d) { return fromDeal(d, true); }

// The money result prefers the deal's own profit and falls back to the price move for one unit;
// with neither it stays 0. The percentage comes from the prices even when a profit is given, so
// the two need not agree exactly. A SELL from 100 to 90 without a profit gives (90 - 100) * 1 * -1
// = 10 and 10 %.
DeskTrade DeskTrade::fromDeal(const AccountDeal& d, bool withBrokerText) {
  DeskTrade t;
  t.dealId = d.dealId.empty() ? d.id : d.dealId;
  t.symbol = d.marketName;
  t.broker = d.broker;
  t.isDemo = d.isDemo;
  if (withBrokerText) t.brokerText = d.brokerText();
  t.currency = d.currency.value_or("");
  t.direction = d.direction == TradeDirection::buy ? DealDirection::BUY : DealDirection::SELL;
  t.entryPrice = d.entryPrice;
  // A deal without an exit price shows its entry price here, so equal prices do not prove a close
  // at break-even.
  t.closePrice = d.exitPrice.value_or(d.entryPrice);
  const double sign = t.direction == DealDirection::BUY ? 1.0 : -1.0;
  if (d.profit) {
    t.realizedPnL = *d.profit;
  } else if (d.exitPrice && d.entryPrice > 0) {
    t.realizedPnL = (*d.exitPrice - d.entryPrice) * t.size * sign;
  }
  // The entry price is the divisor, hence the check that it is above zero.
  if (d.exitPrice && d.entryPrice > 0) t.realizedPnLPercent = (*d.exitPrice - d.entryPrice) / d.entryPrice * 100.0 * sign;
  t.executedAt = d.openedAt;
  t.closedAt = d.closedAt;
  return t;
}

std::string deskAccountKey(SupportedBroker broker, bool isDemo) {
  return deskUpper(enumName(broker)) + (isDemo ? "_DEMO" : "_LIVE");
}

// Rows with a result of 0 count in the number of trades but as neither win nor loss. Results of
// 30, -10 and 0 give a win rate of 33.3 % and a profit factor of 30 / 10 = 3. Fills just the
// realised fields; the others keep their defaults.
DeskKeyFigures realisedFigures(const std::vector<DeskTrade>& rows) {
  DeskKeyFigures f;
  const double n = static_cast<double>(rows.size());
  double gains = 0, losses = 0, wins = 0;
  for (const DeskTrade& r : rows) {
    f.realizedPnL += r.realizedPnL;
    if (r.realizedPnL > 0) {
      gains += r.realizedPnL;
      ++wins;
    } else if (r.realizedPnL < 0) {
      losses -= r.realizedPnL;
    }
  }
  f.winRatePercent = rows.empty() ? 0 : wins / n * 100.0;
  // Without losses the ratio has no divisor: 10 stands in when there are gains, 0 when there are
  // none.
  f.profitFactor = losses > 0 ? gains / losses : (gains > 0 ? 10 : 0);
  // Spread needs two rows; below that both ratios stay 0. They are per trade, not annualised, and
  // both divide by the count of all rows. Percentages of 2 and -1 give mean 0.5 and variance 2.25,
  // so Sharpe is 0.5 / 1.5 = 0.33; the downside is 1 / 2 = 0.5, so Sortino is 0.5 / 0.707 = 0.71.
  if (rows.size() >= 2) {
    double mean = 0;
    for (const DeskTrade& r : rows) mean += r.realizedPnLPercent;
    mean /= n;
    double variance = 0, downside = 0;
    for (const DeskTrade& r : rows) {
      variance += (r.realizedPnLPercent - mean) * (r.realizedPnLPercent - mean);
      if (r.realizedPnLPercent < 0) downside += r.realizedPnLPercent * r.realizedPnLPercent;
    }
    variance /= n;
    downside /= n;
    f.sharpeRatio = variance > 0 ? deskClampTen(mean / std::sqrt(variance)) : 0;
    f.sortinoRatio = downside > 0 ? deskClampTen(mean / std::sqrt(downside)) : 0;
  }
  return f;
}

// The path 100, 120, 90, 110 has its peak at 120 and its worst point at 90, so the result is -25.
// Points are skipped while the peak is not above zero, since a percentage of it would have no
// meaning.
double peakToTroughPercent(const std::vector<double>& path) {
  double peak = path.empty() ? 0 : path.front();
  double worst = 0;
  for (const double x : path) {
    peak = std::max(peak, x);
    if (peak > 0) worst = std::min(worst, (x - peak) / peak * 100.0);
  }
  return worst;
}

// The pointer refers into groups, so it is valid only while that vector is neither changed nor
// destroyed.
const DeskCurrencyGroup* PortfolioDeskState::selected() const {
  for (const DeskCurrencyGroup& g : groups) {
    if (g.currency == selections.currency) return &g;
  }
  return groups.empty() ? nullptr : &groups.front();
}

// A text outside the four listed gives no start, the same as "ALL".
std::optional<DateTime> deskWindowStart(const std::string& timeframe, DateTime now) {
  if (timeframe == "1D") return now.subtract(hours(24));
  if (timeframe == "1W") return now.subtract(days(7));
  if (timeframe == "1M") return now.subtract(days(30));
  if (timeframe == "YTD") return DateTime::utc(now.toUtc().year(), 1, 1);
  return std::nullopt;
}

// Takes the selections by value because the currency may be replaced before they are stored in the
// state.
PortfolioDeskState computeDeskState(const AccountSnapshot& snapshot, const PortfolioRiskState& risk, DeskSelections selections,
                                    DateTime now) {
  PortfolioDeskState state;
  state.accountsRead = snapshot.accountsRead;
  state.dealsRead = snapshot.dealsRead;
  state.alerts = risk.alerts;
  state.lastRefusal = risk.lastRefusal;
  state.linkedAccounts = static_cast<int>(snapshot.accounts.size());
  for (const AccountFigures& a : snapshot.accounts) {
    if (!a.hasFigures()) state.unsynchronised.push_back(a);
  }

  // The order here is the order of the groups: currencies with totals first, then those met only
  // in deals. The deals are scanned before the account filter applies, so filtering empties a
  // blotter but does not remove its group.
  std::vector<std::string> currencies;
  for (const CurrencyTotal& t : snapshot.totals) currencies.push_back(t.currency);
  const auto window = snapshot.dealsSince(deskWindowStart(selections.timeframe, now));
  bool unattributed = false;
  for (const AccountDeal* d : window) {
    if (!d->currency || d->currency->empty()) {
      unattributed = true;
    } else if (std::find(currencies.begin(), currencies.end(), *d->currency) == currencies.end()) {
      currencies.push_back(*d->currency);
    }
  }
  // Must be added last: the grouping loop below sends deals without a currency to the last index.
  if (unattributed) currencies.push_back(kNoCurrency);

  const auto timeframe = curveTimeframeFromText(selections.timeframe).value_or(CurveTimeframe::month);
  // One pass puts each deal of the window in its group; the account filter is compared as a
  // broker and mode, and each account's broker text is made once, not once per deal.
  std::optional<std::pair<SupportedBroker, bool>> only;
  // Tries each broker in both modes until the key matches, so the enum values must run from 0 in
  // the order of the names. A filter that matches no key leaves this empty, and then no deal
  // passes.
  if (selections.accountFilter != "ALL") {
    for (std::size_t i = 0; i < EnumTraits<SupportedBroker>::names.size(); ++i) {
      const auto b = static_cast<SupportedBroker>(i);
      for (const bool demo : {true, false}) {
        if (deskAccountKey(b, demo) == selections.accountFilter) only = std::pair{b, demo};
      }
    }
  }
  std::map<std::pair<SupportedBroker, bool>, std::string> brokerTexts;
  std::vector<std::vector<DeskTrade>> blotters(currencies.size());
  for (auto& b : blotters) b.reserve(window.size() / std::max<std::size_t>(1, currencies.size()));
  for (const AccountDeal* d : window) {
    const bool attributed = d->currency && !d->currency->empty();
    // With a filter set, a deal lacking its broker or mode cannot be matched and is left out.
    if (selections.accountFilter != "ALL" && (!only || !d->broker || !d->isDemo || only->first != *d->broker || only->second != *d->isDemo)) {
      continue;
    }
    std::size_t group = currencies.size() - 1;
    if (attributed) {
      group = static_cast<std::size_t>(std::find(currencies.begin(), currencies.end(), *d->currency) - currencies.begin());
    }
    DeskTrade t = DeskTrade::fromDeal(*d, false);
    if (d->broker) {
      // try_emplace inserts an empty text the first time a key is met, and only then is the text
      // made.
      auto [it, made] = brokerTexts.try_emplace({*d->broker, d->isDemo.value_or(true)});
      if (made) it->second = d->brokerText();
      t.brokerText = it->second;
    } else {
      t.brokerText = kNoCurrency;
    }
    blotters[group].push_back(std::move(t));
  }
  for (std::size_t gi = 0; gi < currencies.size(); ++gi) {
    const std::string& currency = currencies[gi];
    DeskCurrencyGroup g;
    g.currency = currency;
    const bool none = currency == kNoCurrency;
    for (const AccountFigures& a : snapshot.accounts) {
      if (!none && a.hasFigures() && a.account.currency == currency) g.accounts.push_back(a);
    }
    g.blotter = std::move(blotters[gi]);
    DeskKeyFigures& f = g.figures;
    // Assigns the whole struct, so it has to come before the other figures are written into it.
    f = realisedFigures(g.blotter);
    const auto total = std::find_if(snapshot.totals.begin(), snapshot.totals.end(),
                                    [&](const CurrencyTotal& t) { return t.currency == currency; });
    // A currency known only from deals has no total and keeps an absent net liquidation value,
    // which is different from zero.
    if (total != snapshot.totals.end()) {
      f.netLiquidationValue = total->equity > 0 ? total->equity : total->balance;
      g.syncedAt = snapshot.syncedAt(currency);
    }
    if (!none) {
      g.curve = snapshot.curve(currency, timeframe, now);
      if (g.curve.available) {
        f.navChangePercent = g.curve.changePercent;
        f.drawdownPercent = peakToTroughPercent(g.curve.points);
      }
      // Sums over the accounts of this currency. The lowest result is a sum of each account's own
      // low, which may have occurred at different times.
      for (const AccountExposure& a : risk.accounts) {
        if (a.currency != currency) continue;
        f.grossExposure += a.totalExposure;
        f.floatingPnL += a.currentProfit;
        f.lowestFloatingPnL += a.lowestProfit;
      }
    }
    const double nav = f.netLiquidationValue.value_or(0.0);
    // Without a positive NAV, leverage and floating percentage stay 0 instead of dividing by it.
    if (nav > 0) {
      f.grossLeverage = f.grossExposure / nav;
      f.floatingPnLPercent = f.floatingPnL / nav * 100.0;
    }
    // Starts at 100 and loses 10 points per unit of leverage above 3 and 2 points per percent of
    // drawdown beyond 5. Leverage 5 with a drawdown of -12 % gives 100 - 20 - 14 = 66; the floor
    // is 10.
    double score = 100;
    if (f.grossLeverage > 3) score -= (f.grossLeverage - 3) * 10;
    if (f.drawdownPercent < -5) score -= (std::abs(f.drawdownPercent) - 5) * 2;
    f.healthScore = std::clamp(score, 10.0, 100.0);
    state.groups.push_back(std::move(g));
  }
  // Has to run before the selections are moved into the state, so that a stored currency names an
  // existing group, or is empty when there are none.
  if (std::find(currencies.begin(), currencies.end(), selections.currency) == currencies.end()) {
    selections.currency = currencies.empty() ? std::string() : currencies.front();
  }
  state.selections = std::move(selections);
  return state;
}

// Returns indices, so the rows must stay unchanged while the result is used. Filter texts other
// than the ones tested let rows through, and an unknown sort column sorts by time. The metrics
// cover just the rows that passed.
FilteredTrades filterTrades(const std::vector<DeskTrade>& rows, const TradesFilter& filter) {
  FilteredTrades out;
  const std::string query = deskUpper(filter.search);
  out.order.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const DeskTrade& r = rows[i];
    if (filter.direction == "BUY" && r.direction != DealDirection::BUY) continue;
    if (filter.direction == "SELL" && r.direction == DealDirection::BUY) continue;
    // A result of 0 passes as "PROFIT" here, though the win rate below does not count it as a win.
    if (filter.outcome == "PROFIT" && !(r.realizedPnL >= 0)) continue;
    if (filter.outcome == "LOSS" && r.realizedPnL >= 0) continue;
    if (!query.empty() && deskUpper(r.symbol).find(query) == std::string::npos) continue;
    out.order.push_back(i);
  }
  const auto less = [&](std::size_t a, std::size_t b) {
    const DeskTrade& x = rows[a];
    const DeskTrade& y = rows[b];
    if (filter.sortColumn == "pnl") return x.realizedPnL < y.realizedPnL;
    if (filter.sortColumn == "size") return x.size < y.size;
    return x.time().isBefore(y.time());
  };
  if (filter.sortAscending) {
    std::stable_sort(out.order.begin(), out.order.end(), less);
  } else {
    // Swaps the arguments instead of negating the comparison: a negated one would hold for equal
    // rows, which the sort does not permit. Ties keep their row order in both directions.
    std::stable_sort(out.order.begin(), out.order.end(), [&](std::size_t a, std::size_t b) { return less(b, a); });
  }
  TradesMetrics& m = out.metrics;
  double gains = 0, losses = 0, wins = 0;
  for (const std::size_t i : out.order) {
    const DeskTrade& r = rows[i];
    m.netRealizedPnl += r.realizedPnL;
    m.closedVolume += r.size * r.entryPrice;
    if (r.realizedPnL > 0) {
      gains += r.realizedPnL;
      ++wins;
    } else if (r.realizedPnL < 0) {
      losses -= r.realizedPnL;
    }
  }
  const double n = static_cast<double>(out.order.size());
  m.winRatePercent = out.order.empty() ? 0 : wins / n * 100.0;
  m.profitFactor = losses > 0 ? gains / losses : (gains > 0 ? 10 : 0);
  m.averageTradePnl = out.order.empty() ? 0 : m.netRealizedPnl / n;
  return out;
}

// The sum check only sets a flag; slices and orders are built even when it is false, so callers
// must look at it. Without a positive NAV just the sum and the flag are filled.
RebalancePlan planRebalance(const WeightList& current, const WeightList& targets, double nav) {
  RebalancePlan plan;
  for (const auto& [name, weight] : targets) plan.totalTargetWeight += weight;
  plan.valid = std::abs(plan.totalTargetWeight - 100.0) <= 0.5;
  if (!(nav > 0)) return plan;
  // The last entry wins when a name occurs twice, while the target sum counts both.
  const auto find = [](const WeightList& list, const std::string& name) -> std::optional<double> {
    std::optional<double> found;
    for (const auto& [n, w] : list) {
      if (n == name) found = w;
    }
    return found;
  };
  std::vector<std::string> classes;
  for (const auto& [name, w] : current) {
    if (std::find(classes.begin(), classes.end(), name) == classes.end()) classes.push_back(name);
  }
  for (const auto& [name, w] : targets) {
    if (std::find(classes.begin(), classes.end(), name) == classes.end()) classes.push_back(name);
  }
  for (const std::string& name : classes) {
    const double now = find(current, name).value_or(0.0);
    // A class without a target keeps its current weight and so gets no order.
    const double target = find(targets, name).value_or(now);
    plan.slices.push_back(RebalanceSlice{name, now, target, now - target, now / 100.0 * nav});
    const double delta = target / 100.0 * nav - now / 100.0 * nav;
    // With a NAV of 100000 the band is 1000. A move from 30 to 25 % is a sell of 5000 with a fee
    // of 2.50; a move from 30 to 30.5 % is 500 and gives no order.
    if (std::abs(delta) > 0.01 * nav) {
      plan.orders.push_back(RebalanceOrder{name, delta > 0 ? RebalanceAction::buy : RebalanceAction::sell, std::abs(delta),
                                           std::abs(delta) * 0.0005, std::abs(now - target)});
      // Buys and sells both add up, so shifting 5000 from one class to another is a turnover of
      // 10000.
      plan.turnover += std::abs(delta);
    }
  }
  plan.estimatedFees = plan.turnover * 0.0005;
  return plan;
}

// Tests the deepest fall first, because -25 would also satisfy the two milder conditions.
int circuitBreakerLevel(double c) {
  if (c <= -20) return 3;
  if (c <= -13) return 2;
  if (c <= -7) return 1;
  return 0;
}

// With a NAV of 100000, a crypto position of 50000 and a shock of -30, the loss is 15000: NAV
// falls to 85000, the change of -15 % is level 2, and leverage goes from 0.5 to 35000 / 85000 =
// 0.41. A short has a negative notional and gains from the same shock. Without a positive NAV the
// result stays at its defaults, with no class impacts.
StressResult simulateStress(const std::vector<StressPosition>& positions, double nav, const StressShocks& shocks) {
  StressResult r;
  if (!(nav > 0)) return r;
  r.initialNav = nav;
  double crypto = 0, equities = 0, other = 0, grossBefore = 0, grossAfter = 0;
  for (const StressPosition& p : positions) {
    double shock = 0;
    if (p.assetClass == "Crypto") {
      shock = shocks.crypto;
      crypto += p.notional * shock / 100.0;
    } else if (p.assetClass == "Equities" || p.assetClass == "Index Futures") {
      shock = shocks.equity;
      equities += p.notional * shock / 100.0;
    } else {
      other += 0;
    }
    grossBefore += std::abs(p.notional);
    grossAfter += std::abs(p.notional * (1 + shock / 100.0));
  }
  r.pnlImpact = crypto + equities + other;
  r.stressedNav = nav + r.pnlImpact;
  r.navChangePercent = r.pnlImpact / nav * 100.0;
  r.leverageBefore = grossBefore / nav;
  // A 0 here can also mean that the shock used up the whole NAV.
  r.leverageAfter = r.stressedNav > 0 ? grossAfter / r.stressedNav : 0;
  r.circuitBreakerLevel = circuitBreakerLevel(r.navChangePercent);
  r.classImpacts = {{"Crypto", crypto}, {"Equities", equities}, {"FX & Other", other}};
  return r;
}

}  // namespace zedevid
