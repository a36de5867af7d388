/*
 * Keeps a list of cards in step with the stored accounts: a load reads the rows, turns each linked
 * key into a card, publishes the list and then tests the tradable cards one by one, publishing
 * again as each answer arrives. A successful link and a finished unlink both start a new load. A
 * counter raised by each load and a weak life token let late answers be recognised and dropped.
 */
#include "app/features/brokers/application/broker_integration_controller.h"

#include <algorithm>

namespace zedevid {

BrokerIntegrationController::BrokerIntegrationController(BrokerService& service,
                                                         std::shared_ptr<BrokerConnectionController> connection,
                                                         std::function<void(const BrokerEnvKey&)> listsChanged)
    : service_(service), connection_(std::move(connection)), listsChanged_(std::move(listsChanged)) {
  // A link made through the form reaches this list only by this listener. Loading, error and idle
  // phases leave the cards as they are.
  connectionListener_ = connection_->onChanged().listen([this](const auto& change) {
    if (change.second.phase == BrokerConnectionState::Phase::success) load();
  });
  load();
}

void BrokerIntegrationController::publish() { changes_.emit(state_); }

void BrokerIntegrationController::load() {
  // Makes older reads and tests stale: if load 2 is still waiting when load 3 starts, the answer
  // for 2 no longer matches the counter and is ignored.
  const int generation = ++generation_;
  // The previous cards are carried into the loading value, so a reload need not drop what is
  // already shown.
  state_.cards = AsyncValue<std::vector<BrokerCard>>::loading().copyWithPrevious(state_.cards);
  publish();
  std::weak_ptr<int> alive = alive_;
  service_.repository().fetchAccounts(std::nullopt, [this, alive, generation](Outcome<std::vector<LinkedBrokerAccount>> rows) {
    // The life token is tested first, because reading generation_ on a destroyed controller would
    // be invalid.
    if (alive.expired() || generation != generation_) return;
    if (!rows) {
      state_.cards = AsyncValue<std::vector<BrokerCard>>::error(rows.error());
      return publish();
    }
    std::vector<BrokerCard> cards;
    for (const BrokerEnvKey& key : linkedKeysOf(rows.value())) {
      // A key may come from linkedKeysOf without a stored row; its card then keeps an empty
      // account and stays read-only.
      BrokerCard card{key, std::nullopt, true};
      for (const auto& row : rows.value()) {
        if (row.key() == key) card.account = row;
      }
      card.readOnly = card.account ? card.account->readOnly() : true;
      cards.push_back(std::move(card));
    }
    state_.cards = AsyncValue<std::vector<BrokerCard>>::data(std::move(cards));
    publish();
    testConnections(generation);
  });
}

void BrokerIntegrationController::testConnections(int generation) {
  const auto* cards = state_.cards.valueOrNull();
  if (cards == nullptr) return;
  std::weak_ptr<int> alive = alive_;
  for (const BrokerCard& card : *cards) {
    // A read-only card or one without a row is never tested, so its connectionLost stays false.
    if (card.readOnly || !card.account) continue;
    const BrokerEnvKey key = card.key;
    service_.isBrokerConnected(key, [this, alive, generation, key](Result<bool> connected) {
      if (alive.expired() || generation != generation_) return;
      auto* current = state_.cards.valueOrNull();
      if (current == nullptr) return;
      // Works on a copy of the current list, so answers that arrived earlier for other cards are
      // kept.
      std::vector<BrokerCard> next = *current;
      for (auto& c : next) {
        // A failed test and a negative answer both mark the card as lost; a later positive answer
        // within the same load clears it.
        if (c.key == key) c.connectionLost = !(connected && connected.value());
      }
      state_.cards = AsyncValue<std::vector<BrokerCard>>::data(std::move(next));
      publish();
    });
  }
}

bool BrokerIntegrationController::formStartsInDemo(SupportedBroker broker) const {
  if (broker != SupportedBroker::binance && broker != SupportedBroker::bybit) return true;
  const auto* cards = state_.cards.valueOrNull();
  // Before a first successful read nothing is known about the demo link, so the form starts in
  // demo.
  if (cards == nullptr) return true;
  const bool demoLinked = std::any_of(cards->begin(), cards->end(), [broker](const BrokerCard& c) {
    return c.key.broker == broker && c.key.isDemo;
  });
  return !demoLinked;
}

void BrokerIntegrationController::unlink(const BrokerEnvKey& key, std::function<void(Result<Unit>)> done) {
  if (state_.unlinking) return done(Result<Unit>::failure(PreconditionException()));
  state_.unlinking = key;
  publish();
  std::weak_ptr<int> alive = alive_;
  service_.unlinkBroker(key.broker, key.isDemo, [this, alive, key, done](Result<Unit> result) {
    if (!alive.expired()) {
      // The mark is cleared before the caller hears the result, so done may start the next unlink
      // at once. The reload also follows a failure, since the stored rows may have changed anyway.
      state_.unlinking.reset();
      if (result && listsChanged_) listsChanged_(key);
      load();
    }
    // Runs even when the controller is gone, so the caller gets an answer in either case.
    done(std::move(result));
  });
}

}  // namespace zedevid
