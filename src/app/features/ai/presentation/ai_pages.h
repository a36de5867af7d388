#pragma once

// The AI copilot's pages: the strategy hub route shows the list and the copilot as tabs
// ("?mode=copilot" opens the copilot). Each copilot tab holds a conversation of its own, dropped
// with the tab.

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
  // The community library ("?mode=community" or "library", any case); none: the list instead.
  std::function<Screen*(const RouteMatch& match)> community;
};

void registerAiPages(PageRegistry& pages, AiPagesDeps deps);

}  // namespace zedevid
