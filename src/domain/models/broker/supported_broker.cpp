#include "domain/models/broker/supported_broker.h"

#include <algorithm>

#include "domain/core/text.h"

namespace zedevid {
namespace {

struct BrokerFacts {
  std::string_view displayName;
  BrokerTradingType tradingType;
  std::optional<std::int64_t> historyLimit;
  std::string_view sampleEpic;
};

using T = BrokerTradingType;

constexpr std::array<BrokerFacts, 21> kFacts{{
    {"Interactive Brokers", T::multiAsset, 25000, "AAPL"},
    {"Binance", T::cryptoSpot, std::nullopt, "BTCUSDT"},
    {"IG Group", T::cfd, 10000, "CS.D.EURUSD.CFD.IP"},
    {"Coinbase Pro", T::cryptoSpot, std::nullopt, "BTC-USD"},
    {"Alpaca", T::equity, std::nullopt, "AAPL"},
    {"Tradier", T::equity, std::nullopt, "AAPL"},
    {"OANDA", T::forex, std::nullopt, "EUR_USD"},
    {"Tradovate", T::futures, std::nullopt, "ES"},
    {"Saxo Bank", T::multiAsset, 10000, "EURUSD"},
    {"cTrader", T::forex, std::nullopt, "EURUSD"},
    {"Kraken", T::cryptoSpot, std::nullopt, "BTC-USD"},
    {"Bybit", T::cryptoFutures, std::nullopt, "BTCUSDT"},
    {"OKX", T::cryptoFutures, std::nullopt, "BTCUSDT"},
    {"Deribit", T::cryptoFutures, std::nullopt, "BTC-PERPETUAL"},
    {"KuCoin", T::cryptoFutures, std::nullopt, "BTCUSDT"},
    {"FXCM", T::forex, 10000, "EURUSD"},
    {"Zerodha", T::equity, std::nullopt, "RELIANCE"},
    {"Rithmic", T::futures, std::nullopt, "ES"},
    {"CQG", T::futures, std::nullopt, "ES"},
    {"Futu Moomoo", T::equity, std::nullopt, "AAPL"},
    {"T-Bank (Tinkoff)", T::multiAsset, 10000, "SBER"},
}};

using B = SupportedBroker;

constexpr std::array<BrokerListingEntry, 20> kListing{{
    {B::alpaca, "Alpaca", "Developer-first algorithmic trading for stocks and crypto (100% Cloud Direct).", true},
    {B::tradier, "Tradier", "Option and stock trading through a direct developer REST API.", true},
    {B::binance, "Binance", "Spot and futures cryptocurrency exchange integration.", true},
    {B::bybit, "Bybit", "V5 Unified crypto derivatives trading platform.", true},
    {B::igGroup, "IG Group", "Contracts for difference (CFDs) and forex trading.", true},
    {B::coinbasePro, "Coinbase Pro", "Advanced Trade API v3 for cryptocurrency trading.", true},
    {B::kraken, "Kraken", "Secure digital asset and cryptocurrency exchange.", true},
    {B::okx, "OKX", "Leading crypto futures and spot trading platform.", true},
    {B::oanda, "OANDA", "Retail FX and CFD broker with tight spreads.", true},
    {B::tradovate, "Tradovate", "Cloud-based futures trading platform and tools.", true},
    {B::saxoBank, "Saxo Bank", "Multi-asset trading and investment services.", true},
    {B::ctrader, "cTrader", "Premium charting and manual/algorithmic trading.", true},
    {B::deribit, "Deribit", "Bitcoin and Ethereum options and futures.", true},
    {B::kucoin, "KuCoin", "Global crypto exchange for options, spot, and margins.", true},
    {B::fxcm, "FXCM", "Retail FX and CFD broker with automated trading API.", true},
    {B::zerodha, "Zerodha", "India's leading stock broker with Kite API.", true},
    {B::rithmic, "Rithmic", "High-performance futures trading API.", true},
    {B::cqg, "CQG", "Professional-grade Web API futures and options.", true},
    {B::interactiveBrokers, "Interactive Brokers",
     "Requires IB Gateway or TWS running on the server. For US equities, Alpaca is preferred.", true},
    {B::futuMoomoo, "Futu / Moomoo", "Requires FutuOpenD daemon running on the server (Advanced users).", true},
}};

const BrokerFacts& facts(SupportedBroker broker) { return kFacts[static_cast<std::size_t>(broker)]; }

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpperAlnum(char c) { return isAsciiDigit(c) || (c >= 'A' && c <= 'Z'); }

// Whether `s` is a run of `min`..`max` upper-case letters or digits.
bool isAlnumRun(std::string_view s, std::size_t min, std::size_t max) {
  return s.size() >= min && s.size() <= max && std::all_of(s.begin(), s.end(), isUpperAlnum);
}

// `left` SEP `right`, each part a run of `min`..`max` upper-case letters or digits.
bool isSeparatedPair(std::string_view u, char separator, std::size_t min, std::size_t max) {
  const auto pos = u.find(separator);
  if (pos == std::string_view::npos) return false;
  return isAlnumRun(u.substr(0, pos), min, max) && isAlnumRun(u.substr(pos + 1), min, max);
}

bool supportedBrokerIsOneOf(std::string_view u, std::span<const std::string_view> list) {
  return std::find(list.begin(), list.end(), u) != list.end();
}
bool supportedBrokerIsOneOf(std::string_view u, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), u) != list.end();
}

