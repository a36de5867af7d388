#pragma once

// The strategy hub's pages: the hub route shows the list, the video importer and the community
// library as tabs, and the copilot; its "mode" parameter picks one ("forge", "copilot", "youtube",
// "community" ...), else the hub shows what it showed last. The discovery route opens the hub on the
// library. Each copilot body holds a conversation of its own, dropped with the hub.

#include <functional>
#include <memory>

#include "app/core/widgets/page_registry.h"
#include "app/features/ai/presentation/ai_copilot_screen.h"

namespace zedevid {

struct AiPagesDeps {
  // The strategy list tab; `createWithAi` switches the hub to the copilot.
  std::function<Screen*(std::function<void()> createWithAi)> listTab;
  // A copilot for a new conversation (its `chat` set).
  std::function<AiCopilotDeps()> copilot;
  // The copilot page the hub shows instead of the bare conversation (the dashboard's copilot tab);
  // none shows the conversation alone.
  std::function<Screen*(QWidget* parent)> copilotPage;
  // The video importer (the window's one controller); none: no importer tab.
  std::function<Screen*(QWidget* parent)> importer;
  // The community library's explorer for a route (its "strategyId" opens the following view); none: no
  // library tab.
  std::function<Screen*(const RouteMatch& match)> community;
  // The hub's back action, after the list is back: clears the selected strategy.
  std::function<void()> back;
};

void registerAiPages(PageRegistry& pages, AiPagesDeps deps);

}  // namespace zedevid
