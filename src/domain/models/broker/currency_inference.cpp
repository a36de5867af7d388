#include "domain/models/broker/currency_inference.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "domain/core/text.h"

namespace zedevid {
namespace {

constexpr std::array<std::string_view, 7> kPipPairCurrencies{"EUR", "GBP", "AUD", "NZD", "CAD", "CHF", "USD"};
constexpr std::array<std::string_view, 8> kForexCurrencies{"EUR", "GBP", "AUD", "NZD", "CAD", "CHF", "USD", "JPY"};
constexpr std::array<std::string_view, 11> kRussianTickers{"SBER", "GAZP", "LKOH", "YDEX", "YNDX", "MOEX",
                                                           "VTBR", "ROSN", "NVTK", "TATN", "GMKN"};

// Codes a pair symbol is made of: fiat currencies, metals, stablecoins and the major crypto assets.
constexpr std::array<std::string_view, 50> kKnownCodes{
    "USD", "EUR", "GBP",  "JPY",  "AUD",  "NZD",   "CAD",  "CHF", "SEK", "NOK", "DKK", "PLN", "HUF",
    "CZK", "TRY", "ZAR",  "MXN",  "SGD",  "HKD",   "CNH",  "CNY", "RUB", "INR", "BRL", "KRW", "ILS",
    "THB", "TWD", "RON",  "ISK",  "XAU",  "XAG",   "XPT",  "XPD", "USDT", "USDC", "BUSD", "FDUSD",
    "TUSD", "DAI", "BTC", "ETH",  "BNB",  "SOL",   "XRP",  "ADA", "DOGE", "LTC", "DOT", "TRX"};

bool isKnownCode(std::string_view s) {
  return std::find(kKnownCodes.begin(), kKnownCodes.end(), s) != kKnownCodes.end();
}

template <std::size_t N>
bool currencyInferenceIsOneOf(std::string_view s, const std::array<std::string_view, N>& list) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

bool currencyInferenceContainsAny(std::string_view u, std::initializer_list<std::string_view> needles) {
  return std::any_of(needles.begin(), needles.end(), [&](std::string_view n) { return contains(u, n); });
}
bool endsWithAny(std::string_view u, std::initializer_list<std::string_view> suffixes) {
  return std::any_of(suffixes.begin(), suffixes.end(), [&](std::string_view s) { return endsWith(u, s); });
}

std::string normalised(std::string_view symbol) { return toUpperAscii(trim(symbol)); }

std::string lettersOnly(std::string_view u) {
  std::string out;
  for (char c : u) {
    if (c >= 'A' && c <= 'Z') out.push_back(c);
  }
  return out;
}

template <std::size_t N>
bool holdsTwoDifferent(std::string_view letters, const std::array<std::string_view, N>& codes) {
  for (std::string_view a : codes) {
    for (std::string_view b : codes) {
      if (a != b && contains(letters, std::string(a) + std::string(b))) return true;
    }
  }
  return false;
}

// The quote of a token that is exactly a base code followed by a quote code, the longest quote first.
std::optional<std::string_view> splitQuote(std::string_view token) {
  for (std::size_t quoteLength = 5; quoteLength >= 3; --quoteLength) {
    if (token.size() <= quoteLength) continue;
    const std::string_view quote = token.substr(token.size() - quoteLength);
    if (isKnownCode(quote) && isKnownCode(token.substr(0, token.size() - quoteLength))) return quote;
  }
  return std::nullopt;
}

// The quote of the first pair in the symbol: a token that splits into two codes, or two adjacent
// tokens that are codes ("EUR/USD", "usd_try").
std::optional<std::string> pairQuote(std::string_view u) {
  std::vector<std::string_view> tokens;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= u.size(); ++i) {
    const bool separator = i == u.size() || !((u[i] >= 'A' && u[i] <= 'Z') || (u[i] >= '0' && u[i] <= '9'));
    if (separator) {
      if (i > start) tokens.push_back(u.substr(start, i - start));
      start = i + 1;
    }
  }
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (auto quote = splitQuote(tokens[i])) return std::string(*quote);
    if (i + 1 < tokens.size() && isKnownCode(tokens[i]) && isKnownCode(tokens[i + 1])) return std::string(tokens[i + 1]);
  }
  return std::nullopt;
}

}  // namespace

