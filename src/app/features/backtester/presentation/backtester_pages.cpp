#include "app/routing/route_table.h"
#include "app//features/backtester/presentation/backtester_pages.h"

#include "app/features/navigation/domain/navigation_texts.h"

namespace zedevid {

void registerBacktesterPages(PageRegistry& pages) {
  addTitledPlaceholder(pages, "backtester", navigation_texts::kBacktester);
}

}  // namespace zedevid
