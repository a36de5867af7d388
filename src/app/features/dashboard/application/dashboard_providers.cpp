/*
 * Creates the two dashboard controllers from the account, runner and sign-in services. Both are
 * kept alive, and both ask for the current user through a closure at the time of use, so a sign-in
 * after their creation is seen.
 */
#include "app/features/dashboard/application/dashboard_providers.h"

#include "app/features/authentication/application/account_services.h"
#include "app/features/authentication/application/auth_repository.h"
#include "app/features/authentication/application/authentication_providers.h"
#include "app/features/runner/application/account_providers.h"
#include "app/features/runner/application/runner_providers.h"

namespace zedevid {

// The three runner services are dereferenced here and must not be null. A null auth repository is
// allowed and reads as nobody signed in.
const Provider<std::shared_ptr<DashboardSafetyController>> dashboardSafetyControllerProvider(
    "dashboardSafetyControllerProvider",
    [](Ref& ref) {
      AuthRepository* auth = ref.watch(authRepositoryProvider);
      return std::make_shared<DashboardSafetyController>(
          *ref.watch(accountSnapshotServiceProvider), *ref.watch(runnerCommandWriterProvider),
          *ref.watch(runnerCommandsRepositoryProvider),
          [auth]() -> std::optional<std::string> { return auth ? auth->currentUserId() : std::nullopt; });
    },
    Lifetime::keepAlive);

// The answer is empty when nobody is signed in, a service is absent, the read fails or there is no
// profile. A caller can thus tell "not known" from a disclaimer that was not accepted.
const Provider<std::shared_ptr<TradingModeController>> tradingModeControllerProvider(
    "tradingModeControllerProvider",
    [](Ref& ref) {
      AuthRepository* auth = ref.watch(authRepositoryProvider);
      AccountServices* accounts = ref.watch(accountServicesProvider);
      return std::make_shared<TradingModeController>(
          [auth, accounts](std::function<void(std::optional<bool>)> answer) {
            const auto user = auth ? auth->currentUserId() : std::nullopt;
            if (!user || !accounts) return answer(std::nullopt);
            accounts->users().readUser(*user, [answer](Outcome<std::optional<AppUserModel>> profile) {
              if (!profile || !profile.value()) return answer(std::nullopt);
              answer(profile.value()->disclaimerAccepted);
            });
          });
    },
    Lifetime::keepAlive);

}  // namespace zedevid
