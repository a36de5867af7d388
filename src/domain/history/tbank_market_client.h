#pragma once

// The broker's public invest market-data interface (T-Bank): candles of one instrument over a time
// range ("MarketDataService/GetCandles", a JSON POST without credentials). The host is a setting;
// tests point it at a loopback server.
//
// A request completes with the candles in the order given (each closing one bar length after it
// opens, a missing volume read as 100) or with the failure: a transport failure, a status other than
// 200, or a reply that is not the expected JSON. Loop thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/core/date_time.h"
#include "domain/core/json.h"
#include "domain/services/http_transport.h"
#include "domain/services/outcome.h"

namespace zedevid {

struct TbankMarketHosts {
  std::string rest = "https://invest-public-api.tinkoff.ru";
  Duration requestTimeout = seconds(5);
  Duration connectTimeout = seconds(5);
};

inline constexpr const char* kTbankGetCandlesPath = "/rest/tinkoff.public.invest.api.v2.MarketDataService/GetCandles";

// The instrument id of an epic: separators and IG decorations removed, upper case, then the table of
// Moscow shares (SBER -> BBG004730N88, ...); other symbols unchanged.
std::string tbankInstrumentId(const std::string& epic);
// A quotation {"units", "nano"}: units + nano / 10^9; numbers as they are; texts parsed; none 0.
double tbankQuotation(const Json& value);

struct TbankCandlesRequest {
  std::string figi;
  DateTime from;
  DateTime to;
  std::string interval;  // "CANDLE_INTERVAL_HOUR"
  Duration barLength;
};

class TbankMarketClient {
 public:
  using Candles = std::vector<Candle>;
  TbankMarketClient(HttpRequester& transport, TbankMarketHosts hosts = {});
  ~TbankMarketClient();
  TbankMarketClient(const TbankMarketClient&) = delete;
  TbankMarketClient& operator=(const TbankMarketClient&) = delete;

  void getCandles(const TbankCandlesRequest& request, std::function<void(Outcome<Candles>)> done);

 private:
  HttpRequester& transport_;
  TbankMarketHosts hosts_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
