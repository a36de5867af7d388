/*
 * Adds one page to the registry; its builder runs later and reads the container through a captured
 * reference, so the container must outlive the registered page builder.
 */
#include "app/routing/route_table.h"
#include "app//features/notifications/presentation/notifications_pages.h"

#include "app/features/notifications/application/notifications_providers.h"
#include "app/features/notifications/presentation/notification_center_screen.h"

namespace zedevid {

void registerNotificationsPages(PageRegistry& pages, ProviderContainer& container) {
  pages.addPage("notificationCenter", [&container](const RouteMatch&) -> QWidget* {
    return new NotificationCenterScreen(*container.read(notificationServiceProvider));
  });
}

}  // namespace zedevid
