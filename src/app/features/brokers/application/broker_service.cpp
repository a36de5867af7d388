/*
 * Carries out links, unlinks and connection checks by combining the repository's backend calls
 * with the local secret store. A link goes to the backend first and writes the local copy only
 * after that succeeded; an unlink removes the copy whatever the backend answered. Link and unlink
 * wrap the caller's callback so that every way out is recorded before the caller hears the result.
 * The callbacks use the service itself, so it must outlive a running call.
 */
#include "app/features/brokers/application/broker_service.h"

#include "domain/core/enum_traits.h"
#include "domain/core/exceptions/caught_exception.h"
#include "domain/core/json.h"
#include "domain/logging/app_log.h"

namespace zedevid {
namespace {

constexpr std::string_view kBrokerServiceTag = "BrokerService";

// Carries two texts: a fixed sentence that ignores the lambda's argument, and a technical message
// with the store's own error text appended.
AppExceptionPtr brokerPersistFailure(const std::string& detail) {
  return std::make_shared<const LocalizedAppException>(
      [](std::string_view) {
        return std::string("Failed to securely persist broker credentials. Please check your network and retry.");
      },
      nullptr, "Failed to securely persist broker credentials: " + detail);
}

}  // namespace

AppExceptionPtr brokerErrorOf(const std::exception_ptr& error) { return appExceptionOf<UnknownException>(error); }

// Writing and removing both build the name here. A changed pattern would leave copies stored under
// the old name out of reach of an unlink.
std::string BrokerService::secretName(SupportedBroker broker, bool isDemo) {
  return "broker_credential_" + std::string(enumName(broker)) + (isDemo ? "_demo" : "_live");
}

// Having no store counts as success, as there is no copy to remove. A store error is logged and
// returned as false, so each caller decides: a chart-only link ignores it, an unlink reports it.
bool BrokerService::removeCopy(const std::string& userId, SupportedBroker broker, bool isDemo) {
  if (secrets_ == nullptr) return true;
  try {
    secrets_->remove(userSecretKey(userId, secretName(broker, isDemo)));
    return true;
  } catch (const std::exception& e) {
    AppLog::w("Failed to remove the desktop copy of the broker key: ", kBrokerServiceTag, std::string(e.what()));
    return false;
  }
}

// A null failure means success and is logged as an event; otherwise a failed user action is logged
// with the error text. Only the broker, the mode and the error go into the record, none of the
// credential's roles.
void BrokerService::record(bool link, SupportedBroker broker, bool isDemo, const AppExceptionPtr& failure) {
  if (analytics_ == nullptr) return;
  const std::string name(enumName(broker));
  if (!failure) {
    analytics_->logEvent(link ? AnalyticsEventType::brokerConnected : AnalyticsEventType::brokerDisconnected,
                         AnalyticsFeature::broker, std::nullopt, Json{{"broker", name}, {"is_demo", isDemo}});
    return;
  }
  UserActionDetails details;
  details.status = UserActionStatus::failed;
  details.errorDetails = Json{{"error", failure->toString()}, {"broker", name}};
  analytics_->logUserAction(link ? "broker_connected" : "broker_disconnected", AnalyticsFeature::broker, std::move(details));
}

void BrokerService::linkBroker(SupportedBroker broker, bool isDemo, const BrokerCredential& credential, bool chartOnly,
                               Done finished) {
  // Early refusals go through this wrapper as well, so a link refused for a missing user or blank
  // roles is recorded as failed.
  Done done = [this, broker, isDemo, finished](Result<Unit> result) {
    record(true, broker, isDemo, result ? nullptr : result.error());
    finished(std::move(result));
  };
  // The id is fixed before the backend call and used for the local copy afterwards, so the copy
  // belongs to the user who started the link even if the session changes meanwhile.
  const auto user = repository_.currentUserId();
  if (!user) return done(Result<Unit>::failure(UnauthenticatedException()));
  const BrokerCredential roles = credential.trimmed();
  // Checked after trimming, so roles made of spaces count as blank. A chart-only link may come
  // without any role.
  if (!chartOnly && roles.empty()) return done(Result<Unit>::failure(InvalidArgumentException()));
  repository_.link(broker, isDemo, chartOnly ? BrokerAccessMode::marketData : BrokerAccessMode::trade, roles,
                   [this, userId = *user, broker, isDemo, roles, chartOnly, done](Outcome<LinkedBrokerAccount> row) {
                     if (!row) return done(Result<Unit>::failure(brokerErrorOf(row.error())));
                     if (chartOnly) {
                       // A chart-only link trades nothing: no copy of a key stays for it.
                       removeCopy(userId, broker, isDemo);
                       return done(Result<Unit>::success({}));
                     }
                     // Without a secret store the backend link alone is the complete result.
                     if (secrets_ == nullptr) return done(Result<Unit>::success({}));
                     try {
                       // The trimmed roles are stored, the same values that were sent to the
                       // backend.
                       secrets_->write(userSecretKey(userId, secretName(broker, isDemo)), roles.toJson().dump());
                     } catch (const std::exception& e) {
                       const std::string detail = e.what();
                       AppLog::e("Failed to persist broker credentials to the secret store: " + detail, kBrokerServiceTag);
                       // The runner's key without the desktop's copy is half a link: undo it.
                       repository_.unlink(broker, isDemo, [done, detail](Outcome<int> undone) {
                         // A failed undo is only logged. The caller gets the persist failure in
                         // both cases, and gets it only after the undo has been answered.
                         if (!undone) AppLog::e("Failed to undo the broker link", kBrokerServiceTag, errorText(undone.error()));
                         done(Result<Unit>::failure(brokerPersistFailure(detail)));
                       });
                       return;
                     }
                     done(Result<Unit>::success({}));
                   });
}

// Does the backend half of a trading link and never touches the secret store, so a copy from an
// earlier link stays as it was. The same checks for a user and for blank roles apply.
void BrokerService::linkRunnerKey(SupportedBroker broker, bool isDemo, const BrokerCredential& credential, Done finished) {
  Done done = [this, broker, isDemo, finished](Result<Unit> result) {
    record(true, broker, isDemo, result ? nullptr : result.error());
    finished(std::move(result));
  };
  if (!repository_.currentUserId()) return done(Result<Unit>::failure(UnauthenticatedException()));
  const BrokerCredential roles = credential.trimmed();
  if (roles.empty()) return done(Result<Unit>::failure(InvalidArgumentException()));
  repository_.link(broker, isDemo, BrokerAccessMode::trade, roles, [done](Outcome<LinkedBrokerAccount> row) {
    if (!row) return done(Result<Unit>::failure(brokerErrorOf(row.error())));
    done(Result<Unit>::success({}));
  });
}

void BrokerService::syncBrokerAccounts(SupportedBroker broker, bool isDemo, Done done) {
  if (!repository_.currentUserId()) return done(Result<Unit>::failure(UnauthenticatedException()));
  // The query narrows by broker only, so the answer may hold both the demo and the live row; the
  // mode is matched in the loop. An empty answer falls through to the failure.
  repository_.fetchAccounts(broker, [isDemo, done](Outcome<std::vector<LinkedBrokerAccount>> rows) {
    if (!rows) return done(Result<Unit>::failure(brokerErrorOf(rows.error())));
    for (const auto& row : rows.value()) {
      if (row.isDemo == isDemo) return done(Result<Unit>::success({}));
    }
    done(Result<Unit>::failure(UnknownException(std::string("The linked account was not found"))));
  });
}

void BrokerService::unlinkBroker(SupportedBroker broker, bool isDemo, Done finished) {
  Done done = [this, broker, isDemo, finished](Result<Unit> result) {
    record(false, broker, isDemo, result ? nullptr : result.error());
    finished(std::move(result));
  };
  const auto user = repository_.currentUserId();
  // With nobody signed in there is no account to address, so this ends as success without a
  // backend call, and is recorded as a disconnect.
  if (!user) return done(Result<Unit>::success({}));
  repository_.unlink(broker, isDemo, [this, userId = *user, broker, isDemo, done](Outcome<int> removed) {
    // Done before the backend's answer is checked, so the key leaves this device even when the
    // backend call failed. If both sides fail, the backend's error is the one reported.
    const bool copyRemoved = removeCopy(userId, broker, isDemo);
    if (!removed) return done(Result<Unit>::failure(brokerErrorOf(removed.error())));
    if (!copyRemoved) {
      return done(Result<Unit>::failure(UnknownException(std::string("The desktop copy of the key could not be removed"))));
    }
    done(Result<Unit>::success({}));
  });
}

// Tries the cheapest answer first: public demos need no call, a missing user means no, then come
// the stored rows and last the runner. A failed read also answers false, so the result given here
// is always a success holding a yes or no.
void BrokerService::isBrokerConnected(const BrokerEnvKey& key, std::function<void(Result<bool>)> done) {
  if (isPublicDemo(key)) return done(Result<bool>::success(true));
  if (!repository_.currentUserId()) return done(Result<bool>::success(false));
  repository_.fetchAccounts(key.broker, [this, key, done](Outcome<std::vector<LinkedBrokerAccount>> rows) {
    if (!rows) return done(Result<bool>::success(false));
    for (const auto& row : rows.value()) {
      if (row.isDemo == key.isDemo) return done(Result<bool>::success(true));
    }
    // Reached only when no row has the wanted mode. A stored live row does not answer for demo, so
    // a demo key still depends on an online runner.
    repository_.hasOnlineRunner(key.broker, key.isDemo, [done](bool online) { done(Result<bool>::success(online)); });
  });
}

}  // namespace zedevid
