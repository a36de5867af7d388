/*
 * Builds the set of callbacks through which the Properties tab opens dialogs of other features and
 * asks about AI keys. The callbacks share one copy of the dependencies and reach the container and
 * the keys through functions called at the moment of use. What the user picks or changes comes
 * back through functions the caller passes in.
 */
#include "app/window/properties_section_host.h"

#include <QDialog>

#include "app/core/theme/theme_style.h"
#include "app/features/ai/data/ai_keys.h"
#include "app/features/ai/presentation/ai_keys_tile.h"
#include "app/features/chart/presentation/indicator_settings_dialog.h"
#include "app/features/chart/presentation/indicators_dialog.h"
#include "app/features/market_data/application/market_search_actions.h"
#include "app/features/market_data/presentation/symbol_search_dialog.h"
#include "domain/core/text.h"

namespace zedevid {

std::shared_ptr<const PropertiesSectionHost> makePropertiesSectionHost(PropertiesSectionHostDeps deps) {
  // Shared by the lambdas below, so it lives as long as any of them does. container is called only
  // inside them, since the window's container is made after the host.
  auto d = std::make_shared<PropertiesSectionHostDeps>(std::move(deps));
  auto host = std::make_shared<PropertiesSectionHost>();
  host->openCatalogue = [d](QWidget* parent, PropertiesSectionHost::IndicatorList current, Language language,
                            std::function<void(const PropertiesSectionHost::IndicatorList&)> changed) -> QDialog* {
    auto controller = std::make_unique<IndicatorsDialogController>(*d->loop, std::move(current), d->favorites, d->popularity);
    if (d->favorites) d->favorites->refresh();
    auto* dialog = new IndicatorsDialog(std::move(controller), std::move(changed), language, *d->loop, d->urls, parent);
    // Qt deletes the dialog once it closes, so the returned pointer is good only until then.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
  };
  host->openSettings = [d](QWidget* parent, IndicatorSettings settings, IndicatorsHandler& handler,
                           std::vector<Resolution> timeframes, Language language,
                           std::function<void(std::optional<IndicatorSettings>)> finished) -> QDialog* {
    auto* dialog = new IndicatorSettingsDialog(std::move(settings), handler, std::move(timeframes), language, *d->loop,
                                               nullptr, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOnFinished(std::move(finished));
    dialog->show();
    return dialog;
  };
  host->openMarketSearch = [d](QWidget* parent, SupportedBroker broker, const std::string& query, const ScreenContext& context,
                               std::function<void(const std::string&, const std::string&)> chosen) {
    ProviderContainer& container = d->container();
    // One coordinator per opened search, kept alive by the search function and the last callback,
    // which both hold it.
    auto coordinator = std::make_shared<WorkspaceSearchCoordinator>(*d->loop);
    ProviderContainer* c = &container;
    MarketSearchFunction search([coordinator, broker, c](const std::string& q, MarketSearchFunction::Done done) {
      // performMarketSearchAction hands over a plain list, so the dialog receives each answer as a
      // success.
      performMarketSearchAction(broker, *coordinator, q, *c,
                                [done](MarketList markets) { done(Outcome<MarketList>::success(std::move(markets))); });
    });
    ScreenContext styled = context;
    // A context without a style gets the theme's style, read when the dialog opens.
    if (styled.style == nullptr) styled.style = container.read(themeStyleProvider);
    showSymbolSearchDialog(
        parent, container, styled, broker, query,
        [chosen](const MarketData& market) {
          if (chosen) chosen(market.epic(), market.instrumentName());
        },
        search, [coordinator](std::optional<MarketData>) {});
  };
  host->hasKey = [d](AiProviderType provider) {
    // A key of nothing but blanks counts as no key.
    const auto key = d->keys().key(provider);
    return key && !trim(*key).empty();
  };
  host->listenKeys = [d](std::function<void()> changed) {
    return d->keys().changes().listen([changed](int) { changed(); });
  };
  host->openKeyDialog = [d](QWidget* parent, const ScreenContext& context, AiProviderType provider) {
    ScreenContext styled = context;
    if (styled.style == nullptr) styled.style = d->container().read(themeStyleProvider);
    showAiKeyDialog(parent, d->keys(), styled, provider);
  };
  return host;
}

}  // namespace zedevid
