#pragma once

// How screens that let the user pick a market reach the symbol search. A screen draws its own
// search control over a `MarketSearchController` (its text, and a request to open the search);
// the workspace's search runs through a `WorkspaceSearchCoordinator`: a query of three or more
// characters waits 500 ms for the next keystroke, then searches the workspace's broker and every
// linked broker. A newer query drops a search still waiting (its answer is an empty list); one
// that has started runs to its end. Loop thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/state/provider_container.h"
#include "app/features/market_data/data/market_repository.h"
#include "domain/core/broadcast.h"
#include "domain/core/event_loop.h"

namespace zedevid {

// The text of a search control, and its requests to open and close the search view.
class MarketSearchController {
 public:
  const std::string& text() const { return text_; }
  void setText(std::string text);
  void setOnOpenView(std::function<void()> open) { onOpenView_ = std::move(open); }
  void openView();
  void closeView(const std::string& selectedText);
  [[nodiscard]] Subscription listen(std::function<void()> listener);

 private:
  std::string text_;
  std::function<void()> onOpenView_;
  Broadcast<int> changes_;
};

class WorkspaceSearchCoordinator {
 public:
  static constexpr Duration kDebounce = milliseconds(500);
  static constexpr std::size_t kMinQuery = 3;

  explicit WorkspaceSearchCoordinator(EventLoop& loop) : loop_(loop) {}
  // Cancels the waiting search; its answer is an empty list.
  ~WorkspaceSearchCoordinator();
  WorkspaceSearchCoordinator(const WorkspaceSearchCoordinator&) = delete;
  WorkspaceSearchCoordinator& operator=(const WorkspaceSearchCoordinator&) = delete;

 private:
  friend void performMarketSearchAction(SupportedBroker, WorkspaceSearchCoordinator&, const std::string&,
                                        ProviderContainer&, std::function<void(MarketList)>);
  void dropPending();

  EventLoop& loop_;
  std::optional<TimerId> timer_;
  std::function<void(MarketList)> pending_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

void performMarketSearchAction(SupportedBroker broker, WorkspaceSearchCoordinator& coordinator, const std::string& query,
                               ProviderContainer& container, std::function<void(MarketList)> done);

}  // namespace zedevid
