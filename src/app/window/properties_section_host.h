#pragma once

// The editor's Properties tab opens other features' dialogs (the indicator catalogue and settings,
// the market search, the AI key dialog); the window builds them here over its own services.

#include <functional>
#include <memory>

#include "app/features/chart/application/indicators_dialog_controller.h"
#include "app/features/strategy_editor/presentation/strategy_properties_sections.h"

namespace zedevid {

class LinkOpener;
class UserAiKeys;

struct PropertiesSectionHostDeps {
  // The window's container, made after the host.
  std::function<ProviderContainer&()> container;
  EventLoop* loop = nullptr;
  std::shared_ptr<IndicatorFavorites> favorites;
  IndicatorsDialogController::FetchPopularity popularity;
  std::shared_ptr<LinkOpener> urls;
  std::function<UserAiKeys&()> keys;
};

std::shared_ptr<const PropertiesSectionHost> makePropertiesSectionHost(PropertiesSectionHostDeps deps);

}  // namespace zedevid
