#include "app/features/market_data/presentation/market_search_anchor.h"

namespace zedevid {

MarketSearchAnchor::MarketSearchAnchor(ProviderContainer& container, QWidget* host, Config config)
    : container_(container), host_(host), config_(std::move(config)) {
  proxy_.setOnOpenView([this] { showMarketSearchDialogAction(); });
}

void MarketSearchAnchor::showMarketSearchDialogAction() {
  if (host_.isNull() || context_.style == nullptr) return;
  const std::weak_ptr<int> alive = alive_;
  auto onSelected = config_.onSelected;
  showSymbolSearchDialog(
      host_->window(), container_, context_, config_.broker, proxy_.text(),
      // The host may be gone by the time a market is picked (the route was rebuilt under the
      // open dialog); its handler holds the host.
      [onSelected, alive](const MarketData& market) {
        if (!alive.expired() && onSelected) onSelected(market);
      },
      config_.searchFunction, [this, alive](std::optional<MarketData> picked) {
        if (alive.expired() || !picked) return;
        proxy_.closeView(picked->epic());
      });
}

}  // namespace zedevid
