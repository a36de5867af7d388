/*
 * Defines the keep-alive provider under which the charts find the workspace on screen, empty until
 * overridden.
 */
#include "app/features/chart/application/active_workspace.h"

namespace zedevid {

const NotifierProvider<ActiveWorkspaceNotifier> activeBrokerWorkspaceProvider("activeBrokerWorkspaceProvider",
                                                                              Lifetime::keepAlive);

}  // namespace zedevid
