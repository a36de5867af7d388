#pragma once

// What the symbol search dialog shows and the arguments it opens with. The remote search is the
// caller's function; arguments compare it by its identity token, so a screen that passes the same
// function again finds the same search state.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/features/market_data/domain/symbol_search_item.h"
#include "domain/services/outcome.h"

namespace zedevid {

// An asynchronous search from a query to markets, compared by identity: copies are equal, two
// functions made separately are not.
class MarketSearchFunction {
 public:
  using Done = std::function<void(Outcome<std::vector<MarketData>>)>;
  using Call = std::function<void(const std::string& query, Done done)>;

  MarketSearchFunction() = default;
  explicit MarketSearchFunction(Call call) : call_(std::make_shared<const Call>(std::move(call))) {}
  void operator()(const std::string& query, Done done) const {
    if (!call_ || !*call_) {
      done(Outcome<std::vector<MarketData>>::success({}));
      return;
    }
    (*call_)(query, std::move(done));
  }
  bool operator==(const MarketSearchFunction& other) const { return call_ == other.call_; }
  std::size_t hash() const { return std::hash<const void*>{}(call_.get()); }

 private:
  std::shared_ptr<const Call> call_;
};

struct SymbolSearchArgs {
  std::string initialQuery;
  SupportedBroker broker = SupportedBroker::interactiveBrokers;
  MarketSearchFunction searchFunction;

  bool operator==(const SymbolSearchArgs&) const = default;
  std::size_t hash() const {
    return std::hash<std::string>{}(initialQuery) ^ std::hash<int>{}(static_cast<int>(broker)) ^ searchFunction.hash();
  }
};

struct SymbolSearchState {
  SymbolCategory selectedCategory = SymbolCategory::all;
  int selectedIndex = 0;
  bool isLoading = false;
  std::vector<SymbolSearchItem> searchResults;
  std::vector<SymbolSearchItem> displayedItems;
  std::string latestQuery;
  SupportedBroker broker = SupportedBroker::interactiveBrokers;
  std::vector<SymbolSearchItem> defaultSymbols;
};

// The rows on display: without a query the defaults; with one, the remote rows when there are
// any, else the defaults whose symbol or description contains it; then the category's rows.
std::vector<SymbolSearchItem> computeDisplayedItems(const std::vector<SymbolSearchItem>& defaults,
                                                    const std::string& query,
                                                    const std::vector<SymbolSearchItem>& results,
                                                    SymbolCategory category);

}  // namespace zedevid
