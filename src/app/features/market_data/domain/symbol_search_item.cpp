/*
 * Turns a market record into a row of the symbol search and decides which category filters it
 * passes. `fromMarketData` shortens the symbol, then takes category, type label, icon and broker
 * texts from the helpers. Instrument types are mapped twice: `instrumentTypeRow` gives a type
 * exactly one category for its row, while `matchesInstrumentType` may accept a type under several.
 * A new instrument type has to be placed in both.
 */
#include "app/features/market_data/domain/symbol_search_item.h"

#include <algorithm>

#include "domain/core/text.h"

namespace zedevid {

namespace {

std::string itemUpper(std::string_view text) { return toUpperAscii(text); }
std::string itemLower(std::string_view text) { return toLowerAscii(text); }

// The search is case-sensitive, so the icon rules upper-case their text first and use upper-case
// parts.
bool itemTextHas(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

struct InstrumentTypeRow {
  SymbolCategory category;
  std::string_view typeLabel;
};

// Options and knockouts go with what they are based on: OPT_SHARES becomes stocks, not options.
// Types without a category of their own, such as BINARY or UNKNOWN, end at `all` with the label
// "cfd".
InstrumentTypeRow instrumentTypeRow(InstrumentType type) {
  using T = InstrumentType;
  switch (type) {
    case T::BUNGEE_COMMODITIES:
    case T::COMMODITIES:
    case T::FUTURES:
    case T::KNOCKOUTS_COMMODITIES:
    case T::OPT_COMMODITIES:
      return {SymbolCategory::futures, "commodity cfd"};
    case T::BUNGEE_CURRENCIES:
    case T::CURRENCIES:
    case T::KNOCKOUTS_CURRENCIES:
    case T::OPT_CURRENCIES:
      return {SymbolCategory::forex, "forex"};
    case T::BUNGEE_INDICES:
    case T::INDICES:
    case T::KNOCKOUTS_INDICES:
    case T::OPT_INDICES:
      return {SymbolCategory::indices, "index"};
    case T::CRYPTOCURRENCIES:
      return {SymbolCategory::crypto, "spot crypto defi"};
    case T::KNOCKOUTS_SHARES:
    case T::OPT_SHARES:
    case T::SHARES:
      return {SymbolCategory::stocks, "stock"};
    case T::OPT_RATES:
    case T::RATES:
      return {SymbolCategory::bonds, "bond"};
    case T::SECTORS:
      return {SymbolCategory::funds, "cfd"};
    case T::BINARY:
    case T::BUNGEE_CAPPED:
    case T::SPRINT_MARKET:
    case T::TEST_MARKET:
    case T::UNKNOWN:
      break;
  }
  return {SymbolCategory::all, "cfd"};
}

}  // namespace

std::string_view getLabel(SymbolCategory category, Language language) {
  // The category's number is the index below, so the rows must stand in the order of the
  // enumerators, and a new category needs its row here.
  static constexpr Tr labels[] = {
      {"All", "Tous", "Все"},
      {"Stocks", "Actions", "Акции"},
      {"Funds", "Fonds", "Фонды"},
      {"Futures", "Futures", "Фьючерсы"},
      {"Forex", "Forex", "Форекс"},
      {"Crypto", "Crypto", "Криптовалюта"},
      {"Indices", "Indices", "Индексы"},
      {"Bonds", "Obligations", "Облигации"},
      {"Economy", "Économie", "Экономика"},
      {"Options", "Options", "Опционы"},
  };
  return labels[static_cast<int>(category)].in(language);
}

// Categories overlap on purpose of the lists below: OPT_SHARES passes both stocks and options,
// RATES both bonds and economy. SPRINT_MARKET, TEST_MARKET and UNKNOWN pass only `all`.
bool matchesInstrumentType(SymbolCategory category, InstrumentType type) {
  using T = InstrumentType;
  auto any = [type](std::initializer_list<T> types) { return std::find(types.begin(), types.end(), type) != types.end(); };
  switch (category) {
    case SymbolCategory::all:
      return true;
    case SymbolCategory::stocks:
      return any({T::SHARES, T::KNOCKOUTS_SHARES, T::OPT_SHARES});
    case SymbolCategory::funds:
      return any({T::SECTORS});
    case SymbolCategory::futures:
      return any({T::FUTURES, T::COMMODITIES, T::KNOCKOUTS_COMMODITIES, T::BUNGEE_COMMODITIES, T::OPT_COMMODITIES});
    case SymbolCategory::forex:
      return any({T::CURRENCIES, T::KNOCKOUTS_CURRENCIES, T::BUNGEE_CURRENCIES, T::OPT_CURRENCIES});
    case SymbolCategory::crypto:
      return any({T::CRYPTOCURRENCIES});
    case SymbolCategory::indices:
      return any({T::INDICES, T::KNOCKOUTS_INDICES, T::BUNGEE_INDICES, T::OPT_INDICES});
    case SymbolCategory::bonds:
      return any({T::RATES, T::OPT_RATES});
    case SymbolCategory::economy:
      return any({T::RATES});
    case SymbolCategory::options:
      return any({T::OPT_SHARES, T::OPT_COMMODITIES, T::OPT_CURRENCIES, T::OPT_INDICES, T::OPT_RATES, T::BINARY,
                  T::BUNGEE_CAPPED, T::BUNGEE_COMMODITIES, T::BUNGEE_CURRENCIES, T::BUNGEE_INDICES});
  }
  // Reached only by a value outside the enum, which matches nothing.
  return false;
}

// The label comes from the display name but the key below from the enumerator's name, so renaming
// an enumerator changes the key and leaves the label alone.
std::string brokerLabelOf(SupportedBroker broker) { return itemUpper(displayName(broker)); }
std::string exchangeKeyOf(SupportedBroker broker) { return itemLower(enumName(broker)); }

// Names are tried before the type and the first hit wins: XAUUSD of type CURRENCIES gets "gold",
// not "forex". A part matches anywhere in the text, even inside a longer word, so the order of the
// checks matters when a new one is added.
std::string SymbolSearchItem::iconTypeFromMarket(std::string_view symbol, std::string_view name, InstrumentType type) {
  // The space keeps a match from forming across the seam: "ABT" and "Corp" joined directly would
  // contain "BTC".
  const std::string s = itemUpper(symbol) + " " + itemUpper(name);
  if (itemTextHas(s, "BTC") || itemTextHas(s, "BITCOIN")) return "btc";
  if (itemTextHas(s, "GOLD") || itemTextHas(s, "XAU")) return "gold";
  if (itemTextHas(s, "SILVER") || itemTextHas(s, "XAG")) return "silver";
  if (itemTextHas(s, "SPX") || itemTextHas(s, "S&P 500") || itemTextHas(s, "US500")) return "sp500";
  if (itemTextHas(s, "SPCX") || itemTextHas(s, "SPACE")) return "spacex";
  if (itemTextHas(s, "PLTR") || itemTextHas(s, "PALANTIR")) return "palantir";
  // Only the four plain types listed have an icon of their own; KNOCKOUTS_INDICES, for one, gets
  // "stock".
  switch (type) {
    case InstrumentType::CRYPTOCURRENCIES:
      return "crypto";
    case InstrumentType::CURRENCIES:
      return "forex";
    case InstrumentType::INDICES:
      return "index";
    case InstrumentType::COMMODITIES:
      return "gold";
    default:
      return "stock";
  }
}

SymbolSearchItem SymbolSearchItem::fromMarketData(const MarketData& market, SupportedBroker fallback) {
  // The market's own broker wins; the fallback serves records that name none.
  const SupportedBroker broker = market.broker().value_or(fallback);
  std::string symbol = market.epic();
  if (itemTextHas(symbol, ".")) {
    const auto parts = split(symbol, ".");
    // The third part of a dotted epic is the symbol: "CS.D.EURUSD.CFD.IP" gives "EURUSD". With
    // fewer than three parts, as in "BRK.B", the text stays whole.
    if (parts.size() >= 3) symbol = std::string(parts[2]);
  }
  const InstrumentTypeRow row = instrumentTypeRow(market.instrumentType());
  // The values are matched to the members by position, so their order must follow the struct's.
  // The whole market goes in as well, which keeps the full epic available beside the shortened
  // symbol.
  return SymbolSearchItem{symbol,
                          market.instrumentName(),
                          std::string(row.typeLabel),
                          brokerLabelOf(broker),
                          row.category,
                          iconTypeFromMarket(symbol, market.instrumentName(), market.instrumentType()),
                          exchangeKeyOf(broker),
                          market,
                          broker};
}

}  // namespace zedevid
