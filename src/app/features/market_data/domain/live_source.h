#pragma once

// Which live candle source serves a market of a broker account, and, when none does, the sentence
// the chart shows instead of a bare "no live data": which market, which broker and why.
//
// Binance and Bybit accounts read their own exchange's stream. Another broker's market is served
// only when it is the same instrument as one of the exchange pairs listed here, traded on a crypto
// broker; forex pairs, indices and shares have no exchange stream (a stablecoin pair is not a
// currency pair).

#include <optional>
#include <string>
#include <string_view>

#include "app/core/l10n/language.h"
#include "domain/models/broker/supported_broker.h"

namespace zedevid {

enum class MarketFamily { crypto, forex, index, share };
// By the broker's kind of market and the symbol's form: "EUR/USD" is forex, "^GSPC",
// "IX.D.FTSE.DAILY.IP" and "US500" are indices, "BTCUSDT" is crypto, anything else a share.
MarketFamily marketFamilyOf(SupportedBroker broker, std::string_view epic);

struct LiveSource {
  enum class Kind { binanceDirect, bybitDirect, binanceShared, none };
  Kind kind = Kind::none;
  // The symbol the stream is asked for (for `binanceShared` the exchange's name of the pair).
  std::string symbol;
};
LiveSource liveSourceFor(SupportedBroker broker, const std::string& epic);

// "No live source for AAPL on Alpaca: exchange feeds carry no shares. The chart shows history
// only." in the language; none when a source serves the market.
std::optional<std::string> noLiveSourceText(SupportedBroker broker, const std::string& epic, Language language);

}  // namespace zedevid
