#pragma once

// The strategy hub's pages: the hub route shows the list, the copilot, the video importer and the
// community library as tabs ("?mode=copilot" opens the copilot, "?mode=community" or "library" the
// library); the discovery route opens the hub on the library. Each copilot tab holds a conversation of
// its own, dropped with the tab.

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
};

void registerAiPages(PageRegistry& pages, AiPagesDeps deps);

}  // namespace zedevid
