#pragma once

// The market-data import route ("/settings/import-market-data").

#include <functional>

#include "app/core/state/provider_container.h"
#include "app/core/widgets/page_registry.h"
#include "app/features/data_management/presentation/historical_data_downloader_dialog.h"

namespace zedevid {

// `back` leaves the screen (after a clean import).
void registerDataManagementPages(PageRegistry& pages, ProviderContainer& container, std::function<void()> back);

// Opens the historical data downloader modally over `parent` with the window's controller of
// `resolution`, and returns when it closes.
void openHistoricalDataDownloader(QWidget* parent, ProviderContainer& container, Resolution resolution,
                                  const StrategyByMarket* strategy, Language language,
                                  HistoricalDataDownloaderDialog::OnInject onInject);

}  // namespace zedevid
