#pragma once

// A loopback stand-in for the public market data of two exchanges, as their public API documents
// describe it, on one `FakeServer`:
//
//   Binance spot   GET /api/v3/klines, GET /api/v3/exchangeInfo, GET /api/v3/ticker/24hr,
//                  GET /api/v3/ping; kline streams at /ws/<symbol>@kline_<interval>,
//                  /stream?streams=a/b (combined) and /ws with SUBSCRIBE, UNSUBSCRIBE and
//                  LIST_SUBSCRIPTIONS messages.
//   Bybit v5       GET /v5/market/kline, GET /v5/market/instruments-info, GET /v5/market/tickers;
//                  public streams at /v5/public/<category> with
//                  {"op":"subscribe","args":["kline.<interval>.<SYMBOL>"]} and {"op":"ping"}.
//
// Both serve the same candle series, which the test sets or generates per symbol and bar length.
// Unknown symbols and intervals are refused the way the services refuse them (Binance: HTTP 400
// with its error code; Bybit: HTTP 200 with retCode 10001). Binance answers carry the request weight
// of the minute in "x-mbx-used-weight" and "x-mbx-used-weight-1m"; the fake never starts a new
// minute by itself. Symbol lists and tickers come from the series: a ticker's last price is the
// newest close, its 24-hour figures those of the bars of the last day.
//
// Paging: a page holds the candles whose open time lies within startTime..endTime (Bybit: start..
// end); with a start it is the first `limit` of them, otherwise the newest `limit`. Binance rows are
// oldest first, Bybit's list newest first. The client's host settings point at `url()` and
// `webSocketUrl()`; faults and the record of requests and frames are the server's.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/core/date_time.h"
#include "support/fakes/fake_server.h"

namespace zedevid::testing {

// One bar as both exchanges send it; its close time is the next bar's open less a millisecond.
struct FakeKline {
  DateTime openTime;
  double open = 0.0, high = 0.0, low = 0.0, close = 0.0, volume = 0.0;
};

class FakeExchange {
 public:
  static constexpr const char* kBinanceKlines = "/api/v3/klines";
  static constexpr const char* kBinanceExchangeInfo = "/api/v3/exchangeInfo";
  static constexpr const char* kBinanceTicker = "/api/v3/ticker/24hr";
  static constexpr const char* kBybitKlines = "/v5/market/kline";
  static constexpr const char* kBybitInstruments = "/v5/market/instruments-info";
  static constexpr const char* kBybitTickers = "/v5/market/tickers";

  FakeExchange();
  ~FakeExchange();
  FakeExchange(const FakeExchange&) = delete;
  FakeExchange& operator=(const FakeExchange&) = delete;

  // The REST host of both exchanges, http://127.0.0.1:<port>.
  std::string url() const;
  // The stream host of both exchanges, ws://127.0.0.1:<port>.
  std::string webSocketUrl() const;
  // ws://127.0.0.1:<port>/ws/btcusdt@kline_1h
  std::string binanceStreamUrl(const std::string& symbol, Duration bar) const;
  // ws://127.0.0.1:<port>/v5/public/spot
  std::string bybitStreamUrl(const std::string& category = "spot") const;

  // The exchanges' names of a bar length ("1h"; "60"); absent where the exchange has none.
  static std::optional<std::string> binanceInterval(Duration bar);
  static std::optional<std::string> bybitInterval(Duration bar);

  // The candles of `symbol` (upper case) at bar length `bar`, in any order; they make the symbol known.
  void setSeries(const std::string& symbol, Duration bar, std::vector<FakeKline> klines);
  // `count` bars from `firstOpen`: a walk from `firstPrice` in whole cents, by up to 1 % a bar, the
  // same for the same arguments. Sets and returns it.
  std::vector<FakeKline> generateSeries(const std::string& symbol, Duration bar, DateTime firstOpen, int count,
                                        double firstPrice = 100.0);
  // Oldest first.
  std::vector<FakeKline> series(const std::string& symbol, Duration bar) const;

  // The clock of server times and event times; the real clock until set.
  void setNow(DateTime now);

  // Binance's used request weight of the minute; each request adds its own (klines 2, exchange
  // information 20) before the reply reports it.
  void setUsedWeight(int weight);
  int usedWeight() const;
  // The next `count` kline requests on Binance get 429 with "Retry-After: <seconds>".
  void refuseWithRateLimit(int count, int retryAfterSeconds);
  // The next `count` connection attempts to the stream at `path` ("/ws/btcusdt@kline_1m") are
  // refused the same way, before any upgrade.
  void refuseStreamsWithRateLimit(const std::string& path, int count, int retryAfterSeconds);

  // A silent exchange keeps its stream connections open and sends nothing on them: no klines, no
  // acknowledgements, no pongs to Bybit's pings (the protocol's own pongs still go). Subscriptions
  // are still recorded.
  void setStreamsSilent(bool silent);

  // A kline update to every subscriber of `symbol` and `bar` on both exchanges. It also replaces the
  // series' bar with that open time (or adds it), so the REST answers agree with the streams.
  // `eventTime` defaults to the clock.
  void pushKline(const std::string& symbol, Duration bar, const FakeKline& kline, bool closed,
                 std::optional<DateTime> eventTime = std::nullopt);
  // Ends every open stream connection without a close frame (the clients see 1006).
  void dropStreams();
  // Ends every open stream connection with a close frame carrying `code`.
  void closeStreams(int code);
  // A protocol ping on every open stream connection, as Binance's servers send them; the clients'
  // pongs are counted on the sockets.
  void pingStreams(const std::string& payload = "keepalive");

  struct Subscription {
    int connection = 0;
    std::string topic;  // "btcusdt@kline_1m" (Binance) or "kline.1.BTCUSDT" (Bybit)
  };
  // Every subscription made, in order: a stream's path, a combined stream's names, SUBSCRIBE and
  // Bybit's subscribe.
  std::vector<Subscription> subscriptions() const;
  int openStreamCount() const;

  FakeServer& server() { return server_; }
  const FakeServer& server() const { return server_; }

  struct State;

 private:
  std::unique_ptr<State> state_;
  // Last, so that it stops before the state its handlers read goes.
  FakeServer server_;
};

}  // namespace zedevid::testing
