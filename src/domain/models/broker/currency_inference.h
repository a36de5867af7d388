#pragma once

// What a bare market symbol says about its money: the quote currency, the size of one pip, whether
// it is a currency pair, the display sign of a currency and the decimals to show for a price.
// Pure functions of their arguments.

#include <optional>
#include <string>
#include <string_view>

#include "domain/models/broker/supported_broker.h"

namespace zedevid {

struct CurrencyInference {
  // A symbol that splits into two known currency codes ("USDTRY", "EUR/USD", "CS.D.GBPJPY.CFD.IP",
  // the quote matched longest first) gives its quote; otherwise stablecoins, crypto and fiat
  // suffixes, embedded pairs, index names, Russian tickers and the broker's market decide; "USD"
  // when nothing does.
  static std::string inferQuoteCurrency(std::string_view symbol, std::optional<SupportedBroker> broker = std::nullopt);

  static double inferPipSize(std::string_view symbol, std::optional<SupportedBroker> broker = std::nullopt);

  // Whether the letters of the symbol hold two different major currencies one after the other.
  static bool isForex(std::string_view symbol);

  // "€", "$", "£", "¥", "₽", "₿", "Ξ", "CHF"; other codes unchanged; "$" for an empty code.
  static std::string symbolForCurrency(std::string_view code);

  // Decimals to show for a price: from the reference price when it is positive, else from the symbol.
  static int inferPrecision(std::string_view symbol, std::optional<double> referencePrice = std::nullopt);
};

}  // namespace zedevid
