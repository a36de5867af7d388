#include "app/routing/route_table.h"
#include "app//features/workspace/presentation/workspace_pages.h"

#include "app/features/navigation/domain/navigation_texts.h"

namespace zedevid {

void registerWorkspacePages(PageRegistry& pages, bool subWindow) {
  addTitledPlaceholder(pages, "brokerWorkspace",
                       subWindow ? navigation_texts::kWorkspaceWindow : navigation_texts::kBrokerWorkspace);
  addTitledPlaceholder(pages, "brokerWorkspaceProfile", navigation_texts::kBrokerWorkspace);
}

}  // namespace zedevid
