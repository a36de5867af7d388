#include "app/features/strategies/application/strategy_library_providers.h"

#include <stdexcept>

#include "app/core/state/core_providers.h"
#include "domain/core/crypto.h"

namespace zedevid {

const Provider<std::shared_ptr<StrategyFileDialogs>> strategyFileDialogsProvider(
    "strategyFileDialogsProvider",
    [](Ref&) -> std::shared_ptr<StrategyFileDialogs> {
      throw std::logic_error("strategyFileDialogsProvider is given by the window");
    },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<StrategyBackupStore>> strategyBackupStoreProvider(
    "strategyBackupStoreProvider",
    [](Ref&) -> std::shared_ptr<StrategyBackupStore> {
      throw std::logic_error("strategyBackupStoreProvider has no store yet");
    },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<StrategyBackupService>> strategyBackupServiceProvider(
    "strategyBackupServiceProvider",
    [](Ref& ref) {
      return std::make_shared<StrategyBackupService>(ref.watch(strategyBackupStoreProvider),
                                                     *ref.watch(strategyFileDialogsProvider), *ref.watch(eventLoopProvider),
                                                     [] { return uuidV4(); });
    },
    Lifetime::keepAlive);

}  // namespace zedevid
