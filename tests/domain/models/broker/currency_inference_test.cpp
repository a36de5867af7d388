#include "domain/models/broker/currency_inference.h"

#include <gtest/gtest.h>

#include <limits>

namespace zedevid {
namespace {

using B = SupportedBroker;

TEST(CurrencyInference, QuoteCurrency) {
  struct Case {
    std::string_view symbol;
    std::optional<B> broker;
    std::string_view expected;
  };
  const Case cases[] = {
      {"BTCUSDT", std::nullopt, "USDT"},
      {"ETHBTC", std::nullopt, "BTC"},
      {"BTC", std::nullopt, "USD"},
      {"EURGBP", std::nullopt, "GBP"},
      {"CS.D.EURUSD.CFD.IP", std::nullopt, "USD"},
      {"CS.D.USDJPY.CFD.IP", std::nullopt, "JPY"},
      {"IX.D.DAX.IDF.IP", std::nullopt, "EUR"},
      {"IX.D.FTSE.DAILY.IP", std::nullopt, "GBP"},
      {"US500", std::nullopt, "USD"},
      {"SBER", std::nullopt, "RUB"},
      {"AAPL", B::alpaca, "USD"},
      {"AAPL", B::tinkoff, "RUB"},
      {"AAPL", std::nullopt, "USD"},
      {"BTCUSD", B::binance, "USDT"},
      {"BTCUSD", std::nullopt, "USD"},
      {"ES", B::tradovate, "USD"},
      {"", std::nullopt, "USD"},
      {"ETHTUSD", std::nullopt, "TUSD"},
      {"BNBFDUSD", std::nullopt, "FDUSD"},
      // Pairs split by the known codes, the quote matched longest first.
      {"USDTRY", std::nullopt, "TRY"},
      {"USDTTRY", B::binance, "TRY"},
      {"usd_try", std::nullopt, "TRY"},
      {"CS.D.USDTRY.CFD.IP", std::nullopt, "TRY"},
      {"EUR/SEK", std::nullopt, "SEK"},
      {"AUDNZD", std::nullopt, "NZD"},
      {"XAUEUR", std::nullopt, "EUR"},
      {"EURUSD", B::binance, "USD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CurrencyInference::inferQuoteCurrency(c.symbol, c.broker), c.expected)
        << c.symbol << (c.broker ? " with " + std::string(enumName(*c.broker)) : "");
  }
}

TEST(CurrencyInference, PipSize) {
  struct Case {
    std::string_view symbol;
    std::optional<B> broker;
    double expected;
  };
  const Case cases[] = {
      {"USDJPY", std::nullopt, 0.01},  {"XAUUSD", std::nullopt, 0.01},  {"EUR/USD", std::nullopt, 0.0001},
      {"ETHBTC", std::nullopt, 1e-8},  {"SOLETH", std::nullopt, 1e-7},  {"BNB", std::nullopt, 1.0},
      {"AAPL", B::alpaca, 0.01},       {"ES", B::tradovate, 1.0},       {"US500", B::oanda, 0.0001},
      {"US500", B::ctrader, 1.0},      {"SBER", B::tinkoff, 0.01},      {"DOGEUSDT", B::binance, 1.0},
      {"CS.D.GBPUSD.CFD.IP", B::igGroup, 0.0001},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(CurrencyInference::inferPipSize(c.symbol, c.broker), c.expected) << c.symbol;
  }
}

TEST(CurrencyInference, ForexDetection) {
  for (std::string_view s : {"CS.D.EURUSD.CFD.IP", "EUR/USD", "usd_jpy", "GBPJPY"}) {
    EXPECT_TRUE(CurrencyInference::isForex(s)) << s;
  }
  for (std::string_view s : {"XAUUSD", "BTCUSD", "USD", "EUREUR", ""}) EXPECT_FALSE(CurrencyInference::isForex(s)) << s;
}

TEST(CurrencyInference, CurrencySigns) {
  struct Case {
    std::string_view code, expected;
  };
  const Case cases[] = {{"", "$"},      {"eur", "€"},   {"E", "€"},    {"usdt", "$"}, {"HKD", "$"}, {"GBP", "£"},
                        {"cny", "¥"},   {"chf", "CHF"}, {"RUB", "₽"},  {"xbt", "₿"},  {"ETH", "Ξ"}, {"SEK", "SEK"},
                        {"sek", "sek"}, {" usd", " usd"}};
  for (const auto& c : cases) EXPECT_EQ(CurrencyInference::symbolForCurrency(c.code), c.expected) << c.code;
}

TEST(CurrencyInference, PriceDecimals) {
  struct Case {
    std::string_view symbol;
    std::optional<double> price;
    int expected;
  };
  const Case cases[] = {
      {"ANY", 0.00005, 8},      {"ANY", 0.0001, 6},     {"ANY", 0.5, 5},         {"ANY", 1.085, 4},
      {"ANY", 15.2, 3},         {"ANY", 150.3, 2},      {"BTCUSDT", std::nullopt, 2}, {"ETHBTC", std::nullopt, 8},
      {"SOLBNB", std::nullopt, 6}, {"EURUSD", std::nullopt, 5}, {"GBPJPY", std::nullopt, 3}, {"AAPL", std::nullopt, 2},
      {"EURUSD", 0.0, 5},       {"EURUSD", -1.0, 5},    {"EURUSD", std::numeric_limits<double>::quiet_NaN(), 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CurrencyInference::inferPrecision(c.symbol, c.price), c.expected)
        << c.symbol << " " << c.price.value_or(-99);
  }
}

}  // namespace
}  // namespace zedevid
