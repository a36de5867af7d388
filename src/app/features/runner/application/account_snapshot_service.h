#pragma once

// The one reader of the user's account figures and deals for the dashboard and the portfolio desk:
// each refresh reads the accounts, the runner sessions and every deal of the user again and
// publishes a new snapshot; a refresh asked for while one runs is served by the next. Loop thread
// only.

#include <functional>
#include <memory>
#include <optional>

#include "app/features/runner/data/account_ledger_repository.h"
#include "app/features/runner/domain/account_snapshot.h"
#include "domain/core/broadcast.h"

namespace zedevid {

class AccountSnapshotService {
 public:
  explicit AccountSnapshotService(AccountLedgerRepository& repository) : repository_(repository) {}
  ~AccountSnapshotService() { *alive_ = false; }
  AccountSnapshotService(const AccountSnapshotService&) = delete;
  AccountSnapshotService& operator=(const AccountSnapshotService&) = delete;

  // Reads everything again; `done` hears the snapshot that answers this call.
  void refresh(std::function<void(const AccountSnapshot&)> done = {});
  // The last snapshot; none before the first read finished.
  const std::optional<AccountSnapshot>& snapshot() const { return snapshot_; }
  bool refreshing() const { return running_; }
  // From now on every change of the user's account rows refreshes the snapshot (the runner's
  // syncs reach the screens without a click); again after a change of user. Idempotent.
  void follow();
  Broadcast<AccountSnapshot>& onSnapshot() { return changes_; }

 private:
  void start();
  void finish(AccountSnapshot snapshot);

  AccountLedgerRepository& repository_;
  std::optional<AccountSnapshot> snapshot_;
  bool running_ = false;
  bool again_ = false;
  std::vector<std::function<void(const AccountSnapshot&)>> waiting_;
  std::vector<std::function<void(const AccountSnapshot&)>> next_;
  Broadcast<AccountSnapshot> changes_;
  StreamSubscription following_;
  std::optional<std::string> followedUser_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zedevid
