/*
 * Wires the account ledger's reader to the gateway and the signed-in user, then the snapshot
 * service on top of it. The service keeps only a reference to the repository, so the repository
 * has to live at least as long.
 */
#include "app/features/runner/application/account_providers.h"

#include "app/core/state/core_providers.h"
#include "app/features/authentication/application/auth_repository.h"
#include "app/features/authentication/application/authentication_providers.h"

namespace zedevid {

const Provider<std::shared_ptr<AccountLedgerRepository>> accountLedgerRepositoryProvider(
    "accountLedgerRepositoryProvider",
    [](Ref& ref) {
      AuthRepository* auth = ref.watch(authRepositoryProvider);
      // The user id is asked for on demand, not fixed here; without an auth repository it reads as
      // none.
      return std::make_shared<AccountLedgerRepository>(
          *ref.watch(supabaseServiceProvider),
          [auth]() -> std::optional<std::string> { return auth ? auth->currentUserId() : std::nullopt; });
    },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<AccountSnapshotService>> accountSnapshotServiceProvider(
    "accountSnapshotServiceProvider",
    [](Ref& ref) { return std::make_shared<AccountSnapshotService>(*ref.watch(accountLedgerRepositoryProvider)); },
    Lifetime::keepAlive);

}  // namespace zedevid
