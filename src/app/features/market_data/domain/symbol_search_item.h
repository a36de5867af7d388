#pragma once

// The rows of the symbol search and the asset categories that filter them. A row carries the
// market handed back when it is picked; remote results become rows through `fromMarketData`.
// Plain values; no I/O.

#include <optional>
#include <string>
#include <string_view>

#include "app/core/l10n/language.h"
#include "domain/core/enum_traits.h"
#include "domain/models/ig/market_data.h"

namespace zedevid {

// In the order of the category chips.
enum class SymbolCategory { all, stocks, funds, futures, forex, crypto, indices, bonds, economy, options };

template <>
struct EnumTraits<SymbolCategory> {
  static constexpr std::string_view typeName = "SymbolCategory";
  static constexpr std::array<std::string_view, 10> names{"all",    "stocks",  "funds", "futures", "forex",
                                                          "crypto", "indices", "bonds", "economy", "options"};
};

// Its text form is `enumText`: "SymbolCategory.crypto".
// The chip label in the language.
std::string_view getLabel(SymbolCategory category, Language language);
bool matchesInstrumentType(SymbolCategory category, InstrumentType type);

struct SymbolSearchItem {
  std::string symbol;
  std::string description;
  std::string typeLabel;
  std::string brokerLabel;
  SymbolCategory category = SymbolCategory::all;
  std::string iconType;
  std::string exchangeKey;
  MarketData market;
  std::optional<SupportedBroker> broker;

  // The broker is used when the market carries none; the market is kept as passed.
  static SymbolSearchItem fromMarketData(const MarketData& market, SupportedBroker broker);
  // The key of the asset badge from the symbol, the instrument name and the instrument type.
  static std::string iconTypeFromMarket(std::string_view symbol, std::string_view name, InstrumentType type);
};

// The broker's display name in capitals ("IG GROUP"), and its value name in lower case ("iggroup").
std::string brokerLabelOf(SupportedBroker broker);
std::string exchangeKeyOf(SupportedBroker broker);

}  // namespace zedevid
