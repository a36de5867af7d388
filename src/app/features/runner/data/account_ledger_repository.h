#pragma once

// The backend reads behind the account figures and deals: the user's broker_accounts rows (whose
// figures the runner writes), the user's own deal_history rows of a window, read page by page so
// that no deal of the window is left out, and the user's runner sessions that say where each
// strategy trades. Only reads; results come back on the gateway's loop.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/features/runner/domain/account_ledger.h"
#include "domain/services/supabase_service.h"

namespace zedevid {

class AccountLedgerRepository {
 public:
  using UserId = std::function<std::optional<std::string>()>;
  static constexpr int kPageSize = 1000;

  AccountLedgerRepository(SupabaseService& gateway, UserId currentUserId)
      : gateway_(gateway), currentUserId_(std::move(currentUserId)) {}

  std::optional<std::string> currentUserId() const { return currentUserId_ ? currentUserId_() : std::nullopt; }
  SupabaseService& gateway() { return gateway_; }

  // Nothing while nobody is signed in.
  void fetchAccounts(Completion<std::vector<LinkedBrokerAccount>> done);
  // The user's deals (rows of followed strategies never: the filter is the user's id), newest
  // opened first; with `since`, those opened or closed at it or later. Every page is read.
  void fetchDeals(std::optional<DateTime> since, Completion<std::vector<AccountDeal>> done, int pageSize = kPageSize);
  void fetchSessions(Completion<std::vector<RunnerSession>> done);
  // Each change of the user's account rows (the runner's syncs among them), from the first read on.
  // Nothing while nobody is signed in.
  [[nodiscard]] StreamSubscription watchAccounts(std::function<void()> changed);

 private:
  SupabaseService& gateway_;
  UserId currentUserId_;
};

}  // namespace zedevid
