#pragma once

// The broker endpoints the runner's emergency path reaches, on one loopback server, written from
// the brokers' public API documents: Binance's DELETE /api/v3/openOrders (HMAC-SHA256 of the query
// in "signature", key in X-MBX-APIKEY; error -2011 when a market has no open order), Bybit's
// POST /v5/order/cancel-all (X-BAPI-SIGN over timestamp + key + receive window + body; retCode 0
// when accepted, 10004 for a bad signature), and IG's POST /session (CST and X-SECURITY-TOKEN
// headers for the right identifier, password and X-IG-API-KEY) and GET /positions. Every request is
// recorded by the server; scripted faults (403, a hang) go through `server().script`.

#include <map>
#include <mutex>
#include <string>

#include "domain/core/json.h"
#include "support/fakes/fake_server.h"

namespace zedevid::testing {

class FakeBrokerFailover {
 public:
  struct Keys {
    std::string key;
    std::string secret;
  };
  FakeBrokerFailover();

  FakeServer& server() { return server_; }
  std::string url() const { return server_.url(); }
  // The IG gateway address ("<url>/gateway/deal").
  std::string igGateway() const { return server_.url() + "/gateway/deal"; }

  void setBinanceKeys(Keys keys);
  void setBybitKeys(Keys keys);
  void setIgAccount(std::string identifier, std::string password, std::string apiKey);
  // Binance markets without an open order answer -2011.
  void setBinanceEmpty(const std::string& symbol);
  // Bybit's answer for a market: retCode and retMsg.
  void setBybitRetCode(const std::string& symbol, int retCode, std::string retMsg);
  void setIgPositions(Json positions);

  // Requests whose signature checked out, per broker ("binance", "bybit", "ig").
  int signedRequests(const std::string& broker) const;

 private:
  FakeServer server_;
  mutable std::mutex mutex_;
  Keys binance_;
  Keys bybit_;
  std::string igIdentifier_, igPassword_, igKey_;
  std::map<std::string, bool> binanceEmpty_;
  std::map<std::string, std::pair<int, std::string>> bybitCodes_;
  Json igPositions_ = Json::array();
  std::map<std::string, int> signed_;
};

}  // namespace zedevid::testing
