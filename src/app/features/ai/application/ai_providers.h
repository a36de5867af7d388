#pragma once

// The AI features' entries: the repository of the chat, the AI manager's logs and settings over the
// window's gateway, and the autonomous switch's controller, kept for the window's life.

#include <memory>
#include <vector>

#include "app/core/state/provider_container.h"
#include "app/features/ai/application/ai_engine_choice.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/ai/application/youtube_import.h"
#include "app/features/ai/data/ai_strategy_repository.h"

namespace zedevid {

extern const Provider<std::shared_ptr<AiStrategyRepository>> aiStrategyRepositoryProvider;

// The AI manager settings' writes through the window's repository; a stored change refreshes the
// strategy's readers (the full strategy and the markets it is recommended for).
AiManagerStore aiManagerStore(ProviderContainer& container);
// The copilot's model pick, shared by the window's copilots.
extern const Provider<std::shared_ptr<SelectedAiEngine>> selectedAiEngineProvider;
// The chat input's video import, for the window's life. Without the window's transcript source
// every import ends with the not-configured sentence.
extern const Provider<std::shared_ptr<YoutubeImportController>> youtubeImportControllerProvider;

// What the AI feature fills in for the features below it: the strategies' AI logs are read from
// its repository, and their AI manager's writes go to it. The window's container takes these.
std::vector<Override> aiOverrides();

}  // namespace zedevid
