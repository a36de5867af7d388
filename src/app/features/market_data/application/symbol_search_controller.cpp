/*
 * Keeps the rows of a symbol search as a series of state snapshots: each handler copies the
 * current state, edits the copy and publishes it once. A keystroke filters the local rows at once
 * and may arm a timer, whose firing starts the remote search, whose answer is merged into the
 * rows. `latestQuery` ties the steps together, as a successful answer is used only while its query
 * is still the stored one. Callbacks that can outlive the controller hold a weak token and test it
 * before touching any member.
 */
#include "app/features/market_data/application/symbol_search_controller.h"

#include <algorithm>

#include "app/features/market_data/application/market_search_providers.h"
#include "app/features/market_data/domain/default_symbols.h"
#include "domain/core/text.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {

constexpr std::string_view kSymbolSearchTag = "SymbolSearchController";

int clampHighlight(int index, std::size_t count) {
  // An empty list needs its own case, since `std::clamp` with an upper bound of -1 below the lower
  // bound 0 is undefined. With 3 rows, index 7 becomes 2 and -1 becomes 0.
  if (count == 0) return 0;
  return std::clamp(index, 0, static_cast<int>(count) - 1);
}

}  // namespace

SymbolSearchController::~SymbolSearchController() { cancelTimer(); }

void SymbolSearchController::cancelTimer() {
  if (debounceTimer_ && loop_ != nullptr) loop_->cancel(*debounceTimer_);
  // Forgetting the id makes a second call harmless; disposal and the destructor can both come
  // here.
  debounceTimer_.reset();
}

SymbolSearchState SymbolSearchController::build(Ref& ref) {
  loop_ = ref.loop();
  ref.onDispose([this] { cancelTimer(); });
  // The linked accounts as they are now: not loaded yet, or failed, counts as none.
  std::vector<SupportedBroker> brokers{args_.broker};
  try {
    const AsyncValue<std::vector<BrokerEnvKey>> linked = ref.read(linkedBrokersProvider);
    if (const auto* keys = linked.valueOrNull()) {
      for (const BrokerEnvKey& key : *keys) {
        // Several accounts of one broker add it once, and the search's own broker keeps the first
        // place.
        if (std::find(brokers.begin(), brokers.end(), key.broker) == brokers.end()) brokers.push_back(key.broker);
      }
    }
  } catch (const std::exception&) {
  }
  SymbolSearchState state;
  state.broker = args_.broker;
  state.defaultSymbols = DefaultSymbols::forBrokers(brokers, loop_ != nullptr ? loop_->now() : DateTime::now());
  state.displayedItems = computeDisplayedItems(state.defaultSymbols, args_.initialQuery, {}, SymbolCategory::all);
  state.latestQuery = args_.initialQuery;
  // The first search is posted, not called, because `onSearchChanged` reads `state()`, which is
  // set only after `build` has returned.
  if (!trim(args_.initialQuery).empty() && loop_ != nullptr) {
    const std::weak_ptr<void> alive = aliveToken();
    loop_->post([this, alive, query = args_.initialQuery] {
      if (!alive.expired()) onSearchChanged(query);
    });
  }
  return state;
}

