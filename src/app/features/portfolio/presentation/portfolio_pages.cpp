#include "app/routing/route_table.h"
#include "app//features/portfolio/presentation/portfolio_pages.h"

#include "app/features/navigation/domain/navigation_texts.h"

namespace zedevid {

void registerPortfolioPages(PageRegistry& pages) {
  addTitledPlaceholder(pages, "portfolio", navigation_texts::kPortfolio);
}

}  // namespace zedevid
