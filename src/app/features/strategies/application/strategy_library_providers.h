#pragma once

// The entries of the strategy files: the platform's file dialogs (given by the window), the own
// store the backup reads and writes, and the backup service, all kept for the window's lifetime.

#include <memory>

#include "app/core/state/provider_container.h"
#include "app/features/strategies/application/strategy_backup_service.h"

namespace zedevid {

// Given by the window; reading it without one is a programming error.
extern const Provider<std::shared_ptr<StrategyFileDialogs>> strategyFileDialogsProvider;
extern const Provider<std::shared_ptr<StrategyBackupStore>> strategyBackupStoreProvider;
extern const Provider<std::shared_ptr<StrategyBackupService>> strategyBackupServiceProvider;

}  // namespace zedevid
