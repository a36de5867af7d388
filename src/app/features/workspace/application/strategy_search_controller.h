#pragma once

// The controller of one strategy search dialog: the search of the user's strategies 500 ms after
// the last keystroke (a late answer to an older text is dropped), the published strategies of the
// community for "Top" and "Trending" (read once when the dialog opens), deleting an own strategy
// (the row leaves the lists without a new search) and the favourite stars, whose state follows the
// user's record as read again after each write. Lives while its dialog is open; answers that come
// after it has gone change nothing. Loop thread only.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/features/workspace/domain/strategy_search.h"
#include "domain/core/broadcast.h"
#include "domain/core/event_loop.h"
#include "domain/services/outcome.h"

namespace zedevid {

struct StrategySearchUser {
  std::string id;
  std::vector<std::string> favoriteStrategies;
};

struct StrategySearchDeps {
  EventLoop* loop = nullptr;
  // The user's strategies matching a query; a failure empties the results.
  std::function<void(const std::string& query, std::function<void(Outcome<std::vector<StrategySearchItem>>)> done)> search;
  // The community's published strategies (empty on failure).
  std::function<void(std::function<void(std::vector<StrategySearchItem>)> done)> community;
  std::function<void(const std::string& strategyId, std::function<void(std::exception_ptr)> done)> deleteStrategy;
  std::function<void(bool isFavorite, const std::string& strategyId, const std::string& userId,
                     std::function<void(std::exception_ptr)> done)>
      toggleFavorite;
  // The signed-in user's record; none when signed out.
  std::function<void(std::function<void(std::optional<StrategySearchUser>)> done)> readUser;
};

class StrategySearchController {
 public:
  static constexpr Duration kDebounce = milliseconds(500);

  // Starts the user and community reads and, one turn later, the first (empty) search.
  explicit StrategySearchController(StrategySearchDeps deps);
  ~StrategySearchController();
  StrategySearchController(const StrategySearchController&) = delete;
  StrategySearchController& operator=(const StrategySearchController&) = delete;

  const StrategySearchState& state() const { return state_; }
  Broadcast<int>& changes() { return changes_; }
  // A favourite write that failed.
  Broadcast<std::exception_ptr>& favoriteFailures() { return favoriteFailures_; }

  void setFilter(StrategySearchFilter filter);
  void onSearchChanged(const std::string& text);
  // Done with none on success, else the failure (the strategy stays listed).
  void deleteStrategy(const std::string& strategyId, std::function<void(std::exception_ptr)> done);
  void toggleFavorite(bool isFavorite, const std::string& strategyId, const std::string& userId);

 private:
  void replace(StrategySearchState next);
  void readUser();

  StrategySearchDeps deps_;
  StrategySearchState state_;
  TimerId debounce_ = 0;
  Broadcast<int> changes_;
  Broadcast<std::exception_ptr> favoriteFailures_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
