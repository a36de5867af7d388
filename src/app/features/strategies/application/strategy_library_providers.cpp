/*
 * Wires up the file side of the strategy library: reading the backup service builds it from the
 * dialogs, the backup store and the event loop, together with a generator of fresh ids. The backup
 * store is a thin adapter that passes calls on to the user's own strategy repository, so the
 * backup depends on a narrow interface and not on the repository itself. The dialogs entry has no
 * default and must be overridden before the backup service is first read.
 */
#include "app/features/strategies/application/strategy_library_providers.h"

#include <stdexcept>

#include "app/core/state/core_providers.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "domain/core/crypto.h"

namespace zedevid {

const Provider<std::shared_ptr<StrategyFileDialogs>> strategyFileDialogsProvider(
    "strategyFileDialogsProvider",
    [](Ref&) -> std::shared_ptr<StrategyFileDialogs> {
      throw std::logic_error("strategyFileDialogsProvider is given by the window");
    },
    Lifetime::keepAlive);

namespace {

// The user's own strategy store as the backup sees it.
class OwnStrategyBackupStore final : public StrategyBackupStore {
 public:
  explicit OwnStrategyBackupStore(std::shared_ptr<StrategyByMarketRepository> repository) : repository_(std::move(repository)) {}
  void getFullStrategyByMarket(const std::string& id, std::function<void(Outcome<std::optional<StrategyByMarket>>)> done) override {
    repository_->getFullStrategyByMarket(id, std::move(done));
  }
  void getMyStrategies(std::function<void(Outcome<std::vector<StrategyByMarket>>)> done) override {
    repository_->getMyStrategies(std::move(done));
  }
  void isStrategyLocked(const std::string& id, std::function<void(Outcome<bool>)> done) override {
    repository_->isStrategyLocked(id, std::move(done));
  }
  void createStrategyByMarket(const StrategyByMarket& strategy, std::function<void(std::exception_ptr)> done) override {
    repository_->createStrategyByMarket(strategy, [done = std::move(done)](Outcome<StrategyByMarket> saved) {
      // The backup only needs to know whether the write worked, so the stored strategy is dropped:
      // null means success, otherwise the failure is handed on.
      done(saved ? nullptr : saved.error());
    });
  }

 private:
  std::shared_ptr<StrategyByMarketRepository> repository_;
};

}  // namespace

const Provider<std::shared_ptr<StrategyBackupStore>> strategyBackupStoreProvider(
    "strategyBackupStoreProvider",
    [](Ref& ref) -> std::shared_ptr<StrategyBackupStore> {
      return std::make_shared<OwnStrategyBackupStore>(ref.watch(myStrategyRepositoryProvider));
    },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<StrategyBackupService>> strategyBackupServiceProvider(
    "strategyBackupServiceProvider",
    [](Ref& ref) {
      // Both pointers are dereferenced here, so the window's dialogs and the event loop must be
      // non-null.
      return std::make_shared<StrategyBackupService>(ref.watch(strategyBackupStoreProvider),
                                                     *ref.watch(strategyFileDialogsProvider), *ref.watch(eventLoopProvider),
                                                     [] { return uuidV4(); });
    },
    Lifetime::keepAlive);

}  // namespace zedevid
