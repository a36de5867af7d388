#include "app/features/dashboard/application/dashboard_providers.h"

#include "app/features/authentication/application/auth_repository.h"
#include "app/features/authentication/application/authentication_providers.h"
#include "app/features/runner/application/account_providers.h"
#include "app/features/runner/application/runner_providers.h"

namespace zedevid {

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

}  // namespace zedevid
