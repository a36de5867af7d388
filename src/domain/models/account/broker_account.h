#pragma once

// A trader's linked broker accounts: the stored row (table broker_accounts), the live figures of one
// account and the dashboard's totals over all of them.

#include <string>
#include <vector>

#include "domain/core/json_fwd.h"
#include "domain/models/broker/supported_broker.h"

namespace zedevid {

class BrokerAccount {
 public:
  struct Fields {
    std::string id;
    std::string userId;
    std::string name;
    std::string type;
    double balance = 0.0;
    double equity = 0.0;
    double available = 0.0;
    double profitLoss = 0.0;
    std::string currency;
    bool isDemo = false;
    SupportedBroker broker = SupportedBroker::igGroup;
  };
  explicit BrokerAccount(Fields fields) : f_(std::move(fields)) {}
  const Fields& fields() const { return f_; }
  const std::string& id() const { return f_.id; }
  const std::string& userId() const { return f_.userId; }
  const std::string& name() const { return f_.name; }
  const std::string& type() const { return f_.type; }
  double balance() const { return f_.balance; }
  double equity() const { return f_.equity; }
  double available() const { return f_.available; }
  double profitLoss() const { return f_.profitLoss; }
  const std::string& currency() const { return f_.currency; }
  bool isDemo() const { return f_.isDemo; }
  SupportedBroker broker() const { return f_.broker; }

  // Snake-case row keys. Required keys missing, null or of another kind fail with a `TypeError`; a
  // "broker" text that names no broker (by name or display name, in any letter case) fails with a
  // `FormatException` instead of being taken for another broker.
  static BrokerAccount fromJson(const Json& row);
  // All eleven keys; figures as reals, "broker" as the broker's name.
  Json toJson() const;

  bool operator==(const BrokerAccount& other) const;

 private:
  Fields f_;
};

class BrokerAccountStream {
 public:
  struct Fields {
    double balance = 0.0;
    double equity = 0.0;
    double available = 0.0;
    double profitLoss = 0.0;
    bool isDemo = false;
    SupportedBroker broker = SupportedBroker::igGroup;
  };
  explicit BrokerAccountStream(Fields fields) : f_(std::move(fields)) {}
  const Fields& fields() const { return f_; }
  double balance() const { return f_.balance; }
  double equity() const { return f_.equity; }
  double available() const { return f_.available; }
  double profitLoss() const { return f_.profitLoss; }
  bool isDemo() const { return f_.isDemo; }
  SupportedBroker broker() const { return f_.broker; }

  Json toJson() const;
  // Two decimals ("1250.00"); the profit or loss with "+" when it is 0 or more.
  std::string formattedBalance() const;
  std::string formattedEquity() const;
  std::string formattedAvailable() const;
  std::string formattedProfitLoss() const;

 private:
  Fields f_;
};

class DashboardStats {
 public:
  // All zero, in "USD".
  DashboardStats() = default;
  DashboardStats(double totalBalance, double totalPL, double equity, double availableFunds, std::string currency)
      : totalBalance_(totalBalance),
        totalPL_(totalPL),
        equity_(equity),
        availableFunds_(availableFunds),
        currency_(std::move(currency)) {}
  // The sums over the linked accounts, in "USD".
  static DashboardStats fromAccounts(const std::vector<BrokerAccountStream>& accounts);

  double totalBalance() const { return totalBalance_; }
  double totalPL() const { return totalPL_; }
  double equity() const { return equity_; }
  double availableFunds() const { return availableFunds_; }
  const std::string& currency() const { return currency_; }

  Json toJson() const;
  std::string formattedTotalBalance() const;
  std::string formattedTotalPL() const;
  std::string formattedEquity() const;
  std::string formattedAvailableFunds() const;

 private:
  double totalBalance_ = 0.0;
  double totalPL_ = 0.0;
  double equity_ = 0.0;
  double availableFunds_ = 0.0;
  std::string currency_ = "USD";
};

// Two decimals with a "+" for values of 0 or more ("+12.30", "-5.00", "-0.00").
std::string signedTwoDecimals(double value);

}  // namespace zedevid
