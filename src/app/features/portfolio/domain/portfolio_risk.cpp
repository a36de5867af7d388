/*
 * Nets the live trades into exposures per account and currency code, raises alerts on them, and
 * judges whether a new entry would push an exposure past the limit. computeRiskState builds the
 * book and judgeEntry reads it, so both measure amounts through the same currency choice, rate
 * lookup and pair detection. The lowest results are not stored here: the caller passes the earlier
 * ones in under the keys that accountKey makes.
 */
#include "app/features/portfolio/domain/portfolio_risk.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>

namespace zedevid {

namespace {

// Longest first, so that USDT and USDC win over USD where both end at the same place.
constexpr std::array<std::string_view, 13> kKnownCodes = {"USDT", "USDC", "BTC", "ETH", "SOL", "USD", "EUR",
                                                           "GBP",  "JPY",  "AUD", "NZD", "CAD", "CHF"};

// Drops separators so that "EUR/USD" and "EUR_USD" both read "EURUSD".
std::string cleaned(std::string_view epic) {
  std::string out;
  out.reserve(epic.size());
  for (const char c : epic) {
    if (c == '/' || c == '_' || c == '-' || c == '.') continue;
    out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return out;
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// For messages only; a number too long for the buffer is cut off, not written past its end.
std::string noDecimals(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.0f", value);
  return buffer;
}

// The reference points into the vector and a later call may add a row and move it, so fetch it
// anew for each trade.
AccountExposure& accountFor(std::vector<AccountExposure>& accounts, const std::string& account, const std::string& currency) {
  for (AccountExposure& a : accounts) {
    if (a.account == account && a.currency == currency) return a;
  }
  accounts.push_back(AccountExposure{account, currency, 0, 0, 0, {}, 0});
  return accounts.back();
}

void add(std::vector<std::pair<std::string, double>>& exposures, const std::string& code, double amount) {
  for (auto& [c, value] : exposures) {
    if (c == code) {
      value += amount;
      return;
    }
  }
  exposures.emplace_back(code, amount);
}

// Falls back to the quote currency, in which case the conversion is from a currency to itself and
// needs no rate.
std::string measuredIn(const ExposureTrade& t) { return t.accountCurrency.empty() ? upper(t.quote) : upper(t.accountCurrency); }

}  // namespace

// Looks for the quote with a known code directly before it, at each place the quote occurs.
// "USD.EURUSD" with quote USD becomes "USDEURUSD": the match at 0 has no room for a code, the one
// at 6 follows EUR, giving EUR/USD. Names without such a pair return nothing.
std::optional<CurrencyPair> currencyPairOf(std::string_view epic, std::string_view quote) {
  const std::string text = cleaned(epic);
  const std::string q = upper(quote);
  if (q.empty()) return std::nullopt;
  for (std::size_t at = text.find(q); at != std::string::npos; at = text.find(q, at + 1)) {
    for (const std::string_view code : kKnownCodes) {
      // The length check also keeps the subtraction below from wrapping around.
      if (code == q || code.size() > at) continue;
      if (std::string_view(text).substr(at - code.size(), code.size()) == code) return CurrencyPair{std::string(code), q};
    }
  }
  return std::nullopt;
}

// Ignores zero, negative, infinite and NaN rates and keeps the earlier rate. convert divides by
// stored rates and relies on this.
void RateBook::set(const std::string& base, const std::string& quote, double rate) {
  if (!(rate > 0) || !std::isfinite(rate)) return;
  rates_[{upper(base), upper(quote)}] = rate;
}

// Uses a direct rate, then the inverse one, but does not chain through a third currency. With
// EUR/USD at 1.25, 100 USD become 80 EUR.
std::optional<double> RateBook::convert(double amount, const std::string& from, const std::string& to) const {
  const std::string f = upper(from), t = upper(to);
  if (f == t) return amount;
  if (const auto direct = rates_.find({f, t}); direct != rates_.end()) return amount * direct->second;
  if (const auto inverse = rates_.find({t, f}); inverse != rates_.end()) return amount / inverse->second;
  return std::nullopt;
}

// Compares exactly, so the code must be in capitals, as the book stores it.
double AccountExposure::exposureOf(std::string_view code) const {
  for (const auto& [c, value] : exposures) {
    if (c == code) return value;
  }
  return 0;
}

const AccountExposure* PortfolioRiskState::account(std::string_view key) const {
  for (const AccountExposure& a : accounts) {
    if (portfolio_risk::accountKey(a.account, a.currency) == key) return &a;
  }
  return nullptr;
}

// Reads the lowest result, not the current one, so a recovered loss still warns. The total is
// gross: opposite trades add up instead of cancelling.
bool PortfolioRiskState::hasWarning() const {
  return std::any_of(accounts.begin(), accounts.end(), [](const AccountExposure& a) {
    return a.lowestProfit < portfolio_risk::kLossWarning || a.totalExposure > portfolio_risk::kExposureLimit;
  });
}

// The keys of the map of lowest results must come from here, otherwise computeRiskState does not
// find them and starts again from 0.
std::string portfolio_risk::accountKey(std::string_view account, std::string_view currency) {
  std::string key(account);
  key += " \xC2\xB7 ";
  key += currency;
  return key;
}

PortfolioRiskState computeRiskState(const std::vector<ExposureTrade>& trades, const RateBook& rates,
                                    const std::map<std::string, double>& lowest) {
  PortfolioRiskState state;
  std::set<std::string> seen;
  for (const ExposureTrade& t : trades) {
    // Counts a deal id once; trades without an id cannot be compared and all count.
    if (!t.dealId.empty() && !seen.insert(t.dealId).second) continue;
    const std::string currency = measuredIn(t);
    AccountExposure& account = accountFor(state.accounts, t.account, currency);
    const std::optional<double> notional = rates.convert(std::abs(t.quantity) * t.price, t.quote, currency);
    // A trade without a rate still creates its account row and is counted there, but adds nothing
    // to the exposure or profit.
    if (!notional) {
      ++account.unpricedTrades;
      continue;
    }
    account.totalExposure += *notional;
    account.currentProfit += rates.convert(t.profit.value_or(0.0), t.quote, currency).value_or(0.0);
    // A trade moves both codes by the same amount in the account's currency: buying 10000 EUR/USD
    // at 1.10 in a USD account adds 11000 to EUR and takes 11000 from USD. Without a recognised
    // pair it counts in the totals alone.
    if (const auto pair = currencyPairOf(t.epic, t.quote)) {
      const double sign = t.direction == DealDirection::BUY ? 1.0 : -1.0;
      add(account.exposures, pair->base, sign * *notional);
      add(account.exposures, pair->quote, -sign * *notional);
    }
  }
  for (AccountExposure& a : state.accounts) {
    const auto before = lowest.find(portfolio_risk::accountKey(a.account, a.currency));
    // Starts from 0, so the low is never positive. An earlier low of -500 stays when the current
    // result is -200.
    a.lowestProfit = std::min(before != lowest.end() ? before->second : 0.0, a.currentProfit);
    for (const auto& [code, e] : a.exposures) {
      const double size = std::abs(e);
      // Judges the size regardless of sign, so a large short alerts too. The higher threshold
      // comes first, which gives a code at most one alert.
      if (size > portfolio_risk::kWarningAbove) {
        state.alerts.push_back(RiskAlert{"High " + code + " Exposure",
                                         "High " + code + " Exposure (Net: " + noDecimals(e) + " " + a.currency + "). Nearing limit.",
                                         RiskSeverity::warning, code, e, a.account, a.currency});
      } else if (size > portfolio_risk::kInfoAbove) {
        state.alerts.push_back(RiskAlert{"Correlated " + code + " Risk",
                                         "Correlated " + code + " Risk: Monitoring active trades exposed to " + code + " fluctuations.",
                                         RiskSeverity::info, code, e, a.account, a.currency});
      }
    }
  }
  return state;
}

// An entry without a recognised pair is not judged and gets the default decision. An account not
// yet in the book counts as having no exposure.
ExposureDecision judgeEntry(const PortfolioRiskState& book, const RateBook& rates, const ExposureTrade& entry) {
  const auto pair = currencyPairOf(entry.epic, entry.quote);
  if (!pair) return {};
  const std::string currency = measuredIn(entry);
  const AccountExposure* account = book.account(portfolio_risk::accountKey(entry.account, currency));
  const double sign = entry.direction == DealDirection::BUY ? 1.0 : -1.0;
  const std::array<std::pair<std::string, double>, 2> legs = {std::pair{pair->base, sign}, std::pair{pair->quote, -sign}};
  const std::optional<double> notional = rates.convert(std::abs(entry.quantity) * entry.price, entry.quote, currency);
  // Without a rate the size is unknown, so the direction decides: each leg must run against an
  // exposure already held. With EUR long and USD short, a SELL of EUR/USD gets through and a BUY
  // is refused.
  if (!notional) {
    for (const auto& [code, direction] : legs) {
      const double before = account != nullptr ? account->exposureOf(code) : 0.0;
      if (before == 0 || (before > 0) == (direction > 0)) {
        return {false, "No " + upper(entry.quote) + "/" + currency + " rate to value " + entry.epic + " in " + entry.account +
                           ": an entry that adds exposure is refused"};
      }
    }
    return {};
  }
  for (const auto& [code, direction] : legs) {
    const double before = account != nullptr ? account->exposureOf(code) : 0.0;
    const double after = before + direction * *notional;
    // Refuses only when the exposure ends past the limit and has also grown, so that a position
    // already over it can be reduced. If the limit were 100, going from 80 to 130 is refused,
    // while going from 120 to 110 is not.
    if (std::abs(after) > portfolio_risk::kExposureLimit && std::abs(after) > std::abs(before)) {
      return {false, entry.epic + ": the " + code + " exposure of " + entry.account + " would reach " + noDecimals(after) + " " +
                         currency + ", past the limit of " + noDecimals(portfolio_risk::kExposureLimit)};
    }
  }
  return {};
}

}  // namespace zedevid
