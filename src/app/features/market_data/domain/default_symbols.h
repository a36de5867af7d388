#pragma once

// The built-in catalogue of well-known symbols of every supported broker: what the symbol search
// shows before (and beside) remote results, and the first market a broker workspace opens. The
// rows are placeholders built from fixed tables; nothing here touches the network. Each call builds
// fresh rows (a few dozen at most), stamped with the broker asked for.

#include <vector>

#include "app/features/market_data/domain/symbol_search_item.h"

namespace zedevid {

struct DefaultSymbols {
  // `now` stamps the placeholder markets' update times.
  static std::vector<SymbolSearchItem> forBroker(SupportedBroker broker, DateTime now = DateTime::now());
  // The brokers in order, each broker's rows once per (broker, epic).
  static std::vector<SymbolSearchItem> forBrokers(const std::vector<SupportedBroker>& brokers,
                                                  DateTime now = DateTime::now());
  static MarketData defaultFirstMarket(SupportedBroker broker, DateTime now = DateTime::now());
  // The placeholder market of a catalogue row: tradeable, streaming, no prices and no broker.
  static MarketData createMarket(const std::string& epic, const std::string& name, InstrumentType type, DateTime now);
};

}  // namespace zedevid
