#pragma once

// One reading of the user's accounts and deals, as both the dashboard and the portfolio desk show
// it: the figures of each account, the totals per currency, the deals with their broker, account
// and currency, and what could not be read. Recomputed whole from the rows; no I/O.

#include <optional>
#include <string>
#include <vector>

#include "app/features/runner/domain/account_ledger.h"
#include "app/features/runner/domain/equity_curve.h"

namespace zedevid {

struct AccountSnapshot {
  std::vector<AccountFigures> accounts;
  std::vector<CurrencyTotal> totals;
  std::vector<AccountDeal> deals;
  // The user's runner sessions as read with the deals (one per strategy).
  std::vector<RunnerSession> sessions;
  // False when that read failed (a failed read is never shown as an empty account or period).
  bool accountsRead = false;
  bool dealsRead = false;
  // False when the sessions could not be read: no action may take "none" for "no runner".
  bool sessionsRead = false;
  DateTime readAt;

  // The figures of the linked account of that broker and mode, if it is linked.
  const AccountFigures* account(SupportedBroker broker, bool isDemo) const;
  // The newest sync among the accounts of the currency.
  std::optional<DateTime> syncedAt(const std::string& currency) const;
  // The curve of one currency; "unavailable" when a read failed or the currency has no figures.
  EquityCurve curve(const std::string& currency, CurveTimeframe timeframe, DateTime now) const;
  // The deals opened or closed at `since` or later (all without it), in the snapshot's order.
  std::vector<const AccountDeal*> dealsSince(std::optional<DateTime> since) const;
};

// Attributes the deals and totals the accounts; a failed read passes none.
AccountSnapshot buildAccountSnapshot(const std::optional<std::vector<LinkedBrokerAccount>>& accounts,
                                     const std::optional<std::vector<AccountDeal>>& deals,
                                     const std::vector<RunnerSession>& sessions, DateTime now);

}  // namespace zedevid
