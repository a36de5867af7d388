#pragma once

// Loopback stand-ins for two public market-data services, as their public documents describe them:
//
//   Finance chart and search (two query hosts, each its own server, serving the same data):
//     GET /v8/finance/chart/<SYMBOL>?interval=..&period1=..&period2=.. (or range=..): {"chart":
//       {"result": [{"meta", "timestamp", "indicators": {"quote": [{open, high, low, close,
//       volume}]}}], "error": null}}; an unknown symbol is 404 with {"chart": {"result": null,
//       "error": {"code": "Not Found", ...}}}.
//     GET /v1/finance/search?q=..&quotesCount=..: {"quotes": [{"symbol", "shortname", "longname",
//       "exchange", "exchDisp", "quoteType", "typeDisp"}], "news": []}, matching the query in the
//       symbol or the names without regard to case.
//   T-Bank invest (one host): POST /rest/tinkoff.public.invest.api.v2.MarketDataService/GetCandles
//     with {"figi", "from", "to", "interval"}: {"candles": [{"open": {"units": "295", "nano":
//     500000000}, "high", "low", "close", "volume": "1200", "time": "2025-...Z", "isComplete"}]}
//     for the bars of the instrument and interval whose open time lies in [from, to); an unknown
//     instrument is 404 with {"code": 5, "message": "instrument not found"}.
//
// Faults are scripted on the servers (`server(0)`, `server(1)`, `tbank()`); requests are recorded
// there.

#include <string>
#include <vector>

#include "domain/core/date_time.h"
#include "support/fakes/fake_exchange.h"
#include "support/fakes/fake_server.h"

namespace zedevid::testing {

struct FakeQuoteRow {
  DateTime openTime;
  // Absent values are sent as null.
  std::optional<double> open, high, low, close, volume;
};

struct FakeInstrument {
  std::string symbol, shortName, longName, exchange, exchangeDisplay, quoteType, typeDisplay;
};

class FakeFinance {
 public:
  static constexpr const char* kChartPrefix = "/v8/finance/chart/";
  static constexpr const char* kSearch = "/v1/finance/search";

  FakeFinance();
  ~FakeFinance();
  FakeFinance(const FakeFinance&) = delete;
  FakeFinance& operator=(const FakeFinance&) = delete;

  // The two query hosts, http://127.0.0.1:<port>.
  std::vector<std::string> hosts() const;
  FakeServer& server(int index) { return index == 0 ? first_ : second_; }

  // The bars of `symbol` at `interval` ("60m", "1d"), served by both hosts.
  void setChart(const std::string& symbol, const std::string& interval, std::vector<FakeQuoteRow> rows);
  void addInstrument(FakeInstrument instrument);

  struct State;

 private:
  std::unique_ptr<State> state_;
  FakeServer first_;
  FakeServer second_;
};

class FakeTbank {
 public:
  static constexpr const char* kGetCandles = "/rest/tinkoff.public.invest.api.v2.MarketDataService/GetCandles";

  FakeTbank();
  ~FakeTbank();
  FakeTbank(const FakeTbank&) = delete;
  FakeTbank& operator=(const FakeTbank&) = delete;

  std::string url() const { return server_.url(); }
  FakeServer& server() { return server_; }

  // Prices are sent as quotations (units and nano); a bar without volume leaves the key out.
  void setCandles(const std::string& figi, const std::string& interval, std::vector<FakeQuoteRow> rows);

  struct State;

 private:
  std::unique_ptr<State> state_;
  FakeServer server_;
};

}  // namespace zedevid::testing
