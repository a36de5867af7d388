#pragma once

// Writes the user's strategies to backup and single-strategy files and reads them back: export
// reads each strategy in full first, offers the file through the platform's save dialog and
// answers whether it was saved; the import reads the user's strategies once, then writes the
// previewed ones one after another, as new ones or over the user's own of the same id (an id that
// is not the user's is imported as new). Export and picking log and answer false or none; the
// import fails only when the first read fails and counts every other failure. Log tag
// "StrategyBackupService". Loop thread only.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/features/strategies/domain/strategy_files.h"
#include "domain/core/event_loop.h"
#include "domain/services/outcome.h"

namespace zedevid {

// What the backup needs of the user's own strategy store.
class StrategyBackupStore {
 public:
  virtual ~StrategyBackupStore() = default;
  // None when there is no such strategy.
  virtual void getFullStrategyByMarket(const std::string& id, std::function<void(Outcome<std::optional<StrategyByMarket>>)> done) = 0;
  virtual void getMyStrategies(std::function<void(Outcome<std::vector<StrategyByMarket>>)> done) = 0;
  // A check that fails is a failure, never "unlocked".
  virtual void isStrategyLocked(const std::string& id, std::function<void(Outcome<bool>)> done) = 0;
  // Upserts the row, then its reasons.
  virtual void createStrategyByMarket(const StrategyByMarket& strategy, std::function<void(std::exception_ptr)> done) = 0;
};

// The platform's file dialogs. `save` writes the bytes where the user chooses and answers false
// when the user cancels; `open` answers the chosen JSON file or none. Either may throw.
struct StrategyFileDialogs {
  std::function<bool(const std::string& suggestedName, const std::string& bytes)> save;
  std::function<std::optional<PickedStrategyFile>()> open;
};

class StrategyBackupService {
 public:
  StrategyBackupService(std::shared_ptr<StrategyBackupStore> store, StrategyFileDialogs dialogs, EventLoop& loop,
                        std::function<std::string()> newId);

  void exportAllStrategies(const std::vector<StrategyByMarket>& strategies, std::function<void(bool)> done);
  void exportSingleStrategy(const StrategyByMarket& strategy, std::function<void(bool)> done);
  Json buildBackupPayload(const std::vector<StrategyByMarket>& strategies) const;
  Json buildSingleStrategyPayload(const StrategyByMarket& strategy) const;
  static std::string calculateSha256(std::string_view text) { return strategy_files::calculateSha256(text); }
  std::optional<PickedStrategyFile> pickJsonFile();
  static StrategyImportPreview parseAndValidateJson(std::string_view bytes, const std::string& fileName) {
    return strategy_files::parseAndValidateJson(bytes, fileName);
  }
  static std::string sanitizeText(std::string_view text, std::size_t maxLength) {
    return strategy_files::sanitizeText(text, maxLength);
  }
  // Fails (the outcome's error) only when the user's strategies cannot be read.
  void executeImport(const std::string& userId, StrategyImportConflictMode mode, std::vector<StrategyByMarket> strategies,
                     std::function<void(Outcome<StrategyImportResult>)> done);

 private:
  struct ImportRun;
  void readFull(std::shared_ptr<std::vector<StrategyByMarket>> given, std::size_t index,
                std::shared_ptr<std::vector<StrategyByMarket>> full, std::function<void(std::exception_ptr)> done);
  void importNext(const std::shared_ptr<ImportRun>& run);
  void save(const std::shared_ptr<ImportRun>& run, const StrategyByMarket& source, StrategyByMarket prepared);

  std::shared_ptr<StrategyBackupStore> store_;
  StrategyFileDialogs dialogs_;
  EventLoop& loop_;
  std::function<std::string()> newId_;
};

}  // namespace zedevid
