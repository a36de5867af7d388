/*
 * Sends the seen mark of a signed-in user to both stores and calls `leave` without waiting for
 * either answer; with nobody signed in it only leaves.
 */
#include "app/features/walkthrough/application/walkthrough_completion.h"

#include "app/features/authentication/application/account_services.h"
#include "app/features/authentication/application/auth_repository.h"
#include "domain/services/outcome.h"
#include "domain/logging/app_log.h"

namespace zedevid {

void completeWalkthrough(AuthRepository& auth, AccountServices& accounts, const std::function<void()>& leave) {
  if (const auto user = auth.currentUserId()) {
    accounts.users().markWalkthroughCompleted(*user, [] {});
    // A failure ends as a log line, since leaving does not depend on it.
    auth.markWalkthroughCompleted([](Outcome<AuthUser> result) {
      if (!result) AppLog::w("Failed to store the walkthrough as seen: " + errorText(result.error()), "WalkthroughController");
    });
  }
  if (leave) leave();
}

}  // namespace zedevid
