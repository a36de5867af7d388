/*
 * Drives the linking of a broker as a state that observers follow: loading, then success or error.
 * Both entry points refuse to start while an attempt is loading, then share `perform`, which links
 * the broker and afterwards syncs its accounts. If the sync fails, the link is undone before the
 * error is published, so a failed attempt does not normally leave a half-connected broker. The
 * service answers through callbacks, which check that the controller still exists before they
 * touch it.
 */
#include "app/features/brokers/application/broker_connection_controller.h"

#include <chrono>

#include "domain/core/enum_traits.h"
#include "domain/logging/app_log.h"

namespace zedevid {
namespace {

constexpr std::string_view kConnectionTag = "BrokerConnectionController";

std::string connectionModeLabel(bool isDemo) { return isDemo ? "DEMO" : "LIVE"; }

}  // namespace

// The new state is stored before the event goes out, so an observer that reads the controller sees
// the same state as the one it was handed.
void BrokerConnectionController::publish(BrokerConnectionState next) {
  BrokerConnectionState previous = std::exchange(state_, std::move(next));
  changes_.emit({previous, state_});
}

void BrokerConnectionController::fail(const AppExceptionPtr& error) {
  BrokerConnectionState next;
  next.phase = BrokerConnectionState::Phase::error;
  next.error = error;
  publish(std::move(next));
}

void BrokerConnectionController::connectBroker(const std::string& apiKey, SupportedBroker broker,
                                               const std::string& identifier, bool isDemo, const std::string& password) {
  // A refused attempt is only logged. Publishing an error here would replace the loading state of
  // the attempt still under way.
  if (state_.isLoading()) {
    AppLog::w("Concurrent broker connection attempt rejected. An operation is already in progress.", kConnectionTag);
    return;
  }
  // Trimmed before the check, so the emptiness test and the service work on the same values.
  const BrokerCredential credential = BrokerCredential{identifier, password, apiKey}.trimmed();
  // Goes straight to the error state, without a loading state or a call to the service.
  if (credential.empty()) return fail(std::make_shared<const InvalidArgumentException>());
  perform(credential, broker, isDemo, false);
}

void BrokerConnectionController::connectReadOnly(SupportedBroker broker, bool isDemo) {
  if (state_.isLoading()) {
    AppLog::w("Concurrent broker connection attempt rejected. An operation is already in progress.", kConnectionTag);
    return;
  }
  // Passes an empty credential on purpose and so skips the check made above; `readOnly` tells the
  // service why there is none.
  perform({}, broker, isDemo, true);
}

void BrokerConnectionController::perform(const BrokerCredential& credential, SupportedBroker broker, bool isDemo,
                                         bool readOnly) {
  BrokerConnectionState loading;
  loading.phase = BrokerConnectionState::Phase::loading;
  // Published before the service is called: it shuts out a second attempt, and a callback that
  // came at once could not have its result overwritten by "loading".
  publish(loading);
  const std::string name(enumName(broker));
  const std::string mode = connectionModeLabel(isDemo);
  AppLog::i("Initiating connection handshake for broker: " + name + " (" + mode +
                ", readOnly: " + (readOnly ? "true" : "false") + ")",
            kConnectionTag);
  const auto started = std::chrono::steady_clock::now();
  // The callbacks hold a plain `this`, which does not keep the controller alive. This weak pointer
  // expires with `alive_` and tells them when `this` may no longer be used.
  std::weak_ptr<int> alive = alive_;
  service_.linkBroker(broker, isDemo, credential, readOnly,
                      [this, alive, broker, isDemo, readOnly, name, mode, started](Result<Unit> linked) {
                        if (alive.expired()) return;
                        if (!linked) {
                          AppLog::w("Broker link failed for " + name + " (" + mode + "): " + linked.error()->toString(), kConnectionTag);
                          return fail(linked.error());
                        }
                        service_.syncBrokerAccounts(broker, isDemo, [this, alive, broker, isDemo, readOnly, name, mode,
                                                                     started](Result<Unit> synced) {
                          if (alive.expired()) return;
                          if (!synced) {
                            AppLog::e("Account sync failed for " + name + " (" + mode + ") after credentials linked: " +
                                          synced.error()->toString() + ". Executing defensive rollback...",
                                      kConnectionTag);
                            // Kept for the rollback's callback, which may run after `synced` is
                            // gone.
                            const AppExceptionPtr error = synced.error();
                            service_.unlinkBroker(broker, isDemo, [this, alive, error, name, mode](Result<Unit> undone) {
                              if (undone) {
                                AppLog::i("Defensive rollback completed for " + name + " (" + mode + ")", kConnectionTag);
                              } else {
                                AppLog::e("Failed to execute defensive rollback for " + name + ": " +
                                              undone.error()->toString(),
                                          kConnectionTag);
                              }
                              // The user gets the sync's error even when the rollback fails as
                              // well, that second error being only logged. The logging above uses
                              // no member, so it also works once the controller is gone.
                              if (!alive.expired()) fail(error);
                            });
                            return;
                          }
                          const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - started);
                          AppLog::i("Broker " + name + " (" + mode + ") successfully linked and synchronized in " +
                                        std::to_string(elapsed.count()) + "ms",
                                    kConnectionTag);
                          // Called before the success is published, so that observers of the
                          // success find this hook's work already done.
                          if (linked_) linked_(BrokerEnvKey{broker, isDemo});
                          BrokerConnectionState success;
                          success.phase = BrokerConnectionState::Phase::success;
                          success.isReadOnly = readOnly;
                          publish(success);
                        });
                      });
}

}  // namespace zedevid
