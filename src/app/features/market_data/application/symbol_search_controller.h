#pragma once

// The state of one open symbol search dialog: local filtering of the built-in rows on every
// keystroke, the caller's remote search 300 ms after the last keystroke of a query of three or more
// characters, the search's own broker first among the remote rows, and late results of queries
// that are no longer current dropped. One controller per `SymbolSearchArgs`, disposed when the
// dialog stops watching it; the timer runs on the window's loop.

#include <optional>

#include "app/core/state/provider_container.h"
#include "app/features/market_data/domain/symbol_search_state.h"
#include "domain/core/event_loop.h"

namespace zedevid {

class SymbolSearchController : public Notifier<SymbolSearchState> {
 public:
  static constexpr Duration kDebounce = milliseconds(300);
  static constexpr std::size_t kMinRemoteQuery = 3;

  explicit SymbolSearchController(SymbolSearchArgs args) : args_(std::move(args)) {}
  ~SymbolSearchController() override;

  SymbolSearchState build(Ref& ref) override;
  void onSearchChanged(const std::string& query);
  void onCategoryChanged(SymbolCategory category);
  void selectNext();
  void selectPrevious();

  const SymbolSearchArgs& args() const { return args_; }

 private:
  void triggerSearch(const std::string& query);
  void cancelTimer();

  SymbolSearchArgs args_;
  EventLoop* loop_ = nullptr;
  std::optional<TimerId> debounceTimer_;
};

}  // namespace zedevid
