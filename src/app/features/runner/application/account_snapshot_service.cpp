/*
 * Joins three independent reads (accounts, sessions, deals) into one snapshot and hands it first
 * to the waiting callers, then to the listeners. Only one read runs at a time; calls made
 * meanwhile queue for a following one. A change of user during a read discards its rows and starts
 * over with the same callers still waiting.
 */
#include "app/features/runner/application/account_snapshot_service.h"

namespace zedevid {
namespace {

struct Reads {
  // Stays empty when the read failed, which differs from a read that found no accounts.
  std::optional<std::vector<LinkedBrokerAccount>> accounts;
  std::optional<std::vector<AccountDeal>> deals;
  std::vector<RunnerSession> sessions;
  bool sessionsRead = false;
  int pending = 3;
};

}  // namespace

void AccountSnapshotService::refresh(std::function<void(const AccountSnapshot&)> done) {
  if (running_) {
    // The running read may already have passed the rows this caller wants to see, so it can't
    // answer this call.
    again_ = true;
    if (done) next_.push_back(std::move(done));
    return;
  }
  if (done) waiting_.push_back(std::move(done));
  start();
}

void AccountSnapshotService::follow() {
  const auto user = repository_.currentUserId();
  // For the same user it subscribes again only if the subscription has ended; signed out twice in
  // a row does nothing.
  if (user == followedUser_ && (following_.isActive() || !user)) return;
  // Another user's figures never stay on screen.
  if (user != followedUser_) snapshot_.reset();
  followedUser_ = user;
  auto alive = alive_;
  following_ = repository_.watchAccounts([this, alive] {
    if (*alive) refresh();
  });
}

void AccountSnapshotService::start() {
  running_ = true;
  auto reads = std::make_shared<Reads>();
  auto alive = alive_;
  const auto user = repository_.currentUserId();
  const auto step = [this, alive, reads, user] {
    // Each read counts down whether it succeeded or failed, 3 to 0, so the last to answer builds
    // the snapshot.
    if (--reads->pending > 0 || !*alive) return;
    if (repository_.currentUserId() != user) {
      // The user changed while the rows were read: read the new user's instead.
      return start();
    }
    AccountSnapshot snapshot =
        buildAccountSnapshot(reads->accounts, reads->deals, reads->sessions, repository_.gateway().eventLoop().now());
    snapshot.sessionsRead = reads->sessionsRead;
    finish(std::move(snapshot));
  };
  repository_.fetchAccounts([reads, step](Outcome<std::vector<LinkedBrokerAccount>> rows) {
    if (rows) reads->accounts = std::move(rows.value());
    step();
  });
  // Without its sessions a deal reads "—" for its broker: no figure is made up from it.
  repository_.fetchSessions([reads, step](Outcome<std::vector<RunnerSession>> rows) {
    if (rows) reads->sessions = std::move(rows.value());
    reads->sessionsRead = static_cast<bool>(rows);
    step();
  });
  repository_.fetchDeals(std::nullopt, [reads, step](Outcome<std::vector<AccountDeal>> rows) {
    if (rows) reads->deals = std::move(rows.value());
    step();
  });
}

void AccountSnapshotService::finish(AccountSnapshot snapshot) {
  running_ = false;
  snapshot_ = std::move(snapshot);
  // Callers may refresh again or destroy the service, so the loop runs over local copies and the
  // flag is checked before members are touched.
  auto waiting = std::move(waiting_);
  waiting_.clear();
  auto alive = alive_;
  const AccountSnapshot copy = *snapshot_;
  for (auto& w : waiting) w(copy);
  if (!*alive) return;
  changes_.emit(copy);
  if (!*alive) return;
  if (again_) {
    again_ = false;
    waiting_ = std::move(next_);
    next_.clear();
    start();
  }
}

}  // namespace zedevid
