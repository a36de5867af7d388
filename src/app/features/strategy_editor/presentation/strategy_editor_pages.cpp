/*
 * Builds the strategy editor screen, on a trade controller the caller hands in or on one the
 * screen makes itself, and registers the page that opens it. Both ways in pass through
 * makeStrategyEditor, which brings up the shared services before it picks the screen and its
 * navigation callback.
 */
#include "app/features/strategy_editor/presentation/strategy_editor_pages.h"

#include "app/features/strategy_editor/application/indicator_deletion_guard.h"
#include "app/features/strategy_editor/application/strategy_builder_controller.h"
#include "app/features/strategy_editor/application/strategy_properties_controller.h"
#include "app/features/strategy_editor/domain/composite_reference_discovery.h"
#include "app/features/strategy_editor/presentation/strategy_forge_screen.h"
#include "app/routing/route_table.h"

namespace zedevid {

namespace {
// Built with the first editor, kept for the window's life: the operations, the indicator guard and
// the reference discovery every editor dialog shares.
void holdEditorServices(ProviderContainer& container) {
  container.notifier(strategyBuilderControllerProvider);
  container.read(indicatorDeletionGuardProvider);
  compositeReferenceDiscoveryService();
  container.notifier(strategyPropertiesControllerProvider);
}
}  // namespace

Screen* makeStrategyEditor(ProviderContainer& container, Navigator& navigator, const std::string& strategyId, QWidget* parent,
                           std::function<ForgeExtraTab()> extraTab, bool readOnly, TradeController* engine,
                           std::optional<Resolution> chartResolution) {
  holdEditorServices(container);
  if (engine != nullptr) {
    // An extraTab without a target is a normal argument, but calling it would throw, so a default
    // ForgeExtraTab takes its place.
    return new StrategyByMarketInitPanelWidget(container, strategyId, *engine, readOnly, chartResolution, parent,
                                               [&navigator](const std::string& location) { navigator.go(location); },
                                               extraTab ? extraTab() : ForgeExtraTab{});
  }
  // The chart opened from the editor goes over it, so its Back returns to the editor.
  auto go = [&navigator](const std::string& location) {
    // rfind from position 0 tests for a prefix: "/broker-workspace/..." is pushed, while
    // "/backtester?..." goes through go.
    if (location.rfind("/broker-workspace", 0) == 0 && !navigator.isWorkspaceWindow()) return navigator.push(location);
    navigator.go(location);
  };
  return new StrategyForgeScreen(container, strategyId, parent, std::move(go), extraTab ? extraTab() : ForgeExtraTab{}, readOnly);
}

void registerStrategyEditorPages(PageRegistry& pages, ProviderContainer& container, Navigator& navigator,
                                 std::function<ForgeExtraTab()> extraTab) {
  // Holds the container and navigator by reference, so both must outlive the registered page.
  pages.addPage("strategyBuilder", [&container, &navigator, extraTab](const RouteMatch& match) -> QWidget* {
    // A route without strategyId gives an empty id, for which the screen shows that no strategy is
    // selected.
    return makeStrategyEditor(container, navigator, match.queryParameter("strategyId").value_or(""), nullptr, extraTab);
  });
}

}  // namespace zedevid
