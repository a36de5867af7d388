#pragma once

// The strategy editor's route: the forge screen of the strategy the route names. The page takes the window's
// builder controller, through which the editor writes a strategy.

#include <functional>
#include <optional>
#include <string>

#include "app/core/state/provider_container.h"
#include "app/core/widgets/page_registry.h"
#include "app/routing/navigator.h"
#include "domain/candles/resolution.h"

namespace zedevid {

struct ForgeExtraTab;
class Screen;
class TradeController;

// `extraTab`: a tab another feature adds to every editor (none without).
void registerStrategyEditorPages(PageRegistry& pages, ProviderContainer& container, Navigator& navigator,
                                 std::function<ForgeExtraTab()> extraTab = {});
// The editor of one strategy as the route builds it, for a pane of another screen; read-only shows
// the strategy without editing (the workspace's strategy view). With `engine` the editor works on
// it (its owner keeps it) instead of building one.
Screen* makeStrategyEditor(ProviderContainer& container, Navigator& navigator, const std::string& strategyId, QWidget* parent,
                           std::function<ForgeExtraTab()> extraTab = {}, bool readOnly = false,
                           TradeController* engine = nullptr, std::optional<Resolution> chartResolution = std::nullopt);

}  // namespace zedevid
