// The user's account figures, totals and deals as the runners report them, and the equity curve's
// time buckets. The expected points are worked out by hand from the deals' closing times.

#include "app/features/runner/domain/account_snapshot.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace zedevid::account_ledger_test {
namespace {

// Checks the path from linked accounts and deals to what the user sees: figures per account,
// totals per currency, deals tied to an account through their strategy's session, and the equity
// curve worked back from a total. Every age is counted from this fixed moment, which is passed in
// as the current time, so the results do not depend on the clock. The two builders below derive
// their fields from few inputs, which lets the expected sums be followed by hand. The last test
// puts the pieces together in a snapshot and tells a failed read from an empty one.
const DateTime kNow = DateTime::utc(2026, 3, 2, 12, 30);

LinkedBrokerAccount account(SupportedBroker broker, bool demo, std::optional<double> balance,
                            std::optional<std::string> currency, std::optional<DateTime> syncedAt) {
  LinkedBrokerAccount a;
  a.id = std::string(enumName(broker)) + (demo ? "-demo" : "-live");
  a.broker = broker;
  a.isDemo = demo;
  a.name = std::string(displayName(broker)) + (demo ? " demo" : " live");
  a.access = BrokerAccessMode::trade;
  a.balance = balance;
  // The other figures follow from the balance: 1000 gives equity 1050, available 900 and a result
  // of 50. Without a balance all four stay unset, as for an account that was never synchronised.
  if (balance) {
    a.equity = *balance + 50;
    a.available = *balance - 100;
    a.profitLoss = 50;
  }
  a.currency = std::move(currency);
  a.syncedAt = syncedAt;
  return a;
}

AccountDeal closedDeal(std::string strategy, Duration ago, double profit, std::optional<std::string> currency) {
  AccountDeal d;
  // Must come before the move below, which leaves strategy without a dependable value.
  d.id = strategy + "-" + std::to_string(ago.count());
  d.strategyId = std::move(strategy);
  d.marketName = "EURUSD";
  // Opened ten minutes before it closed; the expected curve points depend on the closing time
  // alone.
  d.openedAt = kNow.subtract(ago).subtract(minutes(10));
  d.closedAt = kNow.subtract(ago);
  d.profit = profit;
  d.currency = std::move(currency);
  return d;
}

TEST(AccountFigures, OnlyRunnerWrittenFiguresShowAndOldOnesSayWhen) {
  struct Case {
    const char* name;
    LinkedBrokerAccount account;
    AccountFiguresState state;
    const char* status;
    const char* balance;
    const char* profitLoss;
  };
  // The limit itself still counts as fresh, as "just within" shows. The stale case is 5 minutes
  // and 1 second old, and its status gives the minute without the seconds. Old figures stay
  // visible with their time, while figures that lack a sync time or currency are hidden
  // altogether.
  const Case cases[] = {
      {"fresh EUR", account(SupportedBroker::igGroup, true, 10250, "EUR", kNow.subtract(minutes(1))),
       AccountFiguresState::synchronised, "", "EUR 10250.00", "EUR +50.00"},
      {"fresh USDT", account(SupportedBroker::bybit, true, 5000, "USDT", kNow), AccountFiguresState::synchronised, "",
       "USDT 5000.00", "USDT +50.00"},
      {"never synced", account(SupportedBroker::bybit, true, std::nullopt, std::nullopt, std::nullopt),
       AccountFiguresState::notSynchronised, "Not synchronised", "Not synchronised", "Not synchronised"},
      // A balance without the sync's time or currency was not written by a runner.
      {"no sync time", account(SupportedBroker::binance, false, 10000, "USD", std::nullopt),
       AccountFiguresState::notSynchronised, "Not synchronised", "Not synchronised", "Not synchronised"},
      {"no currency", account(SupportedBroker::binance, false, 10000, std::nullopt, kNow),
       AccountFiguresState::notSynchronised, "Not synchronised", "Not synchronised", "Not synchronised"},
      {"stale", account(SupportedBroker::igGroup, false, 900.5, "GBP", DateTime::utc(2026, 3, 2, 12, 24, 59)),
       AccountFiguresState::stale, "as of 2026-03-02 12:24 UTC", "GBP 900.50", "GBP +50.00"},
      {"just within", account(SupportedBroker::igGroup, false, 1, "GBP", kNow.subtract(kAccountFiguresStaleAfter)),
       AccountFiguresState::synchronised, "", "GBP 1.00", "GBP +50.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AccountFigures f = figuresOf(c.account, kNow);
    EXPECT_EQ(f.state, c.state);
    EXPECT_EQ(f.statusText(), c.status);
    EXPECT_EQ(f.balanceText(), c.balance);
    EXPECT_EQ(f.profitLossText(), c.profitLoss);
  }
}

TEST(AccountTotals, OneTotalPerCurrencyNeverOneSum) {
  const auto figures = figuresOf(
      {account(SupportedBroker::igGroup, true, 1000, "EUR", kNow), account(SupportedBroker::bybit, true, 2500, "USDT", kNow),
       account(SupportedBroker::igGroup, false, 250.25, "EUR", kNow.subtract(hours(3))),
       account(SupportedBroker::binance, true, std::nullopt, std::nullopt, std::nullopt)},
      kNow);
  const auto totals = accountTotals(figures);
  // Four accounts give two totals: the one without figures adds neither a currency nor a zero
  // line.
  ASSERT_EQ(totals.size(), 2u);
  // Sums of the two EUR accounts: balance 1000 + 250.25, equity 1050 + 300.25, available 900 +
  // 150.25, result 50 + 50, from 2 accounts. The second was synchronised three hours ago and is
  // still counted.
  EXPECT_EQ(totals[0], (CurrencyTotal{"EUR", 1250.25, 1350.25, 1050.25, 100, 2}));
  EXPECT_EQ(totals[1], (CurrencyTotal{"USDT", 2500, 2550, 2400, 50, 1}));
  EXPECT_EQ(totalsLine(totals, TotalFigure::balance), "EUR 1250.25 \u00b7 USDT 2500.00");
  EXPECT_EQ(totalsLine(totals, TotalFigure::profitLoss), "EUR +100.00 \u00b7 USDT +50.00");
  // With no totals the line says so in words, since a zero would read as a real balance.
  EXPECT_EQ(totalsLine({}, TotalFigure::balance), "Not synchronised");
  EXPECT_EQ(totalsLine(accountTotals(figuresOf({account(SupportedBroker::igGroup, true, 1000, "EUR", kNow),
                                                account(SupportedBroker::bybit, true, 2500, "USDT", kNow)},
                                               kNow)),
                       TotalFigure::balance),
            "EUR 1000.00 \u00b7 USDT 2500.00");
}

TEST(AccountDeals, TakeTheBrokerAccountAndCurrencyOfTheirStrategysSession) {
  const std::vector<LinkedBrokerAccount> accounts{account(SupportedBroker::igGroup, true, 1000, "EUR", kNow),
                                                  account(SupportedBroker::bybit, true, std::nullopt, std::nullopt, std::nullopt)};
  // Each session covers one way for a match to go: a synchronised account, an account without
  // figures, a broker and mode with no linked account, and an unknown broker. The fifth deal,
  // "none", has no session at all.
  std::vector<RunnerSession> sessions(4);
  sessions[0].strategyId = "ig";
  sessions[0].broker = "igGroup";
  sessions[0].brokerEnv = "demo";
  sessions[1].strategyId = "bybit";
  sessions[1].broker = "bybit";
  sessions[1].brokerEnv = "demo";
  sessions[2].strategyId = "live";
  sessions[2].broker = "igGroup";
  sessions[2].brokerEnv = "live";
  sessions[3].strategyId = "odd";
  sessions[3].broker = "nobody";
  std::vector<AccountDeal> deals{closedDeal("ig", hours(1), 12.5, std::nullopt), closedDeal("bybit", hours(1), -3, std::nullopt),
                                 closedDeal("live", hours(1), 1, std::nullopt), closedDeal("odd", hours(1), 1, std::nullopt),
                                 closedDeal("none", hours(1), 1, "EUR")};
  // Fills the deals in place, first finding the session by strategy id, then the account by that
  // session's broker and mode.
  attributeDeals(deals, sessions, accounts);
  struct Expect {
    const char* broker;
    const char* account;
    const char* currency;
    const char* profit;
  };
  // Rows follow the order of deals. A dash stands where nothing matched; Bybit's account is found
  // but has no currency, so its profit is shown as a bare signed number. The live deal keeps its
  // broker's name even though no such account is linked.
  const Expect expected[] = {{"IG Group Demo", "IG Group demo", "EUR", "EUR +12.50"},
                             {"Bybit Demo", "Bybit demo", "\u2014", "-3.00"},
                             {"IG Group Live", "\u2014", "\u2014", "+1.00"},
                             {"\u2014", "\u2014", "\u2014", "+1.00"},
                             // A currency from an earlier reading is dropped with its session.
                             {"\u2014", "\u2014", "\u2014", "+1.00"}};
  for (std::size_t i = 0; i < deals.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(deals[i].brokerText(), expected[i].broker);
    EXPECT_EQ(deals[i].accountText(), expected[i].account);
    EXPECT_EQ(deals[i].currencyText(), expected[i].currency);
    EXPECT_EQ(deals[i].profitText(), expected[i].profit);
  }
}

TEST(AccountDeals, ReadFromTheirRows) {
  // The nulls are deliberate: a row can carry the key without a value, and then the exit price is
  // absent and the deal counts as open.
  const auto d = AccountDeal::fromRow(nlohmann::json{{"id", "r1"},
                                                     {"deal_id", "D-1"},
                                                     {"strategy_id", "s1"},
                                                     {"market_name", "CS.D.EURUSD.CFD.IP"},
                                                     {"direction", "short"},
                                                     {"entry_price", 1.085},
                                                     {"exit_price", nullptr},
                                                     {"profit", -4.25},
                                                     {"opened_at", "2026-03-01T10:00:00+00:00"},
                                                     {"closed_at", nullptr},
                                                     {"status", "OPEN"}});
  EXPECT_EQ(d.dealId, "D-1");
  EXPECT_EQ(d.strategyId, "s1");
  EXPECT_EQ(d.direction, TradeDirection::sell);
  EXPECT_FALSE(d.exitPrice);
  EXPECT_FALSE(d.closed());
  // Compared as milliseconds since the epoch, so the check is on the instant that the +00:00 text
  // names.
  EXPECT_EQ(d.openedAt.millisecondsSinceEpoch(), DateTime::utc(2026, 3, 1, 10).millisecondsSinceEpoch());
  EXPECT_EQ(d.brokerText(), "\u2014");
  // A row with nothing but an id is still read, and its direction falls back to buy.
  EXPECT_EQ(AccountDeal::fromRow(nlohmann::json{{"id", "r2"}}).direction, TradeDirection::buy);
}

// Equity 10000 EUR synced now; deals closed 1 h (+100), 3 h (-50), 2 d (+200) and 40 d (+400) ago.
// A point is the equity less what closed after its moment; a deal closing at the moment is in it.
TEST(EquityCurve, BucketsPerTimeframe) {
  // The curve starts from the equity of 10000; the balance of 9950 differs so that using it by
  // mistake would show.
  const CurrencyTotal eur{"EUR", 9950, 10000, 9000, 0, 1};
  const std::vector<AccountDeal> deals{closedDeal("s", hours(1), 100, "EUR"), closedDeal("s", hours(3), -50, "EUR"),
                                       closedDeal("s", days(2), 200, "EUR"), closedDeal("s", days(40), 400, "EUR"),
                                       // Another currency's result moves no EUR point.
                                       closedDeal("s", minutes(30), 7777, "USDT")};
  // Builds a stepped line from pairs of start index and value. Later pairs overwrite earlier ones,
  // so starts must rise: {0, 9950}, {20, 9900}, {22, 10000} over 24 points gives 9950 for indices
  // 0 to 19, 9900 for 20 and 21, and 10000 for 22 and 23.
  const auto filled = [](std::size_t n, std::vector<std::pair<std::size_t, double>> from) {
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i) {
      for (const auto& [start, value] : from) {
        if (i >= start) v[i] = value;
      }
    }
    return v;
  };
  struct Case {
    const char* text;
    std::vector<double> points;
    DateTime firstEnd;
  };
  // Values are worked back from 10000. Before the 1 h deal it is 10000 - 100 = 9900, before the 3
  // h deal 9900 + 50 = 9950, before the 2 d deal 9950 - 200 = 9750, and before the 40 d deal 9750
  // - 400 = 9350. With daily or longer steps, several deals can fall into one jump: the last step
  // of ALL goes from 9750 straight to 10000.
  const Case cases[] = {
      // Ends 11:30 the day before … 12:30: the 3 h deal closed at 9:30 (index 20), the 1 h one at 11:30 (22).
      {"24H", filled(24, {{0, 9950}, {20, 9900}, {22, 10000}}), kNow.subtract(hours(23))},
      {"1D", filled(24, {{0, 9950}, {20, 9900}, {22, 10000}}), kNow.subtract(hours(23))},
      {"7D", filled(7, {{0, 9750}, {4, 9950}, {6, 10000}}), kNow.subtract(days(6))},
      {"1W", filled(7, {{0, 9750}, {4, 9950}, {6, 10000}}), kNow.subtract(days(6))},
      {"1M", filled(30, {{0, 9750}, {27, 9950}, {29, 10000}}), kNow.subtract(days(29))},
      // 3-day steps back to 87 days: the 40-day deal sits between the ends of 42 and 39 days.
      {"ALL", filled(30, {{0, 9350}, {16, 9750}, {29, 10000}}), kNow.subtract(days(87))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto tf = curveTimeframeFromText(c.text);
    ASSERT_TRUE(tf);
    const EquityCurve curve = equityCurve(eur, kNow, deals, *tf, kNow);
    EXPECT_TRUE(curve.available);
    EXPECT_EQ(curve.points, c.points);
    // Points and their times are parallel lists, and the last time is the present moment, so the
    // curve always ends at today's equity.
    ASSERT_EQ(curve.at.size(), c.points.size());
    EXPECT_EQ(curve.at.front(), c.firstEnd);
    EXPECT_EQ(curve.at.back(), kNow);
  }
  // From 1 January to 2 March 12:30 in 30 equal steps: every deal closed after the first end.
  const EquityCurve ytd = equityCurve(eur, kNow, deals, CurveTimeframe::yearToDate, kNow);
  ASSERT_EQ(ytd.points.size(), 30u);
  // 60 days and 12.5 hours divided by 30 give a step of 2 days and 25 minutes. The first point
  // thus lies at 00:25 on 3 January, before the 40-day deal, which closed on 21 January.
  const Duration step = Duration(kNow.difference(DateTime::utc(2026, 1, 1)).count() / 30);
  EXPECT_EQ(ytd.at.front(), DateTime::utc(2026, 1, 1).add(step));
  EXPECT_EQ(ytd.points.front(), 9350);
  EXPECT_EQ(ytd.points.back(), 10000);
  // A gain of 650 on the first point's 9350, about 6.95 percent: the base is the start of the
  // curve, not its end.
  EXPECT_NEAR(ytd.changePercent, (10000.0 - 9350.0) / 9350.0 * 100, 1e-9);
  EXPECT_TRUE(ytd.isPositive);
  EXPECT_FALSE(curveTimeframeFromText("2Y"));
}

TEST(EquityCurve, AnOlderSyncAddsWhatClosedSinceAndFlatLinesGetABand) {
  // Synced 2 h ago at 10000: the +100 closed 1 h ago came after the sync.
  const CurrencyTotal eur{"EUR", 0, 10000, 0, 0, 1};
  const auto curve = equityCurve(eur, kNow.subtract(hours(2)), {closedDeal("s", hours(1), 100, "EUR")}, CurveTimeframe::day, kNow);
  EXPECT_EQ(curve.points.back(), 10100);
  // Index 21 is two hours ago, the moment of the sync, and shows the synchronised 10000 unchanged.
  // Index 22 is one hour ago, when the deal closed, and includes its 100.
  EXPECT_EQ(curve.points[21], 10000);
  EXPECT_EQ(curve.points[22], 10100);

  const auto flat = equityCurve(CurrencyTotal{"EUR", 0, 500, 0, 0, 1}, kNow, {}, CurveTimeframe::week, kNow);
  // A flat line has no height of its own, so the range opens by a tenth of the value on each side:
  // 500 gives 450 to 550.
  EXPECT_EQ(flat.minY, 450);
  EXPECT_EQ(flat.maxY, 550);
  EXPECT_EQ(flat.changePercent, 0);
  const auto zero = equityCurve(CurrencyTotal{"EUR", 0, 0, 0, 0, 1}, kNow, {}, CurveTimeframe::week, kNow);
  // A tenth of zero would still leave no height, so the range becomes 0 to 1 here. No change
  // counts as positive.
  EXPECT_EQ(zero.minY, 0);
  EXPECT_EQ(zero.maxY, 1);
  EXPECT_TRUE(zero.isPositive);
}

TEST(AccountSnapshot, AFailedReadLeavesTheCurveUnavailable) {
  const std::vector<LinkedBrokerAccount> accounts{account(SupportedBroker::igGroup, true, 1000, "EUR", kNow),
                                                  account(SupportedBroker::bybit, true, std::nullopt, std::nullopt, std::nullopt)};
  const std::vector<AccountDeal> deals{closedDeal("s", hours(1), 10, std::nullopt)};
  // The sessions are empty, so the deal gets no currency and moves no EUR point, yet the curve is
  // available because both reads succeeded.
  const auto read = buildAccountSnapshot(accounts, deals, {}, kNow);
  EXPECT_TRUE(read.curve("EUR", CurveTimeframe::week, kNow).available);
  // No figures for USDT: nothing to draw from.
  EXPECT_FALSE(read.curve("USDT", CurveTimeframe::week, kNow).available);
  // nullopt means that the deals could not be read. An empty list would mean that there were none,
  // and would draw a flat line.
  EXPECT_FALSE(buildAccountSnapshot(accounts, std::nullopt, {}, kNow).curve("EUR", CurveTimeframe::week, kNow).available);
  const auto noAccounts = buildAccountSnapshot(std::nullopt, deals, {}, kNow);
  // The flag keeps a failed accounts read apart from a user who has linked no account, as totals
  // are empty in both cases.
  EXPECT_FALSE(noAccounts.accountsRead);
  EXPECT_TRUE(noAccounts.totals.empty());
  EXPECT_FALSE(noAccounts.curve("EUR", CurveTimeframe::week, kNow).available);
  // Asserted before the next line follows the pointer; an account that is not linked comes back as
  // nullptr, as checked below for live Bybit.
  ASSERT_NE(read.account(SupportedBroker::bybit, true), nullptr);
  EXPECT_EQ(read.account(SupportedBroker::bybit, true)->statusText(), "Not synchronised");
  EXPECT_EQ(read.account(SupportedBroker::bybit, false), nullptr);
  EXPECT_EQ(read.dealsSince(kNow.subtract(minutes(30))).size(), 0u);
  // The deal closed exactly one hour ago, so a cutoff at that moment includes it, while the cutoff
  // of 30 minutes above leaves it out. Without a cutoff the list is not limited by age.
  EXPECT_EQ(read.dealsSince(kNow.subtract(hours(1))).size(), 1u);
  EXPECT_EQ(read.dealsSince(std::nullopt).size(), 1u);
}

}  // namespace
}  // namespace zedevid::account_ledger_test
