/*
 * Decides which exchange stream can feed a market's chart and words the reason when none can. The
 * source depends on the broker and, for brokers that borrow Binance's stream, on a fixed list of
 * pairs. The market family plays no part in that choice: it only selects the reason in the
 * sentence.
 */
#include "app/features/market_data/domain/live_source.h"

#include <algorithm>
#include <cctype>

#include "domain/core/text.h"
#include "domain/models/broker/currency_inference.h"

namespace zedevid {
namespace {

// The exchange pairs other crypto brokers quote under the same name.
constexpr std::string_view kSharedCryptoPairs[] = {"BTCUSDT", "ETHUSDT", "SOLUSDT", "XRPUSDT",  "ADAUSDT",
                                                   "BNBUSDT", "DOGEUSDT", "LTCUSDT", "DOTUSDT", "AVAXUSDT"};
// Only these brokers may borrow Binance's stream; for others even a listed pair such as BTCUSDT
// gets no source.
constexpr SupportedBroker kSharedPairBrokers[] = {SupportedBroker::coinbasePro, SupportedBroker::kraken,
                                                  SupportedBroker::okx, SupportedBroker::deribit, SupportedBroker::kucoin};
// Compared with the whole compacted symbol, so US500 matches but US500X does not.
constexpr std::string_view kIndexNames[] = {"US500", "US30",  "US100", "NAS100", "SPX500", "SPX",  "NDX",  "DJI",
                                            "GER40", "DE40",  "DAX",   "UK100",  "FTSE",   "FRA40", "CAC40", "JP225",
                                            "AUS200", "EU50", "STOXX50", "HK50", "VIX"};
constexpr std::string_view kCryptoQuotes[] = {"USDT", "USDC", "BUSD", "BTC", "ETH"};
constexpr std::string_view kCryptoBases[] = {"BTC", "ETH", "SOL", "XRP", "ADA", "DOGE", "LTC", "DOT", "AVAX", "BNB"};

// Drops separators and raises case, so "btc-usdt" and "BTC/USDT" both become BTCUSDT. The cast to
// unsigned char is needed because toupper is undefined for negative values.
std::string compactUpper(std::string_view epic) {
  std::string symbol;
  for (const char c : epic) {
    if (c == '/' || c == '-' || c == '_') continue;
    symbol.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return symbol;
}

// The sentence is joined from start, epic, "on", broker, reason and end; the spaces and
// punctuation between them are part of these texts.
constexpr Tr kStart{"No live source for ", "Aucune source en direct pour ", "Нет источника данных в реальном времени для "};
constexpr Tr kOn{" on ", " sur ", " у "};
constexpr Tr kEnd{" The chart shows history only.", " Le graphique n'affiche que l'historique.",
                  " График показывает только историю."};
constexpr Tr kCryptoReason{": no exchange feed this program reads lists this pair.",
                           " : aucun flux d'échange lu par ce programme ne cote cette paire.",
                           ": ни один биржевой поток, который читает программа, не котирует эту пару."};
constexpr Tr kForexReason{": exchange feeds carry no currency pairs.", " : les flux d'échange ne cotent aucune paire de devises.",
                          ": биржевые потоки не котируют валютные пары."};
constexpr Tr kIndexReason{": exchange feeds carry no indices.", " : les flux d'échange ne cotent aucun indice.",
                          ": биржевые потоки не котируют индексы."};
constexpr Tr kShareReason{": exchange feeds carry no shares.", " : les flux d'échange ne cotent aucune action.",
                          ": биржевые потоки не котируют акции."};

}  // namespace

// The first match wins. A crypto broker settles it without a look at the epic, and index names are
// tested before the looser crypto patterns.
MarketFamily marketFamilyOf(SupportedBroker broker, std::string_view epic) {
  const BrokerTradingType type = tradingType(broker);
  if (type == BrokerTradingType::cryptoSpot || type == BrokerTradingType::cryptoFutures) return MarketFamily::crypto;
  const std::string upper = toUpperAscii(trim(epic));
  const std::string symbol = compactUpper(upper);
  if (startsWith(upper, "^") || startsWith(upper, "IX.")) return MarketFamily::index;
  if (std::find(std::begin(kIndexNames), std::end(kIndexNames), symbol) != std::end(kIndexNames)) return MarketFamily::index;
  // At least two characters must precede the quote: ETHBTC passes with 6 > 4, a bare BTC does not.
  for (std::string_view quote : kCryptoQuotes) {
    if (symbol.size() > quote.size() + 1 && endsWith(symbol, quote)) return MarketFamily::crypto;
  }
  // At least three characters must follow the base: BTCUSD passes with 6 > 5, while SOLV, with 4
  // against 5, does not.
  for (std::string_view base : kCryptoBases) {
    if (symbol.size() > base.size() + 2 && startsWith(symbol, base)) return MarketFamily::crypto;
  }
  if (CurrencyInference::isForex(epic)) return MarketFamily::forex;
  return MarketFamily::share;
}

// Direct sources keep the epic as given; the shared one gets the compacted name, so BTC-USDT on
// OKX asks for BTCUSDT. BTC-USD compacts to BTCUSD, which is not listed, and yields no source.
LiveSource liveSourceFor(SupportedBroker broker, const std::string& epic) {
  if (broker == SupportedBroker::binance) return {LiveSource::Kind::binanceDirect, epic};
  if (broker == SupportedBroker::bybit) return {LiveSource::Kind::bybitDirect, epic};
  if (std::find(std::begin(kSharedPairBrokers), std::end(kSharedPairBrokers), broker) != std::end(kSharedPairBrokers)) {
    const std::string symbol = compactUpper(epic);
    if (std::find(std::begin(kSharedCryptoPairs), std::end(kSharedCryptoPairs), symbol) != std::end(kSharedCryptoPairs)) {
      return {LiveSource::Kind::binanceShared, symbol};
    }
  }
  return {};
}

std::optional<std::string> noLiveSourceText(SupportedBroker broker, const std::string& epic, Language language) {
  if (liveSourceFor(broker, epic).kind != LiveSource::Kind::none) return std::nullopt;
  // Share is the starting value, so its case below has nothing to set.
  const Tr* reason = &kShareReason;
  switch (marketFamilyOf(broker, epic)) {
    case MarketFamily::crypto: reason = &kCryptoReason; break;
    case MarketFamily::forex: reason = &kForexReason; break;
    case MarketFamily::index: reason = &kIndexReason; break;
    case MarketFamily::share: break;
  }
  return kStart.str(language) + epic + kOn.str(language) + std::string(displayName(broker)) + reason->str(language) +
         kEnd.str(language);
}

}  // namespace zedevid
