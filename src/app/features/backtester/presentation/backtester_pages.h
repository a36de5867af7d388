#pragma once

// The backtester's route: "/backtester" with the optional query values strategyId, epic and
// resolution (a text naming no resolution reads as HOUR).

#include <functional>
#include <optional>
#include <vector>

#include "app/core/state/provider_container.h"
#include "app/core/widgets/page_registry.h"
#include "app/features/backtester/presentation/backtester_screen.h"

namespace zedevid {

struct RouteMatch;

BacktesterRouteParams backtesterRouteParams(const RouteMatch& match);
// The linked broker accounts as they change (none while unknown), from the first call on, until the
// subscription ends; the brokers feature above this one answers.
using LinkedBrokersWatch =
    std::function<Subscription(std::function<void(std::optional<std::vector<BrokerEnvKey>>)> changed)>;

// `chartCanvas` draws the results' candle chart; `downloader` opens the historical data downloader from the CSV
// section; `linkedBrokers` adds the linked accounts' history sources.
// `runner` puts the tested strategy on a runner from the results' Paper Trade and Deploy buttons.
void registerBacktesterPages(PageRegistry& pages, ProviderContainer& container, BacktestChartCanvasFactory chartCanvas,
                             BacktesterDownloaderOpener downloader = {}, LinkedBrokersWatch linkedBrokers = {},
                             std::shared_ptr<StrategyRunnerActions> runner = {});

}  // namespace zedevid
