#include "app/routing/route_table.h"
#include "app//features/brokers/presentation/brokers_pages.h"

#include "app/features/navigation/domain/navigation_texts.h"

namespace zedevid {

void registerBrokersPages(PageRegistry& pages) {
  addTitledPlaceholder(pages, "brokerIntegration", navigation_texts::kConnectBroker);
}

}  // namespace zedevid
