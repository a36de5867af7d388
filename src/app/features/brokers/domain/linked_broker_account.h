#pragma once

// A linked broker account as the backend keeps it: one row per user, broker and mode, whose
// figures stay empty until the runner has read them from the broker; the credential typed for it;
// and the list of linked accounts that the screens show.

#include <optional>
#include <string>
#include <vector>

#include "app/features/market_data/domain/broker_env_key.h"
#include "domain/core/date_time.h"
#include "domain/core/json_fwd.h"
#include "domain/models/broker/supported_broker.h"

namespace zedevid {

// What the account may do: trade with its stored key, or only show market data (a chart-only
// link). A mode this program does not know trades nothing.
enum class BrokerAccessMode { trade, marketData, unknown };

struct LinkedBrokerAccount {
  std::string id;
  SupportedBroker broker = SupportedBroker::binance;
  bool isDemo = true;
  std::string name;
  BrokerAccessMode access = BrokerAccessMode::unknown;
  std::optional<double> balance;
  std::optional<double> equity;
  std::optional<double> available;
  std::optional<double> profitLoss;
  std::optional<std::string> currency;
  std::optional<DateTime> syncedAt;

  // A row naming no known broker is refused (FormatException) rather than taken for another one.
  static LinkedBrokerAccount fromRow(const Json& row);
  BrokerEnvKey key() const { return {broker, isDemo}; }
  // Whether the figures come from the broker (the runner has read them).
  bool synchronised() const { return syncedAt.has_value() && balance.has_value(); }
  // Chart-only, unknown, or one of the old keyless ids ("_readonly", "_sandbox", "_public").
  bool readOnly() const;
  bool operator==(const LinkedBrokerAccount&) const = default;
};

// The credential of one broker and mode, by role: the identifier field, the password field (the
// secret) and the API key field (the extra: passphrase, application key, account id).
struct BrokerCredential {
  std::string identifier;
  std::string secret;
  std::string extra;
  // Each role without surrounding blanks.
  BrokerCredential trimmed() const;
  bool empty() const { return identifier.empty() && secret.empty() && extra.empty(); }
  Json toJson() const;
  bool operator==(const BrokerCredential&) const = default;
};

// The distinct broker and mode pairs of the rows, in catalogue order and live before demo; Binance
// demo and Bybit demo when there is none (their public data is the demo feed).
std::vector<BrokerEnvKey> linkedKeysOf(const std::vector<LinkedBrokerAccount>& accounts);
// Catalogue order, then live before demo.
void sortBrokerKeys(std::vector<BrokerEnvKey>& keys);
// Binance and Bybit in demo mode: served by public market data without any link.
bool isPublicDemo(const BrokerEnvKey& key);

}  // namespace zedevid
