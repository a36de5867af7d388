#include "app/routing/route_table.h"
#include "app//features/data_management/presentation/data_management_pages.h"

#include "app/features/navigation/domain/navigation_texts.h"

namespace zedevid {

void registerDataManagementPages(PageRegistry& pages) {
  addTitledPlaceholder(pages, "importMarketData", navigation_texts::kImportMarketData);
}

}  // namespace zedevid
