#pragma once

// The state of the strategy import dialog: the conflict mode (fixed while an import runs), whether
// an import runs, and the last failure's text. Each opening of the dialog starts afresh.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/state/provider_container.h"
#include "app/features/strategies/application/strategy_backup_service.h"

namespace zedevid {

struct ImportDialogState {
  StrategyImportConflictMode conflictMode = StrategyImportConflictMode::createAsNew;
  bool isImporting = false;
  std::optional<std::string> executionError;

  // A missing argument keeps the value; for the error an explicit none clears it.
  ImportDialogState copyWith(std::optional<StrategyImportConflictMode> mode, std::optional<bool> importing,
                             std::optional<std::optional<std::string>> error = std::nullopt) const {
    ImportDialogState next = *this;
    if (mode) next.conflictMode = *mode;
    if (importing) next.isImporting = *importing;
    if (error) next.executionError = *error;
    return next;
  }
  bool operator==(const ImportDialogState&) const = default;
};

class ImportStrategyController : public Notifier<ImportDialogState> {
 public:
  ImportDialogState build(Ref& ref) override;

  // Ignored while an import runs.
  void setConflictMode(StrategyImportConflictMode mode);
  // The result (which may count failed strategies), or none when the import failed as a whole;
  // the failure's text is then the state's error.
  void executeImport(const std::string& userId, const StrategyImportPreview& preview,
                     std::function<void(std::optional<StrategyImportResult>)> done);

 private:
  std::shared_ptr<StrategyBackupService> service_;
};

extern const NotifierProvider<ImportStrategyController> importStrategyControllerProvider;

}  // namespace zedevid
