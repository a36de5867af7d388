/*
 * Plays the order cancelling endpoints of Binance and Bybit and the login and positions endpoints
 * of IG. Each handler checks the credentials first, counts the request once they hold, and then
 * answers from what the setters stored. Handlers, setters and the counter query all take the same
 * mutex, so a test may change an answer between two requests.
 */
#include "support/fakes/fake_broker_failover.h"

#include <nlohmann/json.hpp>

#include "domain/core/crypto.h"

namespace zedevid::testing {

namespace {

std::string reply(const Json& body) { return body.dump(); }

// The query as sent, without its "signature" parameter (Binance signs everything before it).
std::string unsignedQuery(const std::string& target) {
  // The text is cut out of the raw target, not rebuilt from parsed parameters, because the
  // signature depends on their exact order and spelling. "/x?symbol=A&timestamp=1&signature=ab"
  // gives "symbol=A&timestamp=1".
  const auto q = target.find('?');
  if (q == std::string::npos) return "";
  const std::string query = target.substr(q + 1);
  const auto s = query.find("&signature=");
  return s == std::string::npos ? query : query.substr(0, s);
}

}  // namespace

FakeBrokerFailover::FakeBrokerFailover() {
  server_.route("DELETE", "/api/v3/openOrders", [this](const FakeServer::Request& r) -> FakeServer::Reply {
    std::lock_guard lock(mutex_);
    if (r.header("X-MBX-APIKEY").value_or("") != binance_.key) {
      return {401, reply({{"code", -2015}, {"msg", "Invalid API-key, IP, or permissions for action."}})};
    }
    // The timestamp has to be present, but its value is not compared with a clock, so tests can
    // send a fixed one.
    if (r.query("signature").value_or("") != hmacSha256Hex(binance_.secret, unsignedQuery(r.target)) || !r.query("timestamp")) {
      return {400, reply({{"code", -1022}, {"msg", "Signature for this request is not valid."}})};
    }
    // Counted before the market is looked at, so a request answered with -2011 still shows up in
    // signedRequests.
    ++signed_["binance"];
    const std::string symbol = r.query("symbol").value_or("");
    if (binanceEmpty_.count(symbol)) return {400, reply({{"code", -2011}, {"msg", "Unknown order sent."}})};
    return {200, reply(Json::array({{{"symbol", symbol}, {"orderId", 1}, {"status", "CANCELED"}}}))};
  });
  server_.route("POST", "/v5/order/cancel-all", [this](const FakeServer::Request& r) -> FakeServer::Reply {
    std::lock_guard lock(mutex_);
    const std::string ts = r.header("X-BAPI-TIMESTAMP").value_or("");
    const std::string window = r.header("X-BAPI-RECV-WINDOW").value_or("");
    const std::string key = r.header("X-BAPI-API-KEY").value_or("");
    // Bybit's refusals travel as HTTP 200 with a nonzero retCode, so a client has to read the body
    // to notice them.
    if (key != bybit_.key) return {200, reply({{"retCode", 10003}, {"retMsg", "API key is invalid."}})};
    // The signature covers the body as received. It is checked before parsing, since a parsed and
    // rewritten body could differ in spacing or key order.
    if (ts.empty() || r.header("X-BAPI-SIGN").value_or("") != hmacSha256Hex(bybit_.secret, ts + key + window + r.body)) {
      return {200, reply({{"retCode", 10004}, {"retMsg", "error sign!"}})};
    }
    ++signed_["bybit"];
    // With exceptions turned off, a malformed body becomes a discarded value. It is not an object,
    // so it ends in the category error below. The is_object tests must come first because value()
    // throws on anything else.
    const Json body = Json::parse(r.body, nullptr, false);
    const std::string symbol = body.is_object() ? body.value("symbol", "") : "";
    if (!body.is_object() || body.value("category", "") != "spot") {
      return {200, reply({{"retCode", 10001}, {"retMsg", "params error: category"}})};
    }
    if (auto found = bybitCodes_.find(symbol); found != bybitCodes_.end()) {
      return {200, reply({{"retCode", found->second.first}, {"retMsg", found->second.second}, {"result", Json::object()}})};
    }
    return {200, reply({{"retCode", 0}, {"retMsg", "OK"}, {"result", {{"list", Json::array({{{"orderId", "1"}}})}, {"success", "1"}}}})};
  });
  server_.route("POST", "/gateway/deal/session", [this](const FakeServer::Request& r) -> FakeServer::Reply {
    std::lock_guard lock(mutex_);
    const Json body = Json::parse(r.body, nullptr, false);
    // The API key is judged before the login details, so a request wrong in both gets 403, not
    // 401.
    if (r.header("X-IG-API-KEY").value_or("") != igKey_) return {403, reply({{"errorCode", "error.security.api-key-invalid"}})};
    if (!body.is_object() || body.value("identifier", "") != igIdentifier_ || body.value("password", "") != igPassword_) {
      return {401, reply({{"errorCode", "error.security.invalid-details"}})};
    }
    // For IG only successful logins are counted; the positions route leaves the counter alone.
    ++signed_["ig"];
    return {200, reply({{"accountType", "CFD"}, {"currentAccountId", "ABC123"}}),
            {{"CST", "cst-token"}, {"X-SECURITY-TOKEN", "security-token"}}};
  });
  server_.route("GET", "/gateway/deal/positions", [this](const FakeServer::Request& r) -> FakeServer::Reply {
    std::lock_guard lock(mutex_);
    // The login hands out one fixed pair of tokens, so this check compares constants and keeps no
    // session record.
    if (r.header("CST").value_or("") != "cst-token" || r.header("X-SECURITY-TOKEN").value_or("") != "security-token" ||
        r.header("X-IG-API-KEY").value_or("") != igKey_) {
      return {401, reply({{"errorCode", "error.security.client-token-invalid"}})};
    }
    return {200, reply({{"positions", igPositions_}})};
  });
}

void FakeBrokerFailover::setBinanceKeys(Keys keys) {
  std::lock_guard lock(mutex_);
  binance_ = std::move(keys);
}
void FakeBrokerFailover::setBybitKeys(Keys keys) {
  std::lock_guard lock(mutex_);
  bybit_ = std::move(keys);
}
void FakeBrokerFailover::setIgAccount(std::string identifier, std::string password, std::string apiKey) {
  std::lock_guard lock(mutex_);
  igIdentifier_ = std::move(identifier);
  igPassword_ = std::move(password);
  igKey_ = std::move(apiKey);
}
void FakeBrokerFailover::setBinanceEmpty(const std::string& symbol) {
  std::lock_guard lock(mutex_);
  // Only the presence of the symbol matters to the handler. Nothing removes it, so the market
  // stays without orders from here on.
  binanceEmpty_[symbol] = true;
}
void FakeBrokerFailover::setBybitRetCode(const std::string& symbol, int retCode, std::string retMsg) {
  std::lock_guard lock(mutex_);
  bybitCodes_[symbol] = {retCode, std::move(retMsg)};
}
void FakeBrokerFailover::setIgPositions(Json positions) {
  std::lock_guard lock(mutex_);
  igPositions_ = std::move(positions);
}
int FakeBrokerFailover::signedRequests(const std::string& broker) const {
  std::lock_guard lock(mutex_);
  // Looked up with find because operator[] would insert an entry, which a const method cannot do.
  // A broker without counted requests gives 0.
  const auto found = signed_.find(broker);
  return found == signed_.end() ? 0 : found->second;
}

}  // namespace zedevid::testing
