/*
 * Builds one consistent reading of accounts, totals and deals, and answers queries on it. The
 * pointers that account() and dealsSince() return refer to the snapshot's own vectors, so they
 * hold only while it lives unchanged.
 */
#include "app/features/runner/domain/account_snapshot.h"

namespace zedevid {

const AccountFigures* AccountSnapshot::account(SupportedBroker broker, bool isDemo) const {
  for (const auto& f : accounts) {
    if (f.account.broker == broker && f.account.isDemo == isDemo) return &f;
  }
  return nullptr;
}

std::optional<DateTime> AccountSnapshot::syncedAt(const std::string& currency) const {
  std::optional<DateTime> newest;
  for (const auto& f : accounts) {
    if (!f.hasFigures() || *f.account.currency != currency) continue;
    if (!newest || f.account.syncedAt->isAfter(*newest)) newest = f.account.syncedAt;
  }
  return newest;
}

EquityCurve AccountSnapshot::curve(const std::string& currency, CurveTimeframe timeframe, DateTime now) const {
  if (!accountsRead || !dealsRead) return unavailableCurve(currency);
  for (const auto& t : totals) {
    // A total exists only for a currency with at least one synchronised or stale account, so
    // syncedAt() has a value here.
    if (t.currency == currency) return equityCurve(t, *syncedAt(currency), deals, timeframe, now);
  }
  return unavailableCurve(currency);
}

std::vector<const AccountDeal*> AccountSnapshot::dealsSince(std::optional<DateTime> since) const {
  std::vector<const AccountDeal*> out;
  out.reserve(deals.size());
  for (const auto& d : deals) {
    // With since at 1 June, a deal opened on 28 May and closed on 2 June is kept, while one opened
    // on 28 May and still open is left out.
    if (!since || !d.openedAt.isBefore(*since) || (d.closedAt && !d.closedAt->isBefore(*since))) out.push_back(&d);
  }
  return out;
}

AccountSnapshot buildAccountSnapshot(const std::optional<std::vector<LinkedBrokerAccount>>& accounts,
                                     const std::optional<std::vector<AccountDeal>>& deals,
                                     const std::vector<RunnerSession>& sessions, DateTime now) {
  AccountSnapshot s;
  s.readAt = now;
  s.accountsRead = accounts.has_value();
  s.dealsRead = deals.has_value();
  s.sessions = sessions;
  if (accounts) {
    s.accounts = figuresOf(*accounts, now);
    s.totals = accountTotals(s.accounts);
  }
  if (deals) {
    s.deals = *deals;
    // If the accounts could not be read, deals still get broker and mode from their sessions, but
    // no account name or currency.
    attributeDeals(s.deals, sessions, accounts ? *accounts : std::vector<LinkedBrokerAccount>{});
  }
  return s;
}

}  // namespace zedevid
