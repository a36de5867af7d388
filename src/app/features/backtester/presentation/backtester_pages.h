#pragma once

// The backtester's route: "/backtester" with the optional query values strategyId, epic and
// resolution (a text naming no resolution reads as HOUR).

#include "app/core/state/provider_container.h"
#include "app/core/widgets/page_registry.h"
#include "app/features/backtester/presentation/backtester_screen.h"

namespace zedevid {

struct RouteMatch;

BacktesterRouteParams backtesterRouteParams(const RouteMatch& match);
// `chartCanvas` draws the results' candle chart; `downloader` opens the historical data downloader from the CSV
// section.
void registerBacktesterPages(PageRegistry& pages, ProviderContainer& container, BacktestChartCanvasFactory chartCanvas,
                             BacktesterDownloaderOpener downloader = {});

}  // namespace zedevid
