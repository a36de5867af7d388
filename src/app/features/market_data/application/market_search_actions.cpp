/*
 * Signals changes of a search control and runs the delayed market search of a workspace. The
 * caller's callback is parked in the coordinator, claimed by the timer, and answered after the
 * linked brokers are known and searched. Taking the callback out by exchange decides who answers
 * it: the dropper or the timer.
 */
#include "app/features/market_data/application/market_search_actions.h"

#include <algorithm>

#include "app/features/market_data/application/market_search_providers.h"
#include "domain/logging/app_log.h"

namespace zedevid {

// Listeners are told even when the text is unchanged; the emitted 0 carries no meaning.
void MarketSearchController::setText(std::string text) {
  text_ = std::move(text);
  changes_.emit(0);
}

void MarketSearchController::openView() {
  if (onOpenView_) onOpenView_();
  changes_.emit(0);
}

void MarketSearchController::closeView(const std::string& selectedText) { setText(selectedText); }

Subscription MarketSearchController::listen(std::function<void()> listener) {
  return changes_.listen([listener = std::move(listener)](const int&) { listener(); });
}

WorkspaceSearchCoordinator::~WorkspaceSearchCoordinator() { dropPending(); }

// The callback is taken out before it is called, so one that starts a new search from inside does
// not find itself still pending.
void WorkspaceSearchCoordinator::dropPending() {
  if (timer_) loop_.cancel(*timer_);
  timer_.reset();
  if (auto pending = std::exchange(pending_, nullptr)) pending({});
}

// Even a query that is too short drops the waiting one, so clearing the field cancels the search.
// The container is held by reference and must outlive the search.
void performMarketSearchAction(SupportedBroker broker, WorkspaceSearchCoordinator& coordinator, const std::string& query,
                               ProviderContainer& container, std::function<void(MarketList)> done) {
  coordinator.dropPending();
  if (query.size() < WorkspaceSearchCoordinator::kMinQuery) {
    done({});
    return;
  }
  coordinator.pending_ = std::move(done);
  const std::weak_ptr<int> alive = coordinator.alive_;
  coordinator.timer_ = coordinator.loop_.schedule(WorkspaceSearchCoordinator::kDebounce, [&coordinator, &container, alive,
                                                                                          broker, query] {
    // The token dies with the coordinator, so it is tested before the coordinator is touched.
    if (alive.expired()) return;
    coordinator.timer_.reset();
    // From here the search is this query's own: a newer query no longer drops it.
    auto done = std::exchange(coordinator.pending_, nullptr);
    if (!done) return;
    auto fail = [done](const std::string& error) {
      AppLog::d("DEBUG _performSearch UI error: " + error, "BrokerWorkspaceScreen");
      done({});
    };
    try {
      auto service = container.read(marketServiceProvider);
      linkedBrokersGetter(container)([service, broker, query, done, fail](Outcome<std::vector<BrokerEnvKey>> linked) {
        if (!linked) {
          fail(errorText(linked.error()));
          return;
        }
        // The workspace's broker comes first and each broker appears once: Binance with linked
        // Binance demo, Bybit live and Bybit demo gives Binance, Bybit.
        std::vector<SupportedBroker> brokers{broker};
        for (const auto& key : linked.value()) {
          if (std::find(brokers.begin(), brokers.end(), key.broker) == brokers.end()) brokers.push_back(key.broker);
        }
        // The callback holds the service so that it lives until the answer arrives.
        service->searchMarketsAcrossBrokers(brokers, query, [service, done](MarketList markets) { done(std::move(markets)); });
      });
    } catch (const std::exception& error) {
      fail(error.what());
    }
  });
}

}  // namespace zedevid