void SymbolSearchController::onSearchChanged(const std::string& query) {
  cancelTimer();
  SymbolSearchState next = state();
  // The trimmed text decides only whether the query is blank or long enough; the text as typed is
  // filtered, stored and sent, so later comparisons with `latestQuery` match exactly.
  const std::string trimmed(trim(query));
  if (trimmed.empty()) {
    next.isLoading = false;
    next.searchResults.clear();
    next.selectedIndex = 0;
    // Clearing the stored query also makes a successful answer still under way for the old text
    // fail its comparison.
    next.latestQuery.clear();
    next.displayedItems = computeDisplayedItems(next.defaultSymbols, "", {}, next.selectedCategory);
    setState(std::move(next));
    return;
  }
  // Remote rows of the previous query stay in the mix until a new answer replaces them.
  next.displayedItems = computeDisplayedItems(next.defaultSymbols, query, next.searchResults, next.selectedCategory);
  // A longer query can leave fewer rows, so the highlight is pulled back into the list.
  next.selectedIndex = clampHighlight(next.selectedIndex, next.displayedItems.size());
  next.latestQuery = query;
  next.isLoading = trimmed.size() >= kMinRemoteQuery;
  setState(std::move(next));
  if (trimmed.size() < kMinRemoteQuery || loop_ == nullptr) return;
  const std::weak_ptr<void> alive = aliveToken();
  // The earlier timer was cancelled above, so one at most is pending: "EUR" and then "EURU" 100 ms
  // later give a single search, for "EURU".
  debounceTimer_ = loop_->schedule(kDebounce, [this, alive, query] {
    if (alive.expired()) return;
    // The timer has fired, so its id is dropped before the search and no later `cancelTimer` uses
    // it.
    debounceTimer_.reset();
    triggerSearch(query);
  });
}

void SymbolSearchController::triggerSearch(const std::string& query) {
  const std::weak_ptr<void> alive = aliveToken();
  args_.searchFunction(query, [this, alive, query](Outcome<std::vector<MarketData>> result) {
    if (alive.expired()) return;
    if (!result) {
      AppLog::w("Symbol search failed for \"" + query + "\": " + errorText(result.error()), kSymbolSearchTag);
      SymbolSearchState next = state();
      next.isLoading = false;
      // After a failure the remote rows go, while matches among the built-in rows stay visible.
      next.searchResults.clear();
      next.displayedItems = computeDisplayedItems(next.defaultSymbols, query, {}, next.selectedCategory);
      setState(std::move(next));
      return;
    }
    // If "EURU" was typed while "EUR" was being searched, the answer for "EUR" ends here and
    // changes nothing.
    if (state().latestQuery != query) return;
    std::vector<SymbolSearchItem> rows;
    for (const MarketData& market : result.value()) rows.push_back(SymbolSearchItem::fromMarketData(market, args_.broker));
    const SupportedBroker own = state().broker;
    // The key has two values and the sort is stable, so the service's order survives within each
    // group: other1, own1, other2, own2 becomes own1, own2, other1, other2.
    std::stable_sort(rows.begin(), rows.end(), [own](const SymbolSearchItem& a, const SymbolSearchItem& b) {
      return (a.broker == own ? 0 : 1) < (b.broker == own ? 0 : 1);
    });
    SymbolSearchState next = state();
    next.isLoading = false;
    next.searchResults = rows;
    next.selectedIndex = 0;
    next.displayedItems = computeDisplayedItems(next.defaultSymbols, query, rows, next.selectedCategory);
    setState(std::move(next));
  });
}

void SymbolSearchController::onCategoryChanged(SymbolCategory category) {
  // Choosing the current category again keeps the highlight where it is.
  if (category == state().selectedCategory) return;
  SymbolSearchState next = state();
  next.selectedCategory = category;
  next.selectedIndex = 0;
  // The stored query and remote rows are filtered again, so a change of category sends no request.
  next.displayedItems = computeDisplayedItems(next.defaultSymbols, next.latestQuery, next.searchResults, category);
  setState(std::move(next));
}

void SymbolSearchController::selectNext() {
  if (state().displayedItems.empty()) return;
  SymbolSearchState next = state();
  // The highlight stops at the last row instead of wrapping: with 5 rows, index 4 stays 4.
  next.selectedIndex = clampHighlight(next.selectedIndex + 1, next.displayedItems.size());
  setState(std::move(next));
}

void SymbolSearchController::selectPrevious() {
  if (state().displayedItems.empty()) return;
  SymbolSearchState next = state();
  next.selectedIndex = clampHighlight(next.selectedIndex - 1, next.displayedItems.size());
  setState(std::move(next));
}

}  // namespace zedevid