std::string CurrencyInference::inferQuoteCurrency(std::string_view symbol, std::optional<SupportedBroker> broker) {
  const std::string u = normalised(symbol);
  const std::size_t n = u.size();

  // A dollar quote goes on to the rules below, which know that crypto venues settle dollar pairs
  // in USDT.
  if (auto quote = pairQuote(u); quote && *quote != "USD") return *quote;

  for (std::string_view coin : {"USDT", "USDC", "BUSD", "FDUSD", "TUSD"}) {
    if (contains(u, coin)) return std::string(coin);
  }
  if (n > 3) {
    for (std::string_view coin : {"BTC", "ETH", "BNB"}) {
      if (endsWith(u, coin)) return std::string(coin);
    }
  }
  for (std::string_view fiat : {"EUR", "GBP", "JPY", "AUD", "CAD", "CHF"}) {
    if (endsWith(u, fiat)) return std::string(fiat);
  }
  if (currencyInferenceContainsAny(u, {"EURUSD", "GBPUSD", "AUDUSD", "NZDUSD"})) return "USD";
  if (currencyInferenceContainsAny(u, {"USDJPY", "EURJPY", "GBPJPY"})) return "JPY";
  if (contains(u, "EURGBP")) return "GBP";
  if (currencyInferenceContainsAny(u, {"USDCHF", "EURCHF"})) return "CHF";
  if (contains(u, "USDCAD")) return "CAD";
  if (currencyInferenceContainsAny(u, {"DAX", "CAC", "IBEX", "MIB", "STOXX"})) return "EUR";
  if (contains(u, "FTSE")) return "GBP";
  if (currencyInferenceContainsAny(u, {"SPX", "NDX", "DJI", "WALL", "US500", "NAS"})) return "USD";
  if (currencyInferenceContainsAny(u, {"NIKKEI", "JP225"})) return "JPY";
  if (currencyInferenceIsOneOf(u, kRussianTickers)) return "RUB";
  if (broker) {
    if (*broker == SupportedBroker::tinkoff) return "RUB";
    if (isCrypto(*broker)) return "USDT";
    if (isEquity(*broker) || isFutures(*broker)) return "USD";
  }
  if (contains(u, "USD")) return "USD";
  if (contains(u, "EUR")) return "EUR";
  if (contains(u, "RUB")) return "RUB";
  return "USD";
}

double CurrencyInference::inferPipSize(std::string_view symbol, std::optional<SupportedBroker> broker) {
  const std::string u = normalised(symbol);
  const std::size_t n = u.size();
  if (currencyInferenceContainsAny(u, {"JPY", "GOLD", "XAU", "SILVER", "XAG"})) return 0.01;
  if (holdsTwoDifferent(lettersOnly(u), kPipPairCurrencies)) return 0.0001;
  if (n > 3 && endsWith(u, "BTC")) return 1e-8;
  if (n > 3 && endsWithAny(u, {"ETH", "BNB"})) return 1e-7;
  if (!broker) return 1.0;
  if (*broker == SupportedBroker::tinkoff) return 0.01;
  if (isCrypto(*broker)) return 1.0;
  if (isEquity(*broker)) return 0.01;
  if (*broker == SupportedBroker::oanda || *broker == SupportedBroker::fxcm) return 0.0001;
  return 1.0;
}

bool CurrencyInference::isForex(std::string_view symbol) {
  return holdsTwoDifferent(lettersOnly(normalised(symbol)), kForexCurrencies);
}

std::string CurrencyInference::symbolForCurrency(std::string_view code) {
  if (code.empty()) return "$";
  const std::string u = toUpperAscii(code);
  if (u == "EUR" || u == "E") return "€";
  for (std::string_view dollar : {"USD", "USDT", "USDC", "BUSD", "AUD", "CAD", "NZD", "SGD", "HKD"}) {
    if (u == dollar) return "$";
  }
  if (u == "GBP") return "£";
  if (u == "JPY" || u == "CNY") return "¥";
  if (u == "CHF") return "CHF";
  if (u == "RUB") return "₽";
  if (u == "BTC" || u == "XBT") return "₿";
  if (u == "ETH") return "Ξ";
  return std::string(code);
}

int CurrencyInference::inferPrecision(std::string_view symbol, std::optional<double> referencePrice) {
  if (referencePrice && *referencePrice > 0) {
    const double p = *referencePrice;
    if (p < 0.0001) return 8;
    if (p < 0.01) return 6;
    if (p < 1) return 5;
    if (p < 10) return 4;
    if (p < 100) return 3;
    return 2;
  }
  const std::string u = normalised(symbol);
  const std::size_t n = u.size();
  if (n > 3 && endsWith(u, "BTC")) return 8;
  if (n > 3 && endsWithAny(u, {"ETH", "BNB"})) return 6;
  if (isForex(u)) return contains(u, "JPY") ? 3 : 5;
  return 2;
}

}  // namespace zedevid
