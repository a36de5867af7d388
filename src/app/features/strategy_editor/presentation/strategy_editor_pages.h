#pragma once

// The strategy editor's route: the forge screen of the strategy the route names. The page takes the window's
// builder controller, through which the editor writes a strategy.

#include <functional>

#include "app/core/state/provider_container.h"
#include "app/core/widgets/page_registry.h"
#include "app/features/strategy_editor/presentation/recommended_markets_section.h"
#include "app/routing/navigator.h"

namespace zedevid {

struct ForgeExtraTab;

// `extraTab`: a tab another feature adds to every editor (none without); `pickMarket`: the market
// search of the Properties tab's markets section.
void registerStrategyEditorPages(PageRegistry& pages, ProviderContainer& container, Navigator& navigator,
                                 std::function<ForgeExtraTab()> extraTab = {}, MarketPicker pickMarket = {});

}  // namespace zedevid
