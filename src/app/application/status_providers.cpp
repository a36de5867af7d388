#include "app/application/status_providers.h"

#include "app/application/window_services.h"

namespace zedevid {

const Provider<std::shared_ptr<SystemStatusController>> systemStatusProvider(
    "systemStatusProvider",
    [](Ref& ref) -> std::shared_ptr<SystemStatusController> {
      WindowServices* services = ref.watch(windowServicesProvider).get();
      auto controller = std::make_shared<SystemStatusController>(services->loop(), services->gateway(), [services] {
        return services->auth().currentUserId();
      });
      controller->start();
      return controller;
    },
    Lifetime::keepAlive);

}  // namespace zedevid
