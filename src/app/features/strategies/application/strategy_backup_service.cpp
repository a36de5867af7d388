/*
 * Turns strategies into JSON files and reads them back into the user's store through callbacks.
 * Both exports pass through one reader that fetches complete strategies, up to four at a time, and
 * hand the finished text to the save dialog. An import collects the names and ids the user already
 * has, then works through its strategies strictly one by one, because each saved strategy adds to
 * those sets before the next is prepared. The progress of an export or import lives in a shared
 * object that the pending callbacks keep alive.
 */
#include "app/features/strategies/application/strategy_backup_service.h"

#include <algorithm>
#include <optional>

#include <set>

#include "domain/logging/app_log.h"

namespace zedevid {
namespace {

constexpr std::string_view kStrategyBackupTag = "StrategyBackupService";

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

// One import from start to end. `next` is the index of the strategy to take up next, and the two
// sets hold what the user has stored, including what this run has saved so far.
struct StrategyBackupService::ImportRun {
  std::string userId;
  StrategyImportConflictMode mode;
  std::vector<StrategyByMarket> strategies;
  std::size_t next = 0;
  std::set<std::string> takenNames;
  std::set<std::string> takenIds;
  StrategyImportResult result;
  std::function<void(Outcome<StrategyImportResult>)> done;

