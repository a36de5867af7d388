#include "app/routing/route_table.h"
#include "app//features/community/presentation/community_pages.h"

#include "app/features/navigation/domain/navigation_texts.h"

namespace zedevid {

void registerCommunityPages(PageRegistry& pages) {
  addTitledPlaceholder(pages, "discovery", navigation_texts::kStrategyHub);
}

}  // namespace zedevid
