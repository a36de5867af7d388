/*
 * Turns typing, filter choices and the answers of the injected functions into successive
 * StrategySearchState values: a change is described in a Changes record, applied with copyWith and
 * published by replace. Answers may come after the controller has gone, so the callbacks carry a
 * weak pointer to alive_ and check it before using a member. The query is stored at once and the
 * search follows later, which is how an answer can be matched against the current text.
 */
#include "app/features/workspace/application/strategy_search_controller.h"

#include <algorithm>

#include "domain/core/exceptions/app_exception.h"

namespace zedevid {

StrategySearchController::StrategySearchController(StrategySearchDeps deps)
    : deps_(std::move(deps)),
      state_(StrategySearchState::compute(std::nullopt, {}, false, "", std::nullopt, StrategySearchFilter::myStrategy)) {
  readUser();
  if (deps_.community) {
    deps_.community([this, alive = std::weak_ptr<int>(alive_)](std::vector<StrategySearchItem> published) {
      if (alive.expired()) return;
      StrategySearchState::Changes c;
      c.community = std::move(published);
      replace(state_.copyWith(std::move(c)));
    });
  }
  if (deps_.loop != nullptr) {
    // The empty search passes through the debounce as well, so the first results are asked for 500
    // ms after this turn at the earliest.
    deps_.loop->post([this, alive = std::weak_ptr<int>(alive_)] {
      if (!alive.expired()) onSearchChanged("");
    });
  }
}

StrategySearchController::~StrategySearchController() {
  if (debounce_ != 0 && deps_.loop != nullptr) deps_.loop->cancel(debounce_);
}

void StrategySearchController::replace(StrategySearchState next) {
  state_ = std::move(next);
  changes_.emit(0);
}

void StrategySearchController::readUser() {
  if (!deps_.readUser) return;
  deps_.readUser([this, alive = std::weak_ptr<int>(alive_)](std::optional<StrategySearchUser> user) {
    if (alive.expired()) return;
    std::vector<std::string> favourites = user ? user->favoriteStrategies : std::vector<std::string>{};
    std::optional<std::string> id = user ? std::optional<std::string>(user->id) : std::nullopt;
    // The record is read again after each successful favourite write; an unchanged one wakes no
    // listener.
    if (favourites == state_.favoriteStrategies() && id == state_.currentUserId()) return;
    StrategySearchState::Changes c;
    c.favoriteStrategies = std::move(favourites);
    c.currentUserId = std::move(id);
    replace(state_.copyWith(std::move(c)));
  });
}

void StrategySearchController::setFilter(StrategySearchFilter filter) {
  if (filter == state_.selectedFilter()) return;
  StrategySearchState::Changes c;
  c.selectedFilter = filter;
  replace(state_.copyWith(std::move(c)));
}

void StrategySearchController::onSearchChanged(const std::string& text) {
  if (deps_.loop == nullptr) return;
  // Restarts the wait: with "a" typed at 0 ms and "ab" at 300 ms, the first timer is cancelled and
  // only "ab" is searched, at about 800 ms.
  if (debounce_ != 0) deps_.loop->cancel(debounce_);
  {
    StrategySearchState::Changes c;
    c.query = text;
    replace(state_.copyWith(std::move(c)));
  }
  debounce_ = deps_.loop->schedule(kDebounce, [this, alive = std::weak_ptr<int>(alive_), text] {
    if (alive.expired()) return;
    // The timer has fired, so its id is cleared; a later keystroke or the destructor then has
    // nothing to cancel.
    debounce_ = 0;
    StrategySearchState::Changes loading;
    loading.isLoading = true;
    replace(state_.copyWith(std::move(loading)));
    if (!deps_.search) return;
    deps_.search(text, [this, alive, text](Outcome<std::vector<StrategySearchItem>> found) {
      if (alive.expired()) return;
      StrategySearchState::Changes c;
      if (!found) {
        c.results = std::vector<StrategySearchItem>{};
      } else {
        // An answer to an older text: the later search clears the loading flag.
        if (state_.query() != text) return;
        c.results = std::move(found).value();
      }
      c.isLoading = false;
      replace(state_.copyWith(std::move(c)));
    });
  });
}

void StrategySearchController::deleteStrategy(const std::string& strategyId, std::function<void(std::exception_ptr)> done) {
  {
    StrategySearchState::Changes c;
    c.isLoading = true;
    replace(state_.copyWith(std::move(c)));
  }
  if (!deps_.deleteStrategy) {
    if (done) done(std::make_exception_ptr(UnavailableException()));
    return;
  }
  deps_.deleteStrategy(strategyId, [this, alive = std::weak_ptr<int>(alive_), strategyId, done](std::exception_ptr error) {
    if (alive.expired()) {
      // The caller still gets the outcome after the controller has gone; only the state change is
      // skipped.
      if (done) done(error);
      return;
    }
    StrategySearchState::Changes c;
    c.isLoading = false;
    // Before a search has answered there may be no results to filter, and they then stay unset
    // rather than becoming an empty list.
    if (!error && state_.results()) {
      std::vector<StrategySearchItem> kept = *state_.results();
      std::erase_if(kept, [&strategyId](const StrategySearchItem& item) { return item.id == strategyId; });
      c.results = std::move(kept);
    }
    replace(state_.copyWith(std::move(c)));
    if (done) done(error);
  });
}

void StrategySearchController::toggleFavorite(bool isFavorite, const std::string& strategyId, const std::string& userId) {
  if (!deps_.toggleFavorite) return;
  deps_.toggleFavorite(isFavorite, strategyId, userId, [this, alive = std::weak_ptr<int>(alive_)](std::exception_ptr error) {
    if (alive.expired()) return;
    // A failed write goes out on its own channel and leaves the state alone, as no star was
    // changed ahead of the answer.
    if (error) {
      favoriteFailures_.emit(error);
      return;
    }
    // The stars follow the record as stored, not the press.
    readUser();
  });
}

}  // namespace zedevid
