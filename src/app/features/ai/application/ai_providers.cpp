#include "app/features/ai/application/ai_providers.h"

#include "app/core/state/core_providers.h"

namespace zedevid {

const Provider<std::shared_ptr<AiStrategyRepository>> aiStrategyRepositoryProvider(
    "aiStrategyRepositoryProvider",
    [](Ref& ref) { return std::make_shared<AiStrategyRepository>(*ref.watch(supabaseServiceProvider)); },
    Lifetime::keepAlive);

}  // namespace zedevid
