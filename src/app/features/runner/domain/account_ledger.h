#pragma once

// What the runners report about the user's broker accounts, as the dashboard and the portfolio desk
// show it: each account's figures (only those the runner wrote, with their currency and time), the
// totals of each currency (never summed across currencies), and the user's deals, each attributed
// to the broker, account and currency of its strategy's runner session. Plain values, no I/O.

#include <optional>
#include <string>
#include <vector>

#include "app/core/l10n/language.h"
#include "app/features/brokers/domain/linked_broker_account.h"
#include "app/features/market_data/domain/runner_session.h"
#include "domain/core/date_time.h"
#include "domain/core/json_fwd.h"
#include "domain/models/trading_enums.h"

namespace zedevid {

// Figures older than this read "as of <time>": the runner writes them with every sync.
inline constexpr Duration kAccountFiguresStaleAfter = minutes(5);

enum class AccountFiguresState { synchronised, stale, notSynchronised };

struct AccountFigures {
  LinkedBrokerAccount account;
  AccountFiguresState state = AccountFiguresState::notSynchronised;

  bool hasFigures() const { return state != AccountFiguresState::notSynchronised; }
  // "Not synchronised", "as of 2026-12-30 00:40 UTC", or empty for fresh figures.
  std::string statusText(Language language = Language::en) const;
  // "EUR 10250.00" of one figure, or "Not synchronised" without figures.
  std::string balanceText(Language language = Language::en) const;
  std::string equityText(Language language = Language::en) const;
  std::string availableText(Language language = Language::en) const;
  std::string profitLossText(Language language = Language::en) const;  // signed: "EUR +250.00"
};

// The words of the figures' states, in each language.
inline constexpr Tr kFiguresNotSynchronised{"Not synchronised", "Non synchronisé", "Не синхронизировано"};
inline constexpr Tr kFiguresAsOf{"as of ", "au ", "на "};

// A broker with its mode: "IG Group Demo", "Bybit Live" (French "Démo" / "Réel", Russian "Демо" / "Реальный").
std::string brokerModeText(SupportedBroker broker, bool isDemo, Language language = Language::en);

// An account has figures only when the runner wrote a balance, a currency and the time of the sync.
AccountFigures figuresOf(const LinkedBrokerAccount& account, DateTime now);
std::vector<AccountFigures> figuresOf(const std::vector<LinkedBrokerAccount>& accounts, DateTime now);

struct CurrencyTotal {
  std::string currency;
  double balance = 0;
  double equity = 0;
  double available = 0;
  double profitLoss = 0;
  int accounts = 0;
  bool operator==(const CurrencyTotal&) const = default;
};

// One total per currency over the accounts with figures, by currency name; accounts without
// figures count in none.
std::vector<CurrencyTotal> accountTotals(const std::vector<AccountFigures>& accounts);

enum class TotalFigure { balance, equity, available, profitLoss };
// "EUR 10250.00 · USDT 5000.00"; the profit or loss signed; "Not synchronised" without totals.
std::string totalsLine(const std::vector<CurrencyTotal>& totals, TotalFigure figure, Language language = Language::en);

// "EUR 10250.00"; two decimals, a minus sign where negative, "+" only when `sign`.
std::string moneyText(const std::string& currency, double amount, bool sign = false);

// One deal_history row of the user, with where it was traded when its strategy has a runner
// session (one per strategy): that session's broker and mode, and the linked account of both.
struct AccountDeal {
  std::string id;
  std::string dealId;
  std::optional<std::string> strategyId;
  std::string marketName;
  TradeDirection direction = TradeDirection::buy;
  double entryPrice = 0;
  std::optional<double> exitPrice;
  std::optional<double> profit;
  DateTime openedAt;
  std::optional<DateTime> closedAt;
  std::string status;

  std::optional<SupportedBroker> broker;
  std::optional<bool> isDemo;
  std::optional<std::string> accountName;
  std::optional<std::string> currency;

  // Snake-case row keys; a missing direction is a buy. Times are UTC instants.
  static AccountDeal fromRow(const Json& row);
  bool closed() const { return closedAt.has_value(); }
  // The broker's name with "Demo" or "Live", or "—" without a session.
  std::string brokerText(Language language = Language::en) const;
  std::string accountText() const;
  std::string currencyText() const;
  // Profit in the deal's currency ("EUR +12.50"), the plain signed amount without one, "—" without a result.
  std::string profitText() const;
};

// Gives each deal the broker and mode of its strategy's session and the currency and name of the
// linked account of that broker and mode. A deal without a session, or whose session names an
// unknown broker, keeps none ("—").
void attributeDeals(std::vector<AccountDeal>& deals, const std::vector<RunnerSession>& sessions,
                    const std::vector<LinkedBrokerAccount>& accounts);

}  // namespace zedevid