  // Counts the failure and stores its message together, so `messages` has one entry per failed
  // strategy, in import order.
  void fail(std::string message) {
    ++result.failedCount;
    result.messages.push_back(std::move(message));
  }
};

StrategyBackupService::StrategyBackupService(std::shared_ptr<StrategyBackupStore> store, StrategyFileDialogs dialogs,
                                             EventLoop& loop, std::function<std::string()> newId)
    : store_(std::move(store)), dialogs_(std::move(dialogs)), loop_(loop), newId_(std::move(newId)) {}

// Works from the strategies as given, without reading the store, unlike the two exports, which
// fetch the full versions first.
Json StrategyBackupService::buildBackupPayload(const std::vector<StrategyByMarket>& strategies) const {
  std::vector<Json> maps;
  maps.reserve(strategies.size());
  for (const auto& s : strategies) maps.push_back(s.toFullMap());
  return strategy_files::buildBackupPayload(std::move(maps), loop_.now());
}

Json StrategyBackupService::buildSingleStrategyPayload(const StrategyByMarket& strategy) const {
  return strategy_files::buildSinglePayload(strategy.toFullMap(), loop_.now());
}

// A few strategies are read at once (each read is a few round trips); the results keep the given order.
void StrategyBackupService::readFull(std::shared_ptr<std::vector<StrategyByMarket>> given, std::size_t index,
                                     std::shared_ptr<std::vector<StrategyByMarket>> full,
                                     std::function<void(std::exception_ptr)> done) {
  // With six strategies, four reads start at once and each of the first two answers starts one
  // more. The export ends with the sixth answer.
  constexpr std::size_t kReadsAtOnce = 4;
  struct Reads {
    // `read` has one slot per strategy, filled in whatever order the answers come. `done` doubles
    // as the running flag: once it is empty the outcome has been delivered and later answers are
    // ignored.
    std::shared_ptr<std::vector<StrategyByMarket>> given;
    std::vector<std::optional<StrategyByMarket>> read;
    std::shared_ptr<std::vector<StrategyByMarket>> full;
    std::size_t next = 0;
    std::size_t inFlight = 0;
    std::size_t finished = 0;
    std::function<void(std::exception_ptr)> done;
    std::function<void()> launch;
  };
  auto reads = std::make_shared<Reads>();
  reads->given = std::move(given);
  // One slot for each strategy from `index` on: five given with index 2 makes three slots, and
  // slot 0 belongs to the third strategy. An index past the end gives no slots instead of wrapping
  // below zero.
  reads->read.resize(reads->given->size() - std::min(index, reads->given->size()));
  reads->full = std::move(full);
  reads->next = 0;
  reads->done = std::move(done);
  if (reads->read.empty()) return reads->done(nullptr);
  const std::size_t offset = index;
  // Empties `done` before calling it, so the first failure is the one reported and no further read
  // starts.
  auto fail = [](const std::shared_ptr<Reads>& r, std::exception_ptr error) {
    auto finished = std::move(r->done);
    r->done = nullptr;
    r->launch = nullptr;
    finished(error);
  };
  // The function is stored inside `Reads`, so a strong pointer here would make the object own
  // itself and never be freed. The pending answers hold it strongly instead.
  reads->launch = [this, weak = std::weak_ptr<Reads>(reads), offset, fail] {
    auto r = weak.lock();
    if (!r) return;
    // `done` is tested on every round because an answer may arrive inside the store call itself
    // and end the export while this loop is still running.
    while (r->done && r->inFlight < kReadsAtOnce && r->next < r->read.size()) {
      const std::size_t i = r->next++;
      ++r->inFlight;
      const std::string id = (*r->given)[offset + i].id();
      store_->getFullStrategyByMarket(id, [r, i, offset, fail](Outcome<std::optional<StrategyByMarket>> full) {
        --r->inFlight;
        if (!r->done) return;  // an earlier read failed the export
        if (!full) return fail(r, full.error());
        // A strategy the store no longer finds is written as given.
        r->read[i] = full.value() ? *full.value() : (*r->given)[offset + i];
        // Counts answers, not launches: the last slot can be requested while earlier ones are
        // still open, so `next` reaching the end doesn't mean that every slot is filled.
        if (++r->finished < r->read.size()) {
          if (r->launch) r->launch();
          return;
        }
        // Every slot is filled by now, so each can be dereferenced, and walking them by index
        // restores the given order.
        for (auto& s : r->read) r->full->push_back(std::move(*s));
        auto finished = std::move(r->done);
        r->done = nullptr;
        r->launch = nullptr;
        finished(nullptr);
      });
    }
  };
  reads->launch();
}

void StrategyBackupService::exportAllStrategies(const std::vector<StrategyByMarket>& strategies,
                                                std::function<void(bool)> done) {
  // The list is copied because the reads may outlast the caller's reference. An empty list goes
  // straight on to the save dialog with a backup of no strategies.
  auto given = std::make_shared<std::vector<StrategyByMarket>>(strategies);
  auto full = std::make_shared<std::vector<StrategyByMarket>>();
  readFull(given, 0, full, [this, full, done](std::exception_ptr error) {
    try {
      // Rethrowing sends a failed read down the same path as an error from building the text or
      // from the dialog: logged, then answered with false.
      if (error) std::rethrow_exception(error);
      // One reading of the clock serves both the content and the file name, so the two agree.
      const DateTime now = loop_.now();
      const std::string bytes = strategy_files::backupFileText(*full, now);
      done(dialogs_.save(strategy_files::backupFileName(now), bytes));
    } catch (...) {
      AppLog::e("Error exporting strategy backup: " + errorText(std::current_exception()), kStrategyBackupTag);
      done(false);
    }
  });
}

void StrategyBackupService::exportSingleStrategy(const StrategyByMarket& strategy, std::function<void(bool)> done) {
  auto given = std::make_shared<std::vector<StrategyByMarket>>(std::vector<StrategyByMarket>{strategy});
  auto full = std::make_shared<std::vector<StrategyByMarket>>();
  readFull(given, 0, full, [this, full, name = strategy.name(), done](std::exception_ptr error) {
    try {
      if (error) std::rethrow_exception(error);
      const DateTime now = loop_.now();
      // `front()` exists because exactly one strategy was given and one the store doesn't find
      // falls back to the given copy.
      const std::string bytes = strategy_files::singleFileText(full->front(), now);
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
    // The caller gets none here just as it does when no file is chosen; the log tells the two
    // apart.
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
    // This ends the import before anything is written, since without the user's names and ids own
    // strategies can't be told from foreign ones.
    if (!mine) return run->done(Outcome<StrategyImportResult>::failure(mine.error()));
    for (const auto& s : mine.value()) {
      run->takenNames.insert(strategy_files::nameKey(s.name()));
      run->takenIds.insert(s.id());
    }
    importNext(run);
  });
}

// Takes one strategy and is called again from each ending, saved or failed, so two writes of a run
// never overlap. An empty import ends at once with the result's starting counts.
void StrategyBackupService::importNext(const std::shared_ptr<ImportRun>& run) {
  if (run->next == run->strategies.size()) return run->done(Outcome<StrategyImportResult>::success(run->result));
  // The index moves on before the attempt, so a strategy that fails is counted once and not tried
  // again.
  const StrategyByMarket& source = run->strategies[run->next++];
  try {
    // If the user owns only id "a", overwrite mode replaces "a" and imports "b" as new. In any
    // other mode "a" becomes a new strategy too, and an empty id never counts as owned.
    const bool ownId = !source.id().empty() && run->takenIds.count(source.id()) > 0;
    if (run->mode == StrategyImportConflictMode::overwrite && ownId) {
      // The lock matters just for overwriting, so new strategies skip this check. A check that
      // fails counts as a failed strategy and nothing is written for it.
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
  // The prepared name and id are what the store receives, so these are the ones marked as taken.
  // Error messages use the source's name, which is the one in the user's file.
  const std::string name = prepared.name();
  const std::string id = prepared.id();
  store_->createStrategyByMarket(prepared, [this, run, source, name, id](std::exception_ptr error) {
    if (error) {
      run->fail("Error saving " + quoted(source.name()) + ": " + errorText(error));
    } else {
      ++run->result.importedCount;
      // Later strategies of the same file see this name as taken and this id as the user's own,
      // just as if both had been there before the import.
      run->takenNames.insert(strategy_files::nameKey(name));
      run->takenIds.insert(id);
    }
    importNext(run);
  });
}

}  // namespace zedevid
