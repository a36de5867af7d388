#pragma once

// The closed catalogue of brokers and exchanges the system knows, in its fixed order, with the
// facts the rest of the system asks of a broker: names, the kind of market it trades, symbol
// detection and notation, history depth and an example symbol.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "domain/core/enum_traits.h"

namespace zedevid {

// Stored and transmitted by the exact value name ("igGroup"). The order is the order in which
// `tryParseSupportedBroker` tries the values.
enum class SupportedBroker {
  interactiveBrokers,
  binance,
  igGroup,
  coinbasePro,
  alpaca,
  tradier,
  oanda,
  tradovate,
  saxoBank,
  ctrader,
  kraken,
  bybit,
  okx,
  deribit,
  kucoin,
  fxcm,
  zerodha,
  rithmic,
  cqg,
  futuMoomoo,
  tinkoff,
};

enum class BrokerTradingType { cfd, cryptoSpot, cryptoFutures, equity, futures, forex, multiAsset };

// Origin of an engine trade: opened live, or produced by the historical replay.
enum class TradeType { live, projection };

// Unit of an IG instrument.
enum class TradeUnit { AMOUNT, CONTRACTS, SHARES };

template <>
struct EnumTraits<SupportedBroker> {
  static constexpr std::string_view typeName = "SupportedBroker";
  static constexpr std::array<std::string_view, 21> names{
      "interactiveBrokers", "binance", "igGroup", "coinbasePro", "alpaca",  "tradier", "oanda",
      "tradovate",          "saxoBank", "ctrader", "kraken",     "bybit",   "okx",     "deribit",
      "kucoin",             "fxcm",    "zerodha", "rithmic",     "cqg",     "futuMoomoo", "tinkoff"};
};
template <>
struct EnumTraits<BrokerTradingType> {
  static constexpr std::string_view typeName = "BrokerTradingType";
  static constexpr std::array<std::string_view, 7> names{"cfd",     "cryptoSpot", "cryptoFutures", "equity",
                                                         "futures", "forex",      "multiAsset"};
};
template <>
struct EnumTraits<TradeType> {
  static constexpr std::string_view typeName = "TradeType";
  static constexpr std::array<std::string_view, 2> names{"live", "projection"};
};
template <>
struct EnumTraits<TradeUnit> {
  static constexpr std::string_view typeName = "TradeUnit";
  static constexpr std::array<std::string_view, 3> names{"AMOUNT", "CONTRACTS", "SHARES"};
};

// "Interactive Brokers", "IG Group", "T-Bank (Tinkoff)", ...
std::string_view displayName(SupportedBroker broker);
BrokerTradingType tradingType(SupportedBroker broker);

bool isCfd(SupportedBroker broker);
bool isCryptoSpot(SupportedBroker broker);
bool isCryptoFutures(SupportedBroker broker);
bool isCrypto(SupportedBroker broker);
bool isEquity(SupportedBroker broker);
bool isFutures(SupportedBroker broker);
bool isForex(SupportedBroker broker);
// Forex brokers and saxoBank, which quote metals against the dollar.
bool isForexOrMetalsBroker(SupportedBroker broker);
bool supportsForceOpen(SupportedBroker broker);
bool supportsNakedShort(SupportedBroker broker);
// 6.0 for the CFD broker, 0.0 for every other.
double defaultMinStopDistancePoints(SupportedBroker broker);
std::string_view defaultSampleEpic(SupportedBroker broker);
// The candle history the broker serves; absent when no limit is known.
std::optional<std::int64_t> maxHistoricalCandlesRetention(SupportedBroker broker);

// A broker's value name or display name, ignoring letter case and surrounding blanks.
std::optional<SupportedBroker> tryParseSupportedBroker(std::optional<std::string_view> text);

// The broker a bare market symbol most likely belongs to.
std::optional<SupportedBroker> tryDetectFromEpic(std::string_view symbol);
// As `tryDetectFromEpic`, igGroup when nothing matches.
SupportedBroker detectFromEpic(std::string_view symbol);

// The symbol in the broker's notation (an IG epic or an alias such as "GOLD" becomes "XAUUSD",
// "BTCUSDT", ...); symbols no rule knows come back trimmed.
std::string mapEpic(SupportedBroker broker, std::string_view symbol);

// One entry of the list of connectable brokers that the broker connections screen shows.
struct BrokerListingEntry {
  SupportedBroker broker;
  std::string_view name;
  std::string_view desc;
  bool implemented;
};

// In screen order; tinkoff has no entry.
std::span<const BrokerListingEntry> brokerListing();

}  // namespace zedevid