constexpr std::array<std::string_view, 4> kUsdPairs{"EURUSD", "GBPUSD", "AUDUSD", "NZDUSD"};
constexpr std::array<std::string_view, 3> kUsdBasePairs{"USDJPY", "USDCAD", "USDCHF"};

std::string bitcoinResult(SupportedBroker b) { return isCrypto(b) ? "BTCUSDT" : "BTCUSD"; }
std::string etherResult(SupportedBroker b) { return isCrypto(b) ? "ETHUSDT" : "ETHUSD"; }
std::string goldResult(SupportedBroker b) { return isForexOrMetalsBroker(b) ? "XAUUSD" : "PAXGUSDT"; }
std::string silverResult(SupportedBroker b) { return isForexOrMetalsBroker(b) ? "XAGUSD" : "XAGUSDT"; }
std::string usdPairResult(SupportedBroker b, std::string_view pair) {
  return isForexOrMetalsBroker(b) ? std::string(pair) : std::string(pair) + "T";
}

}  // namespace

std::string_view displayName(SupportedBroker broker) { return facts(broker).displayName; }
BrokerTradingType tradingType(SupportedBroker broker) { return facts(broker).tradingType; }

bool isCfd(SupportedBroker b) { return tradingType(b) == T::cfd; }
bool isCryptoSpot(SupportedBroker b) { return tradingType(b) == T::cryptoSpot; }
bool isCryptoFutures(SupportedBroker b) { return tradingType(b) == T::cryptoFutures; }
bool isCrypto(SupportedBroker b) { return isCryptoSpot(b) || isCryptoFutures(b); }
bool isEquity(SupportedBroker b) { return tradingType(b) == T::equity; }
bool isFutures(SupportedBroker b) { return tradingType(b) == T::futures; }
bool isForex(SupportedBroker b) { return tradingType(b) == T::forex; }
bool isForexOrMetalsBroker(SupportedBroker b) { return isForex(b) || b == B::saxoBank; }
bool supportsForceOpen(SupportedBroker b) { return isCfd(b) || isForex(b); }
bool supportsNakedShort(SupportedBroker b) { return !isCryptoSpot(b); }
double defaultMinStopDistancePoints(SupportedBroker b) { return isCfd(b) ? 6.0 : 0.0; }
std::string_view defaultSampleEpic(SupportedBroker b) { return facts(b).sampleEpic; }
std::optional<std::int64_t> maxHistoricalCandlesRetention(SupportedBroker b) { return facts(b).historyLimit; }

