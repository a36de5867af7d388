#pragma once

// The AI features' entries: the repository of the AI manager's logs over the window's gateway,
// kept for the window's life.

#include <memory>

#include "app/core/state/provider_container.h"
#include "app/features/ai/data/ai_strategy_repository.h"

namespace zedevid {

extern const Provider<std::shared_ptr<AiStrategyRepository>> aiStrategyRepositoryProvider;

}  // namespace zedevid
