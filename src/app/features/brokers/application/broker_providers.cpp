/*
 * Builds the broker objects for a provider container and derives the account lists from them. The
 * repository feeds the service, the service feeds both controllers, and each of these is handed
 * out through a pointer whose deleter also holds what the object refers to. The linked list comes
 * from the stored rows, and the connected list watches it and tests each key through the service.
 * After a link or an unlink the controllers call back into the container to invalidate the lists.
 */
#include "app/features/brokers/application/broker_providers.h"

#include "app/core/state/core_providers.h"
#include "app/features/authentication/application/account_services.h"
#include "app/features/authentication/application/auth_repository.h"
#include "app/features/authentication/application/authentication_providers.h"
#include "app/features/market_data/application/market_data_providers.h"
#include "app/features/market_data/application/market_search_providers.h"
#include "app/features/strategies/application/strategies_providers.h"

namespace zedevid {

// The connected list is invalidated by itself because its answers come from direct service calls,
// not from watching brokerConnectedProvider; dropping only the per-key entry would leave it with
// old results. The two per-key entries are refreshed for this key alone.
void refreshBrokerLists(ProviderContainer& container, const BrokerEnvKey& key) {
  container.invalidate(linkedBrokersProvider);
  container.invalidate(isBrokerReadOnlyProvider(key));
  container.invalidate(brokerConnectedProvider(key));
  container.invalidate(connectedBrokersProvider);
}

const Provider<std::shared_ptr<BrokerRepository>> brokerRepositoryProvider(
    "brokerRepositoryProvider",
    [](Ref& ref) {
      SupabaseService* gateway = ref.watch(supabaseServiceProvider);
      AuthRepository* auth = ref.watch(authRepositoryProvider);
      // The user id is asked for at every call, so a repository kept for long follows a sign-in or
      // sign-out. Without an auth repository there is no user, and the repository treats the
      // caller as signed out.
      return std::make_shared<BrokerRepository>(*gateway, [auth]() -> std::optional<std::string> {
        return auth != nullptr ? auth->currentUserId() : std::nullopt;
      });
    },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<BrokerService>> brokerServiceProvider(
    "brokerServiceProvider",
    [](Ref& ref) {
      auto repository = ref.watch(brokerRepositoryProvider);
      AccountServices* accounts = ref.watch(accountServicesProvider);
      AnalyticsService* analytics = ref.watch(strategyAnalyticsProvider);
      // Without account services the service gets no secret store: links then succeed without a
      // local copy of the key, and unlinks have no copy to remove.
      auto service = std::make_shared<BrokerService>(*repository, accounts != nullptr ? &accounts->secrets() : nullptr,
                                                     analytics);
      // The service refers to the repository: keep it as long.
      return std::shared_ptr<BrokerService>(service.get(), [service, repository](BrokerService*) mutable {
        // The service holds a plain reference to the repository, so it must go first. The
        // handed-out pointer owns neither directly; its deleter owns both, and the captures would
        // otherwise be released in an order that is not spelled out here.
        service.reset();
        repository.reset();
      });
    },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<BrokerConnectionController>> brokerConnectionControllerProvider(
    "brokerConnectionControllerProvider",
    [](Ref& ref) {
      auto service = ref.watch(brokerServiceProvider);
      // Taken as a pointer because the callback runs long after this builder has returned; the
      // container must therefore outlive the controller.
      ProviderContainer* container = &ref.container();
      auto controller = std::make_shared<BrokerConnectionController>(
          *service, [container](const BrokerEnvKey& key) { refreshBrokerLists(*container, key); });
      // The controller keeps only a reference to the service, so the deleter releases the
      // controller before the service, the same pattern as for the service and its repository.
      return std::shared_ptr<BrokerConnectionController>(controller.get(), [controller, service](BrokerConnectionController*) mutable {
        controller.reset();
        service.reset();
      });
    },
    Lifetime::keepAlive);

// Not kept alive, unlike the connection controller it watches: a new screen starts with a fresh
// list while the form's last outcome survives. The controller shares ownership of the connection,
// so only the service needs to be held by the deleter.
const Provider<std::shared_ptr<BrokerIntegrationController>> brokerIntegrationControllerProvider(
    "brokerIntegrationControllerProvider", [](Ref& ref) {
      auto service = ref.watch(brokerServiceProvider);
      auto connection = ref.watch(brokerConnectionControllerProvider);
      ProviderContainer* container = &ref.container();
      auto controller = std::make_shared<BrokerIntegrationController>(
          *service, connection, [container](const BrokerEnvKey& key) { refreshBrokerLists(*container, key); });
      return std::shared_ptr<BrokerIntegrationController>(controller.get(),
                                                          [controller, service](BrokerIntegrationController*) mutable {
                                                            controller.reset();
                                                            service.reset();
                                                          });
    });

const Provider<std::shared_ptr<LiveDisclaimerPorts>> liveDisclaimerPortsProvider(
    "liveDisclaimerPortsProvider", [](Ref& ref) {
      AccountServices* accounts = ref.watch(accountServicesProvider);
      AuthRepository* auth = ref.watch(authRepositoryProvider);
      auto ports = std::make_shared<LiveDisclaimerPorts>();
      ports->loadDocument = [accounts](LiveDisclaimerPorts::Answer answer) {
        accounts->users().fetchLegalDocument("live_trading_disclaimer", [answer](Outcome<LegalDocumentModel> document) {
          // Only the outcome is passed on, not the document: a null error tells the caller that it
          // could be loaded.
          answer(document ? nullptr : brokerErrorOf(document.error()));
        });
      };
      ports->signedIn = [auth] { return auth != nullptr && auth->currentUserId().has_value(); };
      ports->accept = [accounts, auth](LiveDisclaimerPorts::Answer answer) {
        // The user is looked up when the acceptance is given, not when the ports are built, so it
        // is recorded for whoever is signed in at that moment. With no user the answer is an error
        // and nothing is sent.
        const auto user = auth != nullptr ? auth->currentUserId() : std::nullopt;
        if (!user) return answer(std::make_shared<const UnauthenticatedException>());
        accounts->users().acceptDisclaimer(*user, [answer](std::exception_ptr error) {
          answer(error ? brokerErrorOf(error) : nullptr);
        });
      };
      return ports;
    });

// The linked accounts: the distinct broker and mode pairs of the stored rows, Binance and Bybit
// demo without any; a failed read is the failure.
const AsyncProvider<std::vector<BrokerEnvKey>> linkedBrokersProvider(
    "linkedBrokersProvider",
    [](Ref& ref, AsyncSink<std::vector<BrokerEnvKey>> sink) {
      auto repository = ref.watch(brokerRepositoryProvider);
      // The callback holds the repository, which keeps it alive until the answer arrives even if
      // the provider has been rebuilt meanwhile.
      repository->fetchAccounts(std::nullopt, [sink, repository](Outcome<std::vector<LinkedBrokerAccount>> rows) {
        if (!rows) return sink.error(rows.error());
        sink.data(linkedKeysOf(rows.value()));
      });
    },
    Lifetime::keepAlive);

// Binance and Bybit demo at once (their public data is the demo feed); every other account by the
// service's test, false for a failed one.
const Family<AsyncProvider<bool>, BrokerEnvKey> brokerConnectedProvider([](const BrokerEnvKey& key) {
  return AsyncProvider<bool>("brokerConnectedProvider", [key](Ref& ref, AsyncSink<bool> sink) {
    if (key.isDemo && (key.broker == SupportedBroker::binance || key.broker == SupportedBroker::bybit)) return sink.data(true);
    auto service = ref.watch(brokerServiceProvider);
    // A failed test becomes the value false rather than an error, so watchers see a plain yes or
    // no once loading ends.
    service->isBrokerConnected(key, [sink, service](Result<bool> connected) { sink.data(connected && connected.value()); });
  });
});

// The linked accounts that are connected, in the linked list's order.
const AsyncProvider<std::vector<BrokerEnvKey>> connectedBrokersProvider(
    "connectedBrokersProvider", [](Ref& ref, AsyncSink<std::vector<BrokerEnvKey>> sink) {
      const auto linked = ref.watch(linkedBrokersProvider);
      const auto* keys = linked.valueOrNull();
      // While the linked list is still loading, nothing is put into the sink and this list stays
      // unanswered too. A failure is passed on; the watch runs this builder again when the linked
      // list changes.
      if (keys == nullptr) {
        if (linked.hasError()) sink.error(linked.errorOrNull());
        return;
      }
      auto service = ref.watch(brokerServiceProvider);
      // Shared by the callbacks of all tests. Answers may come in any order, so each one writes to
      // the slot of its key's index, and the result is read in index order at the end.
      struct Tally {
        std::vector<BrokerEnvKey> keys;
        std::vector<char> connected;
        std::size_t waiting = 0;
      };
      auto tally = std::make_shared<Tally>();
      tally->keys = *keys;
      tally->connected.assign(keys->size(), 0);
      auto finish = [tally, sink] {
        std::vector<BrokerEnvKey> result;
        for (std::size_t i = 0; i < tally->keys.size(); ++i) {
          if (tally->connected[i]) result.push_back(tally->keys[i]);
        }
        sink.data(std::move(result));
      };
      for (std::size_t i = 0; i < keys->size(); ++i) {
        const BrokerEnvKey& key = (*keys)[i];
        if (key.isDemo && (key.broker == SupportedBroker::binance || key.broker == SupportedBroker::bybit)) {
          tally->connected[i] = 1;
          continue;
        }
        // All pending tests are counted before the first one starts. The service may answer at
        // once, for example when nobody is signed in, and counting while starting would let the
        // first answer bring the number to 0 and finish too early. With Binance demo, Bybit demo
        // and one live account, the slots begin as 1, 1, 0 and waiting is 1.
        ++tally->waiting;
      }
      // With no test to wait for, no callback would ever finish the list, so it is delivered here;
      // this covers an empty list and one made up of public demos only.
      if (tally->waiting == 0) return finish();
      for (std::size_t i = 0; i < keys->size(); ++i) {
        const BrokerEnvKey key = (*keys)[i];
        if (tally->connected[i]) continue;
        service->isBrokerConnected(key, [tally, i, finish, service](Result<bool> connected) {
          // A failed test leaves the account out of the list but still lowers the count, so one
          // failure cannot hold back the others.
          tally->connected[i] = connected && connected.value() ? 1 : 0;
          if (--tally->waiting == 0) finish();
        });
      }
    });

Subscription watchConnectedBrokers(ProviderContainer& container,
                                   std::function<void(std::optional<std::vector<BrokerEnvKey>>)> changed) {
  return container.listen(
      connectedBrokersProvider,
      [changed](const AsyncValue<std::vector<BrokerEnvKey>>*, const AsyncValue<std::vector<BrokerEnvKey>>& next) {
        // An empty optional means that no list is available, while an empty vector means that the
        // list is known and no account is connected. Callers must keep the two apart.
        changed(next.valueOrNull() != nullptr ? std::optional(*next.valueOrNull()) : std::nullopt);
      },
      true);
}

}  // namespace zedevid
