#pragma once

// One trading account in the broker's account field names, as the broker connections build it from
// stored account rows and turn it back into rows. Written only.

#include <optional>
#include <string>

#include "domain/core/json_fwd.h"
#include "domain/models/deal_enums.h"

namespace zedevid {

class AccountBalances {
 public:
  AccountBalances(double available, double balance, double deposit, double profitLoss)
      : available_(available), balance_(balance), deposit_(deposit), profitLoss_(profitLoss) {}
  double available() const { return available_; }
  double balance() const { return balance_; }
  double deposit() const { return deposit_; }
  double profitLoss() const { return profitLoss_; }

  // "available", "balance", "deposit", "profitLoss" as reals.
  Json toMap() const;
  std::string toString() const;

 private:
  double available_;
  double balance_;
  double deposit_;
  double profitLoss_;
};

class AccountResponse {
 public:
  struct Fields {
    std::optional<std::string> accountAlias;
    std::string accountId;
    std::string accountName;
    AccountType accountType = AccountType::CFD;
    AccountBalances balance{0.0, 0.0, 0.0, 0.0};
    bool canTransferFrom = false;
    bool canTransferTo = false;
    std::string currency;
    bool preferred = false;
    AccountStatus status = AccountStatus::ENABLED;
  };
  explicit AccountResponse(Fields fields) : f_(std::move(fields)) {}
  const Fields& fields() const { return f_; }
  const std::optional<std::string>& accountAlias() const { return f_.accountAlias; }
  const std::string& accountId() const { return f_.accountId; }
  const std::string& accountName() const { return f_.accountName; }
  AccountType accountType() const { return f_.accountType; }
  const AccountBalances& balance() const { return f_.balance; }
  bool canTransferFrom() const { return f_.canTransferFrom; }
  bool canTransferTo() const { return f_.canTransferTo; }
  const std::string& currency() const { return f_.currency; }
  bool preferred() const { return f_.preferred; }
  AccountStatus status() const { return f_.status; }

  // All ten keys, empty values included.
  Json toMap() const;
  Json toJson() const;
  std::string toString() const;

 private:
  Fields f_;
};

// One open position of an account. Lists of open positions are always empty in this system; the
// record holds what a position view would need.
struct BrokerPosition {
  std::string dealId;
  std::string epic;
  DealDirection direction = DealDirection::BUY;
  double size = 0.0;
  double level = 0.0;

  bool operator==(const BrokerPosition&) const = default;
};

}  // namespace zedevid
