#pragma once

// The live exposure book of the running strategies: every open trade counted once, per account and
// in that account's currency, signed per currency of its pair, with the alerts it raises and the
// pre-trade judgement against the limit. Pure values and functions; the manager feeds them.
//
// Amounts are never summed across currencies: a trade is measured in its account's currency, and an
// account whose currency is not known measures each trade in the trade's quote currency, under a key
// of its own ("IG Group · USD"), so two currencies never meet in one figure.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/models/deal_enums.h"

namespace zedevid {

enum class RiskSeverity { info, warning };

struct RiskAlert {
  std::string title;
  std::string message;
  RiskSeverity severity = RiskSeverity::info;
  std::string currency;
  double exposure = 0;
  // The account and the currency its exposure is measured in.
  std::string account;
  std::string measuredIn;
  bool operator==(const RiskAlert&) const = default;
};

struct CurrencyPair {
  std::string base;
  std::string quote;
  bool operator==(const CurrencyPair&) const = default;
};

// The pair of a market: the quote is what the market details say it is quoted in, the base the
// known currency code written just before that quote in the symbol (delimiters ignored), so the
// IG epic CS.D.EURUSD.CFD.IP quoted in USD is EUR/USD. None when no known code precedes the quote
// (shares, indices).
std::optional<CurrencyPair> currencyPairOf(std::string_view epic, std::string_view quote);

// Exchange rates as the market feeds give them: one unit of `base` costs `rate` units of `quote`.
class RateBook {
 public:
  void set(const std::string& base, const std::string& quote, double rate);
  // `amount` of `from` in `to`: the same currency as is, else a direct or an inverted rate; none
  // without either.
  std::optional<double> convert(double amount, const std::string& from, const std::string& to) const;
  bool empty() const { return rates_.empty(); }

 private:
  std::map<std::pair<std::string, std::string>, double> rates_;
};

// One open trade as the book counts it.
struct ExposureTrade {
  std::string dealId;
  // The account's name and currency; an empty currency measures the trade in its quote currency.
  std::string account;
  std::string accountCurrency;
  std::string epic;
  std::string quote;
  DealDirection direction = DealDirection::BUY;
  double quantity = 0;
  // The mark when there is one, else the entry price.
  double price = 0;
  // Floating profit in the quote currency; none counts 0.
  std::optional<double> profit;
};

struct AccountExposure {
  std::string account;
  std::string currency;
  // Notional of the counted trades, and their floating profit, in `currency`.
  double totalExposure = 0;
  double currentProfit = 0;
  // The lowest floating profit seen while the book lives (0 or less).
  double lowestProfit = 0;
  // Signed net exposure per currency of the pairs, first written first.
  std::vector<std::pair<std::string, double>> exposures;
  // Trades that could not be valued in `currency` for want of a rate.
  int unpricedTrades = 0;
  double exposureOf(std::string_view code) const;
  bool operator==(const AccountExposure&) const = default;
};

struct PortfolioRiskState {
  std::vector<AccountExposure> accounts;
  std::vector<RiskAlert> alerts;
  // Why the last entry was refused, when one was.
  std::optional<std::string> lastRefusal;

  const AccountExposure* account(std::string_view key) const;
  // A floating loss below 500 or a book above 50 000 in any account.
  bool hasWarning() const;
  bool empty() const { return accounts.empty(); }
  bool operator==(const PortfolioRiskState&) const = default;
};

namespace portfolio_risk {
inline constexpr double kExposureLimit = 50000;
inline constexpr double kWarningAbove = 40000;
inline constexpr double kInfoAbove = 20000;
inline constexpr double kLossWarning = -500;

// "IG Group · EUR": how the book names an account measured in a currency.
std::string accountKey(std::string_view account, std::string_view currency);
}  // namespace portfolio_risk

// The book over `trades` (each deal id counted once, the first one kept), with the lowest profits
// carried from `lowest` (by account key) and the alerts of every currency past 20 000.
PortfolioRiskState computeRiskState(const std::vector<ExposureTrade>& trades, const RateBook& rates,
                                    const std::map<std::string, double>& lowest = {});

struct ExposureDecision {
  bool allowed = true;
  std::string reason;
};

// Whether `entry` may open against `book`: refused only when it grows the size of a currency's
// exposure past the limit, so a hedge or a reduction always passes; without a rate to value it, an
// entry that would grow an exposure is refused and the reason says which rate is missing.
ExposureDecision judgeEntry(const PortfolioRiskState& book, const RateBook& rates, const ExposureTrade& entry);

}  // namespace zedevid
