/*
 * Turns account and deal rows into values and texts for display. figuresOf() decides whether an
 * account has usable figures, and the texts and accountTotals() rely on that state before they
 * read its optional fields. Deals take a separate path: fromRow() reads what the row holds, then
 * attributeDeals() fills in broker, mode, account name and currency from the sessions and linked
 * accounts. Until that second step, a deal's broker, account and currency read as a dash.
 */
#include "app/features/runner/domain/account_ledger.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

#include "domain/core/enum_traits.h"
#include "domain/core/json.h"
#include "domain/core/number_text.h"

namespace zedevid {
namespace {

constexpr const char* kLedgerNone = "\u2014";

// A missing key, a null and a value of another type are all treated alike, as no value;
// ledgerNumber and ledgerText follow the same rule.
std::optional<DateTime> ledgerInstant(const Json& row, const char* key) {
  const auto at = row.find(key);
  if (at == row.end() || !at->is_string()) return std::nullopt;
  return DateTime::tryParseUtc(at->get<std::string>());
}

std::optional<double> ledgerNumber(const Json& row, const char* key) {
  const auto at = row.find(key);
  if (at == row.end() || !at->is_number()) return std::nullopt;
  return at->get<double>();
}

std::string ledgerText(const Json& row, const char* key) {
  const auto at = row.find(key);
  return at != row.end() && at->is_string() ? at->get<std::string>() : std::string();
}

std::string ledgerUtcMinute(DateTime t) {
  const auto f = t.toUtc().fields();
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d UTC", f.year, f.month, f.day, f.hour, f.minute);
  return buffer;
}

}  // namespace

std::string moneyText(const std::string& currency, double amount, bool sign) {
  std::string number = toStringAsFixed(amount, 2);
  // A small loss such as -0.004 rounds to "-0.00", which is shown as "0.00". The plus sign depends
  // on the unrounded amount, so with sign set this stays "0.00" while an exact zero becomes
  // "+0.00".
  if (number == "-0.00") number = "0.00";
  if (sign && amount >= 0) number = "+" + number;
  return currency.empty() ? number : currency + " " + number;
}

AccountFigures figuresOf(const LinkedBrokerAccount& account, DateTime now) {
  AccountFigures f{account, AccountFiguresState::notSynchronised};
  // Any state other than notSynchronised guarantees a balance, a non-empty currency and a sync
  // time. Code that checks hasFigures() dereferences these without another test, so loosening this
  // condition breaks it. Figures exactly five minutes old still count as synchronised.
  if (account.balance && account.currency && !account.currency->empty() && account.syncedAt) {
    f.state = now.difference(*account.syncedAt) > kAccountFiguresStaleAfter ? AccountFiguresState::stale
                                                                           : AccountFiguresState::synchronised;
  }
  return f;
}

std::vector<AccountFigures> figuresOf(const std::vector<LinkedBrokerAccount>& accounts, DateTime now) {
  std::vector<AccountFigures> out;
  out.reserve(accounts.size());
  for (const auto& a : accounts) out.push_back(figuresOf(a, now));
  return out;
}

std::string brokerModeText(SupportedBroker broker, bool isDemo, Language language) {
  static constexpr Tr kDemoWord{"Demo", "Démo", "Демо"};
  static constexpr Tr kLiveWord{"Live", "Réel", "Реальный"};
  return std::string(displayName(broker)) + " " + (isDemo ? kDemoWord : kLiveWord).str(language);
}

std::string AccountFigures::statusText(Language language) const {
  switch (state) {
    case AccountFiguresState::notSynchronised: return kFiguresNotSynchronised.str(language);
    case AccountFiguresState::stale: return kFiguresAsOf.str(language) + ledgerUtcMinute(*account.syncedAt);
    case AccountFiguresState::synchronised: return {};
  }
  // Reached only if state holds a value outside the enum.
  return {};
}

namespace {
std::string ledgerFigureText(const AccountFigures& f, const std::optional<double>& value, bool sign, Language language) {
  if (!f.hasFigures()) return kFiguresNotSynchronised.str(language);
  // The account is synchronised but this one figure was not reported, which shows as a dash and
  // not as zero.
  if (!value) return kLedgerNone;
  return moneyText(*f.account.currency, *value, sign);
}
}  // namespace

std::string AccountFigures::balanceText(Language l) const { return ledgerFigureText(*this, account.balance, false, l); }
std::string AccountFigures::equityText(Language l) const { return ledgerFigureText(*this, account.equity, false, l); }
std::string AccountFigures::availableText(Language l) const { return ledgerFigureText(*this, account.available, false, l); }
std::string AccountFigures::profitLossText(Language l) const { return ledgerFigureText(*this, account.profitLoss, true, l); }

std::vector<CurrencyTotal> accountTotals(const std::vector<AccountFigures>& accounts) {
  // The map sorts by currency name, which gives the totals a stable order whatever the order of
  // the accounts.
  std::map<std::string, CurrencyTotal> byCurrency;
  for (const auto& f : accounts) {
    if (!f.hasFigures()) continue;
    const auto& a = f.account;
    auto& t = byCurrency[*a.currency];
    t.currency = *a.currency;
    // Two EUR accounts, one with balance 100 and equity 120, the other with balance 50 and no
    // equity, give balance 150 and equity 120 + 50 = 170. A missing available amount or profit
    // adds nothing.
    t.balance += a.balance.value_or(0);
    // An account that reports no equity holds its balance.
    t.equity += a.equity.value_or(*a.balance);
    t.available += a.available.value_or(0);
    t.profitLoss += a.profitLoss.value_or(0);
    ++t.accounts;
  }
  std::vector<CurrencyTotal> out;
  out.reserve(byCurrency.size());
  for (auto& [currency, total] : byCurrency) out.push_back(std::move(total));
  return out;
}

std::string totalsLine(const std::vector<CurrencyTotal>& totals, TotalFigure figure, Language language) {
  if (totals.empty()) return kFiguresNotSynchronised.str(language);
  std::string line;
  for (const auto& t : totals) {
    if (!line.empty()) line += " \u00b7 ";
    switch (figure) {
      case TotalFigure::balance: line += moneyText(t.currency, t.balance); break;
      case TotalFigure::equity: line += moneyText(t.currency, t.equity); break;
      case TotalFigure::available: line += moneyText(t.currency, t.available); break;
      case TotalFigure::profitLoss: line += moneyText(t.currency, t.profitLoss, true); break;
    }
  }
  return line;
}

AccountDeal AccountDeal::fromRow(const Json& row) {
  AccountDeal d;
  d.id = ledgerText(row, "id");
  d.dealId = ledgerText(row, "deal_id");
  // An empty id stays unset, so attributeDeals() skips the deal.
  if (const std::string s = ledgerText(row, "strategy_id"); !s.empty()) d.strategyId = s;
  d.marketName = ledgerText(row, "market_name");
  // Upper-casing first makes "sell" and "Short" match too; any other text becomes a buy. The
  // unsigned char parameter matters because toupper is undefined for negative values.
  std::string direction = ledgerText(row, "direction");
  std::transform(direction.begin(), direction.end(), direction.begin(), [](unsigned char c) { return std::toupper(c); });
  d.direction = direction == "SELL" || direction == "SHORT" ? TradeDirection::sell : TradeDirection::buy;
  d.entryPrice = ledgerNumber(row, "entry_price").value_or(0);
  // Exit price and profit stay optional, so a deal without a result is not taken for one that
  // ended at zero.
  d.exitPrice = ledgerNumber(row, "exit_price");
  d.profit = ledgerNumber(row, "profit");
  // A missing or unreadable opening time becomes the epoch, which sorts before recent deals and
  // falls outside recent periods.
  d.openedAt = ledgerInstant(row, "opened_at").value_or(DateTime::fromMicrosecondsSinceEpoch(0, true));
  d.closedAt = ledgerInstant(row, "closed_at");
  d.status = ledgerText(row, "status");
  return d;
}

std::string AccountDeal::brokerText(Language language) const {
  if (!broker) return kLedgerNone;
  return brokerModeText(*broker, isDemo.value_or(true), language);
}

std::string AccountDeal::accountText() const { return accountName && !accountName->empty() ? *accountName : kLedgerNone; }
std::string AccountDeal::currencyText() const { return currency ? *currency : kLedgerNone; }

std::string AccountDeal::profitText() const {
  if (!profit) return kLedgerNone;
  return moneyText(currency.value_or(std::string()), *profit, true);
}

void attributeDeals(std::vector<AccountDeal>& deals, const std::vector<RunnerSession>& sessions,
                    const std::vector<LinkedBrokerAccount>& accounts) {
  std::map<std::string, const RunnerSession*> byStrategy;
  for (const auto& s : sessions) {
    // emplace keeps the first session when a strategy appears twice. The map stores pointers into
    // sessions, valid for the length of this call.
    if (!s.strategyId.empty()) byStrategy.emplace(s.strategyId, &s);
  }
  for (auto& d : deals) {
    // Clearing the earlier result first lets the same deals be attributed again without keeping a
    // broker or currency that no longer applies.
    d.broker.reset();
    d.isDemo.reset();
    d.accountName.reset();
    d.currency.reset();
    if (!d.strategyId) continue;
    const auto at = byStrategy.find(*d.strategyId);
    if (at == byStrategy.end()) continue;
    const auto broker = enumFromName<SupportedBroker>(at->second->broker);
    if (!broker) continue;
    d.broker = *broker;
    // Only the exact text "live" counts as live; an empty or different value is demo.
    d.isDemo = at->second->brokerEnv != "live";
    for (const auto& a : accounts) {
      // The first account with the same broker and mode decides, even if its name or currency is
      // blank. Without a match the deal keeps its broker and mode, and its profit is shown without
      // a currency.
      if (a.broker == *broker && a.isDemo == *d.isDemo) {
        if (!a.name.empty()) d.accountName = a.name;
        if (a.currency && !a.currency->empty()) d.currency = a.currency;
        break;
      }
    }
  }
}

}  // namespace zedevid
