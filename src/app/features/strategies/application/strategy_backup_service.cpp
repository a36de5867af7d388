#include "app/features/strategies/application/strategy_backup_service.h"

#include <set>

#include "domain/logging/app_log.h"

namespace zedevid {
namespace {

constexpr std::string_view kStrategyBackupTag = "StrategyBackupService";

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

struct StrategyBackupService::ImportRun {
  std::string userId;
  StrategyImportConflictMode mode;
  std::vector<StrategyByMarket> strategies;
  std::size_t next = 0;
  std::set<std::string> takenNames;
  std::set<std::string> takenIds;
  StrategyImportResult result;
  std::function<void(Outcome<StrategyImportResult>)> done;

  void fail(std::string message) {
    ++result.failedCount;
    result.messages.push_back(std::move(message));
  }
};

StrategyBackupService::StrategyBackupService(std::shared_ptr<StrategyBackupStore> store, StrategyFileDialogs dialogs,
                                             EventLoop& loop, std::function<std::string()> newId)
    : store_(std::move(store)), dialogs_(std::move(dialogs)), loop_(loop), newId_(std::move(newId)) {}

Json StrategyBackupService::buildBackupPayload(const std::vector<StrategyByMarket>& strategies) const {
  std::vector<Json> maps;
  maps.reserve(strategies.size());
  for (const auto& s : strategies) maps.push_back(s.toFullMap());
  return strategy_files::buildBackupPayload(maps, loop_.now());
}

Json StrategyBackupService::buildSingleStrategyPayload(const StrategyByMarket& strategy) const {
  return strategy_files::buildSinglePayload(strategy.toFullMap(), loop_.now());
}

void StrategyBackupService::readFull(std::shared_ptr<std::vector<StrategyByMarket>> given, std::size_t index,
                                     std::shared_ptr<std::vector<Json>> maps, std::function<void(std::exception_ptr)> done) {
  if (index == given->size()) return done(nullptr);
  store_->getFullStrategyByMarket(
      (*given)[index].id(), [this, given, index, maps, done](Outcome<std::optional<StrategyByMarket>> full) {
        if (!full) return done(full.error());
        // A strategy the store no longer finds is written as given.
        const StrategyByMarket& strategy = full.value() ? *full.value() : (*given)[index];
        try {
          maps->push_back(strategy.toFullMap());
        } catch (...) {
          return done(std::current_exception());
        }
        readFull(given, index + 1, maps, done);
      });
}

void StrategyBackupService::exportAllStrategies(const std::vector<StrategyByMarket>& strategies,
                                                std::function<void(bool)> done) {
  auto given = std::make_shared<std::vector<StrategyByMarket>>(strategies);
  auto maps = std::make_shared<std::vector<Json>>();
  readFull(given, 0, maps, [this, maps, done](std::exception_ptr error) {
    try {
      if (error) std::rethrow_exception(error);
      const DateTime now = loop_.now();
      const std::string bytes = strategy_files::fileText(strategy_files::buildBackupPayload(*maps, now));
      done(dialogs_.save(strategy_files::backupFileName(now), bytes));
    } catch (...) {
      AppLog::e("Error exporting strategy backup: " + errorText(std::current_exception()), kStrategyBackupTag);
      done(false);
    }
  });
}

void StrategyBackupService::exportSingleStrategy(const StrategyByMarket& strategy, std::function<void(bool)> done) {
  auto given = std::make_shared<std::vector<StrategyByMarket>>(std::vector<StrategyByMarket>{strategy});
  auto maps = std::make_shared<std::vector<Json>>();
  readFull(given, 0, maps, [this, maps, name = strategy.name(), done](std::exception_ptr error) {
    try {
      if (error) std::rethrow_exception(error);
      const DateTime now = loop_.now();
      const std::string bytes = strategy_files::fileText(strategy_files::buildSinglePayload(maps->front(), now));
      done(dialogs_.save(strategy_files::singleFileName(name, now), bytes));
    } catch (...) {
      AppLog::e("Error exporting single strategy: " + errorText(std::current_exception()), kStrategyBackupTag);
      done(false);
    }
  });
}

std::optional<PickedStrategyFile> StrategyBackupService::pickJsonFile() {
  try {
    return dialogs_.open();
  } catch (...) {
    AppLog::e("Error picking strategy backup file: " + errorText(std::current_exception()), kStrategyBackupTag);
    return std::nullopt;
  }
}

void StrategyBackupService::executeImport(const std::string& userId, StrategyImportConflictMode mode,
                                          std::vector<StrategyByMarket> strategies,
                                          std::function<void(Outcome<StrategyImportResult>)> done) {
  auto run = std::make_shared<ImportRun>();
  run->userId = userId;
  run->mode = mode;
  run->strategies = std::move(strategies);
  run->done = std::move(done);
  store_->getMyStrategies([this, run](Outcome<std::vector<StrategyByMarket>> mine) {
    if (!mine) return run->done(Outcome<StrategyImportResult>::failure(mine.error()));
    for (const auto& s : mine.value()) {
      run->takenNames.insert(strategy_files::nameKey(s.name()));
      run->takenIds.insert(s.id());
    }
    importNext(run);
  });
}

void StrategyBackupService::importNext(const std::shared_ptr<ImportRun>& run) {
  if (run->next == run->strategies.size()) return run->done(Outcome<StrategyImportResult>::success(run->result));
  const StrategyByMarket& source = run->strategies[run->next++];
  try {
    const bool ownId = !source.id().empty() && run->takenIds.count(source.id()) > 0;
    if (run->mode == StrategyImportConflictMode::overwrite && ownId) {
      store_->isStrategyLocked(source.id(), [this, run, source](Outcome<bool> locked) {
        if (!locked) {
          run->fail("Error saving " + quoted(source.name()) + ": " + errorText(locked.error()));
          return importNext(run);
        }
        if (locked.value()) {
          run->fail("Strategy " + quoted(source.name()) + " is currently active on a VPS runner and cannot be overwritten.");
          return importNext(run);
        }
        save(run, source, strategy_files::importOverwrite(source, run->userId));
      });
      return;
    }
    // Any id that is not the user's own is imported as a new strategy, never written over.
    save(run, source, strategy_files::importAsNew(source, run->userId, run->takenNames, newId_));
  } catch (...) {
    run->fail("Error saving " + quoted(source.name()) + ": " + errorText(std::current_exception()));
    importNext(run);
  }
}

void StrategyBackupService::save(const std::shared_ptr<ImportRun>& run, const StrategyByMarket& source,
                                 StrategyByMarket prepared) {
  const std::string name = prepared.name();
  const std::string id = prepared.id();
  store_->createStrategyByMarket(prepared, [this, run, source, name, id](std::exception_ptr error) {
    if (error) {
      run->fail("Error saving " + quoted(source.name()) + ": " + errorText(error));
    } else {
      ++run->result.importedCount;
      run->takenNames.insert(strategy_files::nameKey(name));
      run->takenIds.insert(id);
    }
    importNext(run);
  });
}

}  // namespace zedevid