std::optional<SupportedBroker> tryParseSupportedBroker(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  const std::string t = toLowerAscii(trim(*text));
  if (t.empty()) return std::nullopt;
  for (SupportedBroker b : enumValues<SupportedBroker>()) {
    if (toLowerAscii(enumName(b)) == t || toLowerAscii(displayName(b)) == t) return b;
  }
  return std::nullopt;
}

std::optional<SupportedBroker> tryDetectFromEpic(std::string_view symbol) {
  const std::string_view t = trim(symbol);
  if (t.empty()) return std::nullopt;
  if (std::all_of(t.begin(), t.end(), isAsciiDigit)) return B::interactiveBrokers;
  const std::string u = toUpperAscii(t);
  if (contains(u, ".")) return B::igGroup;
  if (isSeparatedPair(u, '_', 3, 6)) return B::oanda;
  if (isSeparatedPair(u, '-', 2, 6)) return B::coinbasePro;
  if (endsWith(u, "USDT") || endsWith(u, "BUSD") || endsWith(u, "USDC")) return B::binance;
  if ((endsWith(u, "BTC") || endsWith(u, "ETH")) && u.size() >= 4) return B::binance;
  if (supportedBrokerIsOneOf(u, {"SBER", "GAZP", "LKOH", "YDEX", "YNDX", "MOEX", "VTBR", "ROSN", "NVTK", "TATN", "GMKN"})) {
    return B::tinkoff;
  }
  if (supportedBrokerIsOneOf(u, {"AAPL", "MSFT", "GOOGL", "AMZN", "META", "TSLA", "NVDA", "SPY", "QQQ", "AMD", "NFLX", "INTC"})) {
    return B::alpaca;
  }
  if (supportedBrokerIsOneOf(u, {"EURUSD", "GBPUSD", "USDJPY", "AUDUSD", "NZDUSD", "USDCAD", "USDCHF", "EURGBP", "EURJPY", "GBPJPY",
                  "AUDJPY", "EURAUD", "EURCHF", "CADJPY"})) {
    return B::oanda;
  }
  return std::nullopt;
}

SupportedBroker detectFromEpic(std::string_view symbol) { return tryDetectFromEpic(symbol).value_or(B::igGroup); }

std::string mapEpic(SupportedBroker broker, std::string_view symbol) {
  if (symbol.empty() || broker == B::igGroup) return std::string(symbol);
  const std::string_view t = trim(symbol);
  const std::string u = toUpperAscii(t);
  if (contains(t, ".")) {
    if (contains(u, "BITCOIN") || contains(u, "BTC")) return bitcoinResult(broker);
    if (contains(u, "ETH")) return etherResult(broker);
    if (contains(u, "GOLD") || contains(u, "XAU")) return goldResult(broker);
    if (contains(u, "SILVER") || contains(u, "XAG")) return silverResult(broker);
    for (std::string_view pair : kUsdPairs) {
      if (contains(u, pair)) return usdPairResult(broker, pair);
    }
    for (std::string_view pair : kUsdBasePairs) {
      if (contains(u, pair)) return std::string(pair);
    }
    return std::string(t);
  }
  if (supportedBrokerIsOneOf(u, {"GOLD", "XAU"})) return goldResult(broker);
  if (supportedBrokerIsOneOf(u, {"SILVER", "XAG"})) return silverResult(broker);
  if (supportedBrokerIsOneOf(u, {"BTC", "XBT", "BITCOIN"})) return bitcoinResult(broker);
  if (supportedBrokerIsOneOf(u, {"ETH", "ETHER", "ETHEREUM"})) return etherResult(broker);
  if (supportedBrokerIsOneOf(u, {"SOL", "SOLANA"})) return "SOLUSDT";
  if (supportedBrokerIsOneOf(u, {"XRP", "RIPPLE"})) return "XRPUSDT";
  if (supportedBrokerIsOneOf(u, {"ADA", "CARDANO"})) return "ADAUSDT";
  if (supportedBrokerIsOneOf(u, kUsdPairs)) return usdPairResult(broker, u);
  if (supportedBrokerIsOneOf(u, kUsdBasePairs)) return u;
  return std::string(t);
}

std::span<const BrokerListingEntry> brokerListing() { return kListing; }

}  // namespace zedevid
