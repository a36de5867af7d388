/*
 * Picks the rows for the symbol search in two steps, first a source list by query and then a
 * category filter, on copies, so the caller's lists stay untouched.
 */
#include "app/features/market_data/domain/symbol_search_state.h"

#include "domain/core/text.h"

namespace zedevid {

std::vector<SymbolSearchItem> computeDisplayedItems(const std::vector<SymbolSearchItem>& defaults,
                                                    const std::string& query,
                                                    const std::vector<SymbolSearchItem>& results,
                                                    SymbolCategory category) {
  const std::string q = toLowerAscii(trim(query));
  std::vector<SymbolSearchItem> base;
  if (q.empty()) {
    base = defaults;
  } else if (!results.empty()) {
    base = results;
  } else {
    for (const auto& item : defaults) {
      if (contains(toLowerAscii(item.symbol), q) || contains(toLowerAscii(item.description), q)) base.push_back(item);
    }
  }
  if (category == SymbolCategory::all) return base;
  std::vector<SymbolSearchItem> out;
  for (auto& item : base) {
    // Either match keeps a row: its own category or the instrument type of its market, so a row
    // still labelled `all` can pass a narrower filter.
    if (item.category == category || matchesInstrumentType(category, item.market.instrumentType())) {
      out.push_back(std::move(item));
    }
  }
  return out;
}

}  // namespace zedevid
