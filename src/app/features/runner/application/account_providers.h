#pragma once

// The account figures and deals that the dashboard and the portfolio desk share: one reader for the
// window's lifetime, over the gateway and the signed-in user.

#include <memory>

#include "app/core/state/provider_container.h"
#include "app/features/runner/application/account_snapshot_service.h"

namespace zedevid {

extern const Provider<std::shared_ptr<AccountLedgerRepository>> accountLedgerRepositoryProvider;
extern const Provider<std::shared_ptr<AccountSnapshotService>> accountSnapshotServiceProvider;

}  // namespace zedevid
