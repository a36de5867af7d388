/*
 * Checks the portfolio risk arithmetic on plain values, with no window or broker connection
 * involved. Trades built by one helper go through computeRiskState, which values the two legs of a
 * currency pair in the account's currency using the rates of a RateBook and returns accounts and
 * alerts. judgeEntry then takes such a state as its starting book and decides whether one more
 * trade may be opened. The cases sit mostly on the edges: thresholds met exactly, rates that are
 * absent, and hedges that cross zero.
 */
#include "app/features/portfolio/domain/portfolio_risk.h"

#include <gtest/gtest.h>

#include "app/features/market_data/domain/market_detail_rules.h"

namespace zedevid {
namespace {

// The first three strings share one type, so swapping id, epic and quote still compiles; keep the
// order. Calls that leave out the last two arguments get a Bybit account held in USDT, where a
// BTCUSDT trade needs no conversion at all.
ExposureTrade trade(std::string id, std::string epic, std::string quote, DealDirection direction, double quantity, double price,
                    std::string currency = "USDT", std::string account = "Bybit") {
  ExposureTrade t;
  t.dealId = std::move(id);
  t.account = std::move(account);
  t.accountCurrency = std::move(currency);
  t.epic = std::move(epic);
  t.quote = std::move(quote);
  t.direction = direction;
  t.quantity = quantity;
  t.price = price;
  return t;
}

TEST(CurrencyPairOf, BaseIsTheCodeBeforeTheQuoteOfTheMarketDetails) {
  struct Case {
    const char* epic;
    const char* quote;
    std::optional<CurrencyPair> pair;
  };
  // The code may be lower case, split by a separator or buried in a dotted epic, and the pair
  // still comes back in upper case. USDJPY shows that the quote decides which side is the base:
  // with JPY as quote the base is USD. AAPL does not contain its quote USD, so it yields no pair.
  const Case cases[] = {
      {"BTCUSDT", "USDT", CurrencyPair{"BTC", "USDT"}}, {"eth-usd", "USD", CurrencyPair{"ETH", "USD"}},
      {"EUR_USD", "USD", CurrencyPair{"EUR", "USD"}},   {"ETHBTC", "BTC", CurrencyPair{"ETH", "BTC"}},
      {"USDJPY", "JPY", CurrencyPair{"USD", "JPY"}},    {"CS.D.EURUSD.CFD.IP", "USD", CurrencyPair{"EUR", "USD"}},
      {"AAPL", "USD", std::nullopt},                    {"BTCUSDC", "", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(currencyPairOf(c.epic, c.quote), c.pair) << c.epic;

  // The IG epic as the market details quote it: EUR/USD, never EUR/USDC.
  const std::string quote = marketDetailFromRules("CS.D.EURUSD.CFD.IP", SupportedBroker::igGroup).instrument().currencies().front().code();
  EXPECT_EQ(currencyPairOf("CS.D.EURUSD.CFD.IP", quote), (CurrencyPair{"EUR", "USD"}));
}

TEST(RateBook, ConvertsDirectlyInverselyOrNotAtAll) {
  RateBook rates;
  // One stored rate serves both directions: 10 EUR * 1.25 = 12.5 USD, and 12.5 USD / 1.25 = 10
  // EUR. The factor 1.25 is exact in binary, which is why plain equality works here. The second
  // call also shows that currency codes match in any case.
  rates.set("EUR", "USD", 1.25);
  EXPECT_EQ(rates.convert(10, "EUR", "USD"), 12.5);
  EXPECT_EQ(rates.convert(12.5, "usd", "EUR"), 10.0);
  EXPECT_EQ(rates.convert(7, "USDT", "USDT"), 7.0);
  // USDT does not stand in for USD: the EUR/USD rate is on file, yet a USDT amount finds no way to
  // EUR.
  EXPECT_EQ(rates.convert(7, "USDT", "EUR"), std::nullopt);
  rates.set("GBP", "USD", 0);  // a feed without a price gives no rate
  EXPECT_EQ(rates.convert(1, "GBP", "USD"), std::nullopt);
}

TEST(RiskBook, OneTradeOfFortyFiveThousandAlertsForBothLegs) {
  const PortfolioRiskState state = computeRiskState({trade("d1", "BTCUSDT", "USDT", DealDirection::BUY, 1, 45000)}, RateBook());
  ASSERT_EQ(state.accounts.size(), 1u);
  const AccountExposure& a = state.accounts[0];
  EXPECT_EQ(a.currency, "USDT");
  // Buying 1 BTC at 45000 is long the base and short the quote by the same value, so the legs
  // carry opposite signs. Both sizes pass the 40000 warning level, and the base leg's alert comes
  // first.
  EXPECT_DOUBLE_EQ(a.exposureOf("BTC"), 45000);
  EXPECT_DOUBLE_EQ(a.exposureOf("USDT"), -45000);
  ASSERT_EQ(state.alerts.size(), 2u);
  EXPECT_EQ(state.alerts[0].title, "High BTC Exposure");
  EXPECT_EQ(state.alerts[0].message, "High BTC Exposure (Net: 45000 USDT). Nearing limit.");
  EXPECT_EQ(state.alerts[1].title, "High USDT Exposure");
  EXPECT_DOUBLE_EQ(state.alerts[1].exposure, -45000);
  EXPECT_EQ(state.alerts[0].severity, RiskSeverity::warning);
}

TEST(RiskBook, ThresholdsAreStrictAndDealsCountOnce) {
  struct Case {
    double notional;
    std::optional<RiskSeverity> severity;
  };
  // Each pair of cases straddles a level: 20000 gives no alert and 20000.5 an info, 40000 is still
  // an info and 40000.01 a warning. The trades are sales, so the first alert, that of the BTC leg,
  // carries a negative exposure.
  for (const Case c : {Case{40000, RiskSeverity::info}, Case{40000.01, RiskSeverity::warning}, Case{20000, std::nullopt},
                       Case{20000.5, RiskSeverity::info}}) {
    const auto state = computeRiskState({trade("d", "BTCUSDT", "USDT", DealDirection::SELL, 1, c.notional)}, RateBook());
    if (!c.severity) {
      EXPECT_TRUE(state.alerts.empty()) << c.notional;
      continue;
    }
    ASSERT_FALSE(state.alerts.empty()) << c.notional;
    EXPECT_EQ(state.alerts[0].severity, *c.severity) << c.notional;
    EXPECT_DOUBLE_EQ(state.alerts[0].exposure, -c.notional);
  }
  // A chart's virtual trade and the broker's position of the same deal: one exposure.
  const auto once = computeRiskState({trade("same", "BTCUSDT", "USDT", DealDirection::BUY, 1, 30000),
                                      trade("same", "BTCUSDT", "USDT", DealDirection::BUY, 1, 30000)},
                                     RateBook());
  // Counting the deal id twice would give 60000 here, enough to turn an info alert into a warning.
  EXPECT_DOUBLE_EQ(once.accounts[0].exposureOf("BTC"), 30000);
}

TEST(RiskBook, AccountsKeepTheirCurrenciesApart) {
  RateBook rates;
  rates.set("EUR", "USD", 1.1);
  // 45 000 EUR bought on the EUR account, 10 000 USDT of BTC on the USDT account, and one on an
  // account whose currency is not known yet (measured in the trade's quote).
  const auto state = computeRiskState({trade("e", "CS.D.EURUSD.CFD.IP", "USD", DealDirection::BUY, 45000, 1.1, "EUR", "IG Group"),
                                       trade("b", "BTCUSDT", "USDT", DealDirection::BUY, 1, 10000),
                                       trade("x", "ETHUSD", "USD", DealDirection::BUY, 2, 1000, "", "Alpaca")},
                                      rates);
  ASSERT_EQ(state.accounts.size(), 3u);
  const AccountExposure* eur = state.account("IG Group \xC2\xB7 EUR");
  ASSERT_NE(eur, nullptr);
  // 45000 * 1.1 = 49500 USD, converted back at 1.1 to 45000 EUR. The factor 1.1 is not exact in
  // binary, hence the tolerance.
  EXPECT_NEAR(eur->exposureOf("EUR"), 45000, 1e-6);
  EXPECT_NEAR(eur->exposureOf("USD"), -45000, 1e-6);
  // The total is 45000 and not 90000: the two legs of one trade are not added together.
  EXPECT_NEAR(eur->totalExposure, 45000, 1e-6);
  ASSERT_NE(state.account("Alpaca \xC2\xB7 USD"), nullptr);
  // With no account currency given, the key and the figures fall back to the quote: 2 * 1000 =
  // 2000 USD.
  EXPECT_DOUBLE_EQ(state.account("Alpaca \xC2\xB7 USD")->totalExposure, 2000);
  // Both alerts belong to the EUR account's two legs; 10000 USDT and 2000 USD stay under the 20000
  // level. Amounts of different accounts are not summed.
  ASSERT_EQ(state.alerts.size(), 2u);
  EXPECT_EQ(state.alerts[0].title, "High EUR Exposure");
  EXPECT_EQ(state.alerts[0].account, "IG Group");

  // Without the EUR/USD rate the EUR account's trade cannot be valued and is said to be so.
  const auto unpriced = computeRiskState({trade("e", "CS.D.EURUSD.CFD.IP", "USD", DealDirection::BUY, 45000, 1.1, "EUR", "IG Group")},
                                         RateBook());
  // The account still appears, with its trade counted as unpriced, so a total of 0 can be told
  // apart from an account that holds nothing.
  EXPECT_EQ(unpriced.accounts[0].unpricedTrades, 1);
  EXPECT_DOUBLE_EQ(unpriced.accounts[0].totalExposure, 0);
}

TEST(RiskBook, LowestProfitIsCarriedAndWarns) {
  // computeRiskState gets the earlier lows as an argument, so the caller has to feed each result
  // back. Over the three rounds the low reads -300, -800, -800.
  std::map<std::string, double> lowest;
  double last = 0;
  for (const double profit : {-300.0, -800.0, 200.0}) {
    auto t = trade("d", "BTCUSDT", "USDT", DealDirection::BUY, 0.1, 1000);
    t.profit = profit;
    const auto state = computeRiskState({t}, RateBook(), lowest);
    // The low has to be stored under the key that accountKey builds from account and currency,
    // otherwise the next round would not find it.
    lowest[portfolio_risk::accountKey("Bybit", "USDT")] = state.accounts[0].lowestProfit;
    last = state.accounts[0].lowestProfit;
    // The position is worth only 0.1 * 1000 = 100 USDT, far below the exposure levels, so the
    // warning comes from the low. It holds in the third round too, although the profit is back at
    // 200, because -800 is carried.
    EXPECT_EQ(state.hasWarning(), profit != -300.0) << profit;
  }
  EXPECT_DOUBLE_EQ(last, -800);
}

TEST(JudgeEntry, OnlyAGrowthPastTheLimitIsRefused) {
  // At a price of 1000 a quantity reads as thousands of USDT: 45 means an exposure of 45000.
  const auto book = [](double quantity, DealDirection direction) {
    return computeRiskState({trade("open", "BTCUSDT", "USDT", direction, quantity, 1000)}, RateBook());
  };
  struct Case {
    const char* what;
    PortfolioRiskState book;
    DealDirection direction;
    double quantity;
    bool allowed;
  };
  // A refusal needs both an exposure past 50000 and one larger than before. 60 - 5 = 55 is past
  // the limit but shrinking, so it passes; 60 - 130 = -70 has grown in size through zero, so it is
  // refused; 60 - 110 = -50 lands on the limit, which is still allowed.
  const Case cases[] = {
      {"first entry to 45 000", PortfolioRiskState{}, DealDirection::BUY, 45, true},
      {"exactly 50 000", book(20, DealDirection::BUY), DealDirection::BUY, 30, true},
      {"past 50 000", book(45, DealDirection::BUY), DealDirection::BUY, 10, false},
      {"+60 000 -> +55 000", book(60, DealDirection::BUY), DealDirection::SELL, 5, true},
      {"hedge through zero to -70 000", book(60, DealDirection::BUY), DealDirection::SELL, 130, false},
      {"hedge to -50 000", book(60, DealDirection::BUY), DealDirection::SELL, 110, true},
      {"short growing", book(55, DealDirection::SELL), DealDirection::SELL, 1, false},
  };
  for (const Case& c : cases) {
    const ExposureDecision d = judgeEntry(c.book, RateBook(), trade("new", "BTCUSDT", "USDT", c.direction, c.quantity, 1000));
    EXPECT_EQ(d.allowed, c.allowed) << c.what;
    // A reason is given exactly when the entry is refused.
    EXPECT_EQ(d.reason.empty(), c.allowed) << c.what;
  }
  const auto refused = judgeEntry(book(45, DealDirection::BUY), RateBook(), trade("new", "BTCUSDT", "USDT", DealDirection::BUY, 10, 1000));
  EXPECT_EQ(refused.reason, "BTCUSDT: the BTC exposure of Bybit would reach 55000 USDT, past the limit of 50000");
  // Shares have no currency pair and are never limited.
  EXPECT_TRUE(judgeEntry(PortfolioRiskState{}, RateBook(), trade("s", "AAPL", "USD", DealDirection::BUY, 1000, 200)).allowed);
}

TEST(JudgeEntry, WithoutARateOnlyAReductionPasses) {
  // A EUR account trading BTCUSDT: no USDT/EUR rate.
  const auto entry = [](DealDirection d) { return trade("n", "BTCUSDT", "USDT", d, 0.01, 45000, "EUR", "IG Group"); };
  const ExposureDecision first = judgeEntry(PortfolioRiskState{}, RateBook(), entry(DealDirection::BUY));
  // The entry is worth only 450 USDT, yet size does not help it: what cannot be valued cannot be
  // compared with the limit.
  EXPECT_FALSE(first.allowed);
  EXPECT_EQ(first.reason, "No USDT/EUR rate to value BTCUSDT in IG Group: an entry that adds exposure is refused");

  RateBook rates;
  // Stored as EUR/USDT, the rate is used inversely to turn USDT into EUR. The book then holds
  // 45000 EUR of BTC, and 450 more stays under 50000.
  rates.set("EUR", "USDT", 1.0);
  const auto book = computeRiskState({trade("o", "BTCUSDT", "USDT", DealDirection::BUY, 1, 45000, "EUR", "IG Group")}, rates);
  EXPECT_TRUE(judgeEntry(book, rates, entry(DealDirection::BUY)).allowed);
  // The rate is gone: closing against the long still passes, adding to it does not.
  EXPECT_TRUE(judgeEntry(book, RateBook(), entry(DealDirection::SELL)).allowed);
  EXPECT_FALSE(judgeEntry(book, RateBook(), entry(DealDirection::BUY)).allowed);
}

}  // namespace
}  // namespace zedevid
