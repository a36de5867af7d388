#include "domain/models/account/broker_account.h"

#include <nlohmann/json.hpp>

#include "domain/core/errors.h"
#include "domain/core/map_reader.h"
#include "domain/core/number_text.h"
#include "domain/models/record_text.h"

namespace zedevid {

std::string signedTwoDecimals(double value) { return withSign(value, toStringAsFixed(value, 2)); }

BrokerAccount BrokerAccount::fromJson(const Json& row) {
  const MapReader r(row, "BrokerAccount");
  Fields f;
  f.id = r.requireString({"id"});
  f.userId = r.getString({"user_id"}, "");
  f.name = r.requireString({"name"});
  f.type = r.requireString({"type"});
  f.balance = r.requireDouble({"balance"});
  f.equity = r.requireDouble({"equity"});
  f.available = r.requireDouble({"available"});
  f.profitLoss = r.requireDouble({"profit_loss"});
  f.currency = r.requireString({"currency"});
  f.isDemo = r.getBool({"is_demo"}, false);
  const std::string brokerText = r.requireString({"broker"});
  const auto broker = tryParseSupportedBroker(brokerText);
  if (!broker) throw FormatException("BrokerAccount: \"broker\" names no known broker: \"" + brokerText + "\"");
  f.broker = *broker;
  return BrokerAccount(std::move(f));
}

Json BrokerAccount::toJson() const {
  Json m = Json::object();
  m["id"] = f_.id;
  m["user_id"] = f_.userId;
  m["name"] = f_.name;
  m["type"] = f_.type;
  m["balance"] = f_.balance;
  m["equity"] = f_.equity;
  m["available"] = f_.available;
  m["profit_loss"] = f_.profitLoss;
  m["currency"] = f_.currency;
  m["is_demo"] = f_.isDemo;
  m["broker"] = enumName(f_.broker);
  return m;
}

bool BrokerAccount::operator==(const BrokerAccount& o) const {
  return f_.id == o.f_.id && f_.userId == o.f_.userId && f_.name == o.f_.name && f_.type == o.f_.type &&
         f_.balance == o.f_.balance && f_.equity == o.f_.equity && f_.available == o.f_.available &&
         f_.profitLoss == o.f_.profitLoss && f_.currency == o.f_.currency && f_.isDemo == o.f_.isDemo &&
         f_.broker == o.f_.broker;
}

Json BrokerAccountStream::toJson() const {
  Json m = Json::object();
  m["balance"] = f_.balance;
  m["equity"] = f_.equity;
  m["available"] = f_.available;
  m["profit_loss"] = f_.profitLoss;
  m["is_demo"] = f_.isDemo;
  m["broker"] = enumName(f_.broker);
  return m;
}

std::string BrokerAccountStream::formattedBalance() const { return toStringAsFixed(f_.balance, 2); }
std::string BrokerAccountStream::formattedEquity() const { return toStringAsFixed(f_.equity, 2); }
std::string BrokerAccountStream::formattedAvailable() const { return toStringAsFixed(f_.available, 2); }
std::string BrokerAccountStream::formattedProfitLoss() const { return signedTwoDecimals(f_.profitLoss); }

DashboardStats DashboardStats::fromAccounts(const std::vector<BrokerAccountStream>& accounts) {
  double balance = 0, pl = 0, equity = 0, available = 0;
  for (const auto& a : accounts) {
    balance += a.balance();
    pl += a.profitLoss();
    equity += a.equity();
    available += a.available();
  }
  return DashboardStats(balance, pl, equity, available, "USD");
}

Json DashboardStats::toJson() const {
  Json m = Json::object();
  m["totalBalance"] = totalBalance_;
  m["totalPL"] = totalPL_;
  m["equity"] = equity_;
  m["availableFunds"] = availableFunds_;
  m["currency"] = currency_;
  return m;
}

std::string DashboardStats::formattedTotalBalance() const { return toStringAsFixed(totalBalance_, 2); }
std::string DashboardStats::formattedTotalPL() const { return signedTwoDecimals(totalPL_); }
std::string DashboardStats::formattedEquity() const { return toStringAsFixed(equity_, 2); }
std::string DashboardStats::formattedAvailableFunds() const { return toStringAsFixed(availableFunds_, 2); }

}  // namespace zedevid
