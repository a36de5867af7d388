/*
 * Reads backend rows into linked accounts and derives from them what the screens need: whether an
 * account may trade, and which broker and mode pairs to list. A row must name a known broker,
 * while figures, currency and sync time may be missing and stay empty. The key helpers remove
 * duplicates, add a default pair when nothing is linked and put the result in one fixed order.
 */
#include "app/features/brokers/domain/linked_broker_account.h"

#include <algorithm>

#include "domain/core/enum_traits.h"
#include "domain/core/errors.h"
#include "domain/core/json.h"

namespace zedevid {
namespace {

// Absent, null and non-numeric values all give an empty result, so a balance that has not been
// read stays distinct from a real 0.
std::optional<double> accountFigure(const Json& row, const char* key) {
  const auto at = row.find(key);
  if (at == row.end() || !at->is_number()) return std::nullopt;
  return at->get<double>();
}

// Text of blanks alone becomes empty, so BrokerCredential::empty() can recognise it after
// trimmed().
std::string trimmedRole(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  return text.substr(first, last - first + 1);
}

bool idEndsWith(const std::string& text, std::string_view tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

LinkedBrokerAccount LinkedBrokerAccount::fromRow(const Json& row) {
  LinkedBrokerAccount a;
  a.id = row.value("id", std::string());
  const auto broker = enumFromName<SupportedBroker>(row.value("broker", std::string()));
  if (!broker) throw FormatException("broker_accounts row names no known broker");
  a.broker = *broker;
  a.isDemo = row.value("is_demo", false);
  a.name = row.value("name", std::string());
  const std::string access = row.value("access_mode", std::string());
  // Any other text, a missing one included, becomes unknown, which readOnly() treats as not
  // trading.
  a.access = access == "trade" ? BrokerAccessMode::trade
             : access == "market_data" ? BrokerAccessMode::marketData
                                       : BrokerAccessMode::unknown;
  a.balance = accountFigure(row, "balance");
  a.equity = accountFigure(row, "equity");
  a.available = accountFigure(row, "available");
  a.profitLoss = accountFigure(row, "profit_loss");
  if (const auto c = row.find("currency"); c != row.end() && c->is_string()) a.currency = c->get<std::string>();
  if (const auto s = row.find("synced_at"); s != row.end() && s->is_string()) {
    // A time that cannot be parsed costs only the time: the account is kept, but synchronised()
    // answers false.
    try {
      a.syncedAt = DateTime::parse(s->get<std::string>());
    } catch (const std::exception&) {
      a.syncedAt.reset();
    }
  }
  return a;
}

// The id endings win over the access mode: a row with "trade" and an id ending in "_sandbox" is
// still read-only.
bool LinkedBrokerAccount::readOnly() const {
  return access != BrokerAccessMode::trade || idEndsWith(id, "_readonly") || idEndsWith(id, "_sandbox") ||
         idEndsWith(id, "_public");
}

BrokerCredential BrokerCredential::trimmed() const {
  return {trimmedRole(identifier), trimmedRole(secret), trimmedRole(extra)};
}

Json BrokerCredential::toJson() const { return Json{{"identifier", identifier}, {"secret", secret}, {"extra", extra}}; }

void sortBrokerKeys(std::vector<BrokerEnvKey>& keys) {
  std::sort(keys.begin(), keys.end(), [](const BrokerEnvKey& a, const BrokerEnvKey& b) {
    // The order of the enumerators is the catalogue order, so moving one reorders the lists.
    if (a.broker != b.broker) return static_cast<int>(a.broker) < static_cast<int>(b.broker);
    return !a.isDemo && b.isDemo;
  });
}

std::vector<BrokerEnvKey> linkedKeysOf(const std::vector<LinkedBrokerAccount>& accounts) {
  std::vector<BrokerEnvKey> keys;
  for (const auto& a : accounts) {
    // Live and demo of one broker are different keys and both stay.
    if (std::find(keys.begin(), keys.end(), a.key()) == keys.end()) keys.push_back(a.key());
  }
  // Filled in before sorting, so the result is never empty.
  if (keys.empty()) keys = {{SupportedBroker::binance, true}, {SupportedBroker::bybit, true}};
  sortBrokerKeys(keys);
  return keys;
}

bool isPublicDemo(const BrokerEnvKey& key) {
  return key.isDemo && (key.broker == SupportedBroker::binance || key.broker == SupportedBroker::bybit);
}

}  // namespace zedevid
