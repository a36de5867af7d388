#pragma once

// The exchange's v5 public market interface (Bybit): spot klines ("/v5/market/kline"), one page of
// up to 1,000 bars per request, and for the symbol search the spot instruments
// ("/v5/market/instruments-info") and a symbol's 24-hour ticker ("/v5/market/tickers"). The host is
// a setting; tests point it at a loopback server. Every request names the program as its agent.
//
// A page completes with its candles oldest first (the exchange answers newest first), each closing
// one bar length after it opens, or with the failure: a transport failure, a status other than 200,
// a reply that is not the expected JSON, or a refusal in the reply's "retCode". Loop thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/core/date_time.h"
#include "domain/history/market_data_intervals.h"
#include "domain/history/market_list_reply.h"
#include "domain/services/http_transport.h"
#include "domain/services/outcome.h"

namespace zedevid {

struct BybitMarketHosts {
  std::string rest = "https://api.bybit.com";
  Duration requestTimeout = seconds(5);
  Duration connectTimeout = seconds(5);
  std::string userAgent = "Zedevid";
};

class BybitMarketClient {
 public:
  using Candles = std::vector<Candle>;
  BybitMarketClient(HttpRequester& transport, BybitMarketHosts hosts = {});
  ~BybitMarketClient();
  BybitMarketClient(const BybitMarketClient&) = delete;
  BybitMarketClient& operator=(const BybitMarketClient&) = delete;

  void fetchKlines(const KlinePageRequest& request, std::function<void(Outcome<Candles>)> done);
  // The market lists answer the raw status and body, with the given time-out.
  void fetchSpotInstruments(Duration timeout, MarketListCompletion done);
  void fetchSpotTicker(const std::string& symbol, Duration timeout, MarketListCompletion done);

  const BybitMarketHosts& hosts() const { return hosts_; }

 private:
  HttpRequester& transport_;
  BybitMarketHosts hosts_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
