/*
 * Connects the data management screens to the app: the import page is registered under its route
 * name, and the downloader dialog is opened over a parent window, each taking its controller from
 * the provider container at the moment it is built.
 */
#include "app/features/data_management/presentation/data_management_pages.h"

#include "app/features/data_management/application/data_management_providers.h"
#include "app/features/data_management/presentation/import_market_data_screen.h"
#include "app/routing/route_table.h"

namespace zedevid {

void registerDataManagementPages(PageRegistry& pages, ProviderContainer& container, std::function<void()> back) {
  // The container is captured by reference and must outlive this page builder; `back` is copied
  // into it.
  pages.addPage("importMarketData", [&container, back](const RouteMatch&) -> QWidget* {
    return new ImportMarketDataScreen(container.read(marketDataImportControllerProvider), back);
  });
}

void openHistoricalDataDownloader(QWidget* parent, ProviderContainer& container, Resolution resolution,
                                  const StrategyByMarket* strategy, Language language,
                                  HistoricalDataDownloaderDialog::OnInject onInject) {
  // The dialog keeps a reference to this platform's loop until it closes.
  const auto platform = container.read(historyPlatformProvider);
  showHistoricalDataDownloaderDialog(parent, container.read(historicalDataDownloaderControllerProvider(resolution)),
                                     *platform->loop, strategy, language, std::move(onInject));
}

}  // namespace zedevid
