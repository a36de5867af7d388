/*
 * Keeps the import dialog's state in step with one call to the backup service: running, then
 * finished with or without an error text.
 */
#include "app/features/strategies/application/import_strategy_controller.h"

#include "app/features/strategies/application/strategy_library_providers.h"

namespace zedevid {

ImportDialogState ImportStrategyController::build(Ref& ref) {
  service_ = ref.watch(strategyBackupServiceProvider);
  return {};
}

void ImportStrategyController::setConflictMode(StrategyImportConflictMode mode) {
  if (state().isImporting) return;
  setState(state().copyWith(mode, std::nullopt));
}

void ImportStrategyController::executeImport(const std::string& userId, const StrategyImportPreview& preview,
                                             std::function<void(std::optional<StrategyImportResult>)> done) {
  // The typed empty optional clears the last error; a plain std::nullopt here would mean "keep
  // it".
  setState(state().copyWith(std::nullopt, true, std::optional<std::string>()));
  service_->executeImport(userId, state().conflictMode, preview.strategies,
                          [this, alive = aliveToken(), done = std::move(done)](Outcome<StrategyImportResult> result) {
                            // The dialog may have closed meanwhile. The token guards the state,
                            // while done is called in either case, so the caller still gets its
                            // answer.
                            if (!alive.expired()) {
                              setState(result ? state().copyWith(std::nullopt, false)
                                              : state().copyWith(std::nullopt, false, errorText(result.error())));
                            }
                            if (!result) return done(std::nullopt);
                            done(result.value());
                          });
}

const NotifierProvider<ImportStrategyController> importStrategyControllerProvider("importStrategyControllerProvider");

}  // namespace zedevid
