#include "app/features/runner/application/runner_providers.h"

#include "app/core/state/core_providers.h"
#include "app/features/authentication/application/auth_repository.h"
#include "app/features/authentication/application/authentication_providers.h"

namespace zedevid {

const Provider<std::shared_ptr<SystemStatusController>> systemStatusProvider(
    "systemStatusProvider",
    [](Ref& ref) -> std::shared_ptr<SystemStatusController> {
      AuthRepository* auth = ref.watch(authRepositoryProvider);
      auto controller = std::make_shared<SystemStatusController>(
          *ref.watch(eventLoopProvider), *ref.watch(supabaseServiceProvider), [auth] { return auth->currentUserId(); });
      controller->start();
      return controller;
    },
    Lifetime::keepAlive);

}  // namespace zedevid
