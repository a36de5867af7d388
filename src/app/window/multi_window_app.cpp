#include "app/window/multi_window_app.h"

#include "domain/services/url.h"

#include "app/features/market_data/application/market_search_providers.h"

namespace zedevid {

SubWindowSetup runMultiWindowApp(const std::string& windowId, const Json& arguments) {
  SubWindowSetup setup;
  setup.start = parseSubWindowStart(windowId, arguments);
  setup.overrides = subWindowOverrides(setup.start);
  // A workspace window opens on its account's workspace, a chart window on its market's chart.
  // A saved layout named by the start opens on its own route.
  const std::string profile = setup.start.profileId && !setup.start.profileId->empty() ? "/" + percentEncode(*setup.start.profileId) : "";
  setup.initialLocation = setup.start.isWorkspace()
                              ? "/broker-workspace/" + std::string(enumName(setup.start.broker)) + profile +
                                    (setup.start.isDemo ? "" : "?demo=false")
                              : "/chart-window";
  return setup;
}

}  // namespace zedevid
